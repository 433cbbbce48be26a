/*
 * Compares RowFilter, which maps list entries to visible rows and back, with a plain vector of
 * shown flags that is simple enough to trust as the reference. The larger tests apply the same
 * change to both and let expectSame compare the mappings in both directions. The filter must hear
 * of each insertion and removal while it is on; while off, it passes indexes through unchanged.
 */
#include "commands/row_filter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

namespace {

/// What the filter must answer, worked out the slow way: the shown entries' indexes in order.
struct Reference {
    std::vector<bool> shown;

    std::vector<int> rows() const {
        std::vector<int> rows;
        for (size_t i = 0; i < shown.size(); ++i)
            if (shown[i])
                rows.push_back(static_cast<int>(i));
        return rows;
    }
};

// The ASSERT macros return from this function only, so a caller that loops has to look for a fatal
// failure itself.
void expectSame(const RowFilter& filter, const Reference& reference) {
    const std::vector<int> rows = reference.rows();
    const int entries = static_cast<int>(reference.shown.size());
    ASSERT_EQ(filter.rows(entries), static_cast<int>(rows.size()));
    ASSERT_EQ(filter.entries(), entries);
    for (size_t r = 0; r < rows.size(); ++r)
        ASSERT_EQ(filter.entryOf(static_cast<int>(r)), rows[r]) << "row " << r;
    EXPECT_EQ(filter.entryOf(static_cast<int>(rows.size())), -1);
    EXPECT_EQ(filter.entryOf(-1), -1);
    // The row of the first shown entry at or after the current one. With entries 1 and 3 shown of
    // four, entry 2 gives rowFrom 1 and rowOf -1, while entry 3 gives 1 for both. Past the last
    // shown entry, rowFrom is the number of rows.
    size_t next = 0;
    for (int entry = 0; entry < entries; ++entry) {
        while (next < rows.size() && rows[next] < entry)
            ++next;
        ASSERT_EQ(filter.rowFrom(entry), static_cast<int>(next)) << "entry " << entry;
        ASSERT_EQ(filter.rowOf(entry), reference.shown[static_cast<size_t>(entry)] ? static_cast<int>(next) : -1)
            << "entry " << entry;
    }
}

TEST(RowFilter, OffShowsEveryEntryInItsOwnRow) {
    RowFilter filter;
    EXPECT_FALSE(filter.on());
    EXPECT_EQ(filter.rows(7), 7);
    EXPECT_EQ(filter.entryOf(5), 5);
    EXPECT_EQ(filter.rowOf(5), 5);
    filter.removeEntry(2);
    filter.insertEntry(0, false);
    EXPECT_EQ(filter.rowOf(3), 3) << "off, changes of the list leave it as it is";

    filter.build(4, [](int i) { return i == 2; });
    filter.clear();
    EXPECT_FALSE(filter.on());
    EXPECT_EQ(filter.rows(4), 4);
}

TEST(RowFilter, BuildKeepsThePassedEntriesInOrder) {
    RowFilter filter;
    filter.build(10, [](int i) { return i % 3 == 1; });
    Reference reference;
    for (int i = 0; i < 10; ++i)
        reference.shown.push_back(i % 3 == 1);
    expectSame(filter, reference);

    // A filter that passes nothing is still on: it has 0 rows, where an off filter would have 5.
    // Building again replaces the earlier result.
    filter.build(5, [](int) { return false; });
    EXPECT_TRUE(filter.on());
    EXPECT_EQ(filter.rows(5), 0);
    EXPECT_EQ(filter.rowFrom(0), 0);
    EXPECT_EQ(filter.rowOf(0), -1);
}

// Removals and insertions as a user makes them (near one another, then far away), shown
// and hidden, at both ends, checked against the reference after each step: the gap moving
// both ways, growing when full, and the entries behind it moving with the list's length.
TEST(RowFilter, FollowsRemovalsAndInsertionsAnywhere) {
    // The fixed seed gives the same steps on each run, so a failing step can be repeated.
    std::mt19937 random(13);
    Reference reference;
    for (int i = 0; i < 60; ++i)
        reference.shown.push_back(random() % 3 == 0);
    RowFilter filter;
    filter.build(60, [&](int i) { return reference.shown[static_cast<size_t>(i)]; });
    int around = 30;
    for (int step = 0; step < 400; ++step) {
        SCOPED_TRACE(step);
        const int entries = static_cast<int>(reference.shown.size());
        if (step % 50 == 0)
            around = static_cast<int>(random() % static_cast<unsigned>(entries + 1));
        // Within two places of around, so 28 to 32 for 30. The clamp is needed because removals
        // can leave around beyond the end. The cast comes before the subtraction, which would wrap
        // in unsigned arithmetic.
        const int at = std::clamp(around + static_cast<int>(random() % 5) - 2, 0, entries);
        if (entries > 0 && random() % 2 == 0) {
            // An insertion may go at the very end, but a removal needs an existing entry.
            const int entry = std::min(at, entries - 1);
            filter.removeEntry(entry);
            reference.shown.erase(reference.shown.begin() + entry);
        } else {
            const bool shown = random() % 2 == 0;
            filter.insertEntry(at, shown);
            reference.shown.insert(reference.shown.begin() + at, shown);
        }
        expectSame(filter, reference);
        if (HasFatalFailure())
            return;
    }
}

TEST(RowFilter, EmptiedAndRefilledAtTheEnds) {
    RowFilter filter;
    filter.build(3, [](int) { return true; });
    Reference reference{{true, true, true}};
    // Takes the last entry, then the first twice, which leaves the list empty with the filter
    // still on.
    for (const int entry : {2, 0, 0}) {
        filter.removeEntry(entry);
        reference.shown.erase(reference.shown.begin() + entry);
        expectSame(filter, reference);
    }
    // Even steps append and odd steps insert at the front; the ten hidden entries (3, 7, up to 39)
    // all go in at the front.
    for (int i = 0; i < 40; ++i) {
        const int at = i % 2 ? 0 : static_cast<int>(reference.shown.size());
        filter.insertEntry(at, i % 4 != 3);
        reference.shown.insert(reference.shown.begin() + at, i % 4 != 3);
    }
    expectSame(filter, reference);
}

} // namespace
