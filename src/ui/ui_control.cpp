// The control list and the pending-free list. A control unlinked while an input handler
// runs (its own callback may destroy it) stays valid on the pending list until a draw
// pass ends with no handler on the stack.
#include "ui/ui_control.h"

#include <cstring>

#include "platform/fatal.h"
#include "ui/ui_control_state.h"
#include "util/mem.h"

namespace
{
// Both tables hold null until a unit installs its function. Constructors go by the descriptor's
// kind and destroyers by the record's, and the two need not agree, since a constructor passes its
// own kind to VrWinControlNew.
struct ControlKinds
{
    UiConstructFn constructors[UI_KIND_SLOTS];
    UiDestroyFn destroyers[UI_KIND_SLOTS];
};
ControlKinds sKinds{};

[[noreturn]] void sFatal(int line)
{
    FatalErrorExit("Unrecoverable internal error %08x line %d", GetCallerAddress(), line);
}

// The control must not be in the list already: with A and B linked, appending A again cuts B off
// and links A to itself. Adding at the tail keeps creation order, which decides what a walk from
// the modal root meets.
void sAppendTo(UiControl** head, UiControl* control)
{
    control->next = nullptr;
    if (!*head)
    {
        *head = control;
        return;
    }
    UiControl* c = *head;
    while (c->next)
        c = c->next;
    c->next = control;
}
} // namespace

UiLibraryState gUi{};

void VrWinSetControlConstructor(int descriptorKind, UiConstructFn constructor)
{
    if (descriptorKind >= 0 && descriptorKind < UI_KIND_SLOTS)
        sKinds.constructors[descriptorKind] = constructor;
}

void VrWinSetControlDestroyer(int recordKind, UiDestroyFn destroyer)
{
    if (recordKind >= 0 && recordKind < UI_KIND_SLOTS)
        sKinds.destroyers[recordKind] = destroyer;
}

// Copies the whole table, so a pointer left null here also removes the function set before it.
void VrWinSetKindServices(const UiKindServices& services) { gUi.kinds = services; }

UiControl* VrWinControlNew(std::size_t size, int kind, int x, int y, int width, int height)
{
    if (size < sizeof(UiControl))
        sFatal(__LINE__);
    auto* control = static_cast<UiControl*>(MEM_ALLOC(size, 0));
    std::memset(control, 0, size);
    control->kind = kind;
    control->state = UI_STATE_ENABLED | UI_STATE_VISIBLE;
    control->x = x;
    control->y = y;
    control->width = width;
    control->height = height;
    VrWinControlAppend(control);
    return control;
}

UiControl* VrWinControlCreate(const UiControlDescriptor* descriptor)
{
    if (!descriptor || descriptor->kind < 0 || descriptor->kind >= UI_KIND_SLOTS)
        return nullptr;
    const UiConstructFn make = sKinds.constructors[descriptor->kind];
    if (!make)
        return nullptr;
    // The variable is read now, so the cel must be in it before the control is created.
    return make(descriptor, descriptor->celVariable ? *descriptor->celVariable : nullptr);
}

int VrWinControlDestroy(UiControl** control)
{
    if (!control || !*control)
        return 0;
    // The caller's variable is cleared before the destroyer runs, so a second destroy through the
    // same variable, even from inside a callback, finds null and returns 0.
    UiControl* c = *control;
    *control = nullptr;
    const UiDestroyFn destroy = c->kind >= 0 && c->kind < UI_KIND_SLOTS ? sKinds.destroyers[c->kind] : nullptr;
    if (destroy)
        return destroy(c);
    return VrWinControlUnlink(c);
}

int VrWinControlAppend(UiControl* control)
{
    sAppendTo(&gUi.controls, control);
    return 1;
}

namespace
{
UiFocusHook sFocusHook = nullptr;

void sSetFocused(UiControl* control)
{
    if (gUi.focus == control)
        return;
    gUi.focus = control;
    if (sFocusHook)
        sFocusHook(control);
}
} // namespace

void VrWinSetFocusHook(UiFocusHook hook) { sFocusHook = hook; }

// Every slot that names the control is emptied first, so none is left pointing at a record that
// will be freed. A control not found in the list is not put on the pending list, so unlinking
// twice cannot queue it twice.
int VrWinControlUnlink(UiControl* control)
{
    if (gUi.focus == control)
        sSetFocused(nullptr);
    if (gUi.requestedFocus == control)
        gUi.requestedFocus = nullptr;
    if (gUi.modalRoot == control)
    {
        gUi.modalRoot = nullptr;
        gUi.dimming = 0;
    }
    if (gUi.escapeButton == control)
        gUi.escapeButton = nullptr;
    if (!gUi.controls)
        return 0;
    // link is the address of the pointer that leads to the control, so the head and a middle
    // control come out the same way. The control's next must be read before sAppendTo clears it.
    UiControl** link = &gUi.controls;
    while (*link && *link != control)
        link = &(*link)->next;
    if (!*link)
        return 1;
    *link = control->next;
    sAppendTo(&gUi.pending, control);
    return 1;
}

int VrWinFreePendingControls()
{
    if (gUi.dispatchDepth > 0)
        return 1;
    // Both loops test the head alone. The first frees leading disabled controls, busy or not, the
    // second leading controls that are not busy. A control that stops them also keeps those behind
    // it for a later call.
    while (gUi.pending && !(gUi.pending->state & UI_STATE_ENABLED))
    {
        UiControl* c = gUi.pending;
        gUi.pending = c->next;
        MEM_FREE(c);
    }
    while (gUi.pending && !(gUi.pending->state & UI_STATE_BUSY))
    {
        UiControl* c = gUi.pending;
        gUi.pending = c->next;
        MEM_FREE(c);
    }
    return 1;
}

void VrWinControlSetEnabled(UiControl* control, int flag)
{
    if (!control)
        return;
    control->state = flag ? control->state | UI_STATE_ENABLED : control->state & ~UI_STATE_ENABLED;
}

int VrWinControlIsEnabled(UiControl* control)
{
    if (!control)
        sFatal(__LINE__);
    return control->state & UI_STATE_ENABLED ? 1 : 0;
}

void VrWinControlSetVisible(UiControl* control, int flag)
{
    if (!control)
        sFatal(__LINE__);
    control->state = flag ? control->state | UI_STATE_VISIBLE : control->state & ~UI_STATE_VISIBLE;
}

void VrWinControlSetTopLayer(UiControl* control, int flag)
{
    if (!control)
        return;
    control->state = flag ? control->state | UI_STATE_TOP_LAYER : control->state & ~UI_STATE_TOP_LAYER;
}

int VrWinControlGetKind(UiControl* control) { return control ? control->kind : 0; }

void VrWinControlSetOwner(UiControl* control, CelFile* value)
{
    if (control)
        control->cel = value;
}

// Only records the request; the box that held the last one drops its selection. VrWinGetFocus
// gives the old box until VrWinApplyRequestedFocus runs. Null withdraws the request.
int VrWinSetFocus(UiControl* editBox)
{
    if (gUi.requestedFocus && gUi.requestedFocus != editBox && gUi.kinds.editBoxClearSelection)
        gUi.kinds.editBoxClearSelection(gUi.requestedFocus);
    gUi.requestedFocus = editBox;
    return 1;
}

UiControl* VrWinGetFocus() { return gUi.focus; }
UiControl* VrWinGetRequestedFocus() { return gUi.requestedFocus; }
void VrWinApplyRequestedFocus() { sSetFocused(gUi.requestedFocus); }
UiControl* VrWinGetFirstControl() { return gUi.controls; }
UiControl* VrWinGetFirstPending() { return gUi.pending; }
int VrWinGetDispatchDepth() { return gUi.dispatchDepth; }

int VrWinCallInput(UiInputFn fn, UiControl* control, ZMsgParams* params)
{
    params->window = reinterpret_cast<HWND>(control);
    ++gUi.dispatchDepth;
    const int r = fn(params);
    --gUi.dispatchDepth;
    return r;
}

bool VrWinControlIsHit(UiControl* c, int mx, int my)
{
    if (c->hitTest)
        return c->hitTest(c) != 0;
    // With x 10, width 50, y 100 and height 20, columns 10 to 59 and rows 80 to 99 hit, and row
    // 100 misses.
    return c->x <= mx && mx < c->x + c->width && c->y - c->height <= my && my < c->y;
}

UiControl* VrWinWalkStart() { return gUi.modalRoot ? gUi.modalRoot : gUi.controls; }

bool VrWinIsOnWalk(UiControl* control)
{
    // Without a modal root the answer is true even for a control in no list. With one, controls
    // appended after the root are on the walk and those before it are not.
    if (!gUi.modalRoot)
        return true;
    for (UiControl* c = gUi.modalRoot; c; c = c->next)
        if (c == control)
            return true;
    return false;
}

void VrWinSetTabTarget(UiControl* button) { gUi.escapeButton = button; }
UiControl* VrWinGetTabTarget() { return gUi.escapeButton; }

void VrWinSetModalRoot(UiControl* control, int dim)
{
    gUi.modalRoot = control;
    gUi.dimming = dim;
}

UiControl* VrWinGetModalRoot() { return gUi.modalRoot; }
int VrWinIsDimming() { return gUi.dimming; }

// Drops the list heads without freeing any record. The focus goes through sSetFocused so that the
// hook hears of the change; the installed kind functions and the hook stay.
void VrWinControlsReset()
{
    gUi.controls = nullptr;
    gUi.pending = nullptr;
    sSetFocused(nullptr);
    gUi.requestedFocus = nullptr;
    gUi.escapeButton = nullptr;
    gUi.dispatchDepth = 0;
    gUi.modalRoot = nullptr;
    gUi.dimming = 0;
}
