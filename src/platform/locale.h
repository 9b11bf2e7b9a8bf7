// Win32 language ids and locale strings, derived from the user's locale
// (LC_ALL, LC_MESSAGES or LANG) through the platform's language and region codes.
#pragma once

#include "platform/win32/win32_types.h"

using LANGID = WORD;
using LCID = DWORD;
using LCTYPE = DWORD;

inline constexpr LCTYPE LOCALE_SABBREVLANGNAME = 3;
inline constexpr LCTYPE LOCALE_ICOUNTRY = 5;
inline constexpr LCTYPE LOCALE_SABBREVCTRYNAME = 7;
inline constexpr LCTYPE LOCALE_SENGCOUNTRY = 4098;

inline constexpr int PLATFORM_LANGUAGE_CODES = 149; // 0 to 148
inline constexpr int PLATFORM_REGION_CODES = 107;   // 0 to 106
inline constexpr LANGID LANGID_ENGLISH_US = 1033;

LANGID GetSystemDefaultLangID();
LANGID GetUserDefaultLangID();
LANGID LangIdFromSystem();
// From the codes directly; codes out of range give 1033.
LANGID LangIdFromCodes(int languageCode, int regionCode);
int GetLocaleInfo(LCID locale, LCTYPE type, char* buffer, int size);

// The platform codes of a POSIX locale name such as "de_AT.UTF-8"; "C", "POSIX" and
// names we do not know give English and the United States (0, 0).
void EmuLocaleCodes(const char* localeName, int* languageCode, int* regionCode);
// The codes of the user's locale now.
void EmuSystemLocaleCodes(int* languageCode, int* regionCode);
