// Unit sounds: the swing, block and hit tables by hit class, swing delays that follow the
// animation speed, the voice line that is not repeated within 75 frames, and the footstep
// spacing; table indexes outside a table give no sound.
#include <gtest/gtest.h>

#include "client/effects/unit_sounds.h"
#include "client/units/player.h"
#include "client/units/unit_modes.h"
#include "client/units/unit_store.h"
#include "gamesound/sound_instances.h"
#include "gamesound/sound_tables.h"

namespace
{
class UnitSounds : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        UnitSndReset();
        UnitSoundRequest drop[256];
        UnitSndTakeRequests(drop, 256);
    }
    void TearDown() override { CUnitFreeAllUnits(); }
    static std::vector<UnitSoundRequest> Taken()
    {
        UnitSoundRequest r[256];
        return std::vector<UnitSoundRequest>(r, r + UnitSndTakeRequests(r, 256));
    }
};
} // namespace

TEST_F(UnitSounds, SwingBlockAndHitTablesByHitClass)
{
    struct Row
    {
        std::uint32_t hitClass;
        std::int32_t swing, delay, block, weaponHit, hitKind;
    };
    // Bodily units in mode 3 (getting hit).
    const Row rows[] = {
        {0x00, 0, 0, 0, 0, 0},       {0x11, 251, 6, 398, 321, 379},  {0x24, 274, 8, 398, 341, 356},
        {0x20, 0, 0, 0, 0, 353},     {0x37, 292, 8, 398, 335, 362},  {0x30, 0, 0, 0, 0, 359},
        {0x4A, 0, 0, 401, 347, 372}, {0x89, 298, 6, 398, 329, 2390}, {0xBC, 0, 0, 0, 325, 391},
        {0x0E, -1, -1, 0, 0, 0},     {0x0F, -1, -1, 0, 0, 0},
    };
    for (const Row& r : rows)
    {
        EXPECT_EQ(UnitSndGetModeEntry(r.hitClass), r.swing) << std::hex << r.hitClass;
        EXPECT_EQ(UnitSndGetSwingDelay(r.hitClass), r.delay) << std::hex << r.hitClass;
        EXPECT_EQ(UnitSndGetBlockSound(r.hitClass), r.block) << std::hex << r.hitClass;
        std::int32_t w = -1, k = -1;
        UnitSndGetHitSounds(r.hitClass, true, 3, false, &w, &k);
        EXPECT_EQ(w, r.weaponHit) << std::hex << r.hitClass;
        EXPECT_EQ(k, r.hitKind) << std::hex << r.hitClass;
    }
    // Kind 80 with a weapon sound is silent on a bodily unit in mode 0 only; critters are silent.
    std::int32_t w = 0, k = 0;
    UnitSndGetHitSounds(0x51, true, 0, false, &w, &k);
    EXPECT_EQ(k, 0);
    UnitSndGetHitSounds(0x51, false, 0, false, &w, &k);
    EXPECT_EQ(k, 376);
    UnitSndGetHitSounds(0x51, true, 3, true, &w, &k);
    EXPECT_EQ(w + k, 0);
}

TEST_F(UnitSounds, SwingDelaysFollowTheAnimationSpeed)
{
    CUnit* p = CUnitCreateSimple(1, 3, 0, 0, "Alma");
    ASSERT_NE(p, nullptr);
    struct Case
    {
        std::int32_t speed;
        std::uint32_t delay;
    } cases[] = {{256, 6}, {128, 13}, {512, 3}, {0, (6u << 8) | 128u}};
    for (const Case& c : cases)
    {
        UnitSndPlaySwing(p, 0x01, c.speed, true);
        const auto r = Taken();
        ASSERT_EQ(r.size(), 1u);
        EXPECT_EQ(r[0].id, 251);
        EXPECT_EQ(r[0].delay, c.delay) << c.speed;
        EXPECT_EQ(r[0].unitId, 1u);
    }
    UnitSndPlaySwing(p, 0x01, 256, false);
    EXPECT_EQ(Taken()[0].delay, 0u);
    UnitSndPlaySwing(p, 0x0F, 256, true); // a nibble with no row
    EXPECT_TRUE(Taken().empty());
}

TEST_F(UnitSounds, VoiceLineNineteenOnceInSeventyFiveFrames)
{
    CUnit* p = CUnitCreateSimple(1, 3, 0, 0, "Alma");
    ASSERT_NE(p, nullptr);
    UnitSndPlayVoiceEvent(p, 19, 1000);
    UnitSndPlayVoiceEvent(p, 19, 1074);
    UnitSndPlayVoiceEvent(p, 20, 1074); // another line may come at once
    UnitSndPlayVoiceEvent(p, 20, 1100);
    UnitSndPlayVoiceEvent(p, 20, 1149);
    UnitSndPlayVoiceEvent(p, 20, 1150);
    const auto r = Taken();
    ASSERT_EQ(r.size(), 3u);
    EXPECT_EQ(r[0].id, 3187);
    EXPECT_EQ(r[1].id, 3170);
    EXPECT_EQ(r[2].id, 3170);
    CUnit* odd = CUnitCreateSimple(2, 9, 0, 0, "Odd"); // no voice record for a class of 7 or more
    ASSERT_NE(odd, nullptr);
    UnitSndPlayVoiceEvent(odd, 19, 2000);
    EXPECT_TRUE(Taken().empty());
}

TEST(UnitSoundsFootsteps, AtMostOnceInTwoThirdsOfAStep)
{
    // 8 frames a cycle at full speed, two steps: a step period of 4 frames.
    const std::int32_t frames = 8 * 256, speed = 256;
    EXPECT_FALSE(UnitSndFootstepDue(2, frames, 2, speed));
    EXPECT_TRUE(UnitSndFootstepDue(3, frames, 2, speed));
    EXPECT_FALSE(UnitSndFootstepDue(5, frames, 2, speed / 2)) << "half speed: a period of 8";
    EXPECT_TRUE(UnitSndFootstepDue(6, frames, 2, speed / 2));
    EXPECT_FALSE(UnitSndFootstepDue(100, frames, 2, 0));
    EXPECT_FALSE(UnitSndFootstepDue(100, frames, 0, speed));
}

// Objects by the class's sound record, heard each frame: a loop while in its mode (chosen again
// only when the mode changes, stopped by a mode without one or by the unit going), the sound
// of entering a mode once the object was heard, and silence for classes and modes past the table.
TEST_F(UnitSounds, ObjectsLoopInTheirModeAndSoundEnteringOne)
{
    std::string table = "Sound\tFilename\tVolume\tLoop\tFalloff\tPriority\tBlock 1\tBlock 2\tBlock 3\r\n";
    for (int id = 0; id < 2600; ++id)
        table +=
            "s\tx.wav\t255\t" + std::string(id == 2555 || id == 2574 ? "1" : "0") + "\t1\t100\t-1\t-1\t-1\r\n";
    SoundInstancesInit();
    SoundLoadTablesFromText(table.data(), table.size(), nullptr, 0, 0);
    struct Guard
    {
        ~Guard() { SoundInstancesFreeAll(), SoundFreeTables(); }
    } guard;
    auto heard = [](CUnit* o, std::int32_t mode)
    {
        o->mode = mode;
        UnitSndUpdateAmbient(o);
        std::vector<std::int32_t> ids;
        for (const UnitSoundRequest& r : Taken())
            ids.push_back(r.id);
        return ids;
    };
    using Ids = std::vector<std::int32_t>;
    CUnit* furnace = CUnitCreateEx(30, 474, 0, 0, CUNIT_OBJECT, 0, 0, 0);
    ASSERT_NE(furnace, nullptr);
    EXPECT_EQ(heard(furnace, 3), Ids{}) << "first heard in mode 3: it is already there";
    EXPECT_EQ(heard(furnace, 4), Ids{2555});
    EXPECT_EQ(heard(furnace, 4), Ids{}) << "the same mode: nothing again";
    const std::uint32_t loop = UnitSndFindPlayingInGroup(furnace, 2555);
    ASSERT_NE(loop, 0u);
    EXPECT_EQ(heard(furnace, 3), Ids{30}) << "entering 3, and mode 3 has no loop";
    EXPECT_EQ(UnitSndFindPlayingInGroup(furnace, 2555), 0u) << "the loop stopped";
    EXPECT_EQ(heard(furnace, 4), Ids{2555});
    EXPECT_EQ(heard(furnace, 9), Ids{}) << "a mode past the table";

    // The lid's record sounds only as the mode rises; class 61 loops one sound a mode; two
    // modes sharing a loop keep the one playing.
    CUnit* lid = CUnitCreateEx(31, 111, 0, 0, CUNIT_OBJECT, 0, 0, 0);
    CUnit* pillar = CUnitCreateEx(32, 61, 0, 0, CUNIT_OBJECT, 0, 0, 0);
    CUnit* glow = CUnitCreateEx(33, 39, 0, 0, CUNIT_OBJECT, 0, 0, 0);
    CUnit* odd = CUnitCreateEx(34, 600, 0, 0, CUNIT_OBJECT, 0, 0, 0);
    ASSERT_TRUE(lid && pillar && glow && odd);
    EXPECT_EQ(heard(lid, 0), Ids{});
    EXPECT_EQ(heard(lid, 1), Ids{2644});
    EXPECT_EQ(heard(lid, 2), Ids{2644});
    EXPECT_EQ(heard(lid, 1), Ids{}) << "falling back";
    EXPECT_EQ(heard(pillar, 2), Ids{414});
    EXPECT_EQ(heard(pillar, 5), Ids{417});
    EXPECT_EQ(heard(glow, 1), Ids{2574});
    EXPECT_EQ(heard(glow, 2), Ids{}) << "its loop of mode 2 is the one already playing";
    EXPECT_EQ(heard(odd, 1), Ids{}) << "a class past the table";

    // A unit that goes takes its loops with it, and no instance keeps it.
    const std::uint32_t glowLoop = UnitSndFindPlayingInGroup(glow, 2574);
    ASSERT_NE(glowLoop, 0u);
    CUnitFreeUnit(glow);
    const SoundInstance* left = SoundFindInstance(glowLoop);
    EXPECT_TRUE(!left || left->stop || left->unitCount == 0);
    if (left)
        for (std::int32_t i = 0; i < left->unitCount; ++i)
            EXPECT_NE(left->units[i], glow);
}

namespace
{
std::uint32_t sFrameNow = 0;
std::uint32_t sFrameOf() { return sFrameNow; }
} // namespace

// A player's new modes by the hit class the server's event gave: the weapon-hit and hit-kind
// sounds with its class's get-hit or death line, the block; and its footsteps while it walks,
// two a cycle, each at most once in two thirds of a step.
TEST_F(UnitSounds, APlayersHitsDeathBlockAndFootsteps)
{
    UnitSndSetFrameSource(sFrameOf);
    struct FrameGuard
    {
        ~FrameGuard() { UnitSndSetFrameSource(nullptr); }
    } frames;
    sFrameNow = 500;
    CUnit* p = CUnitCreateSimple(1, 3, 0, 0, "Alma");
    ASSERT_NE(p, nullptr);
    ASSERT_NE(p->player, nullptr);
    auto heard = [](CUnit* u, int event, std::uint32_t hitClass)
    {
        ModeEventParams m;
        m.word[2] = hitClass;
        PlayerHandleModeEvent(event, u, m, 1);
        std::vector<std::int32_t> ids;
        for (const UnitSoundRequest& r : Taken())
            ids.push_back(r.id);
        return ids;
    };
    using Ids = std::vector<std::int32_t>;
    EXPECT_EQ(heard(p, 6, 0x11), (Ids{321, 379, 2886})) << "get hit: weapon, kind, the class's line";
    EXPECT_EQ(heard(p, 18, 0x0A), (Ids{401})) << "a block";
    EXPECT_EQ(heard(p, 8, 0x20), (Ids{353, 2891})) << "death: the kind without a weapon sound, the line";
    EXPECT_EQ(heard(p, 6, 0x0F), (Ids{2886})) << "a nibble without sounds leaves the line";

    // Walking: 8 frames a cycle at full speed, a step every 4 frames.
    CUnit* w = CUnitCreateSimple(2, 4, 0, 0, "Bea");
    ASSERT_NE(w, nullptr);
    w->mode = 2;
    w->player->animLength = 8 * 256, w->player->animSpeed = 256;
    std::vector<std::uint32_t> at;
    for (int f = 0; f < 32; ++f, ++sFrameNow)
    {
        w->player->animPos = (f % 8) * 256;
        UnitSndUpdateFootsteps(w);
        for (const UnitSoundRequest& r : Taken())
        {
            EXPECT_EQ(r.id, 2816) << "the class's footstep base";
            at.push_back(sFrameNow);
        }
    }
    ASSERT_EQ(at.size(), 8u);
    for (std::size_t i = 1; i < at.size(); ++i)
        EXPECT_EQ(at[i] - at[i - 1], 4u);
    w->mode = 3; // running takes the group 24 on
    sFrameNow += 10, w->player->animPos = 0;
    UnitSndUpdateFootsteps(w);
    const auto run = Taken();
    ASSERT_EQ(run.size(), 1u);
    EXPECT_EQ(run[0].id, 2816 + 24);
}
