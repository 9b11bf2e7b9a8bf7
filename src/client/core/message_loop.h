// The client's message loop and its window-message tables: every screen of the client runs
// on the loop, which dispatches pending window messages and otherwise calls the screen's
// frame function; the debug overlay counts the frames drawn each second.
#pragma once

#include <cstdint>

#include "base/window_message.h"
#include "client/act/game_clock.h" // the measured frame rate the overlay counts
#include "platform/win32/win32_types.h"

using FrameFn = std::uint32_t (*)(std::uint32_t frame);
// The frame function's first non-zero result, or 1 when the quit message arrives.
std::uint32_t RunMessageLoop(FrameFn frame);

LRESULT ClientWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

struct MessageTableRow
{
    std::uint32_t kind; // 0 message, 1 command, 2 key up, 3 key down; others are skipped
    std::uint32_t message;
    ZMsgHandler handler;
};
void RegisterMessageRow(HWND window, std::uint32_t kind, std::uint32_t message, ZMsgHandler handler);
void UnregisterMessageRow(HWND window, std::uint32_t kind, std::uint32_t message, ZMsgHandler handler);
void RegisterMessageTable(HWND window, const MessageTableRow* rows, int count);
void UnregisterMessageTable(HWND window, const MessageTableRow* rows, int count);

void SetWindowActive(bool active);
bool IsWindowActive();
// Times the loop slept for an inactive window (tests).
std::uint32_t ClientLoopSleeps();

// The recorder and playback of window messages sit in front of the dispatch.
struct ClientWindowRecorder
{
    void (*offer)(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    bool (*playing)();
};
void ClientSetWindowRecorder(const ClientWindowRecorder& recorder);

// The debug overlay: the frame-rate count runs on every call; the text only when shown, through
// the renderer's debug text unless a drawer is set (tests).
using DebugTextFn = void (*)(int x, int y, const char* text);
void ClientSetDebugTextDrawer(DebugTextFn drawer);
void DrawDebugOverlay();
void ToggleDebugOverlay();
void ToggleDebugOverlayDetail();
void ClientResetDebugOverlay();
