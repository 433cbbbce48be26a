#include "indesign/analysis_thread.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/word_list.h"
#include "util/utf.h"

namespace {

using indesign::AnalysisThread;

Variant texts(std::initializer_list<std::u16string_view> lines) {
    return Variant(TextList(lines));
}

std::vector<std::string> wordsOf(const TMyStringList& list) {
    std::vector<std::string> words;
    for (int i = 0; i < list.count(); ++i)
        words.push_back(utf16ToUtf8(list.word(i)) + " x" +
                        std::to_string(list.occurrences(i) ? list.occurrences(i)->count() : 0));
    return words;
}

LineContext storyPlace(int32_t story) {
    LineContext place;
    place.story = story;
    return place;
}

// An error in one sequence ends the analysis of its story only: the story's later sequences are
// passed over, what it found before stays, and the next story is analysed afresh. The same
// whether the analysis runs beside the walk or, for the page pass, on the walk's thread.
TEST(AnalysisThread, AnErrorEndsTheAnalysisOfItsStoryOnly) {
    for (const bool forPages : {false, true}) {
        SCOPED_TRACE(forPages ? "for pages" : "beside the walk");
        TMyStringList list;
        AnalysisThread analysis(1252, list, std::nullopt, forPages);
        LineContext place = storyPlace(1);
        analysis.sendLines(1, true, texts({u"a ham", u"burger. a cheese", u"burger."}), place);
        // No reference marker was met for footnote 2: a break in it raises.
        place.footnote = 2;
        analysis.sendLines(1, false, texts({u"a foot", u"note."}), place);
        place.footnote = -1;
        place.table = 1;
        place.cell = 1;
        analysis.sendLines(1, false, texts({u"a ta", u"ble."}), place);
        analysis.endStory(1);
        analysis.sendLines(2, true, texts({u"a pump", u"kin."}), storyPlace(2));
        analysis.endStory(2);
        analysis.wait();
        EXPECT_TRUE(analysis.failed(1));
        EXPECT_FALSE(analysis.failed(2));
        EXPECT_EQ(wordsOf(list), (std::vector<std::string>{"ham!burger x1", "cheese!burger x1", "pump!kin x1"}));
        EXPECT_EQ(list.occurrences(2)->record(0)->story, 2);
    }
}

// Merging ahead, an occurrence goes to the entry of its word once a fold has made one.
TEST(AnalysisThread, OccurrencesGoToTheEntryOfTheirWord) {
    TMyStringList list;
    AnalysisThread analysis(1252, list, std::string("en_US"), false);
    analysis.sendLines(1, true, texts({u"a Hyp", u"hen a hyp", u"hen"}), storyPlace(1));
    analysis.endStory(1);
    analysis.sendLines(2, true, texts({u"a hyp", u"hen a HYP", u"hen"}), storyPlace(2));
    analysis.endStory(2);
    analysis.wait();
    EXPECT_EQ(wordsOf(list), (std::vector<std::string>{"Hyp!hen x4"}));
    EXPECT_EQ(analysis.rangeStart(), 1);
}

// For the page pass a story's entries are all there, by their place, as soon as its lines are
// sent, and folded as soon as it ends.
TEST(AnalysisThread, ForThePagePassEntriesStayByTheirPlaceUntilTheStoryEnds) {
    TMyStringList list;
    AnalysisThread analysis(1252, list, std::string("en_US"), true);
    analysis.sendLines(1, true, texts({u"a Hyp", u"hen a hyp", u"hen"}), storyPlace(1));
    analysis.endStory(1, analysis.rangeStart());
    EXPECT_EQ(wordsOf(list), (std::vector<std::string>{"Hyp!hen x2"}));

    analysis.sendLines(2, true, texts({u"a hyp", u"hen a pump", u"kin a hyp", u"hen"}), storyPlace(2));
    EXPECT_EQ(wordsOf(list), (std::vector<std::string>{"Hyp!hen x2", "hyp!hen x1", "pump!kin x1", "hyp!hen x1"}));
    analysis.endStory(2, analysis.rangeStart());
    EXPECT_EQ(wordsOf(list), (std::vector<std::string>{"Hyp!hen x4", "pump!kin x1"}));
}

TEST(AnalysisThread, AnAnswerThatIsNotTextsIsRefusedBeforeItIsSent) {
    TMyStringList list;
    AnalysisThread analysis(1252, list, std::nullopt, false);
    EXPECT_THROW(analysis.sendLines(1, true, Variant(VariantArray{Variant(u"a ham"), Variant(3)}), storyPlace(1)),
                 AutomationError);
    analysis.sendLines(1, true, Variant(VariantArray{Variant(u"a ham"), Variant(u"burger")}), storyPlace(1));
    analysis.wait();
    EXPECT_EQ(wordsOf(list), (std::vector<std::string>{"ham!burger x1"}));
}

} // namespace
