#pragma once

// Word lists built and read back in a line, for the tests of ordering and merging.

#include <memory>
#include <string>
#include <vector>

#include "core/hyphenrec.h"
#include "core/treclist.h"
#include "core/word_list.h"

namespace testsupport {

/// One occurrence in `story`, on `page` at `pageline`.
inline std::unique_ptr<Treclist> occurrence(int story, std::string page = {}, int pageline = -1) {
    auto list = std::make_unique<Treclist>();
    auto rec = std::make_unique<hyphenrec>();
    rec->story = story;
    rec->page = std::move(page);
    rec->pageline = pageline;
    list->add(std::move(rec));
    return list;
}

/// One entry per word, each with one occurrence whose story is the entry's position.
inline void fill(TMyStringList& list, const std::vector<std::u16string>& words) {
    for (size_t i = 0; i < words.size(); ++i)
        list.add(words[i], occurrence(static_cast<int>(i)));
}

inline std::vector<std::u16string> wordsOf(const TMyStringList& list) {
    std::vector<std::u16string> words;
    for (int i = 0; i < list.count(); ++i)
        words.push_back(list.word(i));
    return words;
}

/// The stories of the entry's occurrences, in their order.
inline std::vector<int> storiesOf(const TMyStringList& list, int index) {
    std::vector<int> stories;
    const Treclist* occurrences = list.occurrences(index);
    for (int k = 0; occurrences && k < occurrences->count(); ++k)
        stories.push_back(occurrences->record(k)->story);
    return stories;
}

} // namespace testsupport
