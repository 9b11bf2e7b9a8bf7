/*
 * Plugs the automap into the rest of the program by handing out function pointers; little is
 * worked out here. AutomapInstall fills the UI parts, the key rows, the options menu's settings
 * and the client's entries, and control later comes back through the small static adapters that
 * fit each hook's signature. AutomapDescribe condenses the current state into one line, which the
 * play verb prints.
 */
#include "gameui/automap/automap_install.h"

#include <cstdio>
#include <string>

#include "base/window_message.h"
#include "client/core/client_main.h"
#include "client/act/ui_entries.h"
#include "gameui/automap/automap_cells.h"
#include "gameui/automap/automap_draw.h"
#include "gameui/automap/automap_files.h"
#include "gameui/automap/automap_settings.h"
#include "gameui/menus/game_menu_entries.h"
#include "gameui/panel_manager.h"
#include "gameui/ui_parts.h"
#include "shell/launch_settings.h"
#include "shell/play/play.h"

namespace
{
void sScrollUp(ZMsgParams*) { AutomapScroll(0); }
void sScrollDown(ZMsgParams*) { AutomapScroll(1); }
void sScrollRight(ZMsgParams*) { AutomapScroll(2); }
void sScrollLeft(ZMsgParams*) { AutomapScroll(3); }
// Fills row 4, so that the five rows installed below each have a handler although End changes
// nothing.
void sEnd(ZMsgParams*) {}
// The arrow rows are the map's only while it is open.
void sOpened() { AutomapRegisterKeys(1); }
void sClosed() { AutomapRegisterKeys(0); }

void sStart()
{
    // Without launch settings both names are passed as null. They are set before AutomapInit runs.
    const LaunchSettings* s = GetLaunchSettings();
    AutomapSetCharacter(s ? s->NAME : nullptr, s ? s->REALM : nullptr);
    AutomapInit();
}

void sActLoad(std::uint32_t mapSeed, std::uint32_t objectKey)
{
    AutomapSetMapKeys(mapSeed, objectKey);
    AutomapInitColours();
}

void sLayout(int force) { AutomapUpdateLayout(force); }
void sSetting(int command) { AutomapKeyCommand(command); }

std::uint32_t sGetMode() { return AutomapGetMode(); }
void sSetMode(std::uint32_t v) { AutomapSetMode(v); }
void sSetFade(std::uint32_t v) { AutomapSetFade(v); }

// Backs the pointer AutomapDescribe returns: that text holds until the next call replaces it.
std::string sLine;

// Accepts the verb only when no words follow it; otherwise the step is refused with a reason.
bool sNoWords(PlayStep* step, std::string* reason)
{
    if (step->words.empty())
        return true;
    *reason = "takes nothing";
    return false;
}

PlayStepResult sPump(PlayStep*, std::string*)
{
    PlayPrint(AutomapDescribe());
    return PLAY_STEP_DONE;
}

const PlayVerb kAutomapVerb{"automap", "automap", sNoWords, sPump};
} // namespace

const char* AutomapDescribe()
{
    // With no current layer the line reads layer -1, kind 0 and four zero cell counts instead of
    // following a null pointer.
    const AutomapLayer* l = AutomapGetCurrentLayer();
    int dx = 0, dy = 0;
    AutomapGetOffsets(&dx, &dy);
    char line[256];
    std::snprintf(line, sizeof line,
                  "automap layer %d kind %u mode %u fade %u offset %d %d cells %d %d %d %d saved %d",
                  l ? static_cast<int>(l->layer) : -1, l ? l->artKind : 0u, AutomapGetMode(), AutomapGetFade(), dx,
                  dy, l ? AutomapCountCells(l->trees[0], false) : 0, l ? AutomapCountCells(l->trees[1], false) : 0,
                  l ? AutomapCountCells(l->trees[2], false) : 0, l ? AutomapCountCells(l->trees[3], false) : 0,
                  AutomapSavedCellCount());
    sLine = line;
    return sLine.c_str();
}

void AutomapInstall()
{
    GameUiParts& parts = GameUiGetParts();
    GameUiAddSteps(sStart, AutomapShutdown, nullptr);
    parts.draw[PANEL_AUTOMAP] = AutomapDraw;
    parts.onOpen[PANEL_AUTOMAP] = sOpened;
    parts.onClose[PANEL_AUTOMAP] = sClosed;
    parts.automapUpdateLayout = sLayout;
    parts.automapSetting = sSetting;
    // The rows cannot change while they are registered (the automap open).
    static constexpr ZMsgHandler kRows[5] = {sScrollUp, sScrollDown, sScrollRight, sScrollLeft, sEnd};
    if (!GetPanelStateFast(PANEL_AUTOMAP))
        for (int row = 0; row < 5; ++row)
            PanelSetAutomapKeyHandler(row, kRows[row]);
    GameMenuAutomapSettings menu{};
    menu.getMode = sGetMode;
    menu.setMode = sSetMode;
    menu.getFade = AutomapGetFade;
    menu.setFade = sSetFade;
    menu.getCenters = AutomapGetCenters;
    menu.setCenters = AutomapSetCenters;
    menu.getParty = AutomapGetParty;
    menu.setParty = AutomapSetParty;
    menu.getPartyNames = AutomapGetPartyNames;
    menu.setPartyNames = AutomapSetPartyNames;
    GameMenuSetAutomapSettings(menu);
    // The entries are fetched, changed in five places and written back, so the others in the table
    // keep their values. The menu's settings above start from an empty struct instead.
    ClientUiEntries e = ClientGetUiEntries();
    e.automapActLoad = sActLoad;
    e.automapRoomRevealed = AutomapOnRoomRevealed;
    e.automapTown = AutomapAddTownLayout;
    e.automapUpdate = AutomapUpdate;
    e.automapPlayerPlaced = AutomapSetRevealDelay;
    ClientSetUiEntries(e);
    AutomapRegisterPlayVerbs();
}

// Registered by address, so the verb has to be an object that lasts as long as the program.
void AutomapRegisterPlayVerbs() { PlayRegisterVerb(&kAutomapVerb); }
