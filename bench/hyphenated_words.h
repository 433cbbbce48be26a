/*
 * Draws words and occurrences from fixed seeds, so that runs with the same standard library work
 * on the same material. The words come first; the list is then filled by picking from them with
 * repetition, each pick becoming an entry of its own. Nothing is sorted or merged here, which is
 * left to the caller.
 */
#pragma once

// Word material for the list benchmarks: distinct hyphenated words of mixed case with
// accented letters, and a list of one occurrence per entry drawn from them.

#include <memory>
#include <random>
#include <string>
#include <vector>

#include "core/hyphenrec.h"
#include "core/treclist.h"
#include "core/word_list.h"

// Each word is two parts of 3 to 7 letters with a mark between them, so 7 to 15 characters. The
// draws share one generator: an extra draw anywhere changes every word after it.
inline std::vector<std::u16string> distinctHyphenatedWords(int count, unsigned seed = 1) {
    static const std::u16string kLetters = u"abcdefghijklmnopqrstuvwxyzéèëêöüäïçßáñøå";
    std::mt19937 random(seed);
    std::vector<std::u16string> words;
    words.reserve(count);
    std::uniform_int_distribution<size_t> letter(0, kLetters.size() - 1);
    std::uniform_int_distribution<int> length(3, 7);
    std::uniform_int_distribution<int> capital(0, 9);
    for (int i = 0; i < count; ++i) {
        std::u16string word;
        for (int part = 0; part < 2; ++part) {
            const int n = length(random);
            for (int k = 0; k < n; ++k)
                word += kLetters[letter(random)];
            if (part == 0)
                word += (i % 17 == 0) ? u'-' : u'!';
        }
        // About three words in ten are chosen for a capital, but only a to z can be shifted by 32;
        // an accented first letter stays as it is.
        if (capital(random) < 3)
            word[0] = static_cast<char16_t>(word[0] >= u'a' && word[0] <= u'z' ? word[0] - 32 : word[0]);
        words.push_back(std::move(word));
    }
    return words;
}

/// Entries of one occurrence each, words drawn from `words`; some in another case.
inline void fillOccurrences(TMyStringList& list, const std::vector<std::u16string>& words, int entries,
                            unsigned seed = 2) {
    std::mt19937 random(seed);
    // `words` must not be empty, since the upper bound is its size less one in an unsigned type.
    std::uniform_int_distribution<size_t> pick(0, words.size() - 1);
    std::uniform_int_distribution<int> page(1, 400);
    for (int i = 0; i < entries; ++i) {
        std::u16string word = words[pick(random)];
        // Every fifth entry goes to capitals, accented letters excepted, so the same word can turn
        // up in different cases.
        if (i % 5 == 0)
            for (char16_t& c : word)
                if (c >= u'a' && c <= u'z')
                    c = static_cast<char16_t>(c - 32);
        auto rec = std::make_unique<hyphenrec>();
        rec->story = i % 50 + 1;
        rec->line = i % 300 + 1;
        // Multiples of ten are also multiples of five, so the footnote entries are all among those
        // in capitals.
        if (i % 10 == 0) {
            rec->footnote = 2;
            rec->footnoteonpage = 1;
        }
        rec->page = std::to_string(page(random));
        rec->pageline = i % 60 + 1;
        auto occurrences = std::make_unique<Treclist>();
        occurrences->add(std::move(rec));
        list.add(std::move(word), std::move(occurrences));
    }
}
