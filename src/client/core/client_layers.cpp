/*
 * Hands function pointers from the client's upper layers down to the lower ones, so that lower
 * code can call up through them. One install fills a record of world event hooks and a record of
 * state outlets and passes each over as a whole. Both records start value-initialised, so a
 * pointer that gets no line here goes over as null. The cache budget is passed as a function too,
 * to be worked out when it is asked for.
 */
#include "client/core/client_layers.h"

#include "client/act/screen_state.h"
#include "client/act/session_flags.h"
#include "client/act/state_outlets.h"
#include "client/act/world_events.h"
#include "client/core/client_env.h"
#include "client/core/client_main.h"
#include "client/core/senders.h"
#include "client/draw/unit_draw.h"
#include "client/draw/weather.h"
#include "client/effects/unit_fx_install.h"
#include "client/game/cursor.h"
#include "client/game/event_effects.h"
#include "client/game/game_session.h"
#include "client/game/select.h"

namespace
{
// The server hook can be replaced after the install (a test's, a hosted game's), so it is read per call.
bool sFindServerUnit(std::uint32_t type, std::uint32_t id, ClientServerUnit* out)
{
    const ClientLocalServer& server = ClientGetLocalServer();
    // Without a hook the answer is false and out is not written, so test the result before reading
    // out.
    return server.findUnit && server.findUnit(type, id, out);
}
} // namespace

void ClientInstallLayerHooks()
{
    ClientEffectsInstallUnitFx();
    SetGameEndHook(SetGameExitState);
    WorldEventHooks events{};
    events.roomCreated = EventEffectsRoomCreated;
    events.monsterCreated = EventEffectsOnMonsterCreated;
    events.bossDeath = EventEffectForBossDeath;
    events.state = EventEffectsGetState;
    events.light = EventGetLightOverride;
    WorldEventsSetHooks(events);
    SelectSetHoveredDeathHook(SelectLetGoOfDeadHover);
    StateOutlets out{};
    out.sendGame = SendGameMessage;
    out.sendLeaveGame = MsgSendLeaveGame;
    out.cursorIsApplying = CursorIsApplying;
    out.cursorIsItemAction = CursorIsItemAction;
    out.cursorGetItem = CursorGetItem;
    out.cursorSetItem = CursorSetItem;
    out.cursorSetItemBuySell = CursorSetItemBuySell;
    out.findServerUnit = sFindServerUnit;
    out.enableLightning = ParticleEnableLightning;
    out.drawUnit = GfxDrawUnit;
    out.layerFrameOffset = GfxGetUnitLayerFrameOffset;
    StateSetOutlets(out);
    ClientSetMachineBudgetSource(ClientMachineCacheBudget);
}
