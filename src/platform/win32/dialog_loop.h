// The modal-dialog event loop over the emulation's message queue and the
// platform's events: the dialog itself is the caller's, seen through hooks.
#pragma once

#include <cstdint>

#include "platform/win32/dialog_menus.h"
#include "platform/win32/win32_user.h"

// An event the loop offers: a message taken from the queue, or a null event
// (WM_NULL for no window) when none came within the sleep time.
using DialogFilterFn = bool (*)(void* dialog, const MSG* event, int* item); // true: handled
using DialogIdleFn = void (*)(void* dialog);
// A menu choice, (menu id << 16) | item; true when the callback took it.
using DialogMenuFn = bool (*)(void* dialog, std::int32_t choice, int* item);

// What the loop asks of a dialog. Any hook may be null: a dialog without isFront is
// the front window, one without handleEvent reports no hits.
struct DialogEventHooks
{
    const DialogTextFocus* focus; // its focused text item, for the Edit menu
    bool (*isFront)(void* dialog);
    void (*bringToFront)(void* dialog);
    HWND (*window)(void* dialog);
    // The system's own filter (default and cancel keys); true when handled.
    bool (*standardFilter)(void* dialog, const MSG* event, int* item);
    // The dialog's handling of an event it was given; sets *item on an item hit.
    void (*handleEvent)(void* dialog, const MSG* event, int* item);
    // The item's rectangle; false for an item the dialog has not.
    bool (*itemRect)(void* dialog, int item, RECT* rect);
};

// The command key of the menus: a key pressed with Control.
inline constexpr WPARAM DIALOG_COMMAND_KEY_CUT = 'X';
inline constexpr WPARAM DIALOG_COMMAND_KEY_COPY = 'C';
inline constexpr WPARAM DIALOG_COMMAND_KEY_PASTE = 'V';
inline constexpr WPARAM DIALOG_COMMAND_KEY_SELECT_ALL = 'A';

// Runs until an item is hit (a filter, the system filter, an Edit command or the dialog
// reports one), then stores it in *item. Each pass waits up to sleepTicks (1/60 s) for
// an event, updates the Edit menu (reading the clipboard only when an event came), calls
// idle, and offers the event to the filter and then the system filter. A dialog that is
// not the front window gets one null event through the filter instead. Nothing happens
// without a dialog or a state (*item is 0).
void MacDialogEventLoop(void* dialog, DialogMenuState* state, const DialogEventHooks* hooks, DialogFilterFn filter,
                        int* item, DialogIdleFn idle, DialogMenuFn menu, DWORD sleepTicks);
// The loop without idle and menu callbacks, not waiting.
void MacRunEventLoop(void* dialog, DialogMenuState* state, const DialogEventHooks* hooks, DialogFilterFn filter,
                     int* item);
// The item's rectangle into *rect when one is given; the rectangle stays as it was for
// an item the dialog has not.
void MacGetDialogItemRect(void* dialog, const DialogEventHooks* hooks, int item, RECT* rect);
