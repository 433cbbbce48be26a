#pragma once

// The enumerations of the question box settings and its result codes. The numeric values are
// part of the interface: callers compare and store them.

enum TButtonPos { posDefault = 0, posBottom = 1, posRight = 2 };

enum TuImage { imDefault = 0, imNone = 1, imQuestion = 2, imInfo = 3, imError = 4 };

enum TLanguage { lgEnglish = 0, lgNederlands = 1, lgDeutsch = 2 };

enum TTextWidth { twAuto = 0, twMaxWidth = 1 };

/// The edges of the text panel.
enum TBevelCut { bvNone = 0, bvLowered = 1, bvRaised = 2 };

/// The code each button returns, whatever its caption.
enum TVraagResult {
    vrButton6 = 1,
    vrStop = 3,
    vrYesToAll = 4,
    vrNoToAll = 5,
    vrYes = 6,
    vrNo = 7,
};

/// The result code of button 1 to 6; 0 for any other number.
constexpr int vraagButtonCode(int button) {
    constexpr int codes[] = {vrYes, vrNo, vrYesToAll, vrNoToAll, vrStop, vrButton6};
    return button >= 1 && button <= 6 ? codes[button - 1] : 0;
}

/// The number of the button that returns `code`; 0 for an unknown code.
constexpr int vraagButtonOfCode(int code) {
    for (int button = 1; button <= 6; ++button) {
        if (vraagButtonCode(button) == code) {
            return button;
        }
    }
    return 0;
}

/// Which show operation a box came from.
enum class VraagKind { Plain, Info, Error, Question };

inline constexpr int kVraagButtonCount = 6;
