/*
 * Starts play with a chosen character: its details are copied into the launch settings, the state
 * that follows the launcher is chosen and the running window loop is stopped. PlayCharacter does
 * this hand-over and calls the other two functions for the class fields and the start flags.
 */
#include <cstdio>

#include "shell/launcher/launcher.h"
#include "shell/module_loop.h"
#include "ui/ui_window.h"

// Status 36 holds both tested bits and gives 0x100804; status 4 alone gives 2052, which is 0x804,
// the same value without the expansion bit.
std::uint32_t StartGameFlagsFor(std::uint32_t status)
{
    const bool hardcore = status & 4, expansion = status & 32;
    if (expansion)
        return hardcore ? 0x100804u : 0x100004u;
    return hardcore ? 2052u : 4u;
}

void CharCreateSetClass(int charClass)
{
    LaunchSettings* s = Launcher().settings;
    if (!s)
        return;
    // A negative class is stored as 255 and leaves every flag 0. Class 7 or above also sets no
    // flag, since the table has seven entries.
    s->CharacterClass = charClass < 0 ? 255 : static_cast<std::uint8_t>(charClass);
    std::uint8_t* flags[7] = {&s->RANGER,    &s->ELEMENTALIST,    &s->GRAVECALLER,    &s->WARDEN,
                              &s->BERSERKER, &s->EXPANSIONCLASS1, &s->EXPANSIONCLASS2};
    for (std::uint8_t* f : flags)
        *f = 0;
    if (charClass >= 0 && charClass < 7)
        *flags[charClass] = 1;
}

bool PlayCharacter(const char* name, std::uint16_t status, std::uint8_t charClass, const char* realm)
{
    LauncherState& l = Launcher();
    LaunchSettings* s = l.settings;
    if (!s || !name)
        return false;
    // A name longer than the field is cut to fit and still ends in a null.
    std::snprintf(s->NAME, sizeof s->NAME, "%s", name);
    std::snprintf(s->REALM, sizeof s->REALM, "%s", realm ? realm : "");
    s->StartStatusWord = status;
    CharCreateSetClass(charClass);
    // Online play goes on in the multiplayer module, which takes the character from the settings.
    if (l.playMode == PLAY_REALM || l.playMode == PLAY_OPEN)
    {
        l.nextState = MODULE_STATE_MULTIPLAYER;
        s->StartGameFlags = StartGameFlagsFor(status);
        VrWinStopLoop();
        return true;
    }
    if (l.playMode == PLAY_TCPIP)
        s->LauncherEntryMode = 3;
    else
    {
        s->LauncherEntryMode = 1;
        s->GAMETYPE = 0;
    }
    l.nextState = 1;
    s->StartGameFlags = StartGameFlagsFor(status);
    VrWinStopLoop();
    return true;
}
