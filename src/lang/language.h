// The game's language: a small id kept in the one-byte file "data\local\use",
// and the language table that gives each id its folder and locale codes.
#pragma once

#include <cstdint>

enum LanguageId : int
{
    LANGUAGE_ENG = 0,
    LANGUAGE_ESP = 1,
    LANGUAGE_DEU = 2,
    LANGUAGE_FRA = 3,
    LANGUAGE_POR = 4,
    LANGUAGE_ITA = 5,
    LANGUAGE_JPN = 6,
    LANGUAGE_KOR = 7,
    LANGUAGE_SIN = 8,
    LANGUAGE_CHI = 9,
    LANGUAGE_POL = 10,
    LANGUAGE_RUS = 11,
    LANGUAGE_ENG_KOREA = 12,
};
inline constexpr int LANGUAGE_ROWS = 13;
inline constexpr int LANGUAGE_ID_LIMIT = 14; // a file value of 14 or more counts as 0
inline constexpr const char* LANGUAGE_FILE = "data\\local\\use";

enum LanguageCodeKind : int
{
    LANGUAGE_CODE_FOLDER = 0,
    LANGUAGE_CODE_1 = 1,
    LANGUAGE_CODE_2 = 2,
    LANGUAGE_CODE_LOCALE = 3, // the 4-byte locale constant
};

// Reads the language file on the first call only; a missing file leaves the id at 0.
int LanguageGetId();
// Copies one code of the current language's row (strings with their terminator, or 4 bytes).
void LanguageGetCode(void* destination, int kind);
int LanguageStubReturnZero();
// Forgets the id read, so the next LanguageGetId reads the file again (tests, a new start).
void LanguageReset();

// The letters UnicodeFormatN appends for thousands, millions, billions and trillions; K, M,
// B and T until the string tables set them from their own strings.
char LanguageGetAbbreviationLetter(int step); // step 1 to 4
void LanguageSetAbbreviationLetter(int step, char letter);
