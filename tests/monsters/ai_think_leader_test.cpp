// The brains of a leader's monsters and of the quests: minions that count their uses, pets
// that keep by their leader, companions that copy its skills, and the quest-bound bosses with
// fake quest hooks; each left with its next think.
#include "ai_think_memory.h"

#include <vector>

#include "model/skills/skill_list.h"
#include "model/stats/stat_list.h"
#include "model/units/unit_position.h"
#include "model/units/unit_states.h"
#include "monsters/ai/ai_late_hooks.h"
#include "monsters/monster_internal.h"
#include "server/game_tasks.h"
#include "tables/skills.h"

namespace
{
// Tests of single thinks: Led ties a monster to a leader, the test writes the monster's memory
// slots through P, calls Think once or more, then reads the mode, the slots and the frames to the
// next AI event. Where the quests matter, fake hooks answer for them.
class AiThinkLeaderTest : public AiThinkMemoryTest
{
  protected:
    // The hooks are set outside the fixture and outlive a test body, so they are cleared here.
    // TearDown also runs after a failed ASSERT or a skip, which a reset at the end of a test would
    // miss.
    void TearDown() override
    {
        AiSetLateHooks(nullptr);
        AiThinkMemoryTest::TearDown();
    }
    // The leader is stored as its unit id and type, read at the call, so it must exist before the
    // monster is made. Row 101 and its like tell a led monster from a lone one by this target.
    Unit* Led(std::uint16_t row, Unit* leader, int x = 50, int y = 20, std::uint32_t cls = 0)
    {
        Unit* m = Brain(row, x, y, cls);
        AiGeneralSetTarget(Game(), m, leader->unitId, leader->unitType, 1, 0);
        return m;
    }
};

TEST_F(AiThinkLeaderTest, MinionsDieWhenTheirUsesOrLeaderAreGoneAndWaitOtherwise)
{
    // 13 is picked to differ from the fixed waits of 10 and 25 below, so a wait of 13 can only
    // come from aip2.
    SetAip(2, 13);
    Unit* lone = Brain(101);
    Think(lone, nullptr, 0);
    EXPECT_EQ(lone->mode, MONMODE_DEATH) << "101 without a leader";

    Unit* leader = Target(60);
    Unit* spent = Led(104, leader, 50, 24);
    P(spent, 2) = 3;
    Think(spent, nullptr, 0);
    EXPECT_EQ(FramesTo(spent, MONSTER_EVENT_AI), 13) << "104 without a usable skill waits aip2";

    // Unlike 101, a 103 without a leader lives on, even with its count far below zero.
    Unit* shower = Brain(103, 50, 28);
    P(shower, 1) = -100;
    Think(shower, nullptr, 0);
    EXPECT_EQ(FramesTo(shower, MONSTER_EVENT_AI), 13) << "103 without a leader waits aip2";

    Row(0)->nSkill[0] = 1;
    Unit* guard = Led(107, leader, 56, 20);
    // From -1 the first think fills in the count, here 0; only the second think finds 0 uses left
    // and dies. Starting at 0 would skip the step that asks the leader.
    P(guard, 1) = -1;
    Think(guard, nullptr, 0);
    EXPECT_EQ(P(guard, 1), 0) << "a leader without Skill1 gives no uses";
    Think(guard, nullptr, 0);
    EXPECT_TRUE(SUnitIsDead(guard)) << "and the guard kills itself";
    // With no leader to give or refuse uses, the same row neither counts nor dies; it asks again
    // after 10 frames.
    Unit* orphan = Brain(107, 50, 32);
    Think(orphan, nullptr, 0);
    EXPECT_EQ(FramesTo(orphan, MONSTER_EVENT_AI), 10);
}

TEST_F(AiThinkLeaderTest, PetsWithoutTheirLeaderWait)
{
    Unit* helper = Brain(111);
    Think(helper, nullptr, 0);
    EXPECT_EQ(FramesTo(helper, MONSTER_EVENT_AI), 25) << "111 without a leader, as 110";
    Unit* jumper = Brain(112, 50, 26);
    // Slot 3 holds the id of the unit to jump to, and 0 stands for nobody.
    P(jumper, 3) = 0;
    Think(jumper, nullptr, 0);
    EXPECT_EQ(FramesTo(jumper, MONSTER_EVENT_AI), 10) << "112 with nobody to jump to";
    Unit* p = Target(80);
    P(jumper, 3) = static_cast<std::int32_t>(p->unitId);
    Think(jumper, nullptr, 0);
    // FramesTo gives -1 when no such event is queued, so the sum is below 0 only if there is
    // neither a next think nor an end event (-1 + 0). Either one is enough: the jumper must not be
    // left with nothing to wake it.
    EXPECT_GE(FramesTo(jumper, MONSTER_EVENT_AI) + CountEvents(jumper, MONSTER_EVENT_END), 0);
}

// A row 108 pet far from its leader casts its Skill1 at the leader's place first.
TEST_F(AiThinkLeaderTest, Row108FarPetCastsTowardItsLeader)
{
    if (!Row(420))
        GTEST_SKIP() << "no class 420";
    Unit* leader = Target(12);
    Row(420)->nSkill[0] = 1;
    Row(420)->nSkillMode[0] = MONMODE_SKILL1;
    // The looks record is found through the class's wMonStatsEx, not by the class id. The bit for
    // the skill mode is set by hand so that the cast does not depend on what the table gives class
    // 420.
    auto* looks = const_cast<MonStats2Record*>(DataTblsGetMonStats2Record(Row(420)->wMonStatsEx));
    looks->dwModeFlags |= 1u << MONMODE_SKILL1;
    // The pet stands at 70 and its leader at 12, 58 apart, which is the far case.
    Unit* pet = Led(108, leader, 70, 20, 420);
    Think(pet, nullptr, 0);
    EXPECT_EQ(pet->mode, MONMODE_SKILL1);
    EXPECT_EQ(FramesTo(pet, MONSTER_EVENT_FRAME) >= 0, true);
    EXPECT_EQ(P(pet, 3), static_cast<std::int32_t>(leader->unitId)) << "it keeps its player's id";
}

TEST_F(AiThinkLeaderTest, CopyingCompanionsRules)
{
    // Pairs of the leader's level in the skill and the level the copy gets. 2 gives 1 and 10 gives
    // 5, half of it; 0 still gives 1, and 60 stops at 24 instead of reaching 30.
    const std::pair<std::int32_t, std::int32_t> levels[] = {{0, 1}, {2, 1}, {10, 5}, {60, 24}};
    Unit* leader = Target(56);
    for (auto [level, expected] : levels)
        EXPECT_EQ(AiCopyGetClassSkillLevel(leader, level, 1), expected) << level;

    SetAip(2, 50);
    // Class 1 rather than 0, because a wSummon of 0 is tested below as its own case and must
    // differ from the monster's class id.
    Unit* m = Brain(106, 50, 20, 1);
    auto* skill = const_cast<SkillsRecord*>(DataTblsGetSkillsRecord(1));
    ASSERT_NE(skill, nullptr);
    skill->wSummon = static_cast<std::uint16_t>(m->classId);
    EXPECT_FALSE(AiCopySummonAllowed(leader, m, 1)) << "a summon of its own class";
    skill->wSummon = static_cast<std::uint16_t>(m->classId + 1);
    // This pet type stays in place for the last check too, so that one runs with both wSummon 0
    // and no valid pet type.
    skill->nPettype = 0xFF;
    EXPECT_TRUE(AiCopySummonAllowed(leader, m, 1)) << "no valid pet type";
    skill->wSummon = 0;
    EXPECT_TRUE(AiCopySummonAllowed(leader, m, 1));

    // A channel whose unit is gone ends its repetition.
    AiGeneralSetTarget(Game(), m, leader->unitId, leader->unitType, 1, 0);
    // Slots 1 and 2 carry the repetition. A single think must clear both, since the channel has no
    // unit left to go on with.
    P(m, 1) = 3, P(m, 2) = 1;
    Think(m, nullptr, 0);
    EXPECT_EQ(P(m, 1), 0);
    EXPECT_EQ(P(m, 2), 0);
}

// Row 106's table holds rising scores in skill-list order: a skill no higher than the last entry
// is dropped even when it beats earlier ones, and a skill that would be entry 49 is not added.
TEST_F(AiThinkLeaderTest, Row106CandidateTableRisesAndHolds48)
{
    Unit* m = Brain(106);
    Unit* e = Target(60);
    // More skills than the table can take, so that it fills up and the entries past its end are
    // put to the test.
    for (std::int32_t id = 1; id <= 60; ++id)
        SkillsSetBaseLevel(m, id, 1, 0);
    // The list's own order decides which skill is scored first, and it need not follow the ids, so
    // the scores are dealt out by position in the list.
    std::vector<std::int32_t> order;
    for (Skill* s = SkillsListGetFirst(m->skills); s; s = SkillsGetNextSkill(s))
        if (const std::int32_t id = SkillsGetSkillId(s); id > 0)
        {
            auto* r = const_cast<SkillsRecord*>(DataTblsGetSkillsRecord(id));
            // Type 3 with nobody around scores aibonus + level - 19.
            r->nAitype = 3, r->nReqlevel = 0, r->nEType = 0xFF;
            // At level 1, position i scores 100 + 2i + 1 - 19 = 82 + 2i: 82, 84, 86 and so on, so
            // every skill beats the one before it until the dip is made.
            r->nAibonus = static_cast<std::int16_t>(100 + 2 * static_cast<std::int32_t>(order.size()));
            order.push_back(id);
        }
    ASSERT_GE(order.size(), 60u);
    auto* dip = const_cast<SkillsRecord*>(DataTblsGetSkillsRecord(order[5]));
    // The dip scores 83: more than the 82 of entry 1 but less than the 90 of entry 5, the last one
    // added when its turn comes.
    dip->nAibonus = 101; // above entry 1, below entry 5
    // No units, no distances and zero counts, so nothing around the monster adds to the scores
    // worked out above.
    const AiTacticalCounts counts{nullptr, nullptr, AI_NO_DISTANCE, 0, nullptr, AI_NO_DISTANCE, 0, 0, 0, nullptr};
    AiThinkContext context{AiGeneralGetRecord(m), e, 10, 0, Row(0), nullptr};
    AiSkillCandidate table[AI_SKILL_CANDIDATES];
    const int n = AiFillSkillCandidates(Game(), m, &context, e, counts, table);
    ASSERT_EQ(n, AI_SKILL_CANDIDATES);
    EXPECT_EQ(table[0].skillId, 0);
    EXPECT_EQ(table[0].score, 0);
    for (int i = 1; i < n; ++i)
        EXPECT_GT(table[i].score, table[i - 1].score) << i;
    for (int i = 1; i < n; ++i)
        EXPECT_NE(table[i].skillId, order[5]) << "the dip is dropped";
    // Entry 0 is the blank start, so entry i holds order[i - 1] up to the dip. Losing order[5]
    // closes that gap, and from entry 6 on entry i holds order[i], up to order[47] in entry 47.
    EXPECT_EQ(table[5].skillId, order[4]);
    EXPECT_EQ(table[6].skillId, order[6]);
    EXPECT_EQ(table[n - 1].skillId, order[n - 1]) << "the last that fits is entry 47";
}

// Row 105's fatigue meter falls by aip4 + 1 a think and to 0 above its cap, 64 x aip8(H)
// (64 for aip8(H) of 1); its leader without skill hands makes it wait 25.
TEST_F(AiThinkLeaderTest, Row105FatigueMeterAndEmptyHands)
{
    SetAip(1, 50);
    SetAip(2, 50);
    SetAip(4, 0);
    Unit* leader = Target(56);
    // Each tuple is aip8(H), the meter before and the meter after. With aip4 at 0 a think takes
    // off 1: 60 gives 59 and 600 gives 599. 100 is above the cap of 64 and 700 above 640, so both
    // drop to 0.
    for (const auto& [h, before, after] : {std::tuple{1, 100, 0}, {1, 60, 59}, {10, 600, 599}, {10, 700, 0}})
    {
        // The columns count from 0, so index 7 is aip8; the second index, 2, picks its H value.
        Row(0)->nAiParam[7][2] = static_cast<std::int16_t>(h);
        Unit* m = Led(105, leader, 53, 22);
        P(m, 2) = before;
        Think(m, leader == nullptr ? nullptr : Target(54, 22), 1, true);
        EXPECT_EQ(P(m, 2), after) << h << " " << before;
        EXPECT_EQ(FramesTo(m, MONSTER_EVENT_AI), 25) << "a leader without hands";
        SUnitRemoveUnit(Game(), m);
    }
}

TEST_F(AiThinkLeaderTest, GuardiansOnlyWhileTheirQuestRuns)
{
    Unit* other = Brain(133);
    Think(other, nullptr, 0);
    // A monster without a queued think has to carry the dormant mark, or the frozen-monster count
    // would take it for one that lost its AI.
    EXPECT_EQ(CountEvents(other, MONSTER_EVENT_AI), 0) << "a class outside 540-542 does nothing";
    EXPECT_TRUE(AiIsDormant(other));
    if (!Row(540))
        GTEST_SKIP() << "no class 540";
    AiLateHooks hooks{};
    // The lambda captures nothing, so it can stand as a plain hook. The hooks not set here stay
    // empty.
    hooks.isQuest35Open = [](SGAMEDATA*) { return 1; };
    AiSetLateHooks(&hooks);
    Unit* g = Brain(133, 50, 30, 540);
    Unit* t = Target(52, 30);
    Think(g, t, 2, true);
    EXPECT_EQ(FramesTo(g, MONSTER_EVENT_AI), 25) << "the quest is open: it waits";
}

TEST_F(AiThinkLeaderTest, Row134WavesAndItsLastForm)
{
    // Slot 1 counts the waves, slot 2 holds flags with bit 0 for prepared, and slot 3 is the frame
    // before which nothing happens. The first think only prepares and sets the pause of 250
    // frames.
    Unit* m = Brain(134);
    Think(m, nullptr, 0);
    EXPECT_EQ(P(m, 2) & 1, 1) << "prepared";
    EXPECT_EQ(P(m, 3), static_cast<std::int32_t>(Now()) + 250);
    Think(m, nullptr, 0);
    EXPECT_EQ(P(m, 1), 0) << "it waits out its pause";
    // Frame 0 is already past, so the pause is over without running 250 frames.
    P(m, 3) = 0;
    Think(m, nullptr, 0);
    EXPECT_EQ(P(m, 1), 1) << "the first wave";
    // Bit 0 is off again, so the next wave has to be prepared anew, with a shorter pause of 100.
    EXPECT_EQ(P(m, 2), 2);
    EXPECT_EQ(P(m, 3), static_cast<std::int32_t>(Now()) + 100);

    Unit* ally = Brain(2, 54, 20, 1);
    ASSERT_NE(ally, nullptr);
    // The pause is made to be over, so only the ally can be what holds the wave back.
    P(m, 3) = 0;
    Think(m, nullptr, 0);
    EXPECT_EQ(P(m, 1), 1) << "with an ally near the waves stand still";
    EXPECT_EQ(FramesTo(m, MONSTER_EVENT_AI), 10);
    SUnitRemoveUnit(Game(), ally);

    if (!Row(559))
        GTEST_SKIP() << "no class 559";
    // Five waves done, prepared and due: the next think changes the monster's class instead of
    // calling a sixth wave.
    P(m, 1) = 5, P(m, 2) = 1, P(m, 3) = 0;
    Think(m, nullptr, 0);
    EXPECT_EQ(m->classId, 559u);
    EXPECT_TRUE(StatesHasState(m, 142));
    EXPECT_EQ(StatsGetUnitStat(m, 355, 0), 559);
}

// The nearest-ally search counts the living monsters of the searcher's side within its reach and
// keeps the nearest: not a nearer enemy, a player, a corpse, a monster hired by a player, or one
// beyond the reach.
TEST_F(AiThinkLeaderTest, NearestAllySearchKeepsTheNearestOfItsOwnSide)
{
    Unit* m = Brain(134);
    const std::int32_t size = UnitsGetSizeX(m);
    // The enemy, the player, the corpse and the hired monster all stand closer than the right
    // answer at (56, 22), so any of them let through would win the search or raise the count.
    Unit* enemy = Spawn(0, 51, 20);
    SUnitSetAlignment(enemy, 2, 0);
    Target(52, 21);
    Unit* corpse = Spawn(0, 52, 19);
    corpse->mode = MONMODE_DEAD;
    Unit* hired = Spawn(0, 53, 20);
    UnitsSetOwner(hired, Target(30, 30));
    Unit* nearest = Spawn(0, 56, 22);
    Spawn(0, 43, 20);
    // The size is taken off the gap, so this one is 66 away whatever the size, just beyond the
    // reach of 64.
    Spawn(0, 50 + 66 + size, 20);
    // The answer comes back in the search record, so each call starts with a fresh one; a kept
    // distance or count would spoil the next search.
    const auto search = [&](std::int32_t reach)
    {
        AiNearestSearch s{nullptr, AI_NO_DISTANCE, 0, reach};
        EXPECT_EQ(AiSearchUnits(Game(), m, &s, nullptr, 3), 0);
        return s;
    };
    const AiNearestSearch all = search(64);
    EXPECT_EQ(all.unit, nearest);
    // With a size of 2 this is 4 + 0 / 2 = 4, against 5 for the ally at x 43, so the two are only
    // one apart.
    EXPECT_EQ(all.distance, std::max(6 - size, 0) + std::max(2 - size, 0) / 2);
    EXPECT_EQ(all.count, 2) << "the two allies within 64; the hired one stands for its player";
    EXPECT_EQ(search(all.distance - 1).count, 0) << "the reach bounds it";
    UnitsSetOwner(hired, nullptr);
    EXPECT_EQ(search(64).count, 3) << "the same monster unhired is an ally";
}

// A freed captive that reached its exit leaves the game from inside its own AI event.
TEST_F(AiThinkLeaderTest, Row131CaptiveLeavesTheGameAtItsExit)
{
    // The hooks cannot capture locals, so the exit and the counter are static. Both are set again
    // at the start because statics keep their values when the test is repeated.
    static Unit* exit = nullptr;
    static int arrivals = 0;
    arrivals = 0;
    exit = Target(52);
    AiLateHooks hooks{};
    hooks.record32ExitObject = [](SGAMEDATA*, Unit*) { return exit; };
    hooks.record32SlotCounted = [](SGAMEDATA*, Unit*) { return 1; };
    hooks.record32CountArrival = [](SGAMEDATA*, Unit*) { ++arrivals; };
    AiSetLateHooks(&hooks);
    Unit* captive = Brain(131);
    // The id is saved first, because the captive is gone after the frames run and its pointer must
    // not be read.
    const std::uint32_t id = captive->unitId;
    // Queued as a real event instead of called through Think, so that the unit is removed while
    // its own event is being handled. The further frames would show an event left behind for it.
    MonsterQueueAi(Game(), captive, 1);
    Frames(3);
    EXPECT_EQ(arrivals, 1);
    EXPECT_EQ(SUnitFindUnit(Game(), UNIT_MONSTER, id), nullptr) << "removed, not killed";
}

TEST_F(AiThinkLeaderTest, QuestBoundRowsByTheirHooks)
{
    static int thinks = 0, freed = 0;
    thinks = freed = 0;
    AiLateHooks hooks{};
    hooks.record34OnThink = [](SGAMEDATA*, Unit*) { ++thinks; };
    // This answer is what lets the captive go: its think then calls the freeing hook once and
    // moves it to the other target list.
    hooks.isClass434DeadNear = [](SGAMEDATA*, Unit*) { return 1; };
    hooks.record32FreeCaptive = [](SGAMEDATA*, Unit*) { ++freed; };
    AiSetLateHooks(&hooks);
    const Case raiser = Sk(
        {"128 without Skill5 walks at random", 128, false, {{4, 0, true}}, {}, MONMODE_WALK, 0, 8}, false, true);
    RunCase(raiser);
    EXPECT_EQ(thinks, 1);

    Unit* captive = Brain(131);
    Unit* p = Target(55);
    Think(captive, nullptr, 0);
    EXPECT_EQ(freed, 1);
    EXPECT_EQ(captive->targetList, 8u) << "freed: it heads target list 8";
    EXPECT_EQ(FramesTo(captive, MONSTER_EVENT_AI), 25);
    (void)p;

    Unit* seeker = Brain(138, 50, 30);
    Think(seeker, nullptr, 0);
    EXPECT_EQ(FramesTo(seeker, MONSTER_EVENT_AI), 25) << "no object 563 near";
}
} // namespace
