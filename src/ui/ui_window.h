// The main window and renderer start, the front-end loop with its 40 ms frame, the draw
// pass, and the input table that turns window messages into calls of the controls.
#pragma once

#include <cstdint>

#include "platform/win32/win32_user.h"
#include "ui/ui_control.h"

inline constexpr DWORD UI_FRAME_MS = 40;
inline constexpr DWORD UI_STALL_CAP_MS = 1000;
inline constexpr int UI_BACKLOG_LIMIT_MS = -1000;
inline constexpr DWORD UI_SPRITE_BUDGET = 8388608;
inline constexpr DWORD UI_CEL_DATA_BUDGET = 512000;
inline constexpr int UI_INPUT_ROWS = 37;
inline constexpr int UI_WHEEL_NOTCH = 120;

struct InputHandlerRow
{
    int kind; // 0 window message, 1 command id, 2 key up, 3 key down
    UINT id;
    ZMsgHandler handler;
};
extern const InputHandlerRow VrWinInputTable[UI_INPUT_ROWS];

int VrWinGfxInit(int videoMode, int windowed, int option, int allowCompressed);
int VrWinCreateMainWindow(int windowed, int resolutionMode);
// 0 when font 1 cannot be loaded (a start-up error, logged with the file's name).
int VrWinInit();
// Takes the graphics front's open window as the main window (a module that did not create it),
// and gives it back without closing it.
int VrWinAdoptMainWindow(int windowed, int resolutionMode);
void VrWinReleaseMainWindow();
int VrWinShutdown();
void VrWinDestroyMainWindow();
int VrWinResizeWindow(int resolutionMode);
void VrWinPrepareCutscene();
void VrWinRestoreAfterCutscene(int mode);
HWND VrWinGetMainWindow();
LRESULT VrWinWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

void VrWinSetUpdateOnly(WNDPROC windowProc);
int VrWinSetBackground(CelFile* cel);
int VrWinSetCursorImage(CelFile* cel);
int VrWinShowCursor(int flag);
int VrWinSetQuitHandler(void (*handler)());
int VrWinSetActivateHandler(void (*handler)(int active));
void VrWinStopLoop();
int VrWinIsMouseButtonDown();
int VrWinIsMouseInRect(const RECT* rect);
void VrWinGetMousePosition(int* x, int* y);

int VrWinRunLoop(void (*frameCallback)(int frame));
void VrWinDrawAll();

// The layered figures' pass of the draw (installed by the composite unit); none draws nothing.
void VrWinSetCompositeDrawHook(void (*hook)());
// The shell's once-per-pass event pump; without it the platform's own is used.
void VrWinSetEventPump(void (*pump)());

void VrWinRegisterInputHandler(HWND window, int kind, UINT id, ZMsgHandler handler);
void VrWinUnregisterInputHandler(HWND window, int kind, UINT id, ZMsgHandler handler);
void VrWinRegisterInputTable(HWND window, const InputHandlerRow* rows, int count);
void VrWinUnregisterInputTable(HWND window, const InputHandlerRow* rows, int count);

// The wheel's notches from a wheel message's wParam.
int VrWinWheelNotches(WPARAM wParam);
// The scroll bar the wheel goes to among the walk's candidates, null for none.
UiControl* VrWinChooseWheelBar();

// The list marker cel (loaded once by VrWinInit) and the composite colour maps.
int VrWinLoadListCursor();
void VrWinFreeListCursor();
CelFile* VrWinGetListCursor();
int VrCompLoadColorMaps();
