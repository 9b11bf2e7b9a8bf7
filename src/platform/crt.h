// The C-runtime functions the game calls that the platform's C library lacks
// or defines differently, and a few small Win32 calls that go with them.
#pragma once

#include <cstdarg>
#include <cstddef>

#include "platform/win32/win32_types.h"

int _stricmp(const char* a, const char* b);
int _strnicmp(const char* a, const char* b, std::size_t n);
char* _strrev(char* s);
// Both leave a leading "\{MacPath..}\" folder marker as it is, so its digits stay valid.
char* _strupr(char* s);
char* _strlwr(char* s);
char* _itoa(int value, char* buffer, int radix);
char* _ultoa(unsigned long value, char* buffer, int radix);
char* _ui64toa(unsigned long long value, char* buffer, int radix);
int _vsnprintf(char* buffer, std::size_t size, const char* format, va_list args);

// The common C runtime's generator. Named apart from the C library's rand and
// srand so that the libraries we link keep their own.
inline constexpr int EMU_RAND_MAX = 0x7FFF;
int EmuRand();
void EmuSrand(unsigned seed);

DWORD CharLowerBuff(char* buffer, DWORD count);
inline constexpr DWORD FORMAT_MESSAGE_FROM_SYSTEM = 0x1000;
DWORD FormatErrorTitle(DWORD flags, const void* source, DWORD messageId, DWORD language, char* buffer);
BOOL MessageBeep(UINT type);
void OutputDebugStringStub(const char* text);
BOOL EmuStubReturnTrue();

// Length of the "\{MacPath" marker with its two digits and the closing backslash.
inline constexpr std::size_t MAC_PATH_MARKER_LENGTH = 13;
bool EmuHasMacPathMarker(const char* s);
