/*
 * Checks how the current word is read from and written to the view that shows the list, with a
 * recording fake as the view. Each test builds its own state and view, so nothing carries over
 * between tests. Reading the current word can itself move the focus, so the order of the steps
 * inside a test matters.
 */
#include "commands/list_commands.h"

#include <gtest/gtest.h>

#include <set>

#include "commands/ports.h"
#include "commands/program_state.h"
#include "tests/support/port_fakes.h"

namespace {

using namespace commands;

using testsupport::RecordingView;

TEST(CurrentIndex, WithoutViewOrFocusThereIsNoCurrentWord) {
    ListState unbound;
    unbound.WordList.add(u"a");
    EXPECT_EQ(CurrentIndex(unbound), -1);
    SetCurrentIndex(unbound, 0); // no view: nothing happens, no crash

    RecordingView view;
    ListState list;
    list.Showlist = &view;
    EXPECT_EQ(CurrentIndex(list), -1);
    SetCurrentIndex(list, 0);
    EXPECT_EQ(view.focused, -1);
}

TEST(CurrentIndex, SelectedRowWinsOverFocusedRowExceptWhileSetting) {
    RecordingView view;
    ListState list;
    list.Showlist = &view;
    for (auto w : {u"a", u"b", u"c"})
        list.WordList.add(w);
    view.rows = 3;
    view.focused = 0;
    // The one selected row, 2, differs from the focused row, 0: the read returns 2 and also moves
    // the focus there.
    view.selected = {2};
    EXPECT_EQ(CurrentIndex(list), 2);
    EXPECT_EQ(view.focused, 2);

    view.selected = {0, 1}; // two selected rows: no correction
    EXPECT_EQ(CurrentIndex(list), 2);

    // Row 1 alone would win, but FocusBusy suppresses the correction and the focused row 2 is
    // returned.
    view.selected = {1};
    list.FocusBusy = true;
    EXPECT_EQ(CurrentIndex(list), 2);
}

TEST(SetCurrentIndex, FocusesSelectsAndScrollsOnlyValidRows) {
    RecordingView view;
    ListState list;
    list.Showlist = &view;
    for (auto w : {u"a", u"b", u"c"})
        list.WordList.add(w);
    view.rows = 3;
    SetCurrentIndex(list, 1);
    EXPECT_EQ(view.focused, 1);
    EXPECT_EQ(view.selected, std::set<int>{1});
    EXPECT_EQ(view.scrolledTo, 1);
    EXPECT_EQ(view.updateDepth, 0);
    EXPECT_FALSE(list.FocusBusy);

    for (int bad : {-1, 3}) {
        SetCurrentIndex(list, bad);
        EXPECT_EQ(CurrentIndex(list), 1);
    }

    view.rows = 2; // the view lags behind the list: nothing gets the focus
    SetCurrentIndex(list, 2);
    EXPECT_EQ(view.focused, 1);
    EXPECT_EQ(view.updateDepth, 0);
}

} // namespace
