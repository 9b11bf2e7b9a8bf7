// The controls' shared helpers and the one installer of every kind's tables.
#include <cstring>

#include "gfx/gfx_front.h"
#include "platform/keyboard.h"
#include "ui/ui_controls.h"
#include "ui/ui_controls_internal.h"

void UiControlFatal(int line)
{
    FatalErrorExit("Unrecoverable internal error %08x line %d", GetCallerAddress(), line);
}

// When the caller has no params, a zeroed record on this stack frame stands in, so a handler must
// not keep the pointer after it returns.
int UiCallBack(UiInputFn fn, UiControl* control, ZMsgParams* params)
{
    if (!fn)
        return 0;
    ZMsgParams own{};
    ZMsgParams* p = params ? params : &own;
    p->window = reinterpret_cast<HWND>(control);
    return VrWinCallInput(fn, control, p);
}

void UiDrawCel(CelFile* cel, std::uint32_t frame, int x, int y, int drawMode)
{
    if (!cel)
        return;
    DrawRequest req{};
    req.celFile = cel;
    req.frame = frame;
    VrGfxDrawImage(&req, x, y, 0xFFFFFFFFu, drawMode, nullptr);
}

// The high bit of GetKeyState means the key is down; the low bit is the toggle state.
bool UiShiftHeld() { return (GetKeyState(VK_SHIFT) & 0x8000) != 0; }

void VrWinControlsInstall()
{
    UiKindServices services{};
    UiInstallEditBox(services);
    UiInstallButtons(services);
    UiInstallLists(services);
    UiInstallTextBox();
    UiInstallVideo();
    // Comes last because it copies the struct: a function added to services afterwards would not
    // reach the dispatch.
    VrWinSetKindServices(services);
}
