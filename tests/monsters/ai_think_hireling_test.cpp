// Hirelings after their owner: the jump when left 101 or more behind, following when far,
// staying near when on top of it, waiting out a move, falling back to fighting alone without
// an owner, and the pauses that grow between a ranged hireling's attacks.
#include "ai_think_fixture.h"

#include "model/paths/dynamic_path.h"
#include "model/players/player_data.h"
#include "model/skills/skill_list.h"
#include "model/stats/stat_ids.h"
#include "server/pets/pets.h"
#include "server/player_modes.h"
#include "tables/hirelings.h"
#include "tables/skills.h"

namespace
{
class AiThinkHirelingTest : public AiThinkTest
{
  protected:
    void SetUp() override
    {
        AiThinkTest::SetUp();
        for (int col = 1; col <= 8; ++col)
            SetAip(col, 0);
        Row(0)->wAI = 61;
    }
    Unit* Hireling(Unit* owner, int x, int y)
    {
        Unit* h = Spawn(0, x, y);
        EventRemoveUnitEvents(Game(), h, MONSTER_EVENT_AI, 0);
        if (owner)
            AiGeneralSetTarget(Game(), h, owner->unitId, UNIT_PLAYER, 0, 0);
        return h;
    }
    void Think(Unit* h, Unit* owner)
    {
        const Case c{"", 61, false, {}, {}, 0, 0, 50};
        AiThinkContext context = Context(h, owner, c);
        AiThink61(Game(), h, &context);
    }
};

TEST_F(AiThinkHirelingTest, AHirelingFollowsByHowFarItsOwnerIs)
{
    Unit* owner = Player(10, 20);
    PlayerPetsAllocLists(Game(), owner);
    // 101 or more behind: it jumps beside the owner at once.
    Unit* h = Hireling(owner, 115, 20);
    Think(h, owner);
    EXPECT_LE(AiGetUnitDistance(h, owner), 4);
    EXPECT_EQ(FramesTo(h, MONSTER_EVENT_AI), 5);
    SUnitRemoveUnit(Game(), h);

    // Beyond 24 it goes after the owner, whatever the owner does, to where the owner stands;
    // while it moves it does not think.
    h = Hireling(owner, 50, 20);
    Think(h, owner);
    EXPECT_TRUE(h->mode == MONMODE_WALK || h->mode == MONMODE_RUN) << h->mode;
    ASSERT_NE(UnitsGetPath(h), nullptr);
    EXPECT_EQ(std::make_pair(static_cast<int>(UnitsGetPath(h)->goalX), static_cast<int>(UnitsGetPath(h)->goalY)),
              std::make_pair(10, 20));
    EventRemoveUnitEvents(Game(), h, MONSTER_EVENT_AI, 0);
    Think(h, owner);
    EXPECT_EQ(FramesTo(h, MONSTER_EVENT_AI), -1);
    SUnitRemoveUnit(Game(), h);

    // Standing on its owner it steps near it.
    h = Hireling(owner, 11, 20);
    Think(h, owner);
    EXPECT_EQ(h->mode, MONMODE_WALK);
    SUnitRemoveUnit(Game(), h);

    // Near and idle it waits 5 (a roll of 5 or more).
    h = Hireling(owner, 16, 20);
    for (std::uint32_t low = 1;; ++low)
    {
        SeedSet(&h->seed, low, 2);
        Seed probe = h->seed;
        if (SeedStep(&probe) % 100 >= 5)
            break;
    }
    Think(h, owner);
    EXPECT_EQ(h->mode, MONMODE_NEUTRAL);
    EXPECT_EQ(FramesTo(h, MONSTER_EVENT_AI), 5);
    PlayerPetsFreeLists(Game(), owner);
}

// Left far behind, a hireling (and a summoned pet) goes back along its owner's trail: to the
// newest point 6 or more away, and to the owner itself without a trail.
TEST_F(AiThinkHirelingTest, AFarHirelingOrPetFollowsItsOwnersTrail)
{
    using Follow = int (*)(SGAMEDATA*, Unit*, Unit*, std::int32_t, int, std::int32_t, std::int32_t);
    struct Case
    {
        const char* what;
        std::vector<std::pair<int, int>> trail; // oldest first
        int hirelingX;
        std::pair<int, int> goal;
    };
    const Case cases[] = {
        {"the newest point", {{40, 20}, {30, 20}, {20, 20}}, 45, {20, 20}},
        {"the newest point beside it passed over", {{40, 20}, {30, 20}, {20, 20}}, 22, {30, 20}},
        {"no trail", {}, 45, {10, 20}},
    };
    for (const auto& [who, follow] :
         {std::pair<const char*, Follow>{"hireling", AiHirelingFollowOwner}, {"pet", AiPetFollowOwner}})
        for (const Case& c : cases)
        {
            SCOPED_TRACE(testing::Message() << who << ": " << c.what);
            Unit* owner = Player(10, 20);
            PlayerData* data = UnitsGetTypeData(owner);
            ASSERT_NE(data, nullptr);
            for (const auto& [x, y] : c.trail)
            {
                data->historyX[data->historyIndex] = static_cast<std::uint32_t>(x);
                data->historyY[data->historyIndex] = static_cast<std::uint32_t>(y);
                data->historyIndex = (data->historyIndex + 1) % PLRMODE_HISTORY;
            }
            Unit* h = Hireling(owner, c.hirelingX, 20);
            ASSERT_EQ(follow(Game(), owner, h, 1, 1, 60, 0), 1);
            EXPECT_TRUE(h->mode == MONMODE_WALK || h->mode == MONMODE_RUN) << h->mode;
            const DynamicPath* path = UnitsGetPath(h);
            ASSERT_NE(path, nullptr);
            EXPECT_EQ(std::make_pair(static_cast<int>(path->goalX), static_cast<int>(path->goalY)), c.goal);
            SUnitRemoveUnit(Game(), h);
            SUnitRemoveUnit(Game(), owner);
        }
}

TEST_F(AiThinkHirelingTest, WithoutAnOwnerItFightsAlone)
{
    for (const auto& [cls, state] : {std::pair{0u, 6u}, {271u, 5u}})
    {
        Unit* h = Spawn(cls, 50, 20);
        ASSERT_NE(h, nullptr) << cls;
        EventRemoveUnitEvents(Game(), h, MONSTER_EVENT_AI, 0);
        AiGeneralSetTarget(Game(), h, AI_NO_ID, 0, 0, 0);
        Think(h, nullptr);
        EXPECT_EQ(AiGetSpecialState(AiGeneralGetRecord(h)), state) << cls;
        EXPECT_EQ(FramesTo(h, MONSTER_EVENT_AI), 10) << cls;
    }
}

// A ranged hireling pauses when its roll reaches skip = pauses + 2 x level + 40 (at most 95);
// every pause adds 10 to the count, so pauses grow rarer; an attack resets it.
TEST_F(AiThinkHirelingTest, ARangedHirelingsPausesGrowRarer)
{
    Unit* owner = Player(10, 20);
    PlayerPetsAllocLists(Game(), owner);
    Unit* h = Hireling(owner, 30, 20);
    const std::uint32_t data[PET_DATA_VALUES] = {1, 2, 0};
    ASSERT_EQ(PlayerPetsAddHireling(Game(), owner, h, PET_TYPE_HIRELING, data), 1);
    StatsSetUnitStat(h, kStatLevel, 5, 0);
    Unit* enemy = Player(40, 20);
    const Case c{"", 61, false, {}, {}, 0, 0, 10};
    AiThinkContext context = Context(h, enemy, c);
    AiControlRecord* r = AiGeneralGetRecord(h);
    for (const auto& [before, pauses] : {std::pair{0, true}, {10, true}, {20, false}})
    {
        r->param[0] = before;
        const std::int32_t skip = std::min(before + 2 * 5 + 40, 95);
        Seed s{};
        for (std::uint32_t low = 1;; ++low)
        {
            SeedSet(&s, low, 4);
            Seed probe = s;
            if ((static_cast<std::int32_t>(SeedStep(&probe) % 100) >= skip) == pauses)
                break;
        }
        EventRemoveUnitEvents(Game(), h, MONSTER_EVENT_AI, 0);
        AiHirelingFight(Game(), h, h->classId, owner, enemy, &s, &context);
        EXPECT_EQ(r->param[0], pauses ? before + 10 : 0) << before;
        if (pauses)
        {
            EXPECT_EQ(FramesTo(h, MONSTER_EVENT_AI), 10) << before;
        }
    }
    // A skill draw without a hireling row (an id no row has) only waits.
    EventRemoveUnitEvents(Game(), h, MONSTER_EVENT_AI, 0);
    Seed draw{};
    SeedSet(&draw, 1, 1);
    AiHirelingUseSkill(Game(), h, h->classId, 0xFFFF, enemy, &draw);
    EXPECT_EQ(FramesTo(h, MONSTER_EVENT_AI), 10);
    // Without its pet node it only waits.
    PlayerPetsRemovePet(Game(), owner, h->unitId, 0);
    r->param[0] = 0;
    EventRemoveUnitEvents(Game(), h, MONSTER_EVENT_AI, 0);
    Seed s{};
    SeedSet(&s, 1, 1);
    AiHirelingFight(Game(), h, h->classId, owner, enemy, &s, &context);
    EXPECT_EQ(FramesTo(h, MONSTER_EVENT_AI), 10);
    EXPECT_EQ(r->param[0], 0);
    PlayerPetsFreeLists(Game(), owner);
}
} // namespace

namespace
{
std::int32_t sSelected = -1;
void sSelect(Unit*, std::int32_t skill) { sSelected = skill; }

// The skill draw of a hireling row: skill 41 only for an enemy within its level / 2 + 4, an aura
// made the selected skill (then a wait) rather than cast.
TEST_F(AiThinkHirelingTest, AHirelingDrawsOnlyTheSkillsItMayUseNow)
{
    auto* row = const_cast<HirelingRecord*>(DataTblsGetHirelingRecord(0, 0, 1));
    ASSERT_NE(row, nullptr);
    ASSERT_NE(DataTblsGetSkillsRecord(41), nullptr);
    std::int32_t aura = -1;
    for (std::int32_t id = 1; id < DataTblsGetSkillsCount() && aura < 0; ++id)
        if (const SkillsRecord* s = DataTblsGetSkillsRecord(id); s && DataTblsSkillHasFlag(s, SKILLS_FLAG_AURA))
            aura = id;
    ASSERT_GT(aura, 0);
    MonsterSkillHooks hooks = MonstersGetSkillHooks();
    hooks.selectSkill = sSelect;
    MonstersSetSkillHooks(&hooks);
    row->dwDefaultChance = 1;
    for (int i = 0; i < HIRELING_SKILLS; ++i)
        row->dwSkill[i] = -1;
    row->dwChance[0] = 100;
    row->dwChancePerLvl[0] = 0;
    row->nMode[0] = MONMODE_SKILL1;
    struct Case
    {
        std::int32_t skill, enemyAt;
        std::uint32_t mode; // the mode it ends in; neutral with a wait of 10 otherwise
        bool selected;
    };
    const Case cases[] = {
        {41, 5, MONMODE_SKILL1, false},   // edge distance within 4 / 2 + 4
        {41, 12, MONMODE_NEUTRAL, false}, // beyond it: the class's own fallback (waits)
        {aura, 5, MONMODE_NEUTRAL, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.skill << " at " << c.enemyAt);
        row->dwSkill[0] = c.skill;
        sSelected = -1;
        Unit* h = Spawn(0, 50, 20);
        EventRemoveUnitEvents(Game(), h, MONSTER_EVENT_AI, 0);
        StatsSetUnitStat(h, kStatLevel, 1, 0);
        SkillsSetBaseLevel(h, c.skill, 4, 0);
        Unit* enemy = Player(50 + c.enemyAt, 20);
        Seed s{};
        for (std::uint32_t low = 1;; ++low)
        {
            SeedSet(&s, low, 4);
            Seed probe = s;
            if (SeedRandom(&probe, 102) >= 1)
                break;
        }
        AiHirelingUseSkill(Game(), h, h->classId, 0, enemy, &s);
        EXPECT_EQ(h->mode, c.mode);
        if (c.mode == MONMODE_NEUTRAL)
        {
            EXPECT_EQ(FramesTo(h, MONSTER_EVENT_AI), 10);
        }
        EXPECT_EQ(sSelected == c.skill, c.selected);
        SUnitRemoveUnit(Game(), h);
        SUnitRemoveUnit(Game(), enemy);
    }
}
} // namespace
