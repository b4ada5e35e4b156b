// What makes two paired records "different": the fields whose values disagree as the comparison
// counts them, for compare to show beside each different pair.
#pragma once

#include "common/sync/SyncController.h"

#include <string>
#include <vector>

namespace twinleaf::cli {

struct DifferingPair {
    void* palm;
    void* outlook;
    std::vector<std::string> fields; // display names of the fields, in table order
};

// For each Palm row of an open kind whose partner differs, in row order: the partner the
// comparison paired it with and the fields in which the two disagree.
std::vector<DifferingPair> differingPairs(SyncController& controller, DataKind kind);

} // namespace twinleaf::cli
