/*
 * Builds the main menu and the multiplayer choice, and tells a list's double click from two single
 * ones. LauncherRowsMainMenu fills the table rows with positions, labels and click handlers; the
 * two Show functions later add controls by those row numbers, so both sides must agree on them. A
 * handler that starts a way of playing first stores it in the shared Launcher() state, where the
 * later screens read it, and then opens the next screen. Leaving goes the same way: the next state
 * is stored and the loop is stopped.
 */
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/play_notes.h"
#include "shell/launcher/char_files.h"
#include "shell/launcher/launcher.h"
#include "shell/launcher/launcher_rows.h"
#include "shell/launcher/online_screens.h"
#include "shell/launcher/screen_kit.h"
#include "shell/launcher/tcpip_screen.h"
#include "sound/sound_device.h"
#include "ui/ui_archive.h"
#include "ui/ui_window.h"
#include "util/folders.h"

namespace
{
struct LastClick
{
    std::uint32_t tick;
    int x, y;
};
// Starts far off the screen, so the first press has nothing to pair with: even at 0,0 the distance
// is 2000.
LastClick sLast{0x80000000u, -1000, -1000};

int sSinglePlayer(ZMsgParams*)
{
    Launcher().playMode = PLAY_SINGLE;
    if (HasSavedCharacters())
    {
        ClearScreen();
        CharSelBuild();
    }
    else
        CharCreateBuild();
    return 1;
}

int sNothing(ZMsgParams*) { return 1; }

int sCredits(ZMsgParams*)
{
    ShowCredits();
    return 1;
}

int sCinematics(ZMsgParams*)
{
    ShowCinematics();
    return 1;
}

int sOtherMultiplayer(ZMsgParams*)
{
    ShowMultiplayerChoice();
    return 1;
}

int sExit(ZMsgParams*)
{
    // Has to be in place when the loop ends, because it names the module state that follows the
    // launcher.
    Launcher().nextState = 0;
    VrWinStopLoop();
    return 1;
}

int sBack(ZMsgParams*)
{
    ShowMainMenu();
    return 1;
}

int sOnline(ZMsgParams*)
{
    Launcher().playMode = PLAY_REALM;
    ShowLoginScreen();
    return 1;
}

int sOpenOnline(ZMsgParams*)
{
    Launcher().playMode = PLAY_OPEN;
    ShowLoginScreen();
    return 1;
}

int sTcpIp(ZMsgParams*)
{
    Launcher().playMode = PLAY_TCPIP;
    ShowTcpIpScreen();
    return 1;
}

} // namespace

void LauncherRowsMainMenu(UiControlDescriptor* t)
{
    // The four upper buttons exist twice: rows 9 to 12 for the classic edition, rows 16 to 19 for
    // the expansion, set 100 pixels further down. The first button is at 224 in row 9 and at 324
    // in row 16. ShowMainMenu picks the block with the same two start numbers.
    for (int edition = 0; edition < 2; ++edition)
    {
        const int dy = edition ? 100 : 0;
        const int first = edition ? 16 : 9;
        t[first] =
            RowButton(264, 224 + dy, 272, 35, CEL_WIDE_BUTTON, 5106, 0, sSinglePlayer, BUTTON_DISABLED_FRAMES);
        t[first + 1] =
            RowButton(264, 266 + dy, 272, 35, CEL_WIDE_BUTTON2, 5107, 0, sOnline, BUTTON_DISABLED_FRAMES);
        t[first + 2] =
            RowButton(264, 291 + dy, 272, 25, CEL_NARROW_BUTTON, 0, 0, sNothing, BUTTON_DISABLED_FRAMES);
        t[first + 3] =
            RowButton(264, 333 + dy, 272, 35, CEL_WIDE_BUTTON, 5108, 0, sOtherMultiplayer, BUTTON_DISABLED_FRAMES);
    }
    t[13] = RowButton(264, 528, 135, 25, CEL_SHORT_BUTTON, 5110, 0, sCredits, BUTTON_DISABLED_FRAMES);
    t[14] = RowButton(402, 528, 135, 25, CEL_SHORT_BUTTON, 5111, 0, sCinematics, BUTTON_DISABLED_FRAMES);
    t[15] = RowButton(264, 568, 272, 35, CEL_WIDE_BUTTON, 5109, 27, sExit);
    t[277] = RowText(0, 599, 200, 40, kFontNormal, TEXT_CENTRE);
    t[255] = RowButton(264, 310, 272, 35, CEL_WIDE_BUTTON, 5115, 0, sOpenOnline, BUTTON_DISABLED_FRAMES);
    t[256] = RowButton(264, 350, 272, 35, CEL_WIDE_BUTTON, 5116, 0, sTcpIp, BUTTON_DISABLED_FRAMES);
    t[257] = RowButton(264, 568, 272, 35, CEL_WIDE_BUTTON, 5103, 27, sBack);
}

bool LauncherHasOnlineClient() { return Launcher().settings && Launcher().settings->COMINT; }

void FormatVersionLine(char* out, std::size_t size, bool build)
{
    std::snprintf(out, size < 64 ? size : 64, "v %d.%d%c", 3, 2, 'b');
    if (build)
    {
        // The build number is appended to what the first call wrote, within the space left. The
        // buffer needs room for at least the terminator, since its length is read back here.
        const std::size_t n = std::strlen(out);
        std::snprintf(out + n, size - n, " %d", 71);
    }
}

void ShowMainMenu()
{
    LaunchSettings* s = Launcher().settings;
    // Coming back to the main menu forgets a server address set earlier; the other settings stay
    // as they are.
    if (s)
        s->SERVERIP[0] = 0;
    ShowCommonBackground();
    const bool expansion = IsExpansionInstalled();
    const int first = expansion ? 16 : 9;
    UiControl* single = AddScreenControl(first);
    (void)single;
    UiControl* online = AddScreenControl(first + 1);
    UiControl* gateway = AddScreenControl(first + 2);
    UiControl* other = AddScreenControl(first + 3);
    UiControl* credits = AddScreenControl(13);
    UiControl* cinematics = AddScreenControl(14);
    AddScreenControl(15);
    UiControl* version = AddScreenControl(277);
    // Without an online client the online buttons lead nowhere.
    // The archive test is true when the graphics archive is missing: then no multiplayer.
    const bool graphicsMissing = VrWinArchiveIsGraphicsPresent() != 0;
    const bool online_ = LauncherHasOnlineClient() && !graphicsMissing;
    for (UiControl* c : {online, gateway})
        if (c)
            VrWinControlSetEnabled(c, online_);
    // This button needs the graphics archive but no online client, because the TCP/IP game behind
    // it works without one.
    if (other)
        VrWinControlSetEnabled(other, !graphicsMissing);
    (void)credits;
    (void)cinematics;
    char line[80];
    FormatVersionLine(line, sizeof line, s && s->BUILD);
    if (version)
        VrWinTextBoxAddSystemLine(reinterpret_cast<UiTextBox*>(version), line, 0);
    PlayNoteScreen("main");
}

void ShowMultiplayerChoice()
{
    ShowCommonBackground();
    if (UiControl* open = AddScreenControl(255))
        VrWinControlSetEnabled(open, LauncherHasOnlineClient());
    AddScreenControl(256);
    AddScreenControl(257);
    PlayNoteScreen("multiplayer");
}

bool IsListDoubleClickAt(unsigned message, std::uint32_t tick, int x, int y)
{
    // The unsigned difference survives a wrap of the tick counter: from 0xFFFFFFF0 to 0x10 is 32
    // ms. The distance adds both axes, so a move of 3 and 1 pixels passes and one of 3 and 2 does
    // not.
    const bool result =
        message == WM_LBUTTONDOWN && tick - sLast.tick <= 300 && std::abs(x - sLast.x) + std::abs(y - sLast.y) < 5;
    // Kept on each call, whatever the message or the result, so a third quick press counts as a
    // double click again.
    sLast = {tick, x, y};
    return result;
}
