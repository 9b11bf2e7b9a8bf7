// The language table and the language file.
#include "lang/language.h"

#include <cstring>

#include "platform/file.h"
#include "platform/win32/kernel_object.h"

namespace
{
// The three codes are three letters and a terminator, so LanguageGetCode can copy exactly 4 bytes
// of each.
struct LanguageRow
{
    const char* folder;
    const char* code1;
    const char* code2;
    char locale[5]; // as written; stored as a constant whose bytes read backwards
};

// The row number is the language id, so the order must match LanguageId.
constexpr LanguageRow kLanguageRows[LANGUAGE_ROWS] = {
    {"ENG", "ENG", "USA", "enUS"}, // 0
    {"ESP", "ESP", "ESP", "esES"}, // 1
    {"DEU", "DEU", "DEU", "deDE"}, // 2
    {"FRA", "FRA", "FRA", "frFR"}, // 3
    {"POR", "POR", "BRA", "ptBR"}, // 4
    {"ITA", "ITA", "ITA", "itIT"}, // 5
    {"JPN", "ENG", "JPN", "jaJA"}, // 6
    {"KOR", "ENG", "HAN", "koKR"}, // 7
    {"SIN", "ENG", "SIN", "zhCN"}, // 8
    {"CHI", "ENG", "CHI", "zhTW"}, // 9
    {"POL", "POL", "POL", "plPL"}, // 10
    {"RUS", "RUS", "RUS", "ruRU"}, // 11
    {"ENG", "ENG", "HAN", "koKR"}, // 12
};

struct LanguageState
{
    bool read;
    int id;
    char letters[4];
};
LanguageState sLanguageState{false, 0, {'K', 'M', 'B', 'T'}};

// The id may have no row: a file value of 13 passes LANGUAGE_ID_LIMIT, but the table ends at 12,
// so row 0 is used for it.
const LanguageRow& sRow()
{
    int id = LanguageGetId();
    return kLanguageRows[id >= 0 && id < LANGUAGE_ROWS ? id : 0];
}
} // namespace

int LanguageGetId()
{
    if (sLanguageState.read)
        return sLanguageState.id;
    // Set before the file is opened, so a missing or unreadable file is not tried again until
    // LanguageReset.
    sLanguageState.read = true;
    HANDLE file = CreateFile(LANGUAGE_FILE, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, 0);
    if (!file)
        return sLanguageState.id;
    unsigned char byte = 0;
    DWORD got = 0;
    // An empty file or a failed read leaves the id as it was; a byte of 14 or more is stored as 0.
    if (ReadFile(file, &byte, 1, &got, nullptr) && got == 1)
        sLanguageState.id = byte < LANGUAGE_ID_LIMIT ? byte : 0;
    CloseHandle(file);
    return sLanguageState.id;
}

// The destination must have room for 4 bytes, and an unknown kind leaves it untouched. The locale
// kind writes no terminator, so its result must not be read as a string.
void LanguageGetCode(void* destination, int kind)
{
    const LanguageRow& row = sRow();
    switch (kind)
    {
    case LANGUAGE_CODE_FOLDER:
        std::memcpy(destination, row.folder, 4);
        break;
    case LANGUAGE_CODE_1:
        std::memcpy(destination, row.code1, 4);
        break;
    case LANGUAGE_CODE_2:
        std::memcpy(destination, row.code2, 4);
        break;
    case LANGUAGE_CODE_LOCALE:
    {
        // A four-character constant: the first character in the highest byte, so memory reads it backwards.
        std::uint8_t bytes[4] = {
            static_cast<std::uint8_t>(row.locale[3]), static_cast<std::uint8_t>(row.locale[2]),
            static_cast<std::uint8_t>(row.locale[1]), static_cast<std::uint8_t>(row.locale[0])};
        // For "enUS" the bytes written are S, U, n, e, which a little-endian machine reads as
        // 0x656E5553.
        std::memcpy(destination, bytes, 4);
        break;
    }
    default:
        break;
    }
}

int LanguageStubReturnZero() { return 0; }

// Only the id is forgotten; the abbreviation letters stay as last set.
void LanguageReset()
{
    sLanguageState.read = false;
    sLanguageState.id = 0;
}

char LanguageGetAbbreviationLetter(int step)
{
    // Steps count from 1, so step 2 reads letters[1]; a step outside 1 to 4 gives a NUL.
    return step >= 1 && step <= 4 ? sLanguageState.letters[step - 1] : '\0';
}

void LanguageSetAbbreviationLetter(int step, char letter)
{
    if (step >= 1 && step <= 4)
        sLanguageState.letters[step - 1] = letter;
}
