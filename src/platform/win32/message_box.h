// Message boxes over the system's standard alert, and the debugger console.
// Without a display (or under the offscreen and dummy drivers that tests use)
// the alert is a line on the error output and the default button answers.
#pragma once

#include "platform/win32/win32_types.h"

inline constexpr UINT MB_OK = 0x00;
inline constexpr UINT MB_OKCANCEL = 0x01;
inline constexpr UINT MB_ABORTRETRYIGNORE = 0x02;
inline constexpr UINT MB_YESNOCANCEL = 0x03;
inline constexpr UINT MB_YESNO = 0x04;
inline constexpr UINT MB_RETRYCANCEL = 0x05;
inline constexpr UINT MB_ICONHAND = 0x10;
inline constexpr UINT MB_ICONEXCLAMATION = 0x30;
inline constexpr UINT MB_ICONWARNING = 0x30;
inline constexpr UINT MB_DEFBUTTON2 = 0x100;
inline constexpr UINT MB_DEFBUTTON3 = 0x200;
inline constexpr UINT MB_UTF8_TEXT = 0x10000;      // texts are UTF-8, not Windows Latin 1
inline constexpr UINT MB_KEEP_SCREEN = 0x20000000; // the mode hook is not told the alert has gone

inline constexpr int IDOK = 1;
inline constexpr int IDCANCEL = 2;
inline constexpr int IDABORT = 3;
inline constexpr int IDRETRY = 4;
inline constexpr int IDIGNORE = 5;
inline constexpr int IDYES = 6;
inline constexpr int IDNO = 7;

int MessageBox(HANDLE owner, const char* text, const char* caption, UINT type);
int MacMessageBox(const char* text, const char* caption, UINT type);
using MessageBoxHook = void (*)();
void SetMessageBoxHook(MessageBoxHook hook);

// What an alert would show, decided apart from showing it (tests read it).
struct MessageBoxLayout
{
    int alertKind;          // 0 note, 1 caution, 2 stop
    const char* buttons[3]; // default, cancel, other; null when absent
    int results[3];
    int defaultButton; // 1 to 3
    int buttonCount;
};
// False for a button type the alert does not know.
bool MacMessageBoxLayout(UINT type, int regionCode, MessageBoxLayout* layout);

// The debugger console: the process's error output.
void EmuDebuggerWrite(const char* text);
void OutputDebugString(const char* format, ...) __attribute__((format(printf, 1, 2)));
