// The client's lower layers reach the ones above only through the hooks the layer install
// wires: without them a unit is silent and a game's end only quits; with them the sound is
// played and kept, and the session keeps the end's reason for its exit screen.
#include <gtest/gtest.h>

#include "client/act/session_flags.h"
#include "client/act/world_events.h"
#include "client/core/client_layers.h"
#include "client/effects/unit_sounds.h"
#include "client/game/game_session.h"
#include "client/units/unit_fx.h"

namespace
{
int sTakeSounds(std::int32_t* lastId)
{
    UnitSoundRequest r[256];
    const int n = UnitSndTakeRequests(r, 256);
    if (n > 0)
        *lastId = r[n - 1].id;
    return n;
}
} // namespace

TEST(ClientLayers, UnitsAndHandlersAnnounceOnlyThroughTheInstalledHooks)
{
    std::int32_t last = 0;
    sTakeSounds(&last);
    GameSessionReset();
    UnitFxSetHooks({});
    SetGameEndHook(nullptr);
    WorldEventsSetHooks({});

    UnitFxSound(12, nullptr, 0);
    EXPECT_EQ(sTakeSounds(&last), 0) << "no effects installed: the unit is silent";
    GameEndWithReason(8);
    EXPECT_TRUE(GetGameQuitFlag());
    EXPECT_EQ(GetGameExitState(), EXIT_REASON_NONE) << "no session hook: no reason is kept";
    std::uint8_t r = 1, g = 1, b = 1;
    EXPECT_EQ(WorldEventLight(nullptr, &r, &g, &b), 0);
    EXPECT_EQ(r | g | b, 0);

    ClientInstallLayerHooks();
    GameSessionReset();
    UnitFxSound(12, nullptr, 0);
    EXPECT_EQ(sTakeSounds(&last), 1);
    EXPECT_EQ(last, 12);
    GameEndWithReason(8);
    EXPECT_TRUE(GetGameQuitFlag());
    EXPECT_EQ(GetGameExitState(), 8);
    GameSessionReset();
}
