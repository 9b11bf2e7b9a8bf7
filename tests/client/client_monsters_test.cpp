// Client monsters against the sample tables: set-up from the class rows, the server's mode
// events (with the health byte), the step rows, deaths and the class change, bleeding gates,
// critters' decisions, the modifiers' names and resistances, the monsters' own sounds and the
// hireling's set-up.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "client/looks/cof_cache.h"
#include "client/looks/draw_request.h"
#include "client/looks/unit_gfx_info.h"
#include "client/act/game_act.h"
#include "client/game/game_mouse.h"
#include "client/game/game_session.h"
#include "client/act/roster.h"
#include "client/game/select.h"
#include "client/skills/client_skills.h"
#include "client/units/client_items.h"
#include "client/units/monster.h"
#include "client/units/player.h"
#include "client/units/unit_data.h"
#include "client/units/unit_modes.h"
#include "client/effects/unit_sounds.h"
#include "client/units/unit_store.h"
#include "lang/string_table.h"
#include "levels/dungeon.h"
#include "levels/presets/preset_file.h"
#include "platform/win32/win32_user.h"
#include "server/act_rooms.h"
#include "support/program_folder.h"
#include "support/sample_tables.h"
#include "tables/hirelings.h"
#include "tables/levels.h"
#include "tables/master_load.h"
#include "tables/skills.h"
#include "tables/monsters/monster_looks.h"
#include "tables/monsters/monsters.h"
#include "tables/table_folder.h"

#include "sample_sounds.h"

namespace
{
constexpr std::uint32_t kDeadCol = 1u << 19;

std::uint32_t sFrame = 0;
std::uint32_t sFrames() { return sFrame; }

class ClientMonsters : public TableFolder
{
  protected:
    void SetUp() override
    {
        TableFolder::SetUp();
        ASSERT_TRUE(stageSampleSet()) << "the sample tables are built with the project";
        DataTblsSetTextMode(0);
        ASSERT_EQ(DataTblsLoadAll(nullptr, 0, 0), 1) << DataTblsGetLastError();
        GameSessionReset();
        GameSessionInit();
        SetGameDifficulty(0);
        UnitSndReset();
        UnitSndSetFrameSource(sFrames);
        sFrame = 1000;
        Taken();
    }
    void TearDown() override
    {
        UnitSndSetFrameSource(nullptr);
        GameSessionShutdown();
        DataTblsFreeAllTables();
        TableFolder::TearDown();
    }
    static CUnit* Monster(std::uint32_t id, std::uint32_t cls = 0, std::int32_t x = 100, std::int32_t y = 100,
                          std::int32_t mode = 1)
    {
        CMonsterCreateRecord r;
        r.id = id, r.classId = cls, r.x = x, r.y = y, r.mode = mode;
        return CUnitCreateMonster(r, nullptr, nullptr, 0, 0, false);
    }
    static CUnit* Player(std::uint32_t id, std::int32_t x, std::int32_t y)
    {
        CUnit* u = CUnitCreateSimple(id, 3, x, y, "P");
        SetPlayerUnit(u);
        return u;
    }
    static ModeEventParams P(std::initializer_list<std::uint32_t> words)
    {
        ModeEventParams p;
        int i = 0;
        for (std::uint32_t w : words)
            p.word[i++] = w;
        return p;
    }
    static void Event(CUnit* u, int event, const ModeEventParams& p) { DispatchUnitModeEvent(event, u, p, 1); }
    static void Frames(int n)
    {
        for (int i = 0; i < n; ++i, ++sFrame)
            CUnitUpdateAll();
    }
    static MonStatsRecord* Stats(std::int32_t cls)
    {
        return const_cast<MonStatsRecord*>(DataTblsGetMonStatsRecord(cls));
    }
    // A placeholder class made whole with the shambler's looks, so a class rule can be seen.
    static CUnit* Critter(std::uint32_t cls, std::int32_t x, std::int32_t y)
    {
        Stats(static_cast<std::int32_t>(cls))->wMonStatsEx = Stats(0)->wMonStatsEx;
        return CreateLocalUnit(cls, x, y, CUNIT_MONSTER, 0);
    }
    static MonStats2Record* Looks(std::int32_t cls)
    {
        return const_cast<MonStats2Record*>(DataTblsGetMonStats2Record(Stats(cls)->wMonStatsEx));
    }
    static std::vector<UnitSoundRequest> Taken()
    {
        UnitSoundRequest r[256];
        return std::vector<UnitSoundRequest>(r, r + UnitSndTakeRequests(r, 256));
    }
    static std::string Name(CUnit* u)
    {
        char out[256] = {};
        if (const UChar* t = CMonsterGetDisplayName(u))
            UnicodeToUtf8(out, t, sizeof out);
        return out;
    }
};
} // namespace

TEST_F(ClientMonsters, SetUpTakesTheDifficultysLevelAndResistancesAndACorpseLeavesTheMap)
{
    MonStatsRecord* row = Stats(0);
    row->nResFi[1] = 33, row->nResCo[1] = 44;
    row->nLevel[0] = 3, row->nLevel[1] = 40, row->nLevel[2] = 70;
    // The expansion takes the difficulty's own level; without it the harder difficulties add 25
    // a step to the first column, except for an ally.
    struct Case
    {
        bool expansion;
        std::uint8_t align;
        std::uint32_t difficulty;
        std::int32_t level;
    };
    const Case cases[] = {{true, 0, 0, 3},   {true, 0, 1, 40},  {true, 0, 2, 70},  {false, 0, 0, 3},
                          {false, 0, 1, 28}, {false, 0, 2, 53}, {false, 1, 2, 70}, {false, 2, 1, 28}};
    std::uint32_t id = 10;
    for (const Case& c : cases)
    {
        SetExpansion(c.expansion);
        row->nAlign = c.align;
        SetGameDifficulty(c.difficulty);
        CUnit* m = Monster(id++);
        ASSERT_NE(m, nullptr);
        EXPECT_EQ(CStatsGetUnitStat(m, 12), c.level)
            << "expansion " << c.expansion << " align " << int{c.align} << " difficulty " << c.difficulty;
        const std::uint32_t difficulty = c.difficulty;
        EXPECT_EQ(CStatsGetUnitStat(m, 39), row->nResFi[difficulty]) << difficulty;
        EXPECT_EQ(CStatsGetUnitStat(m, 43), row->nResCo[difficulty]) << difficulty;
        EXPECT_EQ(CStatsGetUnitStat(m, 6), 25600);
        EXPECT_EQ(CStatsGetUnitStat(m, 7), 25600);
        EXPECT_TRUE(m->flags1 & CUNIT_F1_SELECTABLE) << "isSel";
        EXPECT_TRUE(m->flags1 & CUNIT_F1_ATTACKABLE) << "isAtt";
        EXPECT_TRUE(m->flags1 & 0x20) << "no shadow column: no shadow";
        EXPECT_EQ(CUnitGetPath(m)->velocity, row->nVelocity * 4096);
    }
    SetExpansion(false);
    row->nAlign = 0;
    // An inventory for a class one talks with, and for the few classes that carry items.
    EXPECT_EQ(CItemsInventory(Monster(40), false), nullptr);
    Stats(417)->wMonStatsEx = row->wMonStatsEx;
    EXPECT_NE(CItemsInventory(Monster(41, 417), false), nullptr);
    row->dwFlags |= MONSTATS_FLAG_INTERACT;
    EXPECT_NE(CItemsInventory(Monster(42), false), nullptr);
    row->dwFlags &= ~MONSTATS_FLAG_INTERACT;
    // Dead on arrival: without deadCol the corpse leaves the collision map, with it it stays.
    CUnit* corpse = Monster(30, 0, 100, 100, CMON_DD);
    EXPECT_FALSE(CMonsterGetData(corpse)->inCollisionMap);
    EXPECT_EQ(CMonsterGetData(corpse)->footprintMask, 0x8000u);
    EXPECT_EQ(CMonsterGetData(corpse)->collisionPattern, 5);
    Looks(0)->dwFlags |= kDeadCol;
    CUnit* kept = Monster(31, 0, 100, 100, CMON_DD);
    EXPECT_TRUE(CMonsterGetData(kept)->inCollisionMap);
    Looks(0)->dwFlags &= ~kDeadCol;
}

TEST_F(ClientMonsters, TheHealthByteAndTheHitEvents)
{
    const struct
    {
        std::uint32_t byte;
        std::int32_t health;
    } rows[] = {{0, 0}, {1, 1}, {2, 3}, {64, 65}, {126, 127}, {127, 128}, {0x80 | 127, 128}, {0x81, 1}};
    for (const auto& r : rows)
        EXPECT_EQ(CMonsterHealthFromByte(r.byte), r.health) << r.byte;

    CUnit* m = Monster(1);
    CStatsSetUnitStat(m, 6, 100 << 8);
    // A new health: life set, the hit played, one ungated bleed asked for.
    Event(m, 6, P({0, 0, 0x80 | 63, 0, 0, 0, 0x21}));
    EXPECT_EQ(m->mode, CMON_GH);
    EXPECT_EQ(CStatsGetUnitStat(m, 6), 64 << 8);
    EXPECT_TRUE(CMonsterTestFlag(m, CMONSTER_F_HEALTH_BIT));
    EXPECT_EQ(CMonsterGetData(m)->hitClass, 0x21);
    // The same health again: the hit without any change of life.
    Event(m, 6, P({0, 0, 63, 0, 0, 0, 0x22}));
    EXPECT_EQ(CStatsGetUnitStat(m, 6), 64 << 8);
    EXPECT_FALSE(CMonsterTestFlag(m, CMONSTER_F_HEALTH_BIT));
    // Byte 0 keeps the life; 127 is full health.
    Event(m, 6, P({0, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(CStatsGetUnitStat(m, 6), 64 << 8);
    Event(m, 19, P({0x11, 127}));
    EXPECT_EQ(CStatsGetUnitStat(m, 6), 32768);
    EXPECT_EQ(m->mode, CMON_GH) << "a knockback hit leaves the mode";
}

TEST_F(ClientMonsters, BleedingIsGatedOneInTwentyFiveOnAKnockbackHit)
{
    Looks(0)->nBleed = 1;
    CUnit* m = Monster(1);
    CMonsterData* d = CMonsterGetData(m);
    Event(m, 7, P({100, 100}));
    ASSERT_EQ(m->mode, CMON_NU);
    // No act: every neighbour is outside any room, so a drop that passes the gates finds no
    // place and the bleed stops; the gates are what is counted.
    constexpr int kHits = 2500;
    for (int i = 0; i < kHits; ++i)
        CMonsterBleed(m, 1, true);
    EXPECT_GT(d->bleedGates, kHits / 25 / 2);
    EXPECT_LT(d->bleedGates, kHits / 25 * 2);
    d->bleedGates = 0;
    for (int i = 0; i < 100; ++i)
        CMonsterBleed(m, 1, false);
    EXPECT_EQ(d->bleedGates, 100u) << "ungated, not getting hit";
    Looks(0)->nBleed = 0;
    d->bleedGates = 0;
    CMonsterBleed(m, 1, false);
    EXPECT_EQ(d->bleedGates, 0u) << "a class that does not bleed";
}

TEST_F(ClientMonsters, StepRowsAndTheirSpecialRows)
{
    CUnit* m = Monster(1);
    struct Row
    {
        std::uint32_t cls;
        std::int32_t mode;
        bool moving;
        CMonsterStepRow row;
    };
    const Row rows[] = {
        {0, CMON_NU, false, {0, 0, 0}},   {0, CMON_WL, false, {1, 0, 1}},   {0, CMON_A1, false, {2, 1, 3}},
        {0, CMON_A1, true, {1, 0, 4}},    {0, CMON_DT, false, {0, 2, 0}},   {0, CMON_KB, false, {1, 2, 2}},
        {0, CMON_RN, false, {1, 0, 1}},   {243, CMON_S4, false, {2, 1, 3}}, {333, CMON_S4, false, {2, 1, 3}},
        {543, CMON_S3, false, {1, 0, 4}}, {570, CMON_S3, false, {1, 0, 4}}, {544, CMON_S4, false, {0, 0, 0}},
    };
    for (const Row& r : rows)
    {
        m->classId = r.cls;
        m->mode = r.mode;
        if (r.moving)
            Looks(0)->dwModeMoves |= 1u << r.mode;
        const CMonsterStepRow got = CMonsterGetStepRow(m);
        EXPECT_EQ(got.move, r.row.move) << r.cls << " mode " << r.mode;
        EXPECT_EQ(got.step, r.row.step) << r.cls << " mode " << r.mode;
        EXPECT_EQ(got.end, r.row.end) << r.cls << " mode " << r.mode;
        Looks(0)->dwModeMoves = 0;
    }
    m->classId = 0;
    m->mode = 16;
    EXPECT_EQ(CMonsterGetStepRow(m).move, 0) << "a mode past the table steps nothing";
}

TEST_F(ClientMonsters, WalkingStandingAndAMissingTarget)
{
    CUnit* m = Monster(1);
    // A target the client does not hold: it stands, it does not walk.
    Event(m, 0, P({0, 999}));
    EXPECT_EQ(m->mode, CMON_NU);
    // One subtile away it stands; two away it walks there and stands again on arrival.
    Event(m, 7, P({101, 100}));
    EXPECT_EQ(m->mode, CMON_NU);
    Event(m, 7, P({103, 100}));
    EXPECT_EQ(m->mode, CMON_WL);
    Frames(40);
    EXPECT_EQ(m->x, 103);
    EXPECT_EQ(m->mode, CMON_NU) << "the walk's end rule ends the mode on arrival";
    // Walk to a point: the path steps each frame.
    Event(m, 1, P({110, 104}));
    EXPECT_EQ(m->mode, CMON_WL);
    Frames(8);
    EXPECT_GT(m->x, 103);
    // An attack at a point faces it; its animation ends the mode.
    Event(m, 11, P({static_cast<std::uint32_t>(m->x), static_cast<std::uint32_t>(m->y + 5)}));
    EXPECT_EQ(m->mode, CMON_A1);
    EXPECT_EQ(CUnitGetPath(m)->direction, 16) << "facing the point";
    Frames(60);
    EXPECT_EQ(m->mode, CMON_NU);
}

TEST_F(ClientMonsters, AModeWithoutAnAnimationLastsOneFrame)
{
    // The shambler's attack has 14 frames; it has no block animation, which must not play the
    // default record's length.
    CUnit* m = Monster(1);
    for (const auto& [mode, length] : {std::pair{CMON_A1, 14 * 256}, std::pair{CMON_BL, 256}})
    {
        m->mode = mode;
        CMonsterStartMode(m);
        EXPECT_EQ(CMonsterGetData(m)->animLength, length) << mode;
    }
}

TEST_F(ClientMonsters, DeathHoldsTheLastFrameThenTheCorpseComesBackOnALaterEvent)
{
    CUnit* m = Monster(1);
    Event(m, 8, P({0, 0, 0, 0, 0, 0, 0x31}));
    EXPECT_EQ(m->mode, CMON_DT);
    EXPECT_EQ(CStatsGetUnitStat(m, 6), 0);
    EXPECT_FALSE(m->flags1 & CUNIT_F1_SELECTABLE);
    EXPECT_FALSE(CMonsterGetData(m)->inCollisionMap);
    Frames(80);
    EXPECT_EQ(m->mode, CMON_DT) << "death holds its last frame";
    EXPECT_EQ(CMonsterGetData(m)->animSpeed, 0);
    Event(m, 9, P({}));
    EXPECT_EQ(m->mode, CMON_DD);
    EXPECT_TRUE(m->flags1 & CUNIT_F1_INACTIVE);
    // Any event but 8 and 9 brings it back: footprint, light and life; its mode is the
    // server's next word.
    Event(m, 7, P({100, 100, 50}));
    EXPECT_FALSE(m->flags1 & CUNIT_F1_INACTIVE);
    EXPECT_TRUE(CMonsterGetData(m)->inCollisionMap);
    EXPECT_EQ(CStatsGetUnitStat(m, 6), 50 << 8);
}

// The hovered monster's death: a button held on it through a frame is let go and the hover
// stays locked on nothing; a press not yet repeating only loses the hover.
TEST_F(ClientMonsters, TheHoveredMonstersDeathLetsGoOfAHeldButton)
{
    struct Case
    {
        std::uint32_t down;
        bool framed, released;
    } cases[] = {
        {0, false, false},
        {WM_LBUTTONDOWN, false, false},
        {WM_LBUTTONDOWN, true, true},
        {WM_RBUTTONDOWN, true, true},
    };
    Player(1, 100, 100);
    std::uint32_t id = 10;
    for (const Case& c : cases)
    {
        GameResetMouseInput();
        CUnit* m = Monster(id++, 0, 104, 100);
        SelectSetHoverUnit(m);
        ASSERT_EQ(SelectGetHoverUnit(), m) << id;
        if (c.down)
            GameOnButton(c.down, 400, 300, false);
        if (c.framed)
            GameMouseFrame();
        SelectSetHoverUnit(m);
        Event(m, 8, P({0, 0, 0, 0, 0, 0, 0}));
        EXPECT_EQ(SelectGetHoverUnit(), nullptr) << id;
        EXPECT_EQ(SelectIsHoverLocked(), c.released) << id;
        GameMouseFrame();
        const bool held = GameMouseRepeatDelay(false) == 8 || GameMouseRepeatDelay(true) == 8;
        EXPECT_EQ(held, c.down && !c.released) << id;
    }
    GameResetMouseInput();
}

TEST_F(ClientMonsters, ASplitDeathLeavesABodyAndTheUnitBecomesItsMinion)
{
    MonStatsRecord* row = Stats(0);
    row->nSplEndDeath = 1;
    row->nMinion[0] = 1;
    CUnit* m = Monster(1);
    Event(m, 8, P({}));
    EXPECT_EQ(m->classId, 1u);
    EXPECT_EQ(m->mode, CMON_NU);
    EXPECT_EQ(CStatsGetUnitStat(m, 6), 32768);
    ASSERT_EQ(CUnitCount(true, CUNIT_MONSTER), 1u);
    struct Found
    {
        CUnit* body = nullptr;
    } found;
    CUnitForEachLocal(
        CUNIT_MONSTER, [](CUnit* u, void* c) { static_cast<Found*>(c)->body = u; }, &found);
    ASSERT_NE(found.body, nullptr);
    EXPECT_EQ(found.body->classId, 0u);
    EXPECT_EQ(found.body->mode, CMON_DT);
    EXPECT_FALSE(found.body->flags1 & CUNIT_F1_SELECTABLE);
    row->nSplEndDeath = 0;
    row->nMinion[0] = -1;
}

TEST_F(ClientMonsters, CritterPlayerListHoldsEight)
{
    CritterPlayersClear();
    std::vector<CUnit*> players;
    for (std::uint32_t i = 1; i <= 9; ++i)
        players.push_back(CUnitCreateSimple(i, 0, 100 + static_cast<std::int32_t>(i), 100, "P"));
    EXPECT_EQ(CritterPlayerCount(), 8) << "a ninth player is not added";
    CritterPlayerRemove(players[8]);
    EXPECT_EQ(CritterPlayerCount(), 8) << "removing one not in the list changes nothing";
    CritterPlayerRemove(players[0]);
    EXPECT_EQ(CritterPlayerCount(), 7);
}

TEST_F(ClientMonsters, CrittersIdleByDistanceAndDieWhenSquashed)
{
    // No player at all: idle 25.
    CUnit* c = CreateLocalUnit(0, 100, 100, CUNIT_MONSTER, 0);
    ASSERT_NE(c, nullptr);
    CritterThink(c);
    EXPECT_EQ(CritterGetIdleCounter(c), 25u);
    CritterThink(c);
    EXPECT_EQ(CritterGetIdleCounter(c), 24u) << "an idle critter only counts down";

    CUnit* p = Player(1, 131, 100);
    for (const auto& [distance, idle] : {std::pair{31, 16u}, std::pair{300, 200u}, std::pair{40, 25u}})
    {
        CMonsterGetData(c)->idleCounter = 0;
        p->x = 100 + distance;
        CritterThink(c);
        EXPECT_EQ(CritterGetIdleCounter(c), idle) << distance;
    }

    // Squashed: class 151 on the player's subtile dies in any mode but death; 227 likewise.
    for (std::uint32_t cls : {151u, 227u, 318u})
    {
        CUnit* k = Critter(cls, 140, 140);
        ASSERT_NE(k, nullptr);
        p->x = 140, p->y = 140;
        CritterThink(k);
        EXPECT_EQ(k->mode, CMON_DT) << cls;
    }
    // Class 157 with its busy flag set goes once the player is 26 away (and nearer than 31,
    // past which every critter only idles).
    CUnit* bird = Critter(157, 1000, 1000);
    ASSERT_NE(bird, nullptr);
    const std::uint32_t birdId = bird->id;
    p->x = 1010, p->y = 1000;
    CritterThink(bird);
    EXPECT_EQ(CritterGetBusyFlag(bird), 1u);
    EXPECT_EQ(bird->mode, CMON_WL) << "it flies off past the player";
    bird->mode = CMON_NU;
    p->x = 28 + bird->x;
    p->y = bird->y;
    CritterThink(bird);
    EXPECT_EQ(FindClientUnit(birdId, CUNIT_MONSTER), nullptr);
}

TEST_F(ClientMonsters, NamesComeFromTheNameSeedAndChampionsFromTheirLastWord)
{
    auto unique = [&](std::uint32_t id, std::uint16_t seed, std::uint8_t mod)
    {
        CUnit* m = Monster(id);
        CMonsterData* d = CMonsterGetData(m);
        d->nameSeed = seed;
        d->modifiers[0] = mod;
        d->flags |= CMONSTER_F_MODIFIERS;
        CMonsterRunModifierSetup(m);
        return m;
    };
    CUnit* a = unique(1, 4242, 5);
    const std::string first = Name(a);
    EXPECT_NE(first, "Shambler") << "a unique gets a built name";
    EXPECT_FALSE(first.empty());
    CMonsterRunModifierSetup(a);
    EXPECT_EQ(Name(a), first) << "the same seed, the same name";
    EXPECT_EQ(Name(unique(2, 4242, 5)), first);
    std::vector<std::string> names;
    for (std::uint16_t seed = 1; seed < 40; ++seed)
        names.push_back(Name(unique(100 + seed, seed, 5)));
    std::sort(names.begin(), names.end());
    EXPECT_GT(std::unique(names.begin(), names.end()) - names.begin(), 3) << "seeds choose among the parts";
    EXPECT_EQ(Name(unique(3, 4242, 12)), "the Nameless");

    // Champions: the last of ids 16 and 36-38 decides the word, others give the fifth row's.
    auto champion = [&](std::uint32_t id, std::initializer_list<std::uint8_t> mods)
    {
        CUnit* m = Monster(id);
        CMonsterData* d = CMonsterGetData(m);
        int i = 0;
        for (std::uint8_t mod : mods)
            d->modifiers[i++] = mod;
        d->flags |= CMONSTER_F_MODIFIERS | CMONSTER_F_CHAMPION_NAMED;
        CMonsterRunModifierSetup(m);
        return Name(m);
    };
    EXPECT_EQ(champion(10, {37, 16}), "Champion Shambler");
    EXPECT_EQ(champion(11, {16, 37}), "Raging Shambler");
    EXPECT_EQ(champion(12, {5}), "Fierce Shambler");
    // Without the unique flag no handler names it; a first id of 0 runs nothing.
    CUnit* plain = Monster(13);
    CMonsterGetData(plain)->modifiers[0] = 1;
    CMonsterRunModifierSetup(plain);
    EXPECT_EQ(Name(plain), "Shambler");
    CUnit* empty = unique(14, 9, 0);
    CMonsterGetData(empty)->modifiers[1] = 12;
    CMonsterRunModifierSetup(empty);
    EXPECT_EQ(Name(empty), "Shambler");
}

TEST_F(ClientMonsters, ResistanceRaisesGiveTheSameResultEveryTime)
{
    MonStatsRecord* row = Stats(0);
    row->nResFi[0] = 10, row->nResLi[0] = 0, row->nResCo[0] = 70;
    CUnit* m = Monster(1);
    CStatsSetUnitStat(m, 31, 40);
    CMonsterData* d = CMonsterGetData(m);
    d->modifiers[0] = 9;   // fire + 75
    d->modifiers[1] = 28;  // physical + 50, defence doubled
    d->modifiers[2] = 200; // past the tables: ignored
    d->flags |= CMONSTER_F_MODIFIERS;
    for (int i = 0; i < 3; ++i)
    {
        CMonsterRunModifierSetup(m);
        EXPECT_EQ(CStatsGetUnitStat(m, 39), 85) << "run " << i;
        EXPECT_EQ(CStatsGetUnitStat(m, 36), row->nResDm[0] + 50) << "run " << i;
        EXPECT_EQ(CStatsGetUnitStat(m, 31), 80) << "run " << i;
    }
    // Two resistances at 100 or more: no raise, but 28 still doubles the defence.
    row->nResFi[0] = 100, row->nResCo[0] = 100;
    CMonsterRunModifierSetup(m);
    EXPECT_EQ(CStatsGetUnitStat(m, 39), 100);
    EXPECT_EQ(CStatsGetUnitStat(m, 36), row->nResDm[0]);
    EXPECT_EQ(CStatsGetUnitStat(m, 31), 80);
    // Id 8 raises cold, then fire and lightning until two stand at 100.
    row->nResFi[0] = 60, row->nResLi[0] = 10, row->nResCo[0] = 60;
    d->modifiers[0] = 8, d->modifiers[1] = 0, d->modifiers[2] = 0;
    CMonsterRunModifierSetup(m);
    EXPECT_EQ(CStatsGetUnitStat(m, 43), 100);
    EXPECT_EQ(CStatsGetUnitStat(m, 39), 100);
    EXPECT_EQ(CStatsGetUnitStat(m, 41), 10) << "two at 100: lightning is left";
    row->nResFi[0] = row->nResLi[0] = row->nResCo[0] = 0;
}

TEST_F(ClientMonsters, TheDescriptionLineKeepsItsLimit)
{
    CUnit* m = Monster(1);
    CMonsterData* d = CMonsterGetData(m);
    d->modifiers[0] = 5, d->modifiers[1] = 6, d->modifiers[2] = 250;
    const std::uint16_t nameStr = Stats(0)->wNameStr;
    auto text = [&](int limit)
    {
        UChar out[128];
        CMonsterBuildModifierText(m, out, limit, nameStr);
        char utf8[256] = {};
        UnicodeToUtf8(utf8, out, sizeof utf8);
        return std::string(utf8);
    };
    EXPECT_EQ(text(128), "ShamblerBrawny Swift");
    EXPECT_EQ(text(10), "Shambler") << "nothing more fits; no separator alone";
    EXPECT_EQ(text(16), "ShamblerBrawny");
    EXPECT_EQ(text(15), "ShamblerSwift") << "a later word that fits still goes in";
    d->flags |= CMONSTER_F_MINION;
    EXPECT_EQ(text(128), "Shambler Minion");
    m->classId = 704;
    d->flags &= ~CMONSTER_F_MINION;
    UChar out[8] = {1, 1};
    CMonsterBuildModifierText(m, out, 8, 0);
    EXPECT_EQ(out[0], 0) << "classes 704 to 709 show their name only";
}

TEST_F(ClientMonsters, ModeSoundsFootstepsAndIdleSounds)
{
    MonSoundsRecord* snd = const_cast<MonSoundsRecord*>(DataTblsFindMonStatsRow(0));
    ASSERT_NE(snd, nullptr);
    CUnit* p = Player(1, 105, 100);
    (void)p;
    CUnit* m = Monster(7);
    Taken();
    Event(m, 8, P({0, 0, 0, 0, 0, 0, 0x11}));
    bool death = false;
    for (const UnitSoundRequest& r : Taken())
        death |= r.id == snd->dwDeathSound && r.unitId == 7;
    EXPECT_TRUE(death);

    snd->dwFootstep = 500, snd->dwFsCnt = 2, snd->dwFsOff = 0;
    snd->dwNeutral = 600, snd->dwNeuTime = 0;
    CUnit* w = Monster(8);
    Event(w, 1, P({140, 100}));
    Taken();
    Frames(40);
    int steps = 0;
    for (const UnitSoundRequest& r : Taken())
        steps += r.id == 500;
    EXPECT_GE(steps, 2) << "a walk steps";
    EXPECT_LE(steps, 40 / 2) << "at most once in two thirds of a step";

    CUnit* idle = Monster(9, 0, 110, 100);
    (void)idle;
    Taken();
    Frames(400);
    int idles = 0;
    for (const UnitSoundRequest& r : Taken())
        idles += r.id == 600;
    EXPECT_GE(idles, 1);
    EXPECT_LE(idles, 400 / 30 + 1) << "idle sounds keep their spacing";
    snd->dwFootstep = snd->dwFsCnt = snd->dwNeutral = 0;
}

// Critters of a room come from its level row and the room's own seed: the same room gives the
// same critters at the same places, and a chance of 0 gives none.
namespace
{
// The town's start room of a loaded act, made as the server's room message would make it.
class Critters : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        ASSERT_TRUE(folder_.moveTo(SampleDataFolderOfTests()));
        ASSERT_EQ(SampleTablesLoadText(), 1) << DataTblsGetLastError();
        GameSessionReset();
        GameSessionInit();
        LevelInstallRoomHooks(); // the rooms get their collision maps
        PresetInitLock();        // and the table free takes the level's tile substitutions back
        ASSERT_TRUE(LoadAct(0, 7, 0, 1));
        std::int32_t tileX = 0, tileY = 0;
        DungeonFindLevelStartRoom(ClientGetAct(), 1, 0, &tileX, &tileY);
        DungeonAddRoomRefAt(ClientGetAct(), 1, tileX, tileY, nullptr);
        room_ = DungeonGetRoomAtPos(ClientGetAct(), tileX, tileY);
        ASSERT_NE(room_, nullptr);
    }
    void TearDown() override
    {
        CUnitFreeAllUnits();
        FreeClientAct();
        GameSessionShutdown();
        DataTblsFreeAllTables();
    }
    ProgramFolderScope folder_;
    DungeonRoom* room_ = nullptr;
};
} // namespace

TEST_F(Critters, ARoomSpawnsTheSameCrittersFromItsSeed)
{
    DungeonRoom* room = room_;
    auto* level = const_cast<LevelsRecord*>(DataTblsGetLevelRecord(DungeonGetLevelIdOfRoom(room)));
    ASSERT_NE(level, nullptr);
    level->wCMon[0] = 1, level->wCPct[0] = 100, level->wCAmt[0] = 2;
    level->wCMon[1] = -1;
    using Places = std::vector<std::pair<std::int32_t, std::int32_t>>;
    auto spawn = [&]
    {
        CritterSpawnInRoom(room);
        Places at;
        CUnitForEachLocal(
            CUNIT_MONSTER,
            [](CUnit* u, void* c)
            {
            static_cast<Places*>(c)->push_back({u->x, u->y});
            EXPECT_EQ(u->classId, 1u);
            EXPECT_TRUE(u->flags1 & CUNIT_F1_LOCAL);
            },
            &at);
        std::sort(at.begin(), at.end());
        CUnitForEachLocal(
            CUNIT_MONSTER, [](CUnit* u, void*) { RemoveClientUnit(u->id, u->type); }, nullptr);
        return at;
    };
    const Places first = spawn();
    const MonStatsRecord* row = DataTblsGetMonStatsRecord(1);
    EXPECT_GE(first.size(), std::size_t{row->nMinGrp} * 2u);
    EXPECT_LE(first.size(), std::size_t{row->nMaxGrp} * 2u);
    EXPECT_EQ(spawn(), first) << "the room's seed decides";
    level->wCPct[0] = 0;
    EXPECT_TRUE(spawn().empty());
    level->wCMon[0] = -1;
}

// A corpse's spawning: client-only monsters of the class on free subtiles within 2 of it, at
// most ten tries whatever the count; a class without rows makes none.
TEST_F(Critters, AMonsterSpawnsCrittersBesideIt)
{
    DungeonRoomCoords c{};
    DungeonGetRoomCoords(room_, &c);
    const std::int32_t x = c.subtileX + c.subtileWidth / 2, y = c.subtileY + c.subtileHeight / 2;
    CUnit* m = CreateLocalUnit(0, x, y, CUNIT_MONSTER, 0);
    ASSERT_NE(m, nullptr);
    const int made = CMonsterSpawnNearUnit(m, 1, 4);
    EXPECT_GT(made, 0);
    EXPECT_LE(made, 4);
    int seen = 0;
    struct Ctx
    {
        const CUnit* m;
        int* seen;
    } ctx{m, &seen};
    CUnitForEachLocal(
        CUNIT_MONSTER,
        [](CUnit* u, void* p)
        {
        auto* k = static_cast<Ctx*>(p);
        if (u == k->m)
            return;
        ++*k->seen;
        EXPECT_EQ(u->classId, 1u);
        EXPECT_LE(std::abs(u->x - k->m->x), 2);
        EXPECT_LE(std::abs(u->y - k->m->y), 2);
        },
        &ctx);
    EXPECT_EQ(seen, made);
    EXPECT_LE(CMonsterSpawnNearUnit(m, 1, 40), 10) << "ten tries at most";
    EXPECT_EQ(CMonsterSpawnNearUnit(m, 60000, 4), 0);
}

// A hireling the server announces: always selectable, standing, its row's skills (stopping at
// the first id below 1, levels at most 32, each in its row's mode) and its name's string.
TEST_F(ClientMonsters, AHirelingTakesItsOffersSkillsModesAndName)
{
    const HirelingRecord* first = DataTblsFindHirelingRecord(0, 0, 0, nullptr);
    ASSERT_NE(first, nullptr);
    const std::uint16_t nameId = first->wNameFirst;
    // Every row of every level: the roll picks one by the player's level.
    int rows = 0;
    for (std::int32_t id = 0; id < HIRELING_IDS; ++id)
        for (std::int32_t level = 1; level < 100; ++level)
            if (auto* w = const_cast<HirelingRecord*>(DataTblsGetHirelingRecord(0, id, level)))
            {
                ++rows;
                w->dwSkill[0] = 5, w->nLevel[0] = 3, w->nLvlPerLvl[0] = 0, w->nMode[0] = CMON_S2;
                w->dwSkill[1] = 6, w->nLevel[1] = 40, w->nLvlPerLvl[1] = 0, w->nMode[1] = CMON_S3;
                w->dwSkill[2] = 0, w->dwSkill[3] = 7, w->nLevel[3] = 1;
            }
    ASSERT_GT(rows, 0);
    CUnit* player = Player(1, 100, 100);
    CStatsSetUnitStat(player, 12, 20);
    CUnit* m = Monster(2);
    ASSERT_NE(m, nullptr);
    const std::uint32_t data[3] = {12345, nameId, 0};
    RosterPetsAddPet(2, 1, PET_TYPE_HIRELING, m->classId, data);
    EXPECT_EQ(m->flags1 & 0x206u, 0x206u);
    EXPECT_EQ(m->mode, CMON_NU);
    const CSkill* five = CSkillsGetSkill(m, 5);
    const CSkill* six = CSkillsGetSkill(m, 6);
    ASSERT_NE(five, nullptr);
    ASSERT_NE(six, nullptr);
    EXPECT_EQ(five->baseLevel, 3);
    EXPECT_EQ(six->baseLevel, 32) << "at most 32";
    EXPECT_EQ(CSkillsGetSkill(m, 7), nullptr) << "the skills stop at the first id below 1";
    Event(m, 21, P({5, 100, 0, 0, 3}));
    EXPECT_EQ(m->mode, CMON_S2) << "the row's mode for the skill";
    char want[256] = {};
    UnicodeToUtf8(want, StringTableGet(nameId), sizeof want);
    EXPECT_EQ(Name(m), want);
}

// A skill cast in the sequence mode binds the component files of the modes its sequence passes
// through before it plays: the leap strike's attack frames ask for the first attack's file.
TEST_F(ClientMonsters, ASequenceSkillBindsTheModesItPassesThrough)
{
    std::int32_t leap = -1;
    for (std::int32_t n = 0; n < DataTblsGetMonSeqCount() && leap < 0; ++n)
        if (const MonSeqAnimRecord* rec = DataTblsGetMonSeq(n); rec && rec->pFrames && rec->dwFrames > 0)
            leap = rec->pFrames[0].nMode == CMON_A1 ? n : -1;
    ASSERT_GE(leap, 0) << "the sample's leap strike plays the first attack";
    ASSERT_TRUE(GfxInitTokenTables());
    static std::vector<std::string> asked;
    asked.clear();
    GfxSetCofFileReader(
        [](const char* path, std::vector<std::uint8_t>*)
        {
        asked.emplace_back(path);
        return false;
    });
    const auto askedForA1 = [] {
        return std::any_of(asked.begin(), asked.end(),
                           [](const std::string& p) { return p.find("A1") != p.npos; });
    };
    MonStatsRecord* row = Stats(0);
    row->nSkill[0] = 5, row->nSkillMode[0] = CMON_SQ, row->nSkillSeq[0] = static_cast<std::int16_t>(leap);
    CUnit* m = Monster(1);
    ASSERT_NE(m, nullptr);
    asked.clear();
    Event(m, 21, P({5, 100, 0, 0, 1}));
    EXPECT_EQ(m->mode, CMON_SQ);
    EXPECT_TRUE(askedForA1()) << asked.size() << " files asked for";
    // Another skill mode binds nothing of the sequence.
    CUnit* other = Monster(2);
    row->nSkillMode[0] = CMON_S1;
    asked.clear();
    Event(other, 21, P({5, 100, 0, 0, 1}));
    EXPECT_FALSE(askedForA1());
    GfxSetCofFileReader(nullptr);
}

// What a player hears of a monster's skill start: its mode is set and sounded once, by the mode
// event, and the start asks the same mode. With the sample's own sounds the plain attack swings
// once, at the blow; a skill whose mode only its row names sounds that mode, not S1's.
TEST_F(ClientMonsters, AMonstersSkillStartSoundsItsModeOnce)
{
    const SampleSoundTable sounds;
    CUnit* p = Player(1, 102, 100);
    const std::int32_t doSound = DataTblsGetSkillsRecord(0)->wDosound;
    ASSERT_GT(doSound, 0);
    {
        CUnit* m = Monster(7);
        Taken();
        Event(m, 22, P({0, 0xFFFFFFFFu, p->type, p->id, 1}));
        EXPECT_EQ(m->mode, CMON_A1);
        std::vector<std::int32_t> heard;
        int blow = 0;
        for (int n = 0; n <= 60 && !blow; ++n)
        {
            if (n)
                Frames(1);
            if (m->flags1 & CUNIT_F1_DO_DONE)
                blow = n;
            for (const UnitSoundRequest& r : Taken())
                if (SampleSoundTable::Audible(r.id))
                    heard.push_back(n + static_cast<int>(r.delay));
        }
        ASSERT_GT(blow, 0);
        EXPECT_EQ(heard, std::vector<std::int32_t>{blow}) << "one swing, the do sound at the blow";
    }
    {
        // Only the row names this skill's mode; the class lists it not.
        SkillsRecord* kick = const_cast<SkillsRecord*>(DataTblsGetSkillsRecord(1));
        kick->nMonanim = CMON_A2, kick->nLineofsight = 0, kick->wCltstfunc = 0;
        for (int i = 0; i < MONSTATS_SKILLS; ++i)
            ASSERT_NE(Stats(0)->nSkill[i], 1);
        MonSoundsRecord* snd = const_cast<MonSoundsRecord*>(DataTblsFindMonStatsRow(0));
        snd->dwAttack2 = 500, snd->dwAtt2Prb = 100;
        CUnit* m = Monster(8);
        Taken();
        Event(m, 22, P({1, 0xFFFFFFFFu, p->type, p->id, 1}));
        EXPECT_EQ(m->mode, CMON_A2);
        int attacks = 0;
        for (const UnitSoundRequest& r : Taken())
            attacks += r.id == 500 && r.unitId == 8;
        EXPECT_EQ(attacks, 1) << "the shown mode's sound, once";
        snd->dwAttack2 = 0;
    }
}
