// The base library's error unit: last-error codes, error texts, the error
// alert with its report file in "Errors\", and reports of handles never
// released. Leans on the Win32 layer's files, modules, clock and alerts.
#pragma once

#include <cstdint>

#include "platform/win32/win32_types.h"

// The base library's own codes have the facility 0x510.
inline constexpr DWORD ZERR_FACILITY_BASE = 0x510;
inline constexpr DWORD ZERR_FACILITY_DRAW = 0x876;
inline constexpr DWORD ZERR_FACILITY_SOUND = 0x878;
inline constexpr DWORD ZERR_EXPRESSION = 0x85100000; // a failed expression: the text is labelled "Expr:"
inline constexpr DWORD ZERR_INVALID_ARGUMENT = 0x85100065;
inline constexpr DWORD ZERR_HANDLE_LEAK = 0x8510007F;

// Name labels chosen by the line argument of ZErrDisplay.
inline constexpr std::int32_t ZERR_LINE_FUNCTION = -1;
inline constexpr std::int32_t ZERR_LINE_OBJECT = -2;
inline constexpr std::int32_t ZERR_LINE_HANDLE = -3;
inline constexpr std::int32_t ZERR_LINE_FILE = -4;
inline constexpr std::int32_t ZERR_LINE_EXCEPTION = -5;

inline constexpr std::size_t ZERR_TEXT_SIZE = 256;
inline constexpr std::size_t ZERR_MESSAGE_SIZE = 2048;
inline constexpr std::size_t ZERR_PATH_SIZE = 260;
inline constexpr std::size_t ZERR_REPORT_LINE_SIZE = 2045;
inline constexpr int ZERR_TEMPLATE_COUNT = 20;
inline constexpr UINT ZERR_TEMPLATE_RESOURCE = 20736;

// Receives (title, message, 0, 0, line, 0) in place of the alert.
using ZErrCallback = void (*)(const char* title, const char* message, DWORD, DWORD, std::int32_t line, DWORD);

void ZErrSetLastError(DWORD code);
bool ZErrGetErrorText(DWORD code, char* buffer, DWORD size);
// True when the program keeps running; false when skipped or the process is ending.
bool ZErrDisplay(DWORD code, const char* name, std::int32_t line, const char* text, bool mayContinue,
                 UINT exitCode);
void ZErrReportLeak(const char* typeName);
void ZErrReportLeakEx(const char* typeName, const char* objectName);
void ZErrSetErrorCallback(ZErrCallback callback);
void ZErrSetState(DWORD value);
// Library option 1: leak reports go to the debug output instead of an alert.
void ZErrSetLeakReportsToDebugOutput(bool on);
void ZErrDestroy();
// Reads one value of the preference key "Internal" (nonzero when it was there); start-up
// installs it. Leak reports follow "Debug Memory", read at the first report after each
// ZErrDestroy; without a reader there are none.
using ZErrOptionReader = int (*)(const char* valueName, std::uint32_t* value);
void ZErrSetOptionReader(ZErrOptionReader reader);
// Runs before an error is shown, so what the logs hold reaches their files first; start-up
// installs the log unit's flush.
using ZErrBeforeDisplayFn = void (*)();
void ZErrSetBeforeDisplay(ZErrBeforeDisplayFn hook);

// Internal, shared with the tests.
const char* ZErrLoadTemplate(int index);
void ZErrWriteReport(const char* message);
// The report's time line, "Time:" and the date on the 12-hour clock.
int ZErrFormatTimeLine(const SYSTEMTIME& time, char* buffer, std::size_t size);
// The report's file name for a time: "yyyy-mm-dd hh.mm.ss <kind>.txt", kind "Error" for the first of its second.
int ZErrFormatReportName(const SYSTEMTIME& time, char* buffer, std::size_t size, const char* kind = "Error");
inline constexpr int ZERR_REPORT_NAME_TRIES = 100;
// Answers an alert; tests install one to choose the user's answer. Null restores MessageBox.
using ZErrAlertFn = int (*)(const char* text, const char* caption, UINT flags);
void ZErrSetAlertFunction(ZErrAlertFn alert);
// Debugger break of the alert's break answer; tests replace it. Null restores the default.
using ZErrBreakFn = void (*)(const char* text);
void ZErrSetBreakFunction(ZErrBreakFn brk);
