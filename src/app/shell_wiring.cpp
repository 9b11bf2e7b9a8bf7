#include "app/shell_wiring.h"

#include "client/core/hosted_game.h"
#include "shell/display_switch.h"
#include "shell/text_input.h"
#include "ui/ui_control.h"
#include "ui/ui_controls.h"

namespace
{
// An input method's candidates sit under the edited line; the view is the window's client area
// while windowed, which is where a player types with one.
void sFocusChanged(UiControl* focused)
{
    if (!focused)
    {
        EndTextInput();
        return;
    }
    SetTextInputRect(focused->x, focused->y - focused->height, focused->width, focused->height);
    BeginTextInput();
}

void sDisplaySwitched(int module, int windowed, bool done, LaunchSettings* settings)
{
    ClientDisplaySwitched(module, windowed, done, settings);
    if (done)
        VrWinSmackMarkDisplayChanged();
}
} // namespace

void AppInstallShellSeams()
{
    VrWinSetFocusHook(sFocusChanged);
    ShellSetDisplaySwitchListener(sDisplaySwitched);
}
