// The client side of unit states over the sample tables, with the rows a case needs patched
// in place: setting a state again, auras, dead units, colour, transforms, stat side effects,
// overlay families and every set and remove function of the two tables.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "client/looks/light_map.h"
#include "client/looks/unit_overlay.h"
#include "client/game/game_session.h"
#include "client/handlers/player_handlers.h"
#include "client/skills/client_skills.h"
#include "client/units/client_effects.h"
#include "client/units/client_states.h"
#include "client/units/monster.h"
#include "client/units/player.h"
#include "client/units/unit_data.h"
#include "client/units/unit_events.h"
#include "client/effects/unit_sounds.h"
#include "client/units/unit_store.h"
#include "levels/drlg/drlg_types.h"
#include "model/skills/skill_calc.h"
#include "support/program_folder.h"
#include "support/sample_tables.h"
#include "support/server_rooms.h"
#include "tables/items/item_stats.h"
#include "tables/overlay.h"
#include "tables/seed.h"
#include "tables/skills.h"
#include "tables/states.h"

namespace
{
// Stands for "no entry" in the 16-bit id fields of a row. Function numbers use 0 for that instead,
// so Bare writes both values.
constexpr std::uint16_t kNone = 0xFFFF;
// Placeholder rows of the sample: free to reshape.
constexpr std::int32_t kA = 9, kB = 10, kC = 14;

// Casts away const so that a test can patch the loaded table itself. The pointer is used
// unchecked, so s must be a row that exists. A patch lasts until TearDown frees the tables, and
// SetUp loads them again for the next test.
StatesRecord* Row(std::int32_t s) { return const_cast<StatesRecord*>(DataTblsGetStatesRecord(s)); }
OverlayRecord* Ovl(std::int32_t o) { return const_cast<OverlayRecord*>(DataTblsGetOverlayRow(o)); }
void SetFlag(StatesRecord* r, int bit, bool on = true)
{
    // Flags are packed eight to a byte, lowest bit first: flag 10 is byte 1, mask 0x04.
    const auto m = static_cast<std::uint8_t>(1u << (bit % 8));
    r->nFlags[bit / 8] = on ? r->nFlags[bit / 8] | m : r->nFlags[bit / 8] & ~m;
}
// A row with nothing: no overlays, sounds, functions, colour or event.
StatesRecord* Bare(std::int32_t s)
{
    // Resets the row only. A unit that already has the state keeps its bit, stats and overlays, so
    // a test that calls this twice carries those over. The returned pointer is the table row, the
    // same one that earlier calls for this id gave.
    StatesRecord* r = Row(s);
    for (auto& o : r->wOverlay)
        o = kNone;
    r->wCastOverlay = r->wRemOverlay = r->wPgsvOverlay = kNone;
    std::memset(r->nFlags, 0, sizeof r->nFlags);
    r->wStat = kNone;
    r->wSetFunc = r->wRemFunc = 0;
    r->nColorPri = r->nColorShift = 0;
    r->nLightR = r->nLightG = r->nLightB = 0;
    r->wOnSound = r->wOffSound = r->wCltEvent = kNone;
    r->wSkill = r->wMissile = kNone;
    return r;
}

// Read by the captureless lambda that SetUp installs, which is why it is a global. It outlives the
// fixture and SetUp does not reset it, so a test that changes it has to put 0 back.
int gHardware = 0;

// Gives each test freshly loaded tables, a local player with id 1 and a monster with id 7 in the
// same room, and eight overlay rows to use. Tests patch rows, drive the state code through Begin
// and End, then look at what reached the sounds, the overlays and the unit's fields.
class UnitStates : public ::testing::Test
{
  protected:
    // The order matters: the folder is set before the tables load from it, and the tables are
    // there before units are made. A failed ASSERT here keeps the test body from running, though
    // TearDown still runs.
    void SetUp() override
    {
        const std::string data = SampleDataFolderOfTests();
        ASSERT_FALSE(data.empty()) << "MX_BIN_DIR is set by CTest";
        ASSERT_TRUE(folder_.moveTo(data));
        ASSERT_EQ(SampleTablesLoadText(), 1) << DataTblsGetLastError();
        CUnitClearTables();
        ClientResetEffectCounts();
        ClientStateClearRequests();
        ClientStatesSetHardwareModeTest([] { return gHardware; });
        GfxSetOverlayFrameSource([](const OverlayRecord*, const CUnit*) { return 16; });
        UnitSndReset();
        // Throws away requests still queued, so the first Sounds() in a test returns only what
        // that test caused.
        Sounds();
        world_.Make(2, 100);
        player_ = CUnitCreateSimple(1, 0, 10, 10, "Tester");
        ASSERT_NE(player_, nullptr);
        player_->room = world_.rooms[0].get();
        // Makes player_ the local player, which the colour rule for shift 'h' and set function 3
        // treat differently from other units.
        SetPlayerUnit(player_);
        monster_ = CUnitCreateMonsterUnit(7, 0, 20, 20, 1, false);
        ASSERT_NE(monster_, nullptr);
        monster_->room = world_.rooms[0].get();
        // A fixed seed makes the monster's random overlay picks the same on each run.
        SeedSet(ClientSkillsUnitSeed(monster_), 777, SEED_START_HIGH);
        // Plain overlay rows of one frame family each.
        for (std::int32_t i = 1; i < DataTblsGetOverlayCount() && plain_.size() < 8; ++i)
        {
            // Takes the first eight rows that fit, skipping 140 to 142 and 158. Row 140 is known
            // to stack, which would upset tests that count overlays.
            OverlayRecord* o = Ovl(i);
            if (o->wVersion <= 99 && o->nRadius == 0 && (i < 140 || i > 142) && i != 158)
            {
                // With 0 here the family is the row alone, so a pick returns the id that was asked
                // for. Tests about families set their own count afterwards.
                o->n1ofN = 0;
                plain_.push_back(i);
            }
        }
        ASSERT_EQ(plain_.size(), 8u);
    }
    // Overlays are removed through the unit pointers, so that comes before the units are freed.
    // The hooks are cleared because they would otherwise stay installed for later tests, and the
    // tables go last.
    void TearDown() override
    {
        GfxRemoveAllUnitOverlays(player_);
        GfxRemoveAllUnitOverlays(monster_);
        ClientStatesSetHardwareModeTest(nullptr);
        GfxSetOverlayFrameSource(nullptr);
        CUnitFreeAllUnits();
        SetPlayerUnit(nullptr);
        DataTblsFreeAllTables();
    }
    // Empties the queue as it reads, so each call returns only the sounds asked for since the call
    // before. Some tests call it just to discard them.
    static std::vector<std::int32_t> Sounds()
    {
        UnitSoundRequest r[256];
        std::vector<std::int32_t> ids;
        for (int i = 0, n = UnitSndTakeRequests(r, 256); i < n; ++i)
            ids.push_back(r[i].id);
        return ids;
    }
    // (id, kind) of the unit's overlays, oldest first.
    static std::vector<std::pair<std::int32_t, std::int32_t>> Shown(const CUnit* u)
    {
        std::vector<std::pair<std::int32_t, std::int32_t>> v;
        for (const UnitOverlayInfo& o : GfxGetUnitOverlays(u))
            v.emplace_back(o.id, o.kind);
        // The overlay list comes newest first; turning it round lets expectations read in the
        // order of adding.
        std::reverse(v.begin(), v.end());
        return v;
    }
    // Setting the state and applying its effects are separate calls. Tests use ClientSetUnitState
    // alone to look at the first step, and ClientApplyStateEffects alone to run a set function
    // again after a stat has changed.
    static void Begin(CUnit* u, std::int32_t s)
    {
        ClientSetUnitState(u, s);
        ClientApplyStateEffects(u, s);
    }
    // The remove function runs first, while the state and its stat list still exist;
    // ClientEndUnitState drops the list.
    static void End(CUnit* u, std::int32_t s)
    {
        ClientRunStateRemoveFunc(u, s);
        ClientEndUnitState(u, s);
    }
    static std::int32_t Stat(CUnit* u, std::int32_t s, std::int32_t stat)
    {
        // A result of -99 means the call wrote nothing, which cannot be mistaken for a stat that
        // is 0.
        std::int32_t v = -99;
        ClientSkillsGetStateStat(u, s, stat, &v);
        return v;
    }

    ProgramFolderScope folder_;
    ServerTestRooms world_;
    CUnit* player_ = nullptr;
    CUnit* monster_ = nullptr;
    // Ids in rising order but not always adjacent. So plain_[i + 2] is at least plain_[i] + 2, and
    // plain_[4] at least plain_[0] + 4, which tests rely on when they use the ids just after one
    // of these.
    std::vector<std::int32_t> plain_;
};

TEST_F(UnitStates, SetAgainEmptiesTheListUnlessNoclearAndPlaysNoSecondSound)
{
    StatesRecord* r = Bare(kA);
    r->wOnSound = 3, r->wOffSound = 4;
    Begin(monster_, kA);
    ClientSetStateStat(monster_, kA, 350, 12, 0);
    EXPECT_EQ(Sounds(), std::vector<std::int32_t>{3});
    // Only the set step, on a state the monster already has: its stat list is emptied although the
    // state stays.
    ClientSetUnitState(monster_, kA);
    EXPECT_FALSE(ClientSkillsHasStateList(monster_, kA)) << "emptied";
    EXPECT_TRUE(Sounds().empty()) << "no second onsound";

    SetFlag(r, STATES_FLAG_NOCLEAR);
    // The set above emptied the list, so the stat has to be written again before noclear can be
    // seen to keep it.
    ClientSetStateStat(monster_, kA, 350, 12, 0);
    ClientSetUnitState(monster_, kA);
    EXPECT_EQ(Stat(monster_, kA, 350), 12) << "noclear keeps the list";
    End(monster_, kA);
    EXPECT_FALSE(CUnitHasState(monster_, kA));
    EXPECT_FALSE(ClientSkillsHasStateList(monster_, kA));
    EXPECT_EQ(Sounds(), std::vector<std::int32_t>{4});
    End(monster_, kA);
    EXPECT_TRUE(Sounds().empty()) << "an absent state plays no offsound";
}

TEST_F(UnitStates, OnlyTheFirstAuraPlaysItsCastOverlay)
{
    for (std::int32_t s : {kA, kB})
    {
        StatesRecord* r = Bare(s);
        SetFlag(r, STATES_FLAG_AURA);
        r->wCastOverlay = static_cast<std::uint16_t>(plain_[0]);
        // The two auras get different overlays, so the ids shown tell which state added them.
        r->wOverlay[0] = static_cast<std::uint16_t>(plain_[s == kA ? 1 : 2]);
        r->wOverlay[1] = static_cast<std::uint16_t>(plain_[s == kA ? 3 : 4]);
    }
    Begin(player_, kA);
    EXPECT_EQ(Shown(player_), (std::vector<std::pair<std::int32_t, std::int32_t>>{{plain_[0], 9}}));
    const auto info = GfxGetUnitOverlays(player_);
    // The first aura shows only its cast overlay. Its own two overlays travel along as parameters
    // a and b, with the state's id in c.
    EXPECT_EQ(info[0].a, plain_[1]);
    EXPECT_EQ(info[0].b, plain_[3]);
    EXPECT_EQ(info[0].c, kA);
    // Takes the overlays off but leaves state kA set, so kB still starts as the second aura. It
    // skips the cast overlay and shows its own two at once, as kind 8.
    GfxRemoveAllUnitOverlays(player_);
    Begin(player_, kB);
    EXPECT_EQ(Shown(player_),
              (std::vector<std::pair<std::int32_t, std::int32_t>>{{plain_[2], 8}, {plain_[4], 8}}));

    // Not an aura: the cast overlay chains into both.
    StatesRecord* c = Bare(kC);
    c->wCastOverlay = static_cast<std::uint16_t>(plain_[5]);
    c->wOverlay[0] = static_cast<std::uint16_t>(plain_[6]);
    Begin(monster_, kC);
    // plain_[6] is not listed yet, since it waits behind the cast overlay.
    EXPECT_EQ(Shown(monster_), (std::vector<std::pair<std::int32_t, std::int32_t>>{{plain_[5], 4}}));
    SetFlag(c, STATES_FLAG_NOOVERLAYS);
    GfxRemoveAllUnitOverlays(monster_);
    Begin(monster_, kC);
    EXPECT_TRUE(Shown(monster_).empty()) << "nooverlays";
}

TEST_F(UnitStates, NotondeadOnADeadUnitSetsOnlyTheBit)
{
    StatesRecord* r = Bare(kA);
    SetFlag(r, STATES_FLAG_NOTONDEAD);
    r->wOnSound = 3;
    r->wOverlay[0] = static_cast<std::uint16_t>(plain_[0]);
    r->nColorPri = 5, r->nColorShift = 7;
    r->wSetFunc = 11;
    struct Case
    {
        CUnit* unit;
        std::int32_t mode;
        bool dead;
    };
    // Monster mode 12 and player mode 17 are the dead cases. The monster in mode 1 is the control:
    // it shows that the same row does give a sound, an overlay, a colour and a flag on a living
    // unit.
    for (const Case& c : {Case{monster_, 12, true}, Case{player_, 17, true}, Case{monster_, 1, false}})
    {
        // The monster comes up twice, so the state, overlays, colour and flags of the earlier case
        // are cleared first. Otherwise the second Begin would be setting a state again.
        CUnitSetStateBit(c.unit, kA, false);
        GfxRemoveAllUnitOverlays(c.unit);
        c.unit->paletteShift = 0, c.unit->flags2 = 0;
        c.unit->mode = c.mode;
        Sounds();
        Begin(c.unit, kA);
        EXPECT_TRUE(CUnitHasState(c.unit, kA));
        EXPECT_EQ(Sounds().empty(), c.dead) << c.mode;
        EXPECT_EQ(Shown(c.unit).empty(), c.dead) << c.mode;
        EXPECT_EQ(c.unit->paletteShift, c.dead ? 0 : 7) << c.mode;
        // Set function 11 raises bit 0x40000 of flags2, so a clear bit shows that the function did
        // not run.
        EXPECT_EQ((c.unit->flags2 & 0x40000) == 0, c.dead) << "setfunc 11, mode " << c.mode;
    }
}

TEST_F(UnitStates, ColourFollowsColorpriAndHIsIgnoredInHardwareModesForTheLocalPlayer)
{
    StatesRecord* a = Bare(kA);
    a->nColorPri = 3, a->nColorShift = 20, a->nLightR = 10, a->nLightG = 20, a->nLightB = 30;
    StatesRecord* b = Bare(kB);
    b->nColorPri = 3, b->nColorShift = 21; // a tie: the first found wins
    StatesRecord* c = Bare(kC);
    c->nColorPri = 0, c->nColorShift = 22; // never chosen
    Begin(player_, kC);
    EXPECT_EQ(player_->paletteShift, 0);
    Begin(player_, kB);
    EXPECT_EQ(player_->paletteShift, 21);
    // kA is set after kB with the same priority and still wins the tie, so the order of setting
    // does not decide.
    Begin(player_, kA);
    EXPECT_EQ(player_->paletteShift, 20);
    ASSERT_NE(player_->player, nullptr);
    EXPECT_EQ(player_->player->lightRed, 10);
    EXPECT_EQ(player_->player->lightBlue, 30);
    b->nColorPri = 4;
    // Patching a row does not touch units that already have the state; the colour has to be worked
    // out again. kB now has priority 4 against 3 and wins, and its row has no light.
    ClientUpdateStateColour(player_);
    EXPECT_EQ(player_->paletteShift, 21);
    EXPECT_EQ(player_->player->lightRed, 0) << "the light follows the chosen state";
    End(player_, kB);
    End(player_, kA);
    // kC is still set here, but its priority of 0 keeps it from giving a colour.
    EXPECT_EQ(player_->paletteShift, 0);
    EXPECT_EQ(player_->player->lightGreen, 255) << "reset without a colour state";

    a->nColorShift = 'h';
    for (int hw : {0, 1})
    {
        gHardware = hw;
        Begin(player_, kA);
        Begin(monster_, kA);
        EXPECT_EQ(player_->paletteShift, hw ? 0 : 'h') << hw;
        EXPECT_EQ(monster_->paletteShift, 'h') << "only the local player " << hw;
        // Only the player's state ends. The monster keeps kA into the second pass, where it is set
        // again.
        End(player_, kA);
    }
    gHardware = 0;
}

TEST_F(UnitStates, TransformRefreshesGraphicsAndModeButNotAPlayerInSequence)
{
    StatesRecord* r = Bare(kA);
    SetFlag(r, STATES_FLAG_TRANSFORM);
    // Any mode but 1 and a position above 0 will do, so that the refresh to mode 1 at position 0
    // can be seen.
    monster_->mode = 3;
    monster_->animPos = 500;
    Begin(monster_, kA);
    EXPECT_EQ(monster_->mode, 1);
    EXPECT_EQ(monster_->animPos, 0);
    player_->mode = 18;
    Begin(player_, kA);
    EXPECT_EQ(player_->mode, 18) << "a player in a sequence stops after the mode entries";
    monster_->mode = 4;
    End(monster_, kA);
    EXPECT_EQ(monster_->mode, 1) << "the end refreshes too";
}

TEST_F(UnitStates, StateStatsDriveTheWalkCounterAndTheAnimationSpeed)
{
    Bare(kA);
    DungeonRoom* room = monster_->room;
    const std::int32_t before = room->playerCount;
    ClientSetStateStat(monster_, kA, 172, 2, 0); // a new list: from 4
    EXPECT_EQ(room->playerCount, before + 1);
    ClientSetStateStat(monster_, kA, 172, 2, 0);
    EXPECT_EQ(room->playerCount, before + 1) << "unchanged";
    // The low byte of 0x105 is 5, so the monster leaves the value 2 and the room's count drops by
    // one.
    ClientSetStateStat(monster_, kA, 172, 0x105, 0); // low bytes only
    EXPECT_EQ(room->playerCount, before);
    ClientSetStateStat(monster_, kA, 172, 2, 0);
    // A walker counted elsewhere leaving here cannot take the count below 0.
    monster_->room = world_.rooms[1].get();
    ASSERT_EQ(monster_->room->playerCount, 0);
    ClientSetStateStat(monster_, kA, 172, 1, 0);
    EXPECT_EQ(monster_->room->playerCount, 0);
    ClientSetStateStat(player_, kA, 172, 2, 0);
    // The one above before is left from the monster: it was counted in this room, then moved to
    // the other room without being taken off. The player's own value of 2 adds nothing.
    EXPECT_EQ(player_->room->playerCount, before + 1) << "players keep no walk count";

    auto* cost = const_cast<ItemStatCostRecord*>(DataTblsGetItemStatCostRecord(20));
    // Stat 20 gets the flag and stat 21 loses it, so of the two writes below only the first may
    // ask for a new animation speed.
    cost->dwFlags |= ITEM_STAT_FLAG_UPDATE_ANIM_RATE;
    const_cast<ItemStatCostRecord*>(DataTblsGetItemStatCostRecord(21))->dwFlags &=
        ~ITEM_STAT_FLAG_UPDATE_ANIM_RATE;
    ClientStateClearRequests();
    ClientSetStateStat(monster_, kA, 20, 1, 0);
    ClientSetStateStat(monster_, kA, 21, 1, 0);
    ASSERT_EQ(ClientStateRequests().size(), 1u);
    // rfind with position 0 tests whether the text starts with these words; 7 is the monster's
    // unit id.
    EXPECT_EQ(ClientStateRequests()[0].rfind("animspeed monster 7", 0), 0u);
}

TEST_F(UnitStates, OverlayFamiliesDrawOneOfNAndRemoveThemAll)
{
    const std::int32_t f = plain_[0];
    // The family is now f to f + 3. With 64 even draws, the chance that one of the four never
    // comes up is about 4 in 100 million, and the fixed seed keeps the outcome the same on each
    // run.
    Ovl(f)->n1ofN = 4;
    std::vector<int> seen(4);
    for (int i = 0; i < 64; ++i)
    {
        const std::int32_t id = ClientPickOverlayOfFamily(monster_, f);
        ASSERT_GE(id, f);
        ASSERT_LT(id, f + 4);
        ++seen[static_cast<std::size_t>(id - f)];
    }
    EXPECT_TRUE(std::all_of(seen.begin(), seen.end(), [](int n) { return n > 0; }))
        << seen[0] << " " << seen[1] << " " << seen[2] << " " << seen[3];
    Ovl(f)->n1ofN = 0;
    EXPECT_EQ(ClientPickOverlayOfFamily(monster_, f), f);
    EXPECT_EQ(ClientPickOverlayOfFamily(monster_, -1), -1);

    Ovl(f)->n1ofN = 3;
    for (std::int32_t i = 0; i < 3; ++i)
        GfxAddUnitOverlay(monster_, f + i, 3, 0, 0, 0, 0, 0);
    // One id past the family of three, added to show that the removal stops at f + 2.
    GfxAddUnitOverlay(monster_, f + 3, 3, 0, 0, 0, 0, 0);
    ClientRemoveOverlayFamily(monster_, f);
    EXPECT_EQ(Shown(monster_), (std::vector<std::pair<std::int32_t, std::int32_t>>{{f + 3, 3}}));
}

TEST_F(UnitStates, ChargeAndStageFunctionsFollowThirdsOfStat133)
{
    // Every second plain id is used because function 8 shows pairs, an id and the one after it;
    // the gaps keep o1 + 1 from being o2.
    const std::int32_t o1 = plain_[0], o2 = plain_[2], o3 = plain_[4], o4 = plain_[6], cast = plain_[7];
    struct Case
    {
        std::int32_t a, stage;
    };
    // Stat 133 is 9, so a third is 3: stage 1 for values below 3, stage 2 from 3 to 5, stage 3
    // from 6. The value 40 is past the maximum and stays at stage 3, and the last case falls
    // straight back from 3 to 1.
    const Case cases[] = {{0, 1}, {2, 1}, {3, 2}, {5, 2}, {6, 3}, {40, 3}, {1, 1}};
    for (int fn : {6, 8})
    {
        StatesRecord* r = Bare(kA);
        r->wSetFunc = static_cast<std::uint16_t>(fn);
        r->wRemFunc = fn == 6 ? 3 : 5;
        r->wOverlay[0] = static_cast<std::uint16_t>(o1);
        r->wOverlay[1] = static_cast<std::uint16_t>(o2);
        r->wOverlay[2] = static_cast<std::uint16_t>(o3);
        r->wOverlay[3] = static_cast<std::uint16_t>(o4);
        r->wCastOverlay = static_cast<std::uint16_t>(cast);
        GfxRemoveAllUnitOverlays(monster_);
        // Drops the stats left by the function tested before, so that the stage in stat 355 starts
        // anew.
        ClientSkillsDropStateList(monster_, kA);
        for (const Case& c : cases)
        {
            ClientSetStateStat(monster_, kA, 133, 9, 0);
            ClientSetStateStat(monster_, kA, 132, c.a, 0);
            ClientApplyStateEffects(monster_, kA);
            EXPECT_EQ(Stat(monster_, kA, 355), c.stage) << fn << " a=" << c.a;
        }
        // Back to stage 1 from 3: function 6 drops the o1/o2 chain, 8 the pairs of o3 and o2.
        const auto ids = Shown(monster_);
        const auto has = [&](std::int32_t id)
        { return std::any_of(ids.begin(), ids.end(), [&](auto p) { return p.first == id; }); };
        if (fn == 6)
        {
            EXPECT_TRUE(has(o3)) << "the stage-3 overlay stays on the way down";
            EXPECT_FALSE(has(cast)) << "the chain removed with o1";
        }
        else
        {
            EXPECT_TRUE(has(o1) && has(o1 + 1));
            EXPECT_FALSE(has(o2) || has(o3) || has(o3 + 1));
        }
        ClientRunStateRemoveFunc(monster_, kA);
        EXPECT_TRUE(Shown(monster_).empty()) << fn;
    }

    // Function 6 going up: the stage overlays and the chain.
    GfxRemoveAllUnitOverlays(monster_);
    // Uses Row, not Bare, because the overlays set in the loop are still needed.
    Row(kA)->wSetFunc = 6;
    // Stage 0 makes the next run a step up. A value of 7 out of 9 is past two thirds, so it goes
    // straight to stage 3 and shows o3, o4 and the cast overlay.
    ClientSetStateStat(monster_, kA, 355, 0, 0);
    ClientSetStateStat(monster_, kA, 132, 7, 0);
    ClientApplyStateEffects(monster_, kA);
    EXPECT_EQ(Shown(monster_), (std::vector<std::pair<std::int32_t, std::int32_t>>{{o3, 7}, {o4, 7}, {cast, 4}}));
}

TEST_F(UnitStates, SetFunctionsOfTheTable)
{
    // 4: the owner from stats 353 and 354, unless 353 is 6 or more.
    StatesRecord* r = Bare(kA);
    r->wSetFunc = 4;
    r->wRemFunc = 2;
    // Owner type 0 with id 1 names the test's player.
    ClientSetStateStat(monster_, kA, 353, 0, 0);
    ClientSetStateStat(monster_, kA, 354, 1, 0);
    ClientApplyStateEffects(monster_, kA);
    ASSERT_NE(CMonsterGetData(monster_), nullptr);
    EXPECT_EQ(CMonsterGetData(monster_)->ownerType, 0);
    EXPECT_EQ(CMonsterGetData(monster_)->ownerId, 1u);
    ClientSetStateStat(monster_, kA, 353, 6, 0);
    ClientSetStateStat(monster_, kA, 354, 9, 0);
    ClientApplyStateEffects(monster_, kA);
    EXPECT_EQ(CMonsterGetData(monster_)->ownerId, 1u) << "353 of 6 leaves the owner";
    ClientRunStateRemoveFunc(monster_, kA);
    EXPECT_EQ(CMonsterGetData(monster_)->ownerType, -1);

    // 1: the pgsv stage overlay by the state's stat.
    r = Bare(kA);
    SetFlag(r, STATES_FLAG_PGSV);
    r->wSetFunc = 1, r->wRemFunc = 1;
    r->wPgsvOverlay = static_cast<std::uint16_t>(plain_[0]);
    r->wStat = 20;
    // The order goes up, down and then past the last stage. Values 1 to 3 show row plain_[0] + v -
    // 1 alone, so 3 gives plain_[0] + 2 and the overlay before it must be gone. A value of 4 shows
    // none.
    for (std::int32_t v : {2, 3, 1, 4})
    {
        ClientSetStateStat(monster_, kA, 20, v, 0);
        ClientApplyStateEffects(monster_, kA);
        const auto shown = Shown(monster_);
        if (v == 4)
            EXPECT_TRUE(shown.empty());
        else
            EXPECT_EQ(shown, (std::vector<std::pair<std::int32_t, std::int32_t>>{{plain_[0] + v - 1, 3}})) << v;
    }
    // Puts a stage overlay back, since the value 4 left nothing for the remove function to take.
    ClientSetStateStat(monster_, kA, 20, 1, 0);
    ClientApplyStateEffects(monster_, kA);
    ClientRunStateRemoveFunc(monster_, kA);
    EXPECT_TRUE(Shown(monster_).empty());

    // 3: another unit's skill level, split into base and bonus above the skill's maximum.
    r = Bare(kA);
    r->wSetFunc = 3;
    auto* skill = const_cast<SkillsRecord*>(DataTblsGetSkillsRecord(6));
    skill->nMaxlvl = 20;
    CSkillsSetBaseLevel(monster_, 6, 1, 0);
    ClientSetStateStat(monster_, kA, 350, 6, 0);
    // Level 23 against a maximum of 20 gives a base level of 20 and a bonus of 3.
    ClientSetStateStat(monster_, kA, 351, 23, 0);
    ClientApplyStateEffects(monster_, kA);
    EXPECT_EQ(CSkillsGetSkill(monster_, 6)->baseLevel, 20);
    EXPECT_EQ(CSkillsGetSkill(monster_, 6)->itemBonus, 3);
    CSkillsSetBaseLevel(player_, 6, 1, 0);
    ClientSetStateStat(player_, kA, 350, 6, 0);
    ClientSetStateStat(player_, kA, 351, 5, 0);
    ClientApplyStateEffects(player_, kA);
    EXPECT_EQ(CSkillsGetSkill(player_, 6)->baseLevel, 1) << "not the local player";

    // 11, 12 and remove 8: the hidden-start flags; 15: neutral; 19 and remove 12: the skill delay.
    r = Bare(kA);
    r->wSetFunc = 12, r->wRemFunc = 8;
    // Both flag words start at 0, so the bits checked below can come only from the functions under
    // test.
    monster_->flags1 = monster_->flags2 = 0;
    ClientApplyStateEffects(monster_, kA);
    EXPECT_EQ(monster_->flags2 & 0x40000, 0x40000u);
    EXPECT_EQ(monster_->flags1 & 0x20, 0x20u);
    ClientRunStateRemoveFunc(monster_, kA);
    EXPECT_EQ(monster_->flags2 & 0x40000, 0u);
    EXPECT_EQ(monster_->flags1 & 0x20, 0u);
    r->wSetFunc = 11;
    ClientApplyStateEffects(monster_, kA);
    EXPECT_EQ(monster_->flags2 & 0x40000, 0x40000u);
    EXPECT_EQ(monster_->flags1 & 0x20, 0u);
    r->wSetFunc = 15;
    monster_->mode = 3;
    ClientApplyStateEffects(monster_, kA);
    EXPECT_EQ(monster_->mode, 1);
    EXPECT_NE(monster_->flags1 & 0x80000000u, 0u);
    r->wSetFunc = 19, r->wRemFunc = 12;
    // A frame other than 0 is needed to see the reset, and it is set again before the remove
    // function for the same reason.
    SetSkillReadyFrame(500);
    ClientApplyStateEffects(monster_, kA);
    EXPECT_EQ(GetSkillReadyFrame(), 0u);
    SetSkillReadyFrame(500);
    ClientRunStateRemoveFunc(monster_, kA);
    EXPECT_EQ(GetSkillReadyFrame(), 0u);

    // Numbers past the tables or naming empty entries do nothing.
    for (std::uint16_t n : {std::uint16_t{0}, std::uint16_t{20}, std::uint16_t{30}, std::uint16_t{31}, kNone})
    {
        // The same number goes to both tables. There is nothing to check afterwards: the calls
        // only have to return.
        r->wSetFunc = r->wRemFunc = n;
        ClientApplyStateEffects(monster_, kA);
        ClientRunStateRemoveFunc(monster_, kA);
    }
    EXPECT_EQ(ClientStateGetSetFn(20), nullptr);
    EXPECT_EQ(ClientStateGetRemFn(13), nullptr);
    EXPECT_NE(ClientStateGetSetFn(19), nullptr);
    EXPECT_NE(ClientStateGetRemFn(12), nullptr);
}

TEST_F(UnitStates, RemoveFunctionThreeTakesThreeStackedOverlays)
{
    // Overlay 140 stacks: three of it as overlay1, one chained into the cast overlay.
    StatesRecord* r = Bare(kA);
    r->wRemFunc = 3;
    r->wOverlay[0] = 140;
    r->wOverlay[3] = static_cast<std::uint16_t>(plain_[1]);
    // SetUp cleared the family count only on the plain rows, and 140 is not one of them.
    Ovl(140)->n1ofN = 0;
    for (int i = 0; i < 3; ++i)
        GfxAddUnitOverlay(monster_, 140, 3, 0, 0, 0, 0, 0);
    GfxAddUnitOverlay(monster_, plain_[1], 3, 0, 0, 0, 0, 0);
    // Not named by the row, so it must survive both removals.
    GfxAddUnitOverlay(monster_, plain_[2], 3, 0, 0, 0, 0, 0);
    ClientRunStateRemoveFunc(monster_, kA);
    EXPECT_EQ(Shown(monster_), (std::vector<std::pair<std::int32_t, std::int32_t>>{{plain_[2], 3}}));
    for (int i = 0; i < 4; ++i)
        GfxAddUnitOverlay(monster_, 140, 3, 0, 0, 0, 0, 0);
    ClientRunStateRemoveFunc(monster_, kA);
    // The two are plain_[2] and the fourth copy of 140.
    EXPECT_EQ(Shown(monster_).size(), 2u) << "one of four left";
}

TEST_F(UnitStates, OverlayRangesFillByCountAndGuardAMissingFirstRange)
{
    // A sample skill whose calc2 gives at least 4 at level 1.
    std::int32_t skill = -1;
    for (std::int32_t i = 0; i < DataTblsGetSkillsCount() && skill < 0; ++i)
        if (const SkillsRecord* s = DataTblsGetSkillsRecord(i);
            s && s->nCalc[1] >= 0 && SkillsEvaluateCalc(nullptr, s->nCalc[1], i, 1) >= 4)
            skill = i;
    ASSERT_GE(skill, 0);
    const std::int32_t p = plain_[0], q = plain_[4];
    StatesRecord* r = Bare(kA);
    r->wSetFunc = 16, r->wRemFunc = 11;
    // Writes two ranges of overlay ids, a to b and c to d, both ends included.
    const auto ranges = [&](std::int32_t a, std::int32_t b, std::int32_t c, std::int32_t d)
    {
        r->wOverlay[0] = static_cast<std::uint16_t>(a), r->wOverlay[1] = static_cast<std::uint16_t>(b);
        r->wOverlay[2] = static_cast<std::uint16_t>(c), r->wOverlay[3] = static_cast<std::uint16_t>(d);
    };
    const auto ids = [&]
    {
        std::vector<std::int32_t> v;
        for (auto [id, kind] : Shown(monster_))
            v.push_back(id);
        // Sorted because these checks are about which overlays are present, not the order they
        // were added in.
        std::sort(v.begin(), v.end());
        return v;
    };
    ClientSetStateStat(monster_, kA, 350, skill, 0);
    ClientSetStateStat(monster_, kA, 351, 1, 0);
    ClientSetStateStat(monster_, kA, 169, 2, 0);
    // [p, p+3] and [q, q+1]: K = 4, M = 1; R = 1 of the first, 0 of the second.
    ranges(p, p + 3, q, q + 1);
    // Added beforehand so that there is something to take away: p goes while the other three of
    // its range and both of the second are added.
    GfxAddUnitOverlay(monster_, p, 3, 0, 0, 0, 0, 0);
    ClientApplyStateEffects(monster_, kA);
    EXPECT_EQ(ids(), (std::vector<std::int32_t>{p + 1, p + 2, p + 3, q, q + 1}));
    ClientRunStateRemoveFunc(monster_, kA);
    EXPECT_TRUE(Shown(monster_).empty()) << "remove 11 takes both ranges";
    // A count of 0 removes all.
    ClientSetStateStat(monster_, kA, 169, 0, 0);
    GfxAddUnitOverlay(monster_, q, 3, 0, 0, 0, 0, 0);
    ClientApplyStateEffects(monster_, kA);
    EXPECT_TRUE(Shown(monster_).empty());
    // Only the second range valid: it gives K and M itself rather than dividing by nothing.
    ClientSetStateStat(monster_, kA, 169, 3, 0);
    ranges(kNone, kNone, q, q + 3);
    ClientApplyStateEffects(monster_, kA);
    EXPECT_EQ(ids(), (std::vector<std::int32_t>{q + 2, q + 3})) << "R = (2 x 4) / 4";
    ClientRunStateRemoveFunc(monster_, kA);
    // k below 1: nothing added or removed.
    GfxAddUnitOverlay(monster_, q, 3, 0, 0, 0, 0, 0);
    ClientSetStateStat(monster_, kA, 350, 0, 0);
    auto* zero = const_cast<SkillsRecord*>(DataTblsGetSkillsRecord(0));
    // Stat 350 now names skill 0, and without a calc2 formula it gives no count to work with.
    zero->nCalc[1] = -1;
    ClientApplyStateEffects(monster_, kA);
    EXPECT_EQ(ids(), (std::vector<std::int32_t>{q}));
}

TEST_F(UnitStates, HiddenStatesOnInactiveUnitsAndTheStateMessages)
{
    StatesRecord* r = Bare(kA);
    SetFlag(r, STATES_FLAG_HIDE);
    monster_->flags1 = CUNIT_F1_INACTIVE | CUNIT_F1_SELECTABLE;
    Begin(monster_, kA);
    EXPECT_EQ(monster_->flags1 & CUNIT_F1_SELECTABLE, 0u);
    EXPECT_NE(monster_->flags2 & 0x40000, 0u);

    // The server's messages reach the real state code: set, then end, with the overlay.
    r = Bare(kB);
    r->wOverlay[0] = static_cast<std::uint16_t>(plain_[3]);
    // The message is the command byte, the unit type, the unit id in four bytes with the lowest
    // first, and the state: here type 0 and id 1, the test's player. The end message has the same
    // layout.
    const std::uint8_t set[] = {0xA7, 0, 1, 0, 0, 0, static_cast<std::uint8_t>(kB)};
    SCmdUnitStateSet(set, sizeof set);
    EXPECT_EQ(Shown(player_), (std::vector<std::pair<std::int32_t, std::int32_t>>{{plain_[3], 3}}));
    const std::uint8_t end[] = {0xA9, 0, 1, 0, 0, 0, static_cast<std::uint8_t>(kB)};
    SCmdUnitStateEnd(end, sizeof end);
    EXPECT_FALSE(CUnitHasState(player_, kB));
    EXPECT_TRUE(Shown(player_).empty());
    // Every state id, for a unit that is there and one that is not.
    for (int s = 0; s < 256; ++s)
        for (std::uint8_t type : {std::uint8_t{0}, std::uint8_t{1}})
        {
            // Type 0 with id 1 is the player; type 1 with id 1 is no unit, as the monster's id is
            // 7. Apart from kA and kB these are the sample's own rows, and the loop passes if each
            // call returns.
            std::uint8_t m[] = {0xA7, type, 1, 0, 0, 0, static_cast<std::uint8_t>(s)};
            SCmdUnitStateSet(m, sizeof m);
            m[0] = 0xA9;
            SCmdUnitStateEnd(m, sizeof m);
        }
    SUCCEED();
}
} // namespace
