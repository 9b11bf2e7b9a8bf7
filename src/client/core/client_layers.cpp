#include "client/core/client_layers.h"

#include "client/act/session_flags.h"
#include "client/act/world_events.h"
#include "client/effects/unit_fx_install.h"
#include "client/game/event_effects.h"
#include "client/game/game_session.h"
#include "client/game/select.h"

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
}
