#pragma once

#include <vector>

#include <QListWidget>

#include "core/hyphenrec.h"

// `CB`: the small list of a word's occurrences laid over the list view `VS`.

inline constexpr int kOccurrenceListWidth = 73;
inline constexpr int kOccurrenceListDesignHeight = 97;
inline constexpr int kOccurrenceEntryHeight = 18;
/// Room left between the list and the right edge of `VS`, clear of its scroll bar.
inline constexpr int kOccurrenceListRightGap = 22;

/// Where `CB` goes, in the coordinates `VS` is placed in.
struct OccurrenceListPlace {
    int left = 0;
    int top = 0;
    int height = 0;

    bool operator==(const OccurrenceListPlace&) const = default;
};

/// Places the list of `entries` occurrences right under the focused row (`rowBottom`: the
/// bottom edge of the row's rectangle within `VS`), 22 pixels short of the right edge of `VS`.
/// A list that would reach below `VS` moves up to end at its bottom; one taller than `VS`
/// takes the top and height of `VS` and scrolls.
OccurrenceListPlace PlaceOccurrenceList(int viewTop, int viewWidth, int viewHeight, int rowBottom,
                                        int entries);

/// The list box of `CB`. Each entry carries a copy of its occurrence: the list can be
/// rebuilt under it while it shows. `entryChosen` fires on a click on an entry and when a key
/// moves the selection.
class OccurrenceListBox final : public QListWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(OccurrenceListBox)

public:
    explicit OccurrenceListBox(QWidget* parent);

    /// Replaces the entries; texts are set by setEntryTexts.
    void setOccurrences(std::vector<hyphenrec> occurrences);
    /// Gives the entries their texts (UTF-8), in order.
    void setEntryTexts(const std::vector<std::string>& texts);
    const std::vector<hyphenrec>& occurrences() const { return m_occurrences; }
    /// The occurrence of the selected entry; null when none is selected.
    const hyphenrec* selectedOccurrence() const;

signals:
    void entryChosen();

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    std::vector<hyphenrec> m_occurrences;
};
