// Command-line parsing against arguments registered beforehand: named
// switches ("-name" or "/name") with boolean, number or string values,
// positional arguments, switches run together in one token, values after
// "=" or ":" or in the next token, and response files ("@file").
#pragma once

#include "platform/win32/win32_types.h"

// Argument flags.
inline constexpr DWORD ZCMD_KIND_MASK = 0x00030000;
inline constexpr DWORD ZCMD_KIND_BOOL = 0x00000000;
inline constexpr DWORD ZCMD_KIND_NUMBER = 0x00010000;
inline constexpr DWORD ZCMD_KIND_STRING = 0x00020000;
// Boolean: a bare switch turns it off, and it starts on. Number: signed.
inline constexpr DWORD ZCMD_BOOL_INVERTED = 0x00000001;
inline constexpr DWORD ZCMD_NUMBER_SIGNED = 0x00000001;
inline constexpr DWORD ZCMD_CASE_SENSITIVE = 0x00000100;
inline constexpr DWORD ZCMD_POSITION_MASK = 0x03000000;
inline constexpr DWORD ZCMD_SWITCH = 0x00000000;
inline constexpr DWORD ZCMD_OPTIONAL = 0x01000000;
inline constexpr DWORD ZCMD_REQUIRED = 0x02000000;

inline constexpr DWORD ZCMD_MAX_NAME = 15;

// Codes the error callback receives; each is also left as the last error.
inline constexpr DWORD ZCMD_ERROR_INVALID_ARGUMENT = 0x85100065;
inline constexpr DWORD ZCMD_ERROR_SYNTAX = 0x8510006D;
inline constexpr DWORD ZCMD_ERROR_RESPONSE_FILE = ERROR_OPEN_FAILED;

// What an argument's callback sees once a value was applied.
struct ZCmdArgInfo
{
    DWORD flags;
    DWORD id;
    const char* name;
    void* variable;
    DWORD setValue;
    DWORD mask;
    union
    {
        DWORD number;     // booleans and numbers
        const char* text; // strings: the record's own copy
    } value;
};

struct ZCmdErrorInfo
{
    DWORD code;
    const char* argText;
    const char* message; // the code's text with the argument put in, ending in a line feed
};

// Zero from an argument or unmatched-argument callback stops the parse.
using ZCmdArgCallback = BOOL (*)(const ZCmdArgInfo* info, const char* argText);
using ZCmdUnmatchedCallback = BOOL (*)(const char* token);
using ZCmdErrorCallback = BOOL (*)(const ZCmdErrorInfo* info);

struct ZCmdArgEntry
{
    DWORD flags;
    DWORD id;
    const char* name;
    ZCmdArgCallback callback;
};

BOOL ZCmdRegisterArg(DWORD flags, DWORD id, const char* name, void* variable, DWORD variableSize, DWORD setValue,
                     DWORD mask, ZCmdArgCallback callback);
// Each entry without a variable, with set value 1 and mask 0xFFFFFFFF; stops at the first refusal.
BOOL ZCmdRegisterArgList(const ZCmdArgEntry* entries, DWORD count);
// True when every token was taken and no required positional argument is left without a value.
BOOL ZCmdProcess(const char* commandLine, BOOL skipFirstToken, ZCmdUnmatchedCallback unmatched,
                 ZCmdErrorCallback error);
void ZCmdDestroy();
