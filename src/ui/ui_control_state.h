// The front end's one state record, shared by the control list, the input handlers and the
// loop of this library.
#pragma once

#include <cstdint>

#include "platform/win32/win32_user.h"
#include "ui/ui_control.h"

struct UiLibraryState
{
    HWND window;
    int windowCreated;
    int resolutionMode;
    int windowed;
    UiControl* controls;
    UiControl* pending;
    int dispatchDepth;
    UiControl* requestedFocus;
    UiControl* focus;
    UiControl* escapeButton;
    UiControl* modalRoot;
    int dimming;
    WNDPROC updateOnly;
    int mouseX, mouseY;
    int mouseHeld;
    int controlHeld;
    CelFile* background;
    CelFile* cursor;
    int cursorShown = 1;
    int active = 1;
    int loopRunning = 1;
    int quitRequested;
    void (*quitHandler)();
    void (*activateHandler)(int active);
    int screenshotCounter = 1;
    DWORD lastScreenshot;
    bool screenshotTaken;
    CelFile* listCursor;
    UiKindServices kinds;
};

extern UiLibraryState gUi;
