// The word list in the window with a thousand and with a million words: showing a new list,
// painting a screen of rows, and removing the current word and bringing it back.

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include <QApplication>
#include <QImage>
#include <QPainter>

#include "commands/list_commands.h"
#include "commands/program_state.h"
#include "tests/support/controls.h"
#include "ui/main_window.h"
#include "ui/word_list_model.h"

namespace {

using testsupport::control;

std::u16string wordOf(int i) {
    std::u16string word = u"hyphen!";
    for (int n = i; n > 0 || word.size() == 7; n /= 26)
        word += char16_t(u'a' + n % 26);
    return word;
}

/// A window whose list holds n words with one occurrence each, shown.
std::unique_ptr<TForm1> windowWith(int n) {
    auto form = std::make_unique<TForm1>();
    form->resize(381, 319);
    form->show();
    TMyStringList& list = form->state().WordList;
    for (int i = 0; i < n; ++i) {
        auto occurrences = std::make_unique<Treclist>();
        auto rec = std::make_unique<hyphenrec>();
        rec->story = 1 + i % 7;
        rec->line = 1 + i % 400;
        occurrences->add(std::move(rec));
        list.add(wordOf(i), std::move(occurrences));
    }
    form->state().HyphenationCount = n;
    form->ShowWordList();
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
    QImage image(list->size(), QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        list->render(&image);
        benchmark::DoNotOptimize(image.constBits());
    }
}

void BM_DeleteAndUndo(benchmark::State& state) {
    auto form = windowWith(static_cast<int>(state.range(0)));
    commands::SetCurrentIndex(form->state(), form->state().WordList.count() / 2);
    for (auto _ : state) {
        form->DeleteClick();
        form->MNUndeleteClick();
    }
    if (form->state().WordList.count() != state.range(0))
        state.SkipWithError("the list lost a word");
}

BENCHMARK(BM_ShowWordList)->Arg(1000)->Arg(1000000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PaintScreenOfRows)->Arg(1000)->Arg(1000000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DeleteAndUndo)->Arg(1000)->Arg(1000000)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
