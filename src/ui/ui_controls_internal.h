// What the control units share: the kind check, calling a callback with the dispatch depth
// raised, and drawing one frame of a cel.
#pragma once

#include <cstdint>

#include "base/window_message.h"
#include "gfx/sprites/cel_file.h"
#include "platform/fatal.h"
#include "ui/ui_control.h"

[[noreturn]] void UiControlFatal(int line);

template <typename T>
T* UiAs(UiControl* control, int kind, int line)
{
    if (!control || control->kind != kind)
        UiControlFatal(line);
    return reinterpret_cast<T*>(control);
}
#define UI_AS(T, control, kind) UiAs<T>(reinterpret_cast<UiControl*>(control), (kind), __LINE__)

inline bool UiShown(const UiControl* c) { return (c->state & UI_STATE_VISIBLE) && (c->state & UI_STATE_ENABLED); }

// A callback of a control with a record holding it (the dispatch's, or a zeroed one).
int UiCallBack(UiInputFn fn, UiControl* control, ZMsgParams* params);
void UiDrawCel(CelFile* cel, std::uint32_t frame, int x, int y, int drawMode);
bool UiShiftHeld();

// Installers of each unit's kinds (VrWinControlsInstall calls them).
void UiInstallEditBox(UiKindServices& services);
void UiInstallButtons(UiKindServices& services);
void UiInstallLists(UiKindServices& services);
void UiInstallTextBox();
void UiInstallVideo();
