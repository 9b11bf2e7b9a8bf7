/*
 * Passes the client's calls on to a table of UI functions, copied whole by ClientSetUiEntries.
 * Only some entries have a wrapper here; for the others a caller goes through ClientGetUiEntries
 * and must test the pointer itself.
 */
#include "client/act/ui_entries.h"

namespace
{
ClientUiEntries sEntries{};
} // namespace

void ClientSetUiEntries(const ClientUiEntries& entries) { sEntries = entries; }
const ClientUiEntries& ClientGetUiEntries() { return sEntries; }

void ClientUiStart()
{
    if (sEntries.start)
        sEntries.start();
}

void ClientUiStop()
{
    if (sEntries.stop)
        sEntries.stop();
}

void ClientUiDraw(std::uint32_t arg)
{
    if (sEntries.draw)
        sEntries.draw(arg);
}

std::uint32_t ClientUiGetPanelState(std::uint32_t id)
{
    return sEntries.getPanelState ? sEntries.getPanelState(id) : 0;
}

void ClientUiLoadingAct(int act)
{
    if (sEntries.loadingAct)
        sEntries.loadingAct(act);
}

void ClientUiShowLoadingProgress()
{
    if (sEntries.showLoadingProgress)
        sEntries.showLoadingProgress();
}

void ClientUiEndLoadingScreen()
{
    // The end runs only while the loading screen reports itself shown, so repeated calls are
    // harmless once it is down. Without the loadingScreenShown entry the end is never called.
    if (sEntries.endLoadingScreen && sEntries.loadingScreenShown && sEntries.loadingScreenShown())
        sEntries.endLoadingScreen();
}

void ClientUiAutomapActLoad(std::uint32_t mapSeed, std::uint32_t objectKey)
{
    if (sEntries.automapActLoad)
        sEntries.automapActLoad(mapSeed, objectKey);
}

void ClientUiAutomapUpdate()
{
    if (sEntries.automapUpdate)
        sEntries.automapUpdate();
}

void ClientUiAutomapPlayerPlaced()
{
    if (sEntries.automapPlayerPlaced)
        sEntries.automapPlayerPlaced();
}
