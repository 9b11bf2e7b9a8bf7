#include "client/core/client_layers.h"

#include "client/act/session_flags.h"
#include "client/effects/unit_fx_install.h"
#include "client/game/game_session.h"

void ClientInstallLayerHooks()
{
    ClientEffectsInstallUnitFx();
    SetGameEndHook(SetGameExitState);
}
