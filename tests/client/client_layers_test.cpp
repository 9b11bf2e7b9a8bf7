// The client's lower layers reach the ones above only through the hooks the layer install
// wires: without them a unit is silent and a game's end only quits; with them the sound is
// played and kept, and the session keeps the end's reason for its exit screen.
#include <gtest/gtest.h>

#include "client/act/screen_state.h"
#include "client/act/session_flags.h"
#include "client/act/state_outlets.h"
#include "client/act/world_events.h"
#include "client/core/client_env.h"
#include "client/core/client_layers.h"
#include "client/core/client_main.h"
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

// The state's outlets: empty they answer no and send nothing; the install fills every slot
// (a forgotten one would drop commands silently) and the server's unit lookup follows a
// local server set after it.
TEST(ClientLayers, TheInstallFillsEveryOutletOfTheState)
{
    const ClientLocalServer saved = ClientGetLocalServer();
    StateSetOutlets({});
    ClientSetMachineBudgetSource(nullptr);
    ClientSetAppliedCacheBudget({});
    std::int32_t x = 5, y = 5;
    EXPECT_FALSE(StateLayerFrameOffset(nullptr, 14, &x, &y));
    EXPECT_EQ(x | y, 0);
    EXPECT_EQ(StateCursorGetItem(), nullptr);
    EXPECT_FALSE(ClientGetCacheBudget().enough);

    ClientInstallLayerHooks();
    const StateOutlets& o = StateGetOutlets();
    const bool filled[] = {o.sendGame != nullptr,
                           o.sendLeaveGame != nullptr,
                           o.cursorIsApplying != nullptr,
                           o.cursorIsItemAction != nullptr,
                           o.cursorGetItem != nullptr,
                           o.cursorSetItem != nullptr,
                           o.cursorSetItemBuySell != nullptr,
                           o.findServerUnit != nullptr,
                           o.enableLightning != nullptr,
                           o.drawUnit != nullptr,
                           o.layerFrameOffset != nullptr};
    static_assert(sizeof(StateOutlets) == sizeof(filled) * sizeof(void (*)()), "a new outlet is checked here");
    for (std::size_t i = 0; i < sizeof filled; ++i)
        EXPECT_TRUE(filled[i]) << "outlet " << i;
    const ClientMemoryBudget machine = ClientMachineCacheBudget(), got = ClientGetCacheBudget();
    EXPECT_EQ(got.enough, machine.enough);
    EXPECT_EQ(got.spriteCache, machine.spriteCache);

    ClientServerUnit s;
    ClientLocalServer server = saved;
    server.findUnit = nullptr;
    ClientSetLocalServer(server);
    EXPECT_FALSE(StateFindServerUnit(1, 7, &s)) << "no local server";
    server.findUnit = [](std::uint32_t type, std::uint32_t id, ClientServerUnit* out)
    {
        out->x = static_cast<std::int32_t>(type * 100 + id);
        return true;
    };
    ClientSetLocalServer(server);
    ASSERT_TRUE(StateFindServerUnit(1, 7, &s));
    EXPECT_EQ(s.x, 107);
    ClientSetLocalServer(saved);
}
