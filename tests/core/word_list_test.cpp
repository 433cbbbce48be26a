/*
 * Exercises the word list and the record list that each word may own. Small fixed cases check
 * positions, bounds errors and the hand-over of records between lists. Longer runs compare the
 * lists with expected sequences, among them a plain vector that gets the same edits. Records are
 * marked through their story or line field, so a test can tell which one ended up where.
 */
#include "core/word_list.h"

#include <gtest/gtest.h>

#include "core/list_error.h"

namespace {

// The returned list owns its one record; the story number is the mark by which a test recognises
// it later.
std::unique_ptr<Treclist> oneRecord(int story) {
    auto list = std::make_unique<Treclist>();
    auto rec = std::make_unique<hyphenrec>();
    rec->story = story;
    list->add(std::move(rec));
    return list;
}

// With one word in the list only index 0 is valid. insert also accepts the count itself, which
// appends, so its first bad position is 2 and not 1.
TEST(WordList, IndexOutsideTheListRaisesListErrorWithTheIndex) {
    TMyStringList list;
    list.add(u"ham!burger");
    struct Case {
        const char* what;
        std::function<void()> call;
        const char* message;
    } cases[] = {
        {"word -1", [&] { (void)list.word(-1); }, "List index out of bounds (-1)"},
        {"word count", [&] { (void)list.word(1); }, "List index out of bounds (1)"},
        {"putWord", [&] { list.putWord(5, u"x"); }, "List index out of bounds (5)"},
        {"occurrences", [&] { (void)list.occurrences(2); }, "List index out of bounds (2)"},
        {"remove", [&] { list.remove(1); }, "List index out of bounds (1)"},
        {"insert past end", [&] { list.insert(2, u"x"); }, "List index out of bounds (2)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        try {
            c.call();
            // Reached only when the call returned normally; FAIL then leaves the whole test.
            FAIL() << "no error";
        } catch (const ListError& e) {
            EXPECT_STREQ(e.what(), c.message);
        }
    }
    // The rejected calls must leave the list as it was.
    EXPECT_EQ(list.count(), 1);
}

// The calls build b, d, then a b d, then a b d e (position 3 is the end), then a b c d e.
TEST(WordList, AddInsertAndRemoveKeepPositions) {
    TMyStringList list;
    EXPECT_EQ(list.add(u"b"), 0);
    EXPECT_EQ(list.add(u"d", oneRecord(4)), 1);
    list.insert(0, u"a");
    list.insert(3, u"e");
    list.insert(2, u"c", oneRecord(3));
    ASSERT_EQ(list.count(), 5);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(list.word(i), std::u16string(1, u'a' + i));
    // A word added without records has a null record list, so callers must test the pointer before
    // using it.
    EXPECT_EQ(list.occurrences(0), nullptr);
    EXPECT_EQ(list.occurrences(2)->record(0)->story, 3);
    list.remove(2);
    EXPECT_EQ(list.word(2), u"d");
    // The records move along with their word: d was at index 3 and is now at 2, still with story
    // 4.
    EXPECT_EQ(list.occurrences(2)->record(0)->story, 4);
}

TEST(Treclist, EmptiedSlotLetsARecordMoveAndSurviveTheDelete) {
    TMyStringList list;
    list.add(u"x", oneRecord(1));
    list.add(u"x", oneRecord(2));
    Treclist* target = list.occurrences(0);
    Treclist* source = list.occurrences(1);
    hyphenrec* moved = source->record(0);
    // empty(0) hands the record over to the caller and leaves a null slot behind, so the source
    // can be deleted without taking the record with it.
    target->add(source->empty(0));
    EXPECT_EQ(source->record(0), nullptr);
    list.remove(1); // releases the emptied slot only
    ASSERT_EQ(target->count(), 2);
    EXPECT_EQ(target->record(1), moved);
    EXPECT_EQ(moved->story, 2); // still alive: ASan would report a use after free
}

TEST(Treclist, GrowsBeyondItsInlineSlotAndRemovesInOrder) {
    Treclist list;
    for (int i = 0; i < 9; ++i) {
        auto rec = std::make_unique<hyphenrec>();
        rec->line = i;
        list.add(std::move(rec));
    }
    list.remove(0);
    list.remove(3);
    ASSERT_EQ(list.count(), 7);
    const int expected[] = {1, 2, 3, 5, 6, 7, 8};
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(list.record(i)->line, expected[i]);
    EXPECT_THROW(list.record(7), ListError);
    EXPECT_THROW(list.empty(-1), ListError);
}

TEST(Treclist, RoomMadeAheadKeepsTheRecordsAlreadyThere) {
    // Room asked for with the inline slot in use, with the slots on the heap, and less than held.
    for (const int held : {0, 1, 3}) {
        for (const int room : {0, 2, 8}) {
            SCOPED_TRACE(std::to_string(held) + " held, room for " + std::to_string(room));
            Treclist list;
            const auto addLine = [&](int line) {
                auto rec = std::make_unique<hyphenrec>();
                rec->line = line;
                list.add(std::move(rec));
            };
            for (int i = 0; i < held; ++i)
                addLine(i);
            // Making room must neither change the count nor drop a record. With 3 held, the
            // requests for 0 and 2 ask for less than is already there.
            list.reserve(room);
            for (int i = held; i < 10; ++i)
                addLine(i);
            ASSERT_EQ(list.count(), 10);
            for (int i = 0; i < 10; ++i)
                EXPECT_EQ(list.record(i)->line, i);
        }
    }
}

TEST(WordList, SortByComparesPreSortIndexes) {
    TMyStringList list;
    for (auto w : {u"c", u"a", u"d", u"b"})
        list.add(w);
    // The comparator gets positions from before the sort, so it reads a copy that stays in the old
    // order while the list is rearranged.
    std::vector<std::u16string> words;
    for (int i = 0; i < list.count(); ++i)
        words.push_back(list.word(i));
    list.sortBy([&](int a, int b) { return words[a].compare(words[b]); });
    EXPECT_EQ(list.word(0), u"a");
    EXPECT_EQ(list.word(3), u"d");
}

} // namespace

namespace {

// Edits at scattered places, as pruning and undo make them, against a plain vector.
TEST(WordList, ScatteredEditsKeepTheOrderOfAPlainList) {
    TMyStringList list;
    std::vector<std::u16string> model;
    // The fixed seed makes each run repeat the same edits, so a failure can be reproduced.
    uint32_t seed = 12345;
    auto next = [&](uint32_t bound) {
        seed = seed * 1103515245u + 12345u;
        // The low bits of such a generator repeat after a short period, so they are shifted out
        // before the remainder is taken.
        return (seed >> 8) % bound;
    };
    for (int step = 0; step < 3000; ++step) {
        const uint32_t action = next(10);
        // Five actions in ten insert, four remove and one appends, so the list grows slowly. An
        // empty model forces an insert, because next(0) would divide by zero.
        if (action < 5 || model.empty()) {
            const int at = static_cast<int>(next(static_cast<uint32_t>(model.size()) + 1));
            // Step 27 gives "b7". The words repeat every 130 steps, so the list can hold
            // duplicates.
            std::u16string word(1, static_cast<char16_t>(u'a' + step % 26));
            word += static_cast<char16_t>(u'0' + step % 10);
            list.insert(at, word, oneRecord(step));
            model.insert(model.begin() + at, word);
        } else if (action < 9) {
            const int at = static_cast<int>(next(static_cast<uint32_t>(model.size())));
            list.remove(at);
            model.erase(model.begin() + at);
        } else {
            list.add(u"end");
            model.push_back(u"end");
        }
    }
    ASSERT_EQ(list.count(), static_cast<int>(model.size()));
    for (int i = 0; i < list.count(); ++i)
        ASSERT_EQ(list.word(i), model[i]) << i;

    // The comparator indexes the model in its unsorted order, so the model may be sorted only
    // after this call.
    list.sortBy([&](int a, int b) { return model[a].compare(model[b]); });
    std::sort(model.begin(), model.end());
    for (int i = 0; i < list.count(); ++i)
        ASSERT_EQ(list.word(i), model[i]) << i;
    list.clear();
    EXPECT_EQ(list.count(), 0);
    EXPECT_THROW((void)list.word(0), ListError);
}

} // namespace
