// A different Palm record's partner and the fields that set the two apart, asked of the sides
// that compared them, so that the answer is the comparison's for every kind.
#include "cli/DifferingFields.h"

namespace twinleaf::cli {

std::vector<DifferingPair> differingPairs(SyncController& controller, DataKind kind) {
    std::vector<DifferingPair> pairs;
    for (void* row : controller.Rows(kind, ViewSide::Palm)) {
        const RecordMatch match = controller.Counterpart(kind, ViewSide::Palm, row);
        if (match.code != kMatchDifferent || match.record == nullptr) {
            continue;
        }
        DifferingPair pair{row, match.record, {}};
        for (FieldChange& change : controller.Differences(kind, row, match.record)) {
            pair.fields.push_back(std::move(change.field));
        }
        pairs.push_back(std::move(pair));
    }
    return pairs;
}

} // namespace twinleaf::cli
