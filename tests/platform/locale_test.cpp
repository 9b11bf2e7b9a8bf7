// Language ids from platform codes and from locale names, and locale strings.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "platform/locale.h"

namespace
{
// Sets LC_ALL for one test and puts the old value back.
class ScopedLocale
{
  public:
    // The old value is copied into a std::string before setenv runs, because the pointer from
    // getenv need not stay valid once the variable changes. had_ tells an unset variable from one
    // set to an empty string.
    explicit ScopedLocale(const char* name)
    {
        const char* old = std::getenv("LC_ALL");
        had_ = old != nullptr;
        if (had_)
            old_ = old;
        setenv("LC_ALL", name, 1);
    }
    // A variable that was unset is removed again, since leaving it empty would not be the state
    // the test started from.
    ~ScopedLocale()
    {
        if (had_)
            setenv("LC_ALL", old_.c_str(), 1);
        else
            unsetenv("LC_ALL");
    }

  private:
    bool had_;
    std::string old_;
};
} // namespace

TEST(Locale, LanguageIdsFromCodes)
{
    // A language id holds the primary language in its low ten bits and the sublanguage above them:
    // 1033 is 1 * 1024 + 9, and 2057 is 2 * 1024 + 9.
    EXPECT_EQ(LangIdFromCodes(0, 0), 1033);
    EXPECT_EQ(LangIdFromCodes(2, 3), 1031);
    EXPECT_EQ(LangIdFromCodes(0, 2), 2057);
    // Language 3 gave 1031 with region 2, but with region 150 it ends at 1033, the same result as
    // for codes 0 and 0.
    EXPECT_EQ(LangIdFromCodes(150, 3), 1033);
    EXPECT_EQ(LangIdFromCodes(0, 107), 1033);
}

TEST(Locale, LanguageIdsFromLocaleNames)
{
    struct
    {
        const char* name;
        LANGID id;
    } cases[] = {
        {"C", 1033},           {"POSIX", 1033},      {"en_US.UTF-8", 1033}, {"en_GB.UTF-8", 2057},
        {"de_DE.UTF-8", 1031}, {"de_AT", 3079},      {"fr_FR.UTF-8", 1036}, {"fr_CA.UTF-8", 3084},
        {"pt_BR.UTF-8", 1046}, {"es_ES@euro", 1034}, {"ko_KR.UTF-8", 1042}, {"de", 1031},
        {"xx_YY", 1033},
    };
    for (auto c : cases)
    {
        // Both are left unset here, so EmuLocaleCodes has to write them for every name, including
        // "C" and the unknown "xx_YY".
        int language, region;
        EmuLocaleCodes(c.name, &language, &region);
        EXPECT_EQ(LangIdFromCodes(language, region), c.id) << c.name;
    }
    ScopedLocale german("de_DE.UTF-8");
    EXPECT_EQ(GetUserDefaultLangID(), 1031);
    EXPECT_EQ(GetSystemDefaultLangID(), 1031);
}

TEST(Locale, LocaleStrings)
{
    ScopedLocale us("en_US.UTF-8");
    char buffer[32];
    // The result counts the terminator: three letters and a null make 4.
    EXPECT_EQ(GetLocaleInfo(1033, LOCALE_SABBREVCTRYNAME, buffer, 10), 4);
    EXPECT_STREQ(buffer, "USA");
    // A null buffer of size 0 asks for the size needed: "United States" has 13 characters, plus
    // the null.
    EXPECT_EQ(GetLocaleInfo(1033, LOCALE_SENGCOUNTRY, nullptr, 0), 14);
    GetLocaleInfo(1046, LOCALE_SABBREVLANGNAME, buffer, sizeof buffer);
    EXPECT_STREQ(buffer, "PTB");
    // Zero means no answer, which differs from an empty string, whose result is 1 for its
    // terminator.
    EXPECT_EQ(GetLocaleInfo(1033, 6, buffer, sizeof buffer), 0);
    // Not among the explicit locales: answered from the system region's row.
    GetLocaleInfo(2070, LOCALE_SENGCOUNTRY, buffer, sizeof buffer);
    EXPECT_STREQ(buffer, "United States");
    // Cut to the buffer, always terminated.
    EXPECT_EQ(GetLocaleInfo(1033, LOCALE_SENGCOUNTRY, buffer, 4), 4);
    EXPECT_STREQ(buffer, "Uni");
    GetLocaleInfo(0, LOCALE_ICOUNTRY, buffer, sizeof buffer);
    EXPECT_STREQ(buffer, "1");
}

TEST(Locale, EmptyRegionRows)
{
    ScopedLocale japan("ja_JP.UTF-8"); // region 14 has empty strings
    // The buffer starts as "x" so that the empty string found later proves the call wrote its
    // terminator.
    char buffer[8] = "x";
    EXPECT_EQ(GetLocaleInfo(0, LOCALE_SABBREVCTRYNAME, buffer, sizeof buffer), 1);
    EXPECT_STREQ(buffer, "");
}
