// The one message state of the process: the posted and input rings, the quit
// flag, timers, the pending mouse move, double-click tracking, and the active,
// focus and capture windows. Peeking finds the next message in a fixed order
// (timers, posted, quit, input, mouse move, paint, timer message). Main thread only.
#pragma once

#include "platform/win32/win32_user.h"

// A ring holds one message fewer than its slots.
inline constexpr DWORD MESSAGE_QUEUE_SLOTS = 40;

struct MessageRing
{
    DWORD read;
    DWORD write;
    MSG slots[MESSAGE_QUEUE_SLOTS];
};

struct TimerRecord
{
    HWND window;
    std::uintptr_t id;
    DWORD lastFired;
    DWORD period;
    TIMERPROC callback;
    TimerRecord* next;
};

struct MessageState
{
    MessageRing posted;
    MessageRing input;
    DWORD quitCode;
    DWORD quitPending;
    BYTE paintCount; // windows with paint pending; wraps as a byte
    TimerRecord* timers;
    DWORD mouseMovePending;
    WPARAM mouseMoveWParam;
    LPARAM mouseMoveLParam;
    UINT lastPressMessage;
    DWORD lastPressTime;
    LONG lastPressX;
    LONG lastPressY;
    HWND lastPressWindow;
    HWND active;
    HWND focus;
    HWND capture;
};

MessageState& EmuMessageState();

BOOL PeekMessage(MSG* msg, HWND filter, UINT lowest, UINT highest, UINT flags);
BOOL GetMessage(MSG* msg, HWND filter, UINT lowest, UINT highest);
BOOL PostMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT SendMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT DispatchMessage(const MSG* msg);
void PostQuitMessage(INT exitCode);
std::uintptr_t SetTimer(HWND window, std::uintptr_t id, UINT period, TIMERPROC callback);
BOOL KillTimer(HWND window, std::uintptr_t id);
BOOL InjectInputMessage(UINT message, WPARAM wParam, LPARAM lParam);
DWORD AccessUserBreakFlag(const DWORD* flag);
// Turns every queued message of the window into a WM_NULL for no window and frees its timers.
void PurgeWindowMessages(HWND window);

// The double-click interval in ticks of 1/60 s; the default is the platform's usual half second.
inline constexpr DWORD DEFAULT_DOUBLE_CLICK_TICKS = 30;
DWORD GetDblTime();
void EmuSetDblTime(DWORD ticks);
// Two presses at most this far apart (squared, in each direction) make a double click.
inline constexpr LONG DOUBLE_CLICK_DISTANCE_SQUARED = 10;

// Tears the timers down at shutdown.
void EmuMessageShutdown();
