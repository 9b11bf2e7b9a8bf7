// What every control shares: the header that begins each control record, the descriptor a
// control is made from, creation by kind, the one control list with its pending-free list,
// and the library state of the front end (main window, focus, modal root, loop flags).
// The kinds' constructors, destroyers and kind functions are installed by their units.
#pragma once

#include <cstdint>

#include "base/window_message.h"
#include "gfx/sprites/cel_file.h"

enum UiControlKind : std::int32_t
{
    UI_KIND_EDIT_BOX = 1,
    UI_KIND_IMAGE = 2,
    UI_KIND_TEXT_BOX = 4,
    UI_KIND_SCROLL_BAR = 5,
    UI_KIND_BUTTON = 6,
    UI_KIND_LIST = 7,
    UI_KIND_TIMER = 8,
    UI_KIND_VIDEO = 9,
    UI_KIND_PROGRESS_BAR = 10,
    UI_KIND_ACCOUNT_LIST = 12,
};
inline constexpr int UI_KIND_SLOTS = 14; // descriptor kinds 0-13

inline constexpr std::uint32_t UI_STATE_ENABLED = 1u << 0;
inline constexpr std::uint32_t UI_STATE_BUSY = 1u << 1;
inline constexpr std::uint32_t UI_STATE_VISIBLE = 1u << 2;
inline constexpr std::uint32_t UI_STATE_TOP_LAYER = 1u << 3;

struct UiControl;
using UiDrawFn = int (*)(UiControl* control);
using UiInputFn = int (*)(ZMsgParams* params);
using UiHitTestFn = int (*)(UiControl* control);

// The header of every control record; the kind's own fields follow it.
struct UiControl
{
    std::int32_t kind;
    CelFile* cel;
    std::uint32_t state;
    std::int32_t x;
    std::int32_t y; // bottom edge: rows y - height to y - 1
    std::int32_t width;
    std::int32_t height;
    UiDrawFn draw;
    UiDrawFn update;
    UiInputFn mouseDown;
    UiInputFn mouseUp;
    UiInputFn character;
    UiInputFn keyDown;
    void* action;
    UiHitTestFn hitTest;
    UiControl* next;
};

struct UiControlDescriptor
{
    std::int32_t kind;
    std::int32_t x;
    std::int32_t y;
    std::int32_t width;
    std::int32_t height;
    std::intptr_t a;
    std::intptr_t b;
    CelFile** celVariable; // null: no cel
    std::intptr_t c;
    std::intptr_t d;
    std::intptr_t e;
    std::intptr_t f;
};

// A kind's constructor, given the descriptor with its cel variable already read.
using UiConstructFn = UiControl* (*)(const UiControlDescriptor* descriptor, CelFile* cel);
using UiDestroyFn = int (*)(UiControl* control);
void VrWinSetControlConstructor(int descriptorKind, UiConstructFn constructor);
void VrWinSetControlDestroyer(int recordKind, UiDestroyFn destroyer);

// The kind functions the dispatch calls, installed by the controls' units; a missing one
// takes nothing.
struct UiKindServices
{
    int (*scrollBarMaximum)(UiControl* bar);
    int (*scrollBarWheel)(ZMsgParams* params, UiControl* bar, int notches);
    int (*buttonWheel)(ZMsgParams* params, UiControl* button, int notches);
    void (*buttonActivate)(ZMsgParams* params, UiControl* button);
    int (*editBoxChar)(ZMsgParams* params, UiControl* box, signed char c);
    int (*editBoxKey)(ZMsgParams* params, UiControl* box, int key);
    void (*editBoxClearSelection)(UiControl* box);
    void (*editBoxSetDeleteOnly)(UiControl* box, int on);
};
void VrWinSetKindServices(const UiKindServices& services);

// Allocates a zero-filled record of size bytes with the header filled, enabled and visible,
// and appends it (the kinds' constructors call it).
UiControl* VrWinControlNew(std::size_t size, int kind, int x, int y, int width, int height);

UiControl* VrWinControlCreate(const UiControlDescriptor* descriptor);
int VrWinControlDestroy(UiControl** control);
int VrWinControlAppend(UiControl* control);
int VrWinControlUnlink(UiControl* control);
int VrWinFreePendingControls();
void VrWinControlSetEnabled(UiControl* control, int flag);
int VrWinControlIsEnabled(UiControl* control);
void VrWinControlSetVisible(UiControl* control, int flag);
void VrWinControlSetTopLayer(UiControl* control, int flag);
int VrWinControlGetKind(UiControl* control);
void VrWinControlSetOwner(UiControl* control, CelFile* value);
int VrWinSetFocus(UiControl* editBox);
UiControl* VrWinGetFocus();
UiControl* VrWinGetRequestedFocus();
// Told each time the focused box changes (null: none), so typed text can follow it.
using UiFocusHook = void (*)(UiControl* focused);
void VrWinSetFocusHook(UiFocusHook hook);
// The focus requested becomes the focused box (once a loop pass).
void VrWinApplyRequestedFocus();

UiControl* VrWinGetFirstControl();
UiControl* VrWinGetFirstPending();
int VrWinGetDispatchDepth();
// Runs fn(params) on control with the dispatch depth raised around it.
int VrWinCallInput(UiInputFn fn, UiControl* control, ZMsgParams* params);
// The hit rule: the hit-test function, else x <= mx < x + width and y - height <= my < y.
bool VrWinControlIsHit(UiControl* control, int mouseX, int mouseY);
// The first control of the walk: the modal root when set, else the list head.
UiControl* VrWinWalkStart();
bool VrWinIsOnWalk(UiControl* control);

void VrWinSetTabTarget(UiControl* button);
UiControl* VrWinGetTabTarget();
void VrWinSetModalRoot(UiControl* control, int dim);
UiControl* VrWinGetModalRoot();
int VrWinIsDimming();
// Clears the lists and the slots (window creation, tests).
void VrWinControlsReset();
