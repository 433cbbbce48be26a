// The word list in the window with a thousand and with a million words: showing a new list,
// painting a screen of rows, and removing the current word and bringing it back; and the same
// with only the flagged words shown (every tenth word flagged).

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include <QApplication>
#include <QImage>
#include <QPainter>

#include "commands/list_commands.h"
#include "commands/program_state.h"
#include "commands/review_commands.h"
#include "core/review.h"
#include "tests/support/controls.h"
#include "ui/main_window.h"
#include "ui/word_list_model.h"

namespace {

using testsupport::control;

// Writes i in base 26 with a as zero, lowest digit first, after the seven characters of "hyphen!".
// The size test forces out one letter for 0, which would otherwise get none: 0 gives "hyphen!a",
// 26 gives "hyphen!ab" and 27 gives "hyphen!bb". Different numbers from 0 up give different words.
std::u16string wordOf(int i) {
    std::u16string word = u"hyphen!";
    for (int n = i; n > 0 || word.size() == 7; n /= 26)
        word += char16_t(u'a' + n % 26);
    return word;
}

/// A window whose list holds n words with one occurrence each, shown; with `filtered`, every
/// tenth word is flagged and only those are shown.
std::unique_ptr<TForm1> windowWith(int n, bool filtered = false) {
    auto form = std::make_unique<TForm1>();
    form->resize(381, 319);
    form->show();
    TMyStringList& list = form->state().WordList;
    for (int i = 0; i < n; ++i) {
        auto occurrences = std::make_unique<Treclist>();
        auto rec = std::make_unique<hyphenrec>();
        rec->story = 1 + i % 7;
        rec->line = 1 + i % 400;
        if (filtered && i % 10 == 0)
            rec->review = review::kShort;
        occurrences->add(std::move(rec));
        list.add(wordOf(i), std::move(occurrences));
    }
    // The list is filled directly here, not by a check, so the total is set by hand: one
    // occurrence for each of the n words.
    form->state().HyphenationCount = n;
    form->ShowWordList();
    if (filtered) {
        form->state().Review.on = true;
        commands::ShowFlaggedOnly(form->state(), *form, true);
    }
    // Handles the events that showing the window left waiting, so that they do not fall into the
    // first timed round.
    QCoreApplication::processEvents();
    return form;
}

void BM_ShowWordList(benchmark::State& state) {
    auto form = windowWith(static_cast<int>(state.range(0)));
    for (auto _ : state)
        form->ShowWordList();
    state.SetLabel(std::to_string(form->state().WordList.count()) + " words");
}

void BM_PaintScreenOfRows(benchmark::State& state) {
    auto form = windowWith(static_cast<int>(state.range(0)));
    // Paint the middle of the list, where a user would be after walking some way.
    commands::SetCurrentIndex(form->state(), form->state().WordList.count() / 2);
    WordListView* list = control<WordListView>(*form, "VS");
    // Made once, at the view's own size, so that the rounds time the drawing and not the
    // allocation of the image.
    QImage image(list->size(), QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        list->render(&image);
        benchmark::DoNotOptimize(image.constBits());
    }
}

// A round takes the current word out and puts it back, so the next one can start from a list of
// the same length; the time covers both steps.
void BM_DeleteAndUndo(benchmark::State& state) {
    auto form = windowWith(static_cast<int>(state.range(0)));
    commands::SetCurrentIndex(form->state(), form->state().WordList.count() / 2);
    for (auto _ : state) {
        form->DeleteClick();
        form->MNUndeleteClick();
    }
    // A lost word would make later rounds work on a shorter list, so a length other than the
    // starting one marks the result as an error.
    if (form->state().WordList.count() != state.range(0))
        state.SkipWithError("the list lost a word");
}

// The list starts filtered, so switching the filter off and then on makes both calls real changes
// and leaves the next round the same start.
void BM_FilteredShowFlaggedOnly(benchmark::State& state) {
    auto form = windowWith(static_cast<int>(state.range(0)), true);
    for (auto _ : state) {
        commands::ShowFlaggedOnly(form->state(), *form, false);
        commands::ShowFlaggedOnly(form->state(), *form, true);
    }
}

// A round steps forward and back, which keeps the current word near the middle however many rounds
// are run; steps in one direction would run to the end of the list.
void BM_FilteredStep(benchmark::State& state) {
    auto form = windowWith(static_cast<int>(state.range(0)), true);
    commands::SetCurrentIndex(form->state(), form->state().WordList.count() / 2);
    for (auto _ : state) {
        form->NextItemClick();
        form->PrevItemClick();
    }
}

void BM_FilteredDeleteAndUndo(benchmark::State& state) {
    auto form = windowWith(static_cast<int>(state.range(0)), true);
    commands::SetCurrentIndex(form->state(), form->state().WordList.count() / 2);
    for (auto _ : state) {
        form->DeleteClick();
        form->MNUndeleteClick();
    }
    // Words 0, 10, 20 and so on are flagged, so 1000 words must leave 100 rows. The division fits
    // only sizes that are multiples of ten: 1005 words would have 101 flagged ones, while 1005 /
    // 10 gives 100.
    if (form->state().WordList.count() != state.range(0) ||
        form->state().Shown.rows(form->state().WordList.count()) != static_cast<int>(state.range(0) / 10))
        state.SkipWithError("the list or its rows lost a word");
}

// Two sizes a factor of 1000 apart show how far the time depends on the length of the list.
BENCHMARK(BM_ShowWordList)->Arg(1000)->Arg(1000000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PaintScreenOfRows)->Arg(1000)->Arg(1000000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DeleteAndUndo)->Arg(1000)->Arg(1000000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FilteredShowFlaggedOnly)->Arg(1000)->Arg(1000000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FilteredStep)->Arg(1000)->Arg(1000000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FilteredDeleteAndUndo)->Arg(1000)->Arg(1000000)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv) {
    // Has to be set before QApplication is constructed, which chooses the platform plugin. A value
    // already in the environment is kept, so the benchmarks can also run on a real screen.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // QApplication has by now taken out the arguments it knows, and this call takes out those of
    // the benchmark library; what remains is reported and ends the program with 1.
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
