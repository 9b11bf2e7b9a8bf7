// Language ids and locale strings from fixed tables indexed by the platform's
// language codes (0-148) and region codes (0-106).
#include "platform/locale.h"

#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <iterator>

namespace
{
// One entry of a sparse map from a platform code to a small value. Codes without an entry are
// allowed, and sLookup answers 0 for them.
struct CodePair
{
    unsigned char code;
    unsigned char value;
};

// Primary language by platform language code.
constexpr CodePair kLanguageMap[] = {
    {0, 9},   {1, 12},  {2, 7},   {3, 16},  {4, 19},  {5, 29},  {6, 10},  {7, 6},    {8, 22},  {9, 20},   {10, 13},
    {11, 17}, {12, 1},  {13, 11}, {14, 8},  {15, 15}, {17, 31}, {18, 26}, {22, 30},  {23, 18}, {24, 39},  {25, 21},
    {26, 14}, {27, 37}, {28, 38}, {30, 56}, {31, 41}, {32, 25}, {33, 4},  {36, 28},  {37, 24}, {38, 5},   {39, 27},
    {40, 36}, {42, 26}, {44, 2},  {45, 34}, {46, 35}, {80, 42}, {81, 33}, {129, 45}, {130, 3}, {141, 54},
};

// Sublanguage by platform region code.
constexpr CodePair kRegionMap[] = {
    {0, 1},  {1, 1},  {2, 2},  {3, 1},  {4, 1},  {5, 1},  {6, 2},  {7, 1},  {8, 1},   {10, 2},  {11, 3}, {12, 1},
    {15, 3}, {17, 2}, {18, 4}, {19, 2}, {26, 1}, {27, 5}, {28, 4}, {29, 4}, {30, 2},  {31, 1},  {36, 2}, {50, 6},
    {51, 1}, {52, 2}, {53, 1}, {65, 2}, {71, 1}, {91, 1}, {92, 3}, {98, 2}, {100, 4}, {101, 2},
};

// The locale strings of one region. Rows are found by their region field and not by position,
// because the region codes have gaps.
struct RegionLocaleRow
{
    unsigned char region;
    const char* abbreviation;
    const char* callingCode;
    const char* country;
    const char* countryName;
};

constexpr RegionLocaleRow kRegionLocaleRows[] = {
    {0, "ENU", "1", "USA", "United States"},    {1, "FRA", "33", "FRA", "France"},
    {2, "ENG", "44", "GBR", "United Kingdom"},  {3, "DEU", "49", "DEU", "Germany"},
    {4, "ITA", "39", "ITA", "Italy"},           {5, "NLD", "31", "NLD", "Netherlands"},
    {6, "NLB", "32", "BEL", "Belgium"},         {7, "SVE", "46", "SWE", "Sweden"},
    {8, "ESP", "34", "ESP", "Spain"},           {9, "DAN", "45", "DNK", "Denmark"},
    {10, "PTG", "351", "PRT", "Portugal"},      {11, "FRC", "2", "CAN", "Canada"},
    {12, "NOR", "47", "NOR", "Norway"},         {13, "HEB", "972", "ISR", "Israel"},
    {15, "ENA", "61", "AUS", "Australia"},      {17, "FIN", "358", "FIN", "Finland"},
    {18, "FRS", "41", "CHE", "Switzerland"},    {19, "DES", "41", "CHE", "Switzerland"},
    {20, "ELL", "30", "GRC", "Greece"},         {21, "ISL", "354", "ISL", "Iceland"},
    {24, "TRK", "90", "TUR", "Turkey"},         {26, "NLD", "31", "NLD", "Netherlands"},
    {27, "DEL", "352", "LUX", "Luxembourg"},    {28, "ENC", "2", "CAN", "Canada"},
    {29, "ENC", "2", "CAN", "Canada"},          {30, "PTG", "351", "PRT", "Portugal"},
    {31, "NOR", "47", "NOR", "Norway"},         {32, "DAN", "45", "DNK", "Denmark"},
    {36, "ITS", "41", "CHE", "Switzerland"},    {39, "ROM", "40", "ROM", "Romania"},
    {41, "LTH", "370", "LTU", "Lithuania"},     {42, "PLK", "48", "POL", "Poland"},
    {43, "HUN", "36", "HUN", "Hungary"},        {44, "ETI", "372", "EST", "Estonia"},
    {45, "LVI", "371", "LVA", "Latvia"},        {48, "FAR", "981", "IRN", "Iran"},
    {49, "RUS", "7", "RUS", "Russia"},          {50, "ENI", "353", "IRL", "Ireland"},
    {56, "CSY", "42", "CZE", "Czech Republic"}, {57, "SKY", "42", "SVK", "Slovakia"},
    {61, "BEL", "375", "BLR", "Belarus"},       {62, "UKR", "380", "UKR", "Ukraine"},
    {65, "SRL", "381", "SPB", "Serbia"},        {66, "SLV", "386", "SVN", "Slovenia"},
    {68, "HRV", "385", "HRV", "Croatia"},       {71, "PTB", "55", "BRA", "Brazil"},
    {72, "BGR", "359", "BGR", "Bulgaria"},      {86, "ESM", "52", "MEX", "Mexico"},
    {91, "FRA", "33", "FRA", "France"},         {92, "DEA", "43", "AUT", "Austria"},
    {98, "FRB", "32", "BEL", "Belgium"},        {101, "NON", "47", "NOR", "Norway"},
    {102, "AFK", "27", "ZAF", "South Africa"},
};

// Links a Win32 primary language and sublanguage to a region. Despite its name, row holds a region
// code for sRow and not an array index: {22, 1, 71} leads to the Brazil row.
struct LocaleEntry
{
    unsigned char primary, sublanguage, row;
};
constexpr LocaleEntry kLocaleTable[] = {
    {9, 1, 0}, {12, 1, 1}, {9, 2, 2}, {7, 1, 3}, {16, 1, 4}, {19, 1, 5}, {10, 1, 8}, {22, 1, 71},
};

// ISO 639 language to the platform's language code.
struct IsoLanguage
{
    const char* iso;
    unsigned char code;
};
constexpr IsoLanguage kIsoLanguages[] = {
    {"en", 0},  {"fr", 1},  {"de", 2},  {"it", 3},  {"nl", 4},  {"sv", 5},  {"es", 6},   {"da", 7},   {"pt", 8},
    {"nb", 9},  {"nn", 9},  {"no", 9},  {"he", 10}, {"ja", 11}, {"ar", 12}, {"fi", 13},  {"el", 14},  {"is", 15},
    {"tr", 17}, {"hr", 18}, {"th", 22}, {"ko", 23}, {"lt", 24}, {"pl", 25}, {"hu", 26},  {"et", 27},  {"lv", 28},
    {"fo", 30}, {"fa", 31}, {"ru", 32}, {"zh", 33}, {"sq", 36}, {"ro", 37}, {"cs", 38},  {"sk", 39},  {"sl", 40},
    {"sr", 42}, {"bg", 44}, {"uk", 45}, {"be", 46}, {"vi", 80}, {"id", 81}, {"eu", 129}, {"ca", 130}, {"af", 141},
};

// ISO 3166 country (and, where a country has several regions, the language) to the region code.
struct IsoRegion
{
    const char* country;
    const char* language; // null: any language
    unsigned char region;
};
constexpr IsoRegion kIsoRegions[] = {
    {"CA", "fr", 11},    {"CA", nullptr, 28}, {"CH", "fr", 18},    {"CH", "it", 36},    {"CH", nullptr, 19},
    {"BE", "fr", 98},    {"BE", nullptr, 6},  {"US", nullptr, 0},  {"FR", nullptr, 1},  {"GB", nullptr, 2},
    {"DE", nullptr, 3},  {"IT", nullptr, 4},  {"NL", nullptr, 5},  {"SE", nullptr, 7},  {"ES", nullptr, 8},
    {"DK", nullptr, 9},  {"PT", nullptr, 10}, {"NO", nullptr, 12}, {"IL", nullptr, 13}, {"JP", nullptr, 14},
    {"AU", nullptr, 15}, {"FI", nullptr, 17}, {"GR", nullptr, 20}, {"IS", nullptr, 21}, {"TR", nullptr, 24},
    {"LU", nullptr, 27}, {"RO", nullptr, 39}, {"LT", nullptr, 41}, {"PL", nullptr, 42}, {"HU", nullptr, 43},
    {"EE", nullptr, 44}, {"LV", nullptr, 45}, {"IR", nullptr, 48}, {"RU", nullptr, 49}, {"IE", nullptr, 50},
    {"KR", nullptr, 51}, {"CN", nullptr, 52}, {"TW", nullptr, 53}, {"CZ", nullptr, 56}, {"SK", nullptr, 57},
    {"BY", nullptr, 61}, {"UA", nullptr, 62}, {"RS", nullptr, 65}, {"SI", nullptr, 66}, {"HR", nullptr, 68},
    {"BR", nullptr, 71}, {"BG", nullptr, 72}, {"MX", nullptr, 86}, {"AT", nullptr, 92}, {"ZA", nullptr, 102},
};

int sLookup(const CodePair* map, std::size_t n, int code)
{
    for (std::size_t i = 0; i < n; ++i)
        if (map[i].code == code)
            return map[i].value;
    // 0 also serves as the neutral value in a language id, so a missing code yields an id with
    // that part left at 0.
    return 0;
}

const RegionLocaleRow* sRow(int region)
{
    for (const RegionLocaleRow& row : kRegionLocaleRows)
        if (row.region == region)
            return &row;
    return nullptr;
}

const char* sColumn(const RegionLocaleRow* row, LCTYPE type)
{
    // Rows not listed hold four empty strings.
    if (!row)
        return "";
    switch (type)
    {
    case LOCALE_SABBREVLANGNAME:
        return row->abbreviation;
    case LOCALE_ICOUNTRY:
        return row->callingCode;
    case LOCALE_SABBREVCTRYNAME:
        return row->country;
    // GetLocaleInfo rejects other types before it calls this, so from there the default stands for
    // LOCALE_SENGCOUNTRY alone.
    default:
        return row->countryName;
    }
}
} // namespace

void EmuLocaleCodes(const char* name, int* languageCode, int* regionCode)
{
    *languageCode = 0;
    *regionCode = 0;
    if (!name || !*name || !std::strcmp(name, "C") || !std::strcmp(name, "POSIX"))
        return;
    // Four zeroed bytes and loops of at most three letters keep both strings terminated.
    char language[4] = {}, country[4] = {};
    std::size_t i = 0;
    // For "de_AT.UTF-8" this reads "de" and stops at the underscore; the country loop then reads
    // "AT" and stops at the dot. A longer word such as "english" gives "eng" and no country, and
    // ends as unknown.
    for (; i < 3 && name[i] >= 'a' && name[i] <= 'z'; ++i)
        language[i] = name[i];
    if (name[i] == '_')
    {
        const char* c = name + i + 1;
        for (std::size_t j = 0; j < 3 && c[j] >= 'A' && c[j] <= 'Z'; ++j)
            country[j] = c[j];
    }
    bool knownLanguage = false;
    for (const IsoLanguage& l : kIsoLanguages)
        if (!std::strcmp(l.iso, language))
        {
            *languageCode = l.code;
            knownLanguage = true;
        }
    // An unknown language also discards the country, so "xx_DE" gives (0, 0) and not English
    // paired with Germany.
    if (!knownLanguage)
        return;
    // An empty country matches no row here and goes on to the home region.
    for (const IsoRegion& r : kIsoRegions)
        if (!std::strcmp(r.country, country) && (!r.language || !std::strcmp(r.language, language)))
        {
            *regionCode = r.region;
            return;
        }
    // No country, or one we do not know: the language's home region where there is one.
    static constexpr CodePair kHomeRegion[] = {
        {0, 0},   {1, 1},   {2, 3},   {3, 4},   {4, 5},   {5, 7},   {6, 8},   {7, 9},   {8, 10}, {9, 12},
        {10, 13}, {11, 14}, {13, 17}, {14, 20}, {15, 21}, {17, 24}, {25, 42}, {32, 49}, {33, 52}};
    // "de_LI" has a known language but an unlisted country, so language 2 leads to region 3. A
    // language without a home region keeps region 0.
    for (const CodePair& h : kHomeRegion)
        if (h.code == *languageCode)
            *regionCode = h.value;
}

void EmuSystemLocaleCodes(int* languageCode, int* regionCode)
{
    const char* name = nullptr;
    // The first variable that is set and not empty wins, so an empty LC_ALL does not hide LANG. If
    // none qualifies, name ends as null or empty, and EmuLocaleCodes turns both into (0, 0).
    for (const char* variable : {"LC_ALL", "LC_MESSAGES", "LANG"})
    {
        // The environment is read again on each call, so a change to these variables shows in the
        // next result.
        name = std::getenv(variable);
        if (name && *name)
            break;
    }
    EmuLocaleCodes(name, languageCode, regionCode);
}

LANGID LangIdFromCodes(int languageCode, int regionCode)
{
    if (languageCode < 0 || languageCode >= PLATFORM_LANGUAGE_CODES || regionCode < 0 ||
        regionCode >= PLATFORM_REGION_CODES)
        return LANGID_ENGLISH_US;
    int primary = sLookup(kLanguageMap, std::size(kLanguageMap), languageCode);
    int sub = sLookup(kRegionMap, std::size(kRegionMap), regionCode);
    // The sublanguage goes above the 10 bits of the primary language. Codes (0, 0) give 1 << 10 |
    // 9 = 1033, and German in Austria (2, 92) gives 3 << 10 | 7 = 3079. A region without an entry,
    // such as 9, leaves only the primary language.
    return static_cast<LANGID>((sub << 10 | primary) & 0xFFFF);
}

LANGID LangIdFromSystem()
{
    // Neither needs a starting value, because EmuLocaleCodes stores 0 in both before any early
    // return.
    int language, region;
    EmuSystemLocaleCodes(&language, &region);
    return LangIdFromCodes(language, region);
}

LANGID GetSystemDefaultLangID() { return LangIdFromSystem(); }
LANGID GetUserDefaultLangID() { return LangIdFromSystem(); }

int GetLocaleInfo(LCID locale, LCTYPE type, char* buffer, int size)
{
    // Unsupported types return 0, which cannot be mistaken for an empty string: that returns 1 for
    // its terminator.
    if (type != LOCALE_SABBREVLANGNAME && type != LOCALE_ICOUNTRY && type != LOCALE_SABBREVCTRYNAME &&
        type != LOCALE_SENGCOUNTRY)
        return 0;
    int language, region;
    EmuSystemLocaleCodes(&language, &region);
    int row = region;
    // 0, 1024 and 2048 are the neutral, user-default and system-default locales; all three use the
    // region of the user's locale.
    if (locale != 0 && locale != 1024 && locale != 2048)
    {
        unsigned primary = locale & 0x3FF, sub = (locale >> 10) & 63;
        // 1031 splits into primary 7 and sublanguage 1 and selects region 3. Sublanguage 0 takes
        // the first entry of its language, so plain 9 means the United States. A locale without an
        // entry, such as 3079, keeps the user's region.
        for (const LocaleEntry& e : kLocaleTable)
            if (e.primary == primary && (e.sublanguage == sub || sub == 0))
            {
                row = e.row;
                break;
            }
    }
    const char* text = sColumn(sRow(row), type);
    int length = static_cast<int>(std::strlen(text));
    // The size query comes before the buffer test, so a caller may pass a null buffer with size 0
    // to learn the length including the terminator.
    if (size < 1)
        return length + 1;
    if (!buffer)
        return 0;
    // Text that is too long is cut, not refused: "Germany" with size 4 becomes "Ger" and returns
    // 4, the bytes written with the terminator.
    int n = length < size - 1 ? length : size - 1;
    std::memcpy(buffer, text, static_cast<std::size_t>(n));
    buffer[n] = '\0';
    return n + 1;
}
