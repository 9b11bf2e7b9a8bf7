// The spawners, nests, monsters of counted actions or a fixed life, and summoners: their ends
// with and without treasure, the nests' spawns, row 76's modes and row 121's dormant end.
#include "ai_think_memory.h"

#include "model/units/unit_position.h"
#include "monsters/monster_region.h"
#include "tables/skills.h"

namespace
{
constexpr std::uint32_t kTreasureDropped = 0x20000;

class AiThinkSpawnerTest : public AiThinkMemoryTest
{
  protected:
    int CountMonsters()
    {
        int n = 0;
        for (Unit* head : Game()->unitHash[UNIT_MONSTER])
            for (Unit* u = head; u; u = u->nextInHash)
                n += u->mode != MONMODE_DEATH && u->mode != MONMODE_DEAD;
        return n;
    }
};

TEST_F(AiThinkSpawnerTest, EveryRowAgainstItsColumns)
{
    const std::int32_t A1 = MONMODE_ATTACK1, DT = MONMODE_DEATH, S1 = MONMODE_SKILL1, S3 = MONMODE_SKILL3;
    const Case cases[] = {
        {"76 near starts S3", 76, false, {}, {{1, 2}, {2, 10}}, S3, 0, 2},
        {"76 far waits 5", 76, false, {}, {{1, 2}, {2, 10}}, kWait, 5, 8},
        {"77 beyond aip1 dies before any strike", 77, false, {}, {{1, 3}, {2, 5}}, DT, 0, 4},
        {"77 strikes", 77, false, {}, {{1, 3}, {2, 5}}, A1, 0, 2},
        Mem({"77 rests every second think", 77, false, {}, {{1, 3}, {2, 5}, {3, 7}}, kWait, 7, 2}, 1, 1),
        Mem({"77 spent dies", 77, false, {}, {{1, 3}, {2, 5}}, DT, 0, 2}, 5),
        Sk({"80 casts", 80, false, {}, {{1, 3}, {2, 5}}, S1, 0, 2}),
        {"80 without Skill1 rests", 80, false, {}, {{1, 3}, {2, 5}, {3, 9}}, kWait, 9, 2},
        Sk(Mem({"80 spent dies", 80, false, {}, {{1, 3}, {2, 5}}, DT, 0, 2}, 5)),
        Sk({"92 beyond aip1 dies", 92, false, {}, {{1, 1}, {2, 5}}, DT, 0, 2}),
        {"82 far waits 15", 82, false, {}, {{1, 3}, {2, 1}}, kWait, 15, 4},
        Mem({"82 spent dies", 82, false, {}, {{1, 3}, {2, 10}}, DT, 0, 2}, 5, 0),
        Sk(Mem({"83 after aip1 + 1 casts dies", 83, false, {}, {{1, 3}}, DT, 0, 0}, 0, 4)),
        {"83 without Skill1 waits 25", 83, false, {}, {{1, 3}}, kWait, 25, 0},
        Mem({"84 within its life waits 15", 84, false, {}, {}, kWait, 15, 0}, 1 << 30),
        Mem({"84 past its life dies", 84, false, {}, {}, DT, 0, 0}, -1),
        Sk({"121 casts while its kin are few", 121, false, {}, {{1, 2}, {2, 1}, {4, 10}}, S1, 0, 2}),
        Sk({"121 far waits aip2", 121, false, {}, {{1, 2}, {2, 5}, {4, 1}}, kWait, 5, 4}),
        Mem({"129 spent dies", 129, false, {}, {{3, 2}}, DT, 0, 2}, 0, 2),
        {"129 far waits 20", 129, false, {}, {{3, 2}}, kWait, 20, 25},
    };
    for (const Case& c : cases)
        RunCase(c);
}

// Rows 77, 80 and 83 drop nothing when they die; the spawners' and 84's plain death does.
TEST_F(AiThinkSpawnerTest, CountedActorsDieWithoutTreasureAndSpawnersWithIt)
{
    SetAip(1, 1);
    SetAip(2, 1);
    for (const auto& [row, without] : {std::pair{77, true}, {80, true}, {82, false}, {84, false}})
    {
        Unit* m = Brain(static_cast<std::uint16_t>(row));
        Unit* t = Target(58);
        P(m, 1) = row == 82 ? 5 : -1;
        Think(m, t, row == 82 ? 1 : 6);
        EXPECT_EQ(m->mode, MONMODE_DEATH) << row;
        EXPECT_EQ((m->flags & kTreasureDropped) != 0, without) << row;
        SUnitRemoveUnit(Game(), m);
        SUnitRemoveUnit(Game(), t);
    }
}

// Row 76 spawns only in S4 and dies in any other mode than NU, S3 and S4; its spawn point
// outside every loaded room makes nothing and keeps its count.
TEST_F(AiThinkSpawnerTest, Row76SpawnsInS4AndDiesInOtherModes)
{
    SetAip(1, 2);
    SetAip(2, 1);
    Unit* m = Brain(76);
    Unit* t = Target(52);
    MonsterSetMode(Game(), m, MONMODE_SKILL4, nullptr);
    P(m, 1) = 1, P(m, 2) = 2;
    Frames(3);
    Think(m, t, 2, false, false);
    EXPECT_EQ(FramesTo(m, MONSTER_EVENT_AI), 1);
    EXPECT_LE(P(m, 2), 2);
    EXPECT_GT(P(m, 1), 1) << "the next try comes aip2 later";

    MonsterSetMode(Game(), m, MONMODE_GET_HIT, nullptr);
    Think(m, t, 2, false, false);
    EXPECT_EQ(m->mode, MONMODE_DEATH) << "get-hit: dies";
}

// The nest produces its minion class until aip1 are out, aip3 frames apart, then dies.
TEST_F(AiThinkSpawnerTest, Row82ProducesItsClassUntilItDies)
{
    if (!Row(96) || !(Row(96)->dwFlags & MONSTATS_FLAG_ENABLED))
        GTEST_SKIP() << "no class 96";
    SetAip(1, 2);
    SetAip(2, 20);
    SetAip(3, 0);
    Unit* m = Brain(82);
    Unit* t = Target(55);
    const int before = CountMonsters();
    for (int k = 0; k < 12 && m->mode != MONMODE_DEATH; ++k)
    {
        Frames(1);
        Think(m, t, 3);
    }
    EXPECT_EQ(CountMonsters(), before + 2 - 1) << "two out, the nest itself dead";
    EXPECT_EQ(P(m, 2), 0);
    EXPECT_EQ(m->mode, MONMODE_DEATH) << "none left: it dies";
}

// Row 84 lives its skill's Param2 frames from its creation; row 121 stops thinking after its
// last cast and says so with the dormant mark; row 129 chooses its class once.
TEST_F(AiThinkSpawnerTest, LifeTimesDormantSummonersAndTheChosenClass)
{
    Row(0)->nSkill[0] = 1;
    Row(0)->nSkillMode[0] = MONMODE_SKILL1;
    auto* skill = const_cast<SkillsRecord*>(DataTblsGetSkillsRecord(1));
    ASSERT_NE(skill, nullptr);
    skill->nParam[1] = 30;
    Unit* m = Brain(84);
    AiThinkContext context{AiGeneralGetRecord(m), nullptr, 0, 0, Row(0), nullptr};
    AiInit84(Game(), m, &context);
    EXPECT_EQ(P(m, 1), static_cast<std::int32_t>(Now()) + 30);
    SUnitRemoveUnit(Game(), m);

    SetAip(1, 1);
    SetAip(2, 1);
    SetAip(4, 10);
    Unit* s = Brain(121);
    Unit* t = Target(54);
    Think(s, t, 2);
    EXPECT_EQ(s->mode, MONMODE_SKILL1);
    Think(s, t, 2);
    EXPECT_EQ(CountEvents(s, MONSTER_EVENT_AI), 0) << "nothing queued after the last cast";
    EXPECT_TRUE(AiIsDormant(s));
    SUnitRemoveUnit(Game(), s);

    Unit* c = Brain(129);
    AiThinkContext c129{AiGeneralGetRecord(c), t, 25, 0, Row(0), nullptr};
    AiInit129(Game(), c, &c129);
    EXPECT_EQ(AiGeneralGetRecord(c)->storedClass, AI_NO_ID);
    Think(c, t, 25);
    const auto chosen = static_cast<std::int32_t>(AiGeneralGetRecord(c)->storedClass);
    EXPECT_TRUE(chosen == 496 || chosen == 453 || chosen == -1 ||
                (Row(chosen)->dwFlags & MONSTATS_FLAG_GENERICSPAWN))
        << chosen;
}
} // namespace
