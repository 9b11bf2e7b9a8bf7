// The sound library's view of the client as the composition root fills it: the listener is
// the client's player unit, sounds are placed around it, and its random numbers keep their
// sequence while the player unit stays.
#include <gtest/gtest.h>

#include "app/gamesound_wiring.h"
#include "client/units/unit_store.h"
#include "gamesound/gamesound_context.h"
#include "gamesound/sound_instances.h"
#include "tables/seed.h"

namespace
{
class GameSoundWiring : public testing::Test
{
  protected:
    void SetUp() override { AppInstallGameSound(); }
    void TearDown() override
    {
        SetPlayerUnit(nullptr);
        GameSoundSetContext(nullptr);
    }
};
} // namespace

TEST_F(GameSoundWiring, TheListenerIsThePlayerUnit)
{
    EXPECT_EQ(GsPlayerUnit(), nullptr);
    EXPECT_EQ(GsUnitSeed(nullptr), nullptr);
    // Any room will do: the placement only asks whether the unit stands in one.
    static char roomBytes[64];
    auto* room = reinterpret_cast<DungeonRoom*>(roomBytes);
    CUnit player{};
    player.x = 100, player.y = 100, player.room = room, player.initSeed = 77;
    CUnit monster{};
    monster.x = 110, monster.y = 100, monster.room = room;
    SetPlayerUnit(&player);
    EXPECT_EQ(GsPlayerUnit(), &player);

    float x = 0, y = 0, z = 0;
    GetUnitSoundOffset(&monster, 1, &x, &y, &z);
    EXPECT_EQ(x, 160.0f) << "ten subtiles east: 16 screen pixels each to the right";
    EXPECT_EQ(y, 160.0f) << "and 8 down, doubled";
    EXPECT_EQ(z, 640.0f);
    monster.room = nullptr;
    GetUnitSoundOffset(&monster, 1, &x, &y, &z);
    EXPECT_EQ(z, 320.0f) << "a unit in no room is placed as a sound without one";

    Seed expected;
    SeedInitLow(&expected, 77);
    Seed* seed = GsUnitSeed(&player);
    ASSERT_NE(seed, nullptr);
    EXPECT_EQ(seed->low, expected.low);
    SeedStep(seed);
    EXPECT_EQ(GsUnitSeed(&player), seed);
    EXPECT_NE(GsUnitSeed(&player)->low, expected.low) << "the draws go on while the player stays";
    EXPECT_EQ(GsUnitSeed(&monster), nullptr) << "only the listener draws";
}
