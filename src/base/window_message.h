// Window-message handlers: window procedures hand every message to
// ZMsgDispatch, which runs the handlers registered for that window and
// message (and for commands, system commands and keys) newest first.
#pragma once

#include "platform/win32/win32_user.h"

struct ZMsgParams
{
    HWND window;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    DWORD notifyCode; // high 16 bits of wParam for WM_COMMAND, else 0
    DWORD handled;    // a handler that handles the message sets this and the result
    LRESULT result;
};

using ZMsgHandler = void (*)(ZMsgParams* params);

// The five event types of window messages, each the previous plus one.
inline constexpr DWORD ZMSG_TYPE_MESSAGE = 0x5A4D5347; // 'ZMSG'
inline constexpr DWORD ZMSG_TYPE_COMMAND = 0x5A4D5348; // 'ZMSH'
inline constexpr DWORD ZMSG_TYPE_SYSCMD = 0x5A4D5349;  // 'ZMSI'
inline constexpr DWORD ZMSG_TYPE_KEYDOWN = 0x5A4D534A; // 'ZMSJ'
inline constexpr DWORD ZMSG_TYPE_KEYUP = 0x5A4D534B;   // 'ZMSK'

BOOL ZMsgRegisterMessage(HWND window, UINT message, ZMsgHandler handler);
BOOL ZMsgRegisterCommand(HWND window, DWORD command, ZMsgHandler handler);
BOOL ZMsgRegisterKeyDown(HWND window, DWORD key, ZMsgHandler handler);
BOOL ZMsgRegisterKeyUp(HWND window, DWORD key, ZMsgHandler handler);
BOOL ZMsgUnregisterMessage(HWND window, UINT message, ZMsgHandler handler);
BOOL ZMsgUnregisterCommand(HWND window, DWORD command, ZMsgHandler handler);
BOOL ZMsgUnregisterKeyDown(HWND window, DWORD key, ZMsgHandler handler);
BOOL ZMsgUnregisterKeyUp(HWND window, DWORD key, ZMsgHandler handler);
BOOL ZMsgPushHandlers(HWND window);
BOOL ZMsgPopHandlers(HWND window);
BOOL ZMsgDispatch(HWND window, UINT message, WPARAM wParam, LPARAM lParam, BOOL* handled, LRESULT* result);
BOOL ZMsgBreakHandlerChain(ZMsgParams* params);
void ZMsgRemoveWindow(HWND window);
void ZMsgDestroy();
