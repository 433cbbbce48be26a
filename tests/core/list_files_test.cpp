/*
 * Checks how list files are read, merged, told apart and replaced on disk. Most tests write bytes
 * into the fixture's folder, hand the path to a loader or classifier, and compare the words, the
 * records and the returned flag with what is expected. For merging, compareRoads takes one file
 * down both loading routes and entriesOf turns each resulting list into text, so that a difference
 * in any record or in its place shows. The write tests go the other way, from lists or writer
 * callbacks to bytes, and then look in the folder for leftovers. Tests that need file size limits
 * or named pipes are skipped on Windows.
 */
#include "core/list_files.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <thread>
#include <vector>

#ifndef _WIN32
#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>
#endif

#include "core/classify_file.h"
#include "core/list_file_output.h"
#include "core/collation.h"
#include "core/ordering.h"
#include "tests/core/list_files_fixture.h"
#include "util/utf.h"

namespace fs = std::filesystem;

namespace {

class ListFiles : public ListFileFolder {};

// The big-endian twin of the fixture's utf16le: the mark and every unit go out high byte first, so
// U+00E9 becomes 00 E9. The mark is not optional here, because without it nothing in the bytes
// states their order.
std::string utf16be(const std::u16string& text) {
    std::string bytes = "\xFE\xFF";
    for (const char16_t unit : text) {
        bytes.push_back(static_cast<char>(unit >> 8));
        bytes.push_back(static_cast<char>(unit & 0xFF));
    }
    return bytes;
}

// Saves five words and loads them again, comparing whole records. The records cover both ends of
// the 32-bit range, a page that itself holds the field separator ("B:12"), a page beyond ASCII,
// and an empty page among zeros.
TEST_F(ListFiles, WorkFileReadsBackWithAllTenFields) {
    TMyStringList saved;
    auto add = [&](std::u16string word, std::unique_ptr<hyphenrec> rec) {
        auto occurrences = std::make_unique<Treclist>();
        occurrences->add(std::move(rec));
        saved.add(std::move(word), std::move(occurrences));
    };
    add(u"hyp!hen", record(3, 12, -1, -1, -1, -1, "7", 5, -1, -1));
    add(u"Über-all", record(2147483647, -2147483648, 4, 2, 9, 11, "xiv", 40, 3, 1));
    add(u"sec!tion", record(1, 1, -1, -1, -1, -1, "B:12", 1, -1, -1));
    add(u"zo!ë met spatie", record(1, 2, 3, 4, 5, 6, "ü", 7, 8, 9));
    add(u"leeg", record(0, 0, 0, 0, 0, 0, "", 0, 0, 0));
    core::SaveWorkFile(saved, path(kWorkFileName));

    TMyStringList loaded;
    // Loading must replace what the list held: if it appended, the count below would be 6 instead
    // of 5 and every index would be off by one.
    loaded.add(u"left over");
    ASSERT_TRUE(core::LoadWorkFile(loaded, path(kWorkFileName)));

    ASSERT_EQ(loaded.count(), saved.count());
    for (int i = 0; i < saved.count(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(loaded.word(i), saved.word(i));
        ASSERT_EQ(loaded.occurrences(i)->count(), 1);
        EXPECT_EQ(*loaded.occurrences(i)->record(0), *saved.occurrences(i)->record(0));
    }
}

// The same two pairs are written in different encodings and with different line ends, and each
// must give the same two words. A word line with no record line after it is dropped, and a NUL
// hides the readable pair that follows it.
TEST_F(ListFiles, ReaderTakesEveryEncodingAndLineEnd) {
    // `end` closes the first three lines and `last` the fourth, so a case can leave the final line
    // without a line end, as the CR case does.
    const auto joined = [](std::u16string_view end, std::u16string_view last) {
        return u"hyp!hen" + std::u16string(end) + u"3:12:-1:-1:-1:-1:7:5:-1:-1" + std::u16string(end) +
               u"ré!cord" + std::u16string(end) + u"1:2:-1:-1:-1:-1:iv:3:-1:-1" + std::u16string(last);
    };
    const std::u16string pairs = joined(u"\r\n", u"\r\n");
    const std::string utf8 = utf16ToUtf8(pairs);
    struct Case {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"UTF-16LE", utf16le(pairs)},
        {"UTF-16BE", utf16be(pairs)},
        {"UTF-8 with mark", "\xEF\xBB\xBF" + utf8},
        {"8-bit", utf8},
        {"LF", utf16le(joined(u"\n", u"\n"))},
        {"CR", utf16le(joined(u"\r", u""))},
        {"mixed", utf16le(u"hyp!hen\n3:12:-1:-1:-1:-1:7:5:-1:-1\r\nré!cord\r1:2:-1:-1:-1:-1:iv:3:-1:-1")},
        {"NUL ends the text", utf16le(pairs + u'\0' + u"x!y\r\n1:1:1:1:1:1:1:1:1:1\r\n")},
        {"odd last line", utf16le(pairs + u"lonely")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TMyStringList list;
        ASSERT_TRUE(core::LoadWorkFile(list, write("in.txt", c.bytes)));
        EXPECT_EQ(wordsOf(list), (std::vector<std::u16string>{u"hyp!hen", u"ré!cord"}));
        // Checking the second record's page as well shows that the words were paired with their
        // own record lines; a line end counted twice would shift that pairing.
        EXPECT_EQ(list.occurrences(1)->record(0)->page, "iv");
    }
}

// A bad record line makes the load return false, yet the pairs before it stay in the list. Its own
// word e!f is dropped, and g!h with its readable record is not reached.
TEST_F(ListFiles, UnreadableRecordLineStopsAndKeepsThePairsBefore) {
    const std::u16string good = u"a!b\r\n1:1:-1:-1:-1:-1:7:5:-1:-1\r\nc!d\r\n2:2:-1:-1:-1:-1:8:6:-1:-1\r\n";
    // In order: nine fields, a letter as the last field, an empty last field, a letter in the
    // third field, a number beyond 32 bits, a space before a number, and a doubled minus sign.
    // Numbers are therefore read strictly, with no skipping of blanks and no clamping.
    for (const std::u16string bad : {u"3:3:-1:-1:-1:-1:9:7:-1", u"3:3:-1:-1:-1:-1:9:7:-1:x", u"3:3:-1:-1:-1:-1:9:7:-1:",
                                     u"3:3:a:-1:-1:-1:9:7:-1:-1", u"3:3:-1:-1:-1:-1:9:7:-1:99999999999",
                                     u"3:3:-1:-1:-1:-1:9:7:-1: 1", u"--3:3:-1:-1:-1:-1:9:7:-1:1"}) {
        SCOPED_TRACE(utf16ToUtf8(bad));
        TMyStringList list;
        EXPECT_FALSE(core::LoadWorkFile(
            list, write("in.txt", utf16le(good + u"e!f\r\n" + bad + u"\r\ng!h\r\n1:1:1:1:1:1:1:1:1:1\r\n"))));
        EXPECT_EQ(wordsOf(list), (std::vector<std::u16string>{u"a!b", u"c!d"}));
    }
}

// Each entry as "word: story/line/.../inlineframe ..." with every record's ten fields, for
// comparing two lists whole.
std::vector<std::string> entriesOf(const TMyStringList& list) {
    // The entries keep the order of the list and of each word's records, so comparing two results
    // also compares both orders.
    std::vector<std::string> entries;
    for (int i = 0; i < list.count(); ++i) {
        std::string entry = utf16ToUtf8(list.word(i)) + ":";
        const Treclist* occurrences = list.occurrences(i);
        // A missing occurrence list is written as " none", while a list that exists but holds no
        // records adds nothing after the colon. The two states therefore cannot pass for each
        // other.
        if (!occurrences)
            entry += " none";
        for (int k = 0; occurrences && k < occurrences->count(); ++k) {
            const hyphenrec& rec = *occurrences->record(k);
            entry += " ";
            // The page stands between the sixth and seventh numbers, as in the file: a record 1,
            // 2, 3, 4, 5, 6, "ü", 7, 8, 9 becomes " 1/2/3/4/5/6/ü/7/8/9".
            for (const int32_t field :
                 {rec.story, rec.line, rec.footnote, rec.footnoteonpage, rec.table, rec.cell})
                entry += std::to_string(field) + "/";
            entry += rec.page;
            for (const int32_t field : {rec.pageline, rec.bookdoc, rec.inlineframe})
                entry += "/" + std::to_string(field);
        }
        entries.push_back(std::move(entry));
    }
    return entries;
}

// Reads the file by LoadMergedWorkFile (`pieceBytes` at a time) and by LoadWorkFile then
// SortAndMerge, and expects the same list, count and answer.
void compareRoads(const std::string& file, const char* locale,
                  size_t pieceBytes = core::kWorkFilePieceBytes) {
    // Both routes share this one collator object, because mergedBy is compared by address here;
    // two collators for the same locale would not count as equal.
    const WordCollator collator(locale);
    TMyStringList loaded;
    // A starting value the test can recognise: when the file is damaged no merge runs, so this
    // stays -5, and the comparison at the end then requires LoadMergedWorkFile to leave its count
    // untouched as well.
    int loadedCount = -5;
    const bool loadedWhole = core::LoadWorkFile(loaded, file);
    // A damaged file is not merged on this route. The pairs read before the damage stay in file
    // order, and the other route has to deliver them in that same unmerged form.
    if (loadedWhole) {
        ASSERT_TRUE(core::SortAndMerge(loaded, loadedCount, collator));
    }

    TMyStringList merged;
    int mergedCount = -5;
    EXPECT_EQ(core::LoadMergedWorkFile(merged, file, mergedCount, collator, 1252, pieceBytes), loadedWhole);
    // LoadMergedWorkFile may return true without having merged, which shows in mergedBy not being
    // this collator. The caller then has to run SortAndMerge itself, and this does so before the
    // lists are compared.
    if (loadedWhole && merged.mergedBy() != &collator) {
        ASSERT_TRUE(core::SortAndMerge(merged, mergedCount, collator));
    }

    EXPECT_EQ(entriesOf(merged), entriesOf(loaded));
    EXPECT_EQ(mergedCount, loadedCount);
    EXPECT_EQ(merged.mergedBy(), loaded.mergedBy());
}

// Each case builds a small file whose words are equal or nearly equal under the collation, then
// compares the two routes. What the merged list should look like is not spelled out: the route
// through LoadWorkFile and SortAndMerge is the reference.
TEST_F(ListFiles, MergedLoadGivesWhatLoadThenMergeGives) {
    // Words are given with the story of their record (0: no location); the page and line
    // vary too, so that any change in the order of occurrences shows.
    struct Case {
        const char* name;
        const char* locale;
        // The number with each word becomes the story of its record and also drives the other
        // varying fields, so a record can be told apart from its neighbours after merging.
        std::vector<std::pair<std::u16string, int>> pairs;
        std::u16string tail = u"";
    } cases[] = {
        {"case variants interleaved", "en_US",
         {{u"Hyp!hen", 1}, {u"hyp!hen", 2}, {u"re!cord", 3}, {u"HYP!hen", 4}, {u"Re!cord", 5}, {u"hyp!hen", 6}}},
        {"equal under the collation, not in their units", "en_US",
         {{u"cré!me", 1}, {u"cre\u0301!me", 2}, {u"hy\u00ADp!hen", 3}, {u"cré!me", 4}, {u"hyp!hen", 5},
          {u"hy\u00ADp!hen", 6}, {u"Cre\u0301!me", 7}}},
        {"tertiary differences stay apart", "de",
         {{u"stras!se", 1}, {u"stra!ße", 2}, {u"Stras!se", 3}, {u"stra!ße", 4}}},
        {"break marks", "nl",
         {{u"di!vision", 1}, {u"di-vision", 2}, {u"divi!sion", 3}, {u"Di!vision", 4}, {u"di-Vision", 5},
          {u"di!vine", 6}, {u"divi!sion", 7}}},
        {"words without a location", "en_US",
         {{u"x!y", 0}, {u"X!y", 1}, {u"x!y", 0}, {u"x!Y", 2}, {u"a!b", 0}, {u"A!b", 0}, {u"c!d", 3}, {u"C!d", 0}}},
        {"long words alike in their first units", "en_US",
         {{u"verantwoor!delijk", 1}, {u"verantwoor!delijkheid", 2}, {u"Verantwoor!delijk", 3},
          {u"verantwoor!delijkheid", 4}, {u"verantwoor!delijke", 5}, {u"verantwoor", 6}, {u"verantwoor!delijk", 7}}},
        {"words longer than the reader's first room for a lowercased word", "en_US",
         {{u"Sehr" + std::u16string(90, u'L') + u"!ang", 1}, {u"sehr" + std::u16string(90, u'l') + u"!ang", 2},
          {u"kurz", 3}, {u"SEHR" + std::u16string(90, u'L') + u"!ANG", 4}}},
        {"empty words", "en_US", {{u"", 1}, {u"a!b", 2}, {u"", 0}, {u"a!b", 3}}},
        {"only empty words", "en_US", {{u"", 1}, {u"", 0}}},
        {"a damaged record line", "en_US", {{u"B!b", 1}, {u"a!a", 2}, {u"b!b", 3}},
         u"c!c\r\n3:3:-1:-1:-1:-1:9:7:-1\r\nd!d\r\n1:1:1:1:1:1:1:1:1:1\r\n"},
        {"a plain list", "en_US", {}, u"Zee!land\r\nb!ak\r\nzee!land\r\n\r\nAp!fel\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::u16string text;
        for (const auto& [word, story] : c.pairs) {
            text += word + u"\r\n";
            // Story 3, for example, gives 3:7:-1:-1:-1:-1:0:1:-1:0. The line falls as the story
            // rises, and page and page line follow remainders, so sorting by one field would not
            // happen to give the order of another.
            text += story == 0 ? std::u16string(kNoLocationRecord)
                               : utf8ToUtf16(std::to_string(story) + ":" + std::to_string(10 - story) +
                                             ":-1:-1:-1:-1:" + std::to_string(story % 3) + ":" +
                                             std::to_string(story * 7 % 5) + ":-1:" + std::to_string(story % 2 - 1));
            text += u"\r\n";
        }
        // The tail goes in after the generated pairs. It supplies what pairs cannot express: a
        // record line with too few fields, or lines that make up a plain list.
        compareRoads(write("in.txt", utf16le(text + c.tail)), c.locale);
    }
}

TEST_F(ListFiles, MergedLoadOfALargeFileGivesWhatLoadThenMergeGives) {
    // Large enough to be read in two halves. The first word's length moves the middle, so that
    // the line after it is a word line in some variants and a record line in others; damaged
    // lines in either half, and a line end that is CR alone, end the reading where they stand.
    // Each is read in the usual pieces and in pieces far shorter than its pairs.
    std::u16string pairs;
    for (int i = 0; i < 4000; ++i) {
        // 601 is prime and does not divide 7919, so the variants run through all values from 0 to
        // 600 in a scattered order before any repeats. Equal words therefore lie far apart in the
        // file, and the multiplication stays well inside an int for 4000 rounds.
        const int variant = i * 7919 % 601;
        std::u16string word = utf8ToUtf16("wo!rd" + std::to_string(variant % 150));
        if (variant % 3 == 0)
            word[0] = u'W';
        pairs += word + u"\r\n" +
                 (variant % 11 == 0 ? std::u16string(kNoLocationRecord)
                                    : utf8ToUtf16(std::to_string(i) + ":1:-1:-1:-1:-1:" + std::to_string(variant % 40) +
                                                  ":" + std::to_string(i % 60) + ":-1:-1")) +
                 u"\r\n";
    }
    const std::u16string damaged = u"bad!line\r\n1:2:3\r\n";
    // The search finds a line end followed by a lowercase word, and adding 2 steps over CR LF to
    // the start of that word line. Inserting there leaves the pairs before it complete; in the
    // middle of a pair, a word line would be taken for a record line.
    const size_t firstQuarter = pairs.find(u"\r\nwo!rd", pairs.size() / 4) + 2;
    const size_t lastQuarter = pairs.find(u"\r\nwo!rd", pairs.size() * 3 / 4) + 2;
    int wordLineAfterMiddle = 0;
    for (int padding = 0; padding < 6; ++padding) {
        SCOPED_TRACE(padding);
        // Everything from the first line end on is kept and only the first word is replaced. Each
        // padding step adds five units, which moves the halfway point by two or three.
        const std::u16string text = u"fir!st" + std::u16string(padding * 5, u'x') + pairs.substr(pairs.find(u"\r\n"));
        const size_t middle = text.find(u'\n', text.size() / 2) + 1;
        // Lines alternate between word and record, starting with a word. An even number of line
        // ends before `middle` thus means that a word line starts there, an odd number a record
        // line.
        wordLineAfterMiddle += std::count(text.begin(), text.begin() + middle, u'\n') % 2 == 0;
        const std::string file = write("in.txt", utf16le(text));
        compareRoads(file, "en_US");
        compareRoads(file, "en_US", 48);
    }
    // Guards the test itself: of the six paddings at least one must put a word line after the
    // middle and at least one a record line. If a change to the generated text made them all
    // alike, one of the two situations would go untested.
    EXPECT_GT(wordLineAfterMiddle, 0);
    EXPECT_LT(wordLineAfterMiddle, 6);
    for (const std::u16string& text : {pairs.substr(0, firstQuarter) + damaged + pairs.substr(firstQuarter),
                                       pairs.substr(0, lastQuarter) + damaged + pairs.substr(lastQuarter),
                                       pairs.substr(0, lastQuarter) + u"cr!only\r1:1:1:1:1:1:1:1:1:1\r" +
                                           pairs.substr(lastQuarter)}) {
        SCOPED_TRACE(text.size());
        const std::string file = write("in.txt", utf16le(text));
        compareRoads(file, "en_US");
        compareRoads(file, "en_US", 48);
    }
}

// The merged reading keeps most records in half the room: fields beyond that room, in any
// place, and more pages than it numbers in either half must come through whole.
TEST_F(ListFiles, MergedLoadKeepsFieldsOfAnySize) {
    const std::vector<std::string> wide{"65533", "65534", "65535", "70000", "2147483647", "-2147483648", "-2"};
    // Joins the fields with colons. An empty line stands for "nothing added yet", so the first
    // field must not be empty, or the colon after it would be lost.
    const auto recordLine = [](std::vector<std::string> fields) {
        std::string line;
        for (const std::string& field : fields)
            line += (line.empty() ? "" : ":") + field;
        return utf8ToUtf16(line);
    };
    std::u16string text;
    int n = 0;
    for (size_t place = 0; place < 10; ++place) {
        for (const std::string& value : wide) {
            std::vector<std::string> fields{"1", "2", "-1", "-1", "-1", "-1", "p7", "3", "-1", "-1"};
            // Place 6 is the page, which is text, so the value gets letters in front of it there;
            // in the nine other places it stands as a plain number. Since n % 7 follows the value,
            // each "wi!de" word collects one value in all ten places.
            fields[place] = place == 6 ? "page" + value : value;
            text += utf8ToUtf16("wi!de" + std::to_string(n % 7)) + u"\r\n" + recordLine(fields) + u"\r\n";
            text += utf8ToUtf16("nar!row" + std::to_string(n % 5)) + u"\r\n" +
                    recordLine({std::to_string(n), "4", "1", "2", "-1", "-1", "p" + std::to_string(n % 9), "5", "1", "-1"}) +
                    u"\r\n";
            ++n;
        }
    }
    compareRoads(write("in.txt", utf16le(text)), "en_US");

    // A page of its own for each pair: more than 65,535 in each half.
    std::u16string pages;
    // All 140,000 pages differ while the words are only three, so the merge has to carry a very
    // long run of records for each word, and each record has to keep its own page.
    for (int i = 0; i < 140'000; ++i)
        pages += utf8ToUtf16("pa!ge" + std::to_string(i % 3)) + u"\r\n" +
                 recordLine({"1", std::to_string(i), "-1", "-1", "-1", "-1", std::to_string(i), "1", "-1", "-1"}) + u"\r\n";
    compareRoads(write("in.txt", utf16le(pages)), "en_US");
}

// Compares the routes again with the reading cut at many sizes. The text holds the spots where a
// cut could do harm: an empty word line with a record of its own, a page with a colon, a letter
// beyond ASCII, and a word that returns in another case.
TEST_F(ListFiles, MergedLoadInPiecesGivesWhatLoadThenMergeGives) {
    // Pieces from one unit on cut every line and line end somewhere.
    const std::u16string pairs =
        u"hyp!hen\r\n3:12:-1:-1:-1:-1:7:5:-1:-1\r\nré!cord\r\n1:2:4:1:-1:-1:B:12:3:-1:-1\r\n"
        u"Hyp!hen\r\n" +
        std::u16string(kNoLocationRecord) +
        u"\r\n\r\n2:1:-1:-1:2:5:ü:1:-1:-1\r\n"
        u"hyp!hen\r\n-4:9:-1:-1:-1:-1:7:6:2:0\r\n";
    // Drops each LF and writes `end` in place of each CR, so one CR LF becomes exactly one new
    // line end and the empty word line survives.
    const auto withEnds = [&](std::u16string_view end) {
        std::u16string text;
        for (const char16_t unit : pairs)
            if (unit != u'\n')
                text += unit == u'\r' ? std::u16string(end) : std::u16string(1, unit);
        return text;
    };
    // 302 units are 604 bytes, so this word spans several pieces at every size tried below except
    // 4096.
    const std::u16string longWord = std::u16string(300, u'w') + u"!x";
    struct Case {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"CR LF", utf16le(pairs)},
        {"LF", utf16le(withEnds(u"\n"))},
        {"CR", utf16le(withEnds(u"\r"))},
        {"mixed", utf16le(u"a!b\n1:1:1:1:1:1:1:1:1:1\rc!d\r\n2:2:2:2:2:2:2:2:2:2\ra!b\n3:3:3:3:3:3:3:3:3:3")},
        {"no line end at the end", utf16le(pairs.substr(0, pairs.size() - 2))},
        {"a lone word at the end", utf16le(pairs + u"lone!ly")},
        {"an odd byte at the end", utf16le(pairs) + "x"},
        {"NUL ends the text", utf16le(pairs + u"x!y\r\n1:1:1:1:1:1:1:1:1:1\r\nz!" + u'\0' +
                                      u"z\r\n1:1:1:1:1:1:1:1:1:1\r\n" + pairs)},
        {"a word longer than the pieces",
         utf16le(pairs + longWord + u"\r\n5:5:-1:-1:-1:-1:x:1:-1:-1\r\n" + pairs)},
        {"a damaged record line", utf16le(pairs + u"bad!line\r\n1:2:3\r\n" + pairs)},
        {"a plain list", utf16le(u"Zee!land\r\nb!ak\r\nzee!land\r\n")},
        {"the mark alone", utf16le(u"")},
    };
    // And pieces that end between the CR and the LF of the first word line, or of the first
    // record line.
    const size_t wordEnd = pairs.find(u'\r');
    // Adding 2 skips the first CR LF. The first CR is at index 7 and the second at 35, so 16 bytes
    // of text are "hyp!hen" with its CR, and 72 bytes reach just past the CR of the record line.
    const size_t recordEnd = pairs.find(u'\r', wordEnd + 2);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string file = write("in.txt", c.bytes);
        // Three bytes are not a whole number of UTF-16 units, so that size also tries a piece
        // length that does not fit the text's units.
        for (const size_t pieceBytes : {size_t{2}, size_t{3}, size_t{6}, size_t{14}, size_t{64}, size_t{4096},
                                        2 * (wordEnd + 1), 2 * (recordEnd + 1)}) {
            SCOPED_TRACE(pieceBytes);
            compareRoads(file, "en_US", pieceBytes);
        }
    }
}

// Six numbers in front and three behind fix both ends of the page, and whatever lies between
// belongs to it. In 1:2:3:4:5:6:::7:8:9, removing "1:2:3:4:5:6:" and ":7:8:9" leaves ":"; with one
// colon fewer the page is empty.
TEST(ReadRecordLine, PageNamesMayHoldColons) {
    struct Case {
        std::u16string line;
        std::string page;
    } cases[] = {
        {u"1:2:3:4:5:6:A:12:7:8:9", "A:12"},
        {u"1:2:3:4:5:6:::7:8:9", ":"},
        {u"1:2:3:4:5:6::7:8:9", ""},
        {u"1:2:3:4:5:6:Sec 1:iv:x:7:8:9", "Sec 1:iv:x"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.page);
        hyphenrec rec;
        ASSERT_TRUE(core::ReadRecordLine(c.line, rec));
        EXPECT_EQ(rec, (hyphenrec{1, 2, 3, 4, 5, 6, c.page, 7, 8, 9}));
    }
}

// Without a record as the second line, each line is an entry by itself. Blank lines give no entry,
// leading numbers and spaces remain part of the word, and the occurrence list is null, so callers
// must test for that before using it.
TEST_F(ListFiles, PlainListsReadOneEntryPerLine) {
    struct Case {
        const char* what;
        std::string bytes;
        std::vector<std::u16string> words;
    } cases[] = {
        {"numbered", utf16le(u"12 hyp-hen\r\n3 re-cord\r\n\r\n007 hyp-hen\r\n"), {u"12 hyp-hen", u"3 re-cord", u"007 hyp-hen"}},
        {"words with spaces, 8-bit", "hyp!hen en zo\nre!cord\n", {u"hyp!hen en zo", u"re!cord"}},
        {"one line of a work file", utf16le(u"hyp!hen\r\n"), {u"hyp!hen"}},
        {"empty", "", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TMyStringList list;
        ASSERT_TRUE(core::LoadWorkFile(list, write("in.txt", c.bytes)));
        EXPECT_EQ(wordsOf(list), c.words);
        for (int i = 0; i < list.count(); ++i)
            EXPECT_EQ(list.occurrences(i), nullptr);
    }
}

// Gives both loaders input that is cut short, binary, oversized or not a file, and fixes for each
// whether the answer is true or false. A file that merely reads as odd text still loads; only a
// broken record, excessive size or an unreadable path gives false.
TEST_F(ListFiles, BadInputNeverThrowsPastTheReader) {
    // The fixed seed makes the binary case the same bytes in every run, so a failure can be
    // repeated.
    std::mt19937 random(7);
    std::string binary(4096, '\0');
    for (char& c : binary)
        c = static_cast<char>(random() & 0xFF);
    // Keeps the random bytes from starting with a byte order mark, since no mark begins with 01;
    // the case stays one of unmarked data.
    binary[0] = '\x01';
    const std::string full = fixture(kWorkFileName);
    const std::string huge = path("huge.txt");
    fs::resize_file(write("huge.txt", "\xFF\xFE"), (std::uintmax_t{1} << 30) + 2); // sparse

    struct Case {
        const char* what;
        std::string file;
        bool expected;
    } cases[] = {
        {"truncated mid-record", write("cut.txt", full.substr(0, 150)), false},
        {"truncated mid-unit", write("odd.txt", full.substr(0, full.size() - 1)), true},
        {"binary", write("bin.txt", binary), true},
        {"UTF-32", write("u32.txt", std::string("\xFF\xFE\0\0h\0\0\0", 8)), true},
        {"Latin-1", write("latin1.txt", "hyph\xE9n!\n1:1:-1:-1:-1:-1:\xE9:1:-1:-1\n"), true},
        {"huge", huge, false},
        {"a folder", folder(), false},
        {"missing", path("missing.txt"), false},
    };
    const WordCollator collator("en_US");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TMyStringList list;
        // Preset to the wrong answer, so if the call throws before assigning, the comparison after
        // it fails too and does not pass on a stale value.
        bool result = !c.expected;
        EXPECT_NO_THROW(result = core::LoadWorkFile(list, c.file));
        EXPECT_EQ(result, c.expected);
        int count = 0;
        result = !c.expected;
        EXPECT_NO_THROW(result = core::LoadMergedWorkFile(list, c.file, count, collator));
        EXPECT_EQ(result, c.expected);
    }
}

// The .indd cases are empty files, so there the name alone decides, in any letter case. For the
// others the first line counts: " a-b" after 95 digits is still noticed, after 99 letters it is
// not, and a missing file or a folder gives the same 99 as an unsuitable text.
TEST_F(ListFiles, ClassifyFileByNameAndFirstLine) {
    struct Case {
        const char* name;
        std::string bytes;
        int expected;
    } cases[] = {
        {"book.INDD", "", 10}, {"book.indd", "", 10}, {"book.Indd", "", 10},
        {"numbered.txt", "12 hyp-hen\r\nmore", 3},
        {"words.txt", "a12 hyp-hen\r\n", 0},
        {"nospace.txt", "hyp-hen\r\n", 99},
        {"nobreak.txt", "12 hyphen\r\n", 99},
        {"long.txt", std::string(99, 'x') + " a-b", 99},
        {"short enough.txt", std::string(95, '1') + " a-b\nnext", 3},
        {"leading space.txt", " hyp!hen", 3},
        {"utf16.txt", utf16le(u"hyp!hen"), 3},
        {"work.txt", fixture(kWorkFileName), 3},
        {"empty.txt", "", 99},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(static_cast<int>(core::ClassifyFile(write(c.name, c.bytes))), c.expected);
    }
    EXPECT_EQ(static_cast<int>(core::ClassifyFile(path("missing.txt"))), 99);
    EXPECT_EQ(static_cast<int>(core::ClassifyFile(folder())), 99);
}

// Makes a save fail part-way and checks that the target still has its earlier bytes, that the
// error names the file and the cause, and that the folder holds nothing but the target.
TEST_F(ListFiles, FailedWriteLeavesTheEarlierFileIntact) {
#ifdef _WIN32
    GTEST_SKIP() << "Windows has no file size limit per process to stand in for a full disk";
#else
    const std::string earlier = fixture(kWorkFileName);
    const std::string target = write(kWorkFileName, earlier);
    TMyStringList list;
    for (int i = 0; i < 1000; ++i) {
        auto occurrences = std::make_unique<Treclist>();
        occurrences->add(record(i, i, -1, -1, -1, -1, "1", i, -1, -1));
        list.add(u"long!er", std::move(occurrences));
    }

    // The file size limit makes the write fail part-way, as a full disk would.
    rlimit saved{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    // Crossing the limit raises SIGXFSZ, which by default ends the process. With the signal
    // ignored, the write fails with an error code instead, and the code under test can report it.
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = saved;
    // Only the soft limit is lowered. A process without privileges may raise that again up to the
    // hard limit, but could not undo a lowered hard limit.
    small.rlim_cur = 1000;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    try {
        core::SaveWorkFile(list, target);
        ADD_FAILURE() << "no error";
    } catch (const ListFileError& e) {
        EXPECT_EQ(std::string(e.what()), "Cannot write \"" + target + "\": File too large");
    }
    // The limit and the signal handling belong to the whole process, so both are put back before
    // anything else is checked; later tests write files well over 1000 bytes.
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, oldHandler);

    EXPECT_EQ(readBytes(target), earlier);
    EXPECT_EQ(std::distance(fs::directory_iterator(m_folder), fs::directory_iterator()), 1)
        << "the temporary file is removed";
#endif
}

// The first block commits three files, one of them replacing an old one. The second lets two
// writers fail and never commits, so the file that could be written must keep its old text too.
TEST_F(ListFiles, FilesWrittenAtTheSameTimeAreReplacedTogetherOrNotAtAll) {
    const auto text = [](std::u16string words) {
        // The text is captured by value, so the writer still owns it when it runs after this call
        // has returned. Writing follows one pattern: ask for room for a number of units, fill it,
        // then commit the end of what was filled.
        return [words](Utf16Output& out) { out.commit(std::copy(words.begin(), words.end(), out.room(words.size()))); };
    };
    {
        const std::string first = write("first.txt", "old");
        ListFileSet files;
        files.startWrite(first, text(u"one"));
        files.write(path("second.txt"), text(u"two"));
        files.startWrite(path("third.txt"), text(u"three"));
        std::vector<std::string> damaged;
        EXPECT_EQ(files.commit(damaged), "");
        EXPECT_EQ(readBytes(first), utf16le(u"one"));
        EXPECT_EQ(readBytes(path("second.txt")), utf16le(u"two"));
        EXPECT_EQ(readBytes(path("third.txt")), utf16le(u"three"));
    }
    {
        // The first failure in the order started is the one told, whichever thread ends first.
        const std::string kept = write("kept.txt", "old");
        ListFileSet files;
        files.startWrite(kept, text(u"new"));
        // The folder "gone" is never made, so this file cannot be opened. The third writer fails
        // as well, which gives two errors to choose from.
        files.startWrite(path("gone/a.txt"), text(u"a"));
        files.startWrite(path("b.txt"), [](Utf16Output&) { throw ListFileError("the writer failed"); });
        // Waiting for the first files' text tells whether it was made and keeps their errors.
        EXPECT_TRUE(files.awaitText(1));
        EXPECT_FALSE(files.awaitText(2));
        try {
            files.finishWrites();
            ADD_FAILURE() << "no error";
        } catch (const ListFileError& e) {
            // rfind with position 0 finds only a match at the very start, so this tests a prefix;
            // the system's own reason, which follows it, is left open.
            EXPECT_EQ(std::string(e.what()).rfind("Cannot write \"" + path("gone/a.txt") + "\": ", 0), 0u) << e.what();
        }
    }
    EXPECT_EQ(readBytes(path("kept.txt")), "old");
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(m_folder))
        names.push_back(entry.path().filename().string());
    // A directory is listed in no particular order, so the names are sorted before they are
    // compared.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"first.txt", "kept.txt", "second.txt", "third.txt"}))
        << "no temporary file is left";
}

// A part of a file made beside, in memory, lands where it is appended, whatever the sizes of
// the pieces it was put in; the save makes the per-page report's second half this way.
TEST_F(ListFiles, TextKeptInMemoryIsWrittenWhereItIsAppended) {
    std::u16string expected = u"head\r\n";
    // Puts the text into an output and, unless told otherwise, notes it as expected. `expect` is
    // false where the text is already in `expected` or lands in the file at another point than
    // where it is put.
    const auto put = [&expected](Utf16Output& out, const std::u16string& text, bool expect = true) {
        out.commit(std::copy(text.begin(), text.end(), out.room(text.size())));
        if (expect)
            expected += text;
    };
    const std::string target = path("parts.txt");
    core::replaceListFile(target, [&](Utf16Output& out) {
        put(out, u"head\r\n", false);
        Utf16Output kept;
        Utf16Output keptInKept;
        std::u16string line;
        // About five million units: pieces fill up and lines fall across their ends.
        for (int i = 0; i < 400000; ++i) {
            // The lines cycle through lengths of 7 to 13 units, so their ends keep shifting
            // against any fixed piece size.
            line = u"line " + std::u16string(static_cast<size_t>(i % 7), u'\u00e9') + u"\r\n";
            put(kept, line);
        }
        // One request larger than any piece.
        put(kept, std::u16string(size_t{3} << 20, u'x'));
        put(keptInKept, u"kept in kept\r\n", false);
        // An output kept in memory can itself take in another. The expected text grows only after
        // this call, because the place of the append decides where the words land, not the moment
        // they were put.
        kept.append(keptInKept);
        expected += u"kept in kept\r\n";
        put(kept, u"after\r\n");
        out.append(kept);
        // Both are empty afterwards; the file's output goes on.
        out.append(kept);
        put(out, u"tail", false);
    });
    expected += u"tail";
    // Compared inside EXPECT_TRUE because EXPECT_EQ would print both texts, which are several
    // megabytes long, on a mismatch.
    EXPECT_TRUE(readBytes(target) == utf16le(expected)) << "the file differs from the text put";
}

// The loader and IsWorkFile tell a work file from a plain list by the same rule.

TEST_F(ListFiles, DamagedFirstRecordLineIsADamagedWorkFileNotAPlainList) {
    const std::u16string good = u"hyp!hen\r\n3:12:-1:-1:-1:-1:7:5:-1:-1\r\n";
    const std::u16string rest = u"re!cord\r\n1:2:-1:-1:-1:-1:iv:3:-1:-1\r\n";
    struct Case {
        const char* what;
        std::string bytes;
        bool loaded;
        std::vector<std::u16string> words;
        bool workFile;
    } cases[] = {
        {"nine fields first", utf16le(u"hyp!hen\r\n3:12:-1:-1:-1:-1:7:5:-1\r\n" + rest), false, {}, true},
        {"letter in a number first", utf16le(u"hyp!hen\r\n3:1x:-1:-1:-1:-1:7:5:-1:-1\r\n" + rest), false, {}, true},
        {"8-bit, four fields first", "hyp!hen\n3:12:-1:-1\nre!cord\n", false, {}, true},
        {"damaged later", utf16le(good + u"re!cord\r\n1:2:-1:-1:-1:-1:iv:3\r\n"), false, {u"hyp!hen"}, true},
        {"intact", utf16le(good + rest), true, {u"hyp!hen", u"re!cord"}, true},
        {"numbered list", utf16le(u"12 hyp-hen\r\n3 re-cord\r\n"), true, {u"12 hyp-hen", u"3 re-cord"}, false},
        {"web address second", "12 hyp-hen\n4 http://www.exam-ple.com:8080/a\n",
         true, {u"12 hyp-hen", u"4 http://www.exam-ple.com:8080/a"}, false},
        {"one line", utf16le(u"hyp!hen\r\n"), true, {u"hyp!hen"}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string file = write("in.txt", c.bytes);
        TMyStringList list;
        EXPECT_EQ(core::LoadWorkFile(list, file), c.loaded);
        EXPECT_EQ(wordsOf(list), c.words);
        EXPECT_EQ(core::IsWorkFile(file), c.workFile);
    }
}

// The decision is made for the text as a whole: one stray byte makes all of it read in the code
// page, so the valid pair C3 A9 turns into "Ã©". The same byte E9 gives é in 1252 and й in 1251.
// Pages are converted too and are held as UTF-8.
TEST(LoadWorkFileBytes, UnmarkedTextThatIsNotUtf8IsReadInTheAnsiCodePage) {
    struct Case {
        const char* what;
        std::string bytes;
        int codePage;
        std::u16string word;
        std::string page;
    } cases[] = {
        {"1252", "caf\xE9!s\n", 1252, u"café!s", ""},
        {"1251", "caf\xE9!s\n", 1251, u"caf\u0439!s", ""},
        {"valid UTF-8 stays UTF-8", "caf\xC3\xA9!s\n", 1251, u"café!s", ""},
        {"a stray byte in UTF-8", "caf\xC3\xA9!s \xA9\n", 1252, u"cafÃ©!s ©", ""},
        {"932, double-byte", "\x83\x65\x83\x58!\x83\x67\n", 932, u"テス!ト", ""},
        {"a work file with a page", "hyph\xE9n!\n1:1:-1:-1:-1:-1:\xE9:1:-1:-1\n", 1252, u"hyphén!", "\xC3\xA9"},
        {"unsupported code page reads as 1252", "caf\xE9!s\n", 0, u"café!s", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TMyStringList list;
        ASSERT_TRUE(core::LoadWorkFileBytes(list, c.bytes, c.codePage));
        ASSERT_EQ(list.count(), 1);
        EXPECT_EQ(list.word(0), c.word);
        // The cases with no page are plain lists, whose occurrence list is null, so the record may
        // only be looked up when a page is expected.
        if (!c.page.empty()) {
            EXPECT_EQ(list.occurrences(0)->record(0)->page, c.page);
        }
    }
}

// Byte E9 is ι in 1253 but é in 1252, so the word shows whether the code page given with the path
// reached the decoding.
TEST_F(ListFiles, LoadWorkFilePassesTheCodePageOn) {
    TMyStringList list;
    ASSERT_TRUE(core::LoadWorkFile(list, write("old.txt", "caf\xE9!s\r\n"), 1253));
    EXPECT_EQ(wordsOf(list), (std::vector<std::u16string>{u"caf\u03B9!s"}));
}

#ifndef _WIN32
// A writer that opens the pipe as soon as anyone reads it, writes a short list and closes.
class PipeWriter final {
public:
    explicit PipeWriter(std::string fifo) : m_thread([this, fifo] {
        int fd = -1;
        // Opening a pipe for writing without blocking fails at once while nobody reads it, which
        // lets the loop look at m_stop again after each try. A blocking open would wait for a
        // reader that never comes, and the join would hang.
        while (!m_stop && (fd = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK)) < 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        if (fd >= 0) {
            const char text[] = "12 hyp-hen\n1:1:-1:-1:-1:-1:1:1:-1:-1\n";
            (void)!::write(fd, text, sizeof text - 1);
            ::close(fd);
        }
    }) {}
    ~PipeWriter() {
        // The flag must be set before the join: when the pipe was refused and never opened, it is
        // the only thing that ends the loop.
        m_stop = true;
        m_thread.join();
    }

private:
    // Declared before m_thread because members are initialised in that order; the thread reads the
    // flag as soon as it starts.
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};
#endif

// Tries a pipe and an endless device with the classifier, the loader and the work file check. Each
// must turn them down, and the loader must leave its list empty.
TEST_F(ListFiles, FilesThatAreNotRegularAreRefusedBeforeReading) {
#ifdef _WIN32
    GTEST_SKIP() << "Windows keeps named pipes and devices out of the file system";
#else
    const std::string fifo = path("pipe.txt");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    for (const std::string& file : {fifo, std::string("/dev/zero")}) {
        SCOPED_TRACE(file);
        {
            // Each call gets a writer of its own, since one writes only once. Code that did read
            // the pipe would receive a usable list and give a wrong answer, so the test fails
            // instead of waiting forever. For /dev/zero the writer simply idles until it is
            // stopped.
            PipeWriter writer(fifo);
            EXPECT_EQ(core::ClassifyFile(file), FileKind::Unusable);
        }
        {
            PipeWriter writer(fifo);
            TMyStringList list;
            EXPECT_FALSE(core::LoadWorkFile(list, file));
            EXPECT_EQ(list.count(), 0);
        }
        {
            PipeWriter writer(fifo);
            EXPECT_FALSE(core::IsWorkFile(file));
        }
    }
#endif
}

} // namespace
