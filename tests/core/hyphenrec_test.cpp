#include "core/hyphenrec.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace {

using Records = std::vector<std::unique_ptr<hyphenrec>>;

// Records whose fields tell who made them, with page names long enough to live on the heap.
Records makeRecords(int maker, int count) {
    Records made;
    for (int i = 0; i < count; ++i) {
        auto rec = std::make_unique<hyphenrec>();
        rec->story = maker;
        rec->line = i;
        rec->page = "page " + std::to_string(maker) + " of a long name " + std::to_string(i);
        made.push_back(std::move(rec));
    }
    return made;
}

void expectIntact(const Records& records, int maker) {
    for (size_t i = 0; i < records.size(); ++i) {
        ASSERT_EQ(records[i]->story, maker);
        ASSERT_EQ(records[i]->line, static_cast<int>(i));
        ASSERT_EQ(records[i]->page, "page " + std::to_string(maker) + " of a long name " + std::to_string(i));
    }
}

// More records than a thread takes at once, so that threads draw on the shared storage in turns.
constexpr int kManyRecords = 20'000;

TEST(RecordStorage, ThreadsMakingAndReleasingAtOnceNeverShareARecord) {
    Records first;
    Records second;
    std::thread other([&] { second = makeRecords(2, kManyRecords); });
    first = makeRecords(1, kManyRecords);
    other.join();
    expectIntact(first, 1);
    expectIntact(second, 2);

    // Records of one thread released on another come back to whichever thread makes next.
    Records kept(std::make_move_iterator(first.begin() + kManyRecords / 2), std::make_move_iterator(first.end()));
    first.resize(kManyRecords / 2);
    std::thread releaser([&] { first.clear(); });
    Records remade = makeRecords(3, kManyRecords);
    releaser.join();
    std::thread maker([&] { first = makeRecords(4, kManyRecords); });
    maker.join();

    std::set<const hyphenrec*> live;
    for (const Records* records : {&kept, &second, &remade, &first})
        for (const auto& rec : *records)
            EXPECT_TRUE(live.insert(rec.get()).second) << "a record handed out twice";
    expectIntact(second, 2);
    expectIntact(remade, 3);
    expectIntact(first, 4);
    for (size_t i = 0; i < kept.size(); ++i)
        ASSERT_EQ(kept[i]->line, static_cast<int>(kManyRecords / 2 + i));
}

TEST(RecordStorage, RecordsReleasedByAnEndedThreadAreMadeAgainOnceEach) {
    // One thread makes and releases records and ends; another makes more than it released, so
    // that it takes up every record passed on and then needs fresh storage.
    const Records kept = makeRecords(1, kManyRecords);
    std::thread([] { Records released = makeRecords(2, kManyRecords); }).join();
    Records remade;
    std::thread([&] { remade = makeRecords(3, 2 * kManyRecords); }).join();
    std::set<const hyphenrec*> live;
    for (const Records* records : {&kept, static_cast<const Records*>(&remade)})
        for (const auto& rec : *records)
            ASSERT_TRUE(live.insert(rec.get()).second) << "a record handed out twice";
    expectIntact(kept, 1);
    expectIntact(remade, 3);
}

} // namespace

// Names on either side of what fits in the record itself, copied, moved and assigned across
// the two kinds; the record keeps its size.
TEST(PageNames, KeepTheirBytesAcrossCopiesMovesAndAssignments) {
    static_assert(sizeof(hyphenrec) <= 48);
    const std::vector<std::string> names{"", "1", "iv", "1234567", "12345678", std::string("a\0b", 3),
                                         "p\xC3\xA1gina 12", std::string(300, 'x')};
    for (const std::string& name : names) {
        for (const std::string& other : names) {
            SCOPED_TRACE("\"" + name + "\" and \"" + other + "\"");
            const PageName original(name);
            EXPECT_EQ(original.size(), name.size());
            EXPECT_EQ(std::string_view(original), name);
            EXPECT_EQ(original.empty(), name.empty());

            PageName copied(original);
            PageName assigned(other);
            assigned = copied;
            EXPECT_EQ(assigned, original);
            PageName moved(std::move(copied));
            EXPECT_EQ(moved, name);
            EXPECT_TRUE(copied.empty()); // NOLINT(bugprone-use-after-move): a moved name is left empty
            PageName moveAssigned(other);
            moveAssigned = std::move(moved);
            EXPECT_EQ(moveAssigned.str(), name);
            const PageName& same = moveAssigned;
            moveAssigned = same;
            EXPECT_EQ(moveAssigned, name);
            EXPECT_EQ(PageName(name) == PageName(other), name == other);
        }
    }
}
