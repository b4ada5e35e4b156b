#include "platform/outlook/OutlookSchema.h"

#include <gtest/gtest.h>
#include <string>

namespace twinleaf::outlook {
namespace {

// Every property of a kind read back as `expected` holds it, compact or not.
void expectSame(const PropertyValues& actual, const PropertyValues& expected) {
    ASSERT_EQ(actual.size(), expected.size());
    for (std::size_t i = 0; i < actual.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(actual[i].text.view(), expected[i].text.view());
        EXPECT_EQ(actual[i].number, expected[i].number);
    }
}

TEST(PropertyValues, CompactHoldsWhatDiffersAndAnswersTheRestAsNew) {
    const ItemKind& kind = contactKind();
    ASSERT_GT(kind.properties.size(), 65u); // both words of the held set are used
    const std::size_t last = kind.properties.size() - 1;
    const std::size_t chosen[] = {0, 1, 63, 64, last};

    // The chosen properties but `skipped` set, every other one as new.
    const auto filled = [&](std::size_t skipped) {
        PropertyValues values(kind);
        for (const std::size_t index : chosen) {
            if (index != skipped) {
                values.change(index).text = "text " + std::to_string(index);
                values.change(index).number = static_cast<double>(index) + 0.5;
            }
        }
        return values;
    };
    const PropertyValues dense = filled(kind.properties.size());
    PropertyValues compact = dense;
    compact.compact();
    expectSame(compact, dense);
    EXPECT_EQ(compact, dense);
    EXPECT_EQ(dense, compact);

    // Changing a compact set keeps what it held.
    PropertyValues changed = compact;
    changed.change(2).text = "two";
    EXPECT_EQ(changed[last].text.view(), "text " + std::to_string(last));
    EXPECT_EQ(changed[2].text.view(), "two");
    EXPECT_NE(changed, compact);
    EXPECT_NE(compact, changed);
    changed.compact();
    EXPECT_NE(changed, compact);

    // A value set back to a new item's is not held: the set equals one that never had it.
    for (const std::size_t index : chosen) {
        PropertyValues undone = compact;
        undone.change(index).text = "";
        undone.change(index).number = 0;
        undone.compact();
        PropertyValues without = filled(index);
        without.compact();
        EXPECT_EQ(undone, without) << index;
        EXPECT_NE(undone, compact) << index;
    }
}

TEST(PropertyValues, UnheldNumbersAreTheKindsInitialOnes) {
    const ItemKind& kind = noteKind();
    const auto color = static_cast<std::size_t>(kind.require("Color"));
    PropertyValues values(kind);
    EXPECT_EQ(values[color].number, 3); // a new note is yellow
    values.change(color).number = 0;    // a value other than the initial one is held
    values.compact();
    EXPECT_EQ(values[color].number, 0);
    EXPECT_NE(values, PropertyValues(kind));
    values.change(color).number = 3;
    values.compact();
    EXPECT_EQ(values, PropertyValues(kind));
}

TEST(PropertyValues, ReferencesFromChangeStayValidUntilCompacted) {
    // A reader fills one value through a reference while it sets others.
    PropertyValues values(contactKind());
    PropertyValue& first = values.change(0);
    for (std::size_t i = 1; i < values.size(); ++i) {
        values.change(i).text = "x";
    }
    first.text = "first";
    EXPECT_EQ(values[0].text.view(), "first");
}

} // namespace
} // namespace twinleaf::outlook
