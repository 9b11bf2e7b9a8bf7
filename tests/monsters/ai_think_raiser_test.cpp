// The raisers and healers: row 13's group and corpse searches, row 22's class-229 branch and
// its quest hook, row 65's scopes, its skill's reach and the orders it gives its group.
#include "ai_think_fixture.h"

#include "model/skills/skill_list.h"
#include "monsters/monster_mods.h"

namespace
{
// One skill id fills whichever slot a test gives a monster; the mode written beside it, not the
// id, tells which slot was used.
constexpr std::int16_t kSkill = 1;
constexpr std::uint32_t kKin = 1; // the class that plays the dead and the allies

// Thinks are run by hand on monsters that stay alive between them. Behaviour is set through the
// class records, which all monsters of a class share, so a change to a row reaches units already
// spawned.
class AiThinkRaiserTest : public AiThinkTest
{
  protected:
    // Columns left at 0 keep a test's result from resting on the class's own numbers; each test
    // then sets just the columns it is about. Difficulty is pinned because the AI columns hold one
    // value per difficulty.
    void SetUp() override
    {
        AiThinkTest::SetUp();
        for (int col = 1; col <= 8; ++col)
            SetAip(col, 0);
        Game()->difficulty = 0;
    }
    void PrepareTarget(Unit* t) override
    {
        SUnitSetAlignment(t, 2, 0);
        t->flags |= UNITFLAG_TARGETABLE;
    }
    // The spot is fixed at (50, 20), and the distances in the tests follow from it: kin placed at
    // x 55 are 5 away, at x 60 they are 10 away.
    Unit* Raiser(std::uint16_t row, std::uint32_t cls = 0)
    {
        Row(cls)->wAI = row;
        Unit* m = Spawn(cls, 50, 20);
        EventRemoveUnitEvents(Game(), m, MONSTER_EVENT_AI, 0);
        return m;
    }
    // A monster of the kin class at (x, 20) whose class has the base; dead when asked.
    Unit* Kin(int x, std::int16_t base, bool dead)
    {
        // The base belongs to the class, not the unit: a second call with another base also
        // changes the kin already standing.
        Row(kKin)->nBaseId = base;
        Unit* k = Spawn(kKin, x, 20);
        if (dead)
            k->mode = MONMODE_DEAD;
        return k;
    }
    void Group(Unit* leader, Unit* member)
    {
        // The leader names itself as its own leader, with a last argument of 1; the member names
        // the leader with 0 and only then joins its minion list.
        AiGeneralSetTarget(Game(), leader, leader->unitId, UNIT_MONSTER, 1, 1);
        AiGeneralSetTarget(Game(), member, leader->unitId, UNIT_MONSTER, 1, 0);
        AiGeneralAddMinion(Game(), leader, member);
    }
    // The distance d goes into the context as given and is not measured, so a test can claim 4 for
    // a target that stands 30 away. Melee is likewise the caller's word.
    void Think(Unit* m, Unit* t, std::int32_t d, bool melee = false)
    {
        // Going back to neutral keeps the mode of an earlier think from passing for the result of
        // this one, which the checks for an unchanged mode rely on.
        MonsterSetMode(Game(), m, MONMODE_NEUTRAL, nullptr);
        EventRemoveUnitEvents(Game(), m, MONSTER_EVENT_AI, 0);
        const Row0Row row = RowOf(m);
        AiThinkContext context{AiGeneralGetRecord(m), t, d, melee ? 1 : 0, row.stats, row.looks};
        AiGetMainRow(row.stats->wAI)->thinkFunc(Game(), m, &context);
        EXPECT_EQ(AiCountFrozenMonsters(Game()), 0);
    }
    // Holds the records of the monster's own class, not of row 0: a healer of class 229 thinks
    // with row 229.
    struct Row0Row
    {
        const MonStatsRecord* stats;
        const MonStats2Record* looks;
    };
    static Row0Row RowOf(Unit* m)
    {
        const MonStatsRecord* r = Row(static_cast<std::int32_t>(m->classId));
        return {r, DataTblsGetMonStats2Record(r->wMonStatsEx)};
    }
};

TEST_F(AiThinkRaiserTest, EveryRowAgainstItsColumns)
{
    const std::int32_t A1 = MONMODE_ATTACK1, A2 = MONMODE_ATTACK2, WL = MONMODE_WALK, S1 = MONMODE_SKILL1,
                       S2 = MONMODE_SKILL2;
    Case cases[] = {
        {"13 strikes by aip3", 13, true, {{3, 0, true}}, {}, A1, 0},
        {"13 waits 10", 13, false, {{1, 0, false}, {3, 1, false}}, {}, kWait, 10, 8},
        {"13 sidesteps", 13, false, {{1, 0, false}, {3, 1, true}}, {}, WL, 0, 8},
        {"13 casts Skill2 within aip5", 13, false, {{1, 0, false}, {2, 1, true}}, {{5, 20}}, S2, 0, 8},
        {"22 strikes by aip1", 22, true, {{1, 0, true}}, {}, A1, 0},
        {"22 near starts A2", 22, false, {{1, 0, true}}, {}, A2, 0, 3},
        {"22 with no ally near walks up", 22, false, {}, {}, WL, 0, 8},
        {"65 waits 10", 65, false, {{4, 0, false}}, {}, kWait, 10, 8},
        {"65 sidesteps", 65, false, {{4, 0, true}}, {}, WL, 0, 8},
        {"65 without its skill reaches 1", 65, false, {}, {}, S1, 0, 0},
        {"65 without its skill reaches no further", 65, false, {{4, 0, false}}, {}, kWait, 10, 1},
    };
    // The skills are set by position: 3 is row 13's Skill2 case, 9 and 10 are row 65's two reach
    // cases. A case inserted above them shifts these numbers.
    cases[3].skill2 = kSkill;
    cases[9].skill1 = cases[10].skill1 = kSkill;
    for (const Case& c : cases)
        RunCase(c);
}

// A plain pack member raises only the dead of its own group (plain distance up to aip4 x
// aip4); a unique raises any dead of base 19 or 58 within that squared distance, but no
// champion or unique among them.
TEST_F(AiThinkRaiserTest, Row13RaisesItsGroupsDeadOrAsAUniqueAnyDeadOfItsKind)
{
    Row(0)->nSkill[0] = kSkill;
    SetAip(1, 100);
    SetAip(4, 3);
    Unit* raiser = Raiser(13);
    Unit* t = Player(62, 20);
    PrepareTarget(t);
    Unit* member = Kin(55, 7, true);
    Group(raiser, member);
    // The 9 is aip4 squared, 3 x 3, written out by hand here; the thinks below work from the
    // column itself.
    AiNearestSearch s{nullptr, 0, 0, 9};
    AiSearchUnits(Game(), raiser, &s, nullptr, 9);
    EXPECT_EQ(s.unit, member) << "plain distance 5 is within 9";
    AiNearestSearch corpse{nullptr, 0, 0, 9};
    // With base 19 the corpse is of a kind a unique may raise, so the distance is left as the
    // ground for refusing it.
    Row(kKin)->nBaseId = 19;
    AiSearchUnits(Game(), raiser, &corpse, AiSearchCbRaisableCorpse, 1);
    EXPECT_EQ(corpse.unit, nullptr) << "squared distance 25 is beyond 9";

    Think(raiser, t, 10);
    EXPECT_EQ(raiser->mode, MONMODE_SEQUENCE) << "raises its member";
    // The member must go first, or the group search would find it again and hide what happens with
    // the stranger.
    SUnitRemoveUnit(Game(), member);

    // At 52 the stranger is 2 away, squared 4, so it is within 9 and the refusals that follow are
    // not about distance.
    Unit* stranger = Kin(52, 19, true);
    Think(raiser, t, 10);
    EXPECT_NE(raiser->mode, MONMODE_SEQUENCE) << "not of its group";
    MonsterSetTypeFlag(raiser, 0x8, 1);
    Think(raiser, t, 10);
    EXPECT_EQ(raiser->mode, MONMODE_SEQUENCE) << "a unique raises any of its kind";
    MonsterSetTypeFlag(stranger, 0x4, 1);
    Think(raiser, t, 10);
    EXPECT_NE(raiser->mode, MONMODE_SEQUENCE) << "never a champion";
    // The base changes as the champion flag is cleared, so this last refusal comes from the base
    // alone.
    Row(kKin)->nBaseId = 40;
    MonsterSetTypeFlag(stranger, 0x4, 0);
    Think(raiser, t, 10);
    EXPECT_NE(raiser->mode, MONMODE_SEQUENCE) << "another base";
}

// It stands at namespace scope so that the hook, a lambda without captures, can count into it.
int sQuest8 = 0;

// Class 229 tells quest 8 at each think that searches, reaches 10 further, mends any undead
// and at difficulty 0 also uniques; the others mend only lesser undead, never uniques.
TEST_F(AiThinkRaiserTest, Row22OfClass229NotesItsQuestAndMendsUniquesOnlyAtDifficulty0)
{
    MonsterQuestHooks hooks{};
    hooks.noteBossQuest8 = [](SGAMEDATA*, Unit* m)
    {
        EXPECT_EQ(m->classId, 229u);
        ++sQuest8;
    };
    MonstersSetQuestHooks(&hooks);
    *Row(229) = *Row(0);
    // Copying row 0 also copied its id, so the class's own id is put back.
    Row(229)->wId = 229;
    Row(229)->nSkill[1] = kSkill;
    Row(229)->nSkillMode[1] = MONMODE_SKILL2;
    Row(229)->dwFlags |= MONSTATS_FLAG_HUNDEAD;
    // The kin are made greater undead only, the kind that class 229 mends and the plain healer
    // does not.
    Row(kKin)->dwFlags = (Row(kKin)->dwFlags & ~MONSTATS_FLAG_LUNDEAD) | MONSTATS_FLAG_HUNDEAD;
    SetAip(3, 100);
    SetAip(5, 4);
    // Row 229 was copied before the columns were set, so they are carried over now, with the same
    // value for all three difficulties; otherwise the pass at difficulty 1 could differ by its
    // columns too.
    for (int i = 1; i <= 8; ++i)
        Row(229)->nAiParam[i - 1][0] = Row(229)->nAiParam[i - 1][1] = Row(229)->nAiParam[i - 1][2] =
            Row(0)->nAiParam[i - 1][0];
    Unit* healer = Raiser(22, 229);
    Unit* t = Player(70, 20);
    PrepareTarget(t);
    // The ally is 10 away: beyond aip5, which is 4, but within the 4 + 10 = 14 that class 229
    // reaches.
    Unit* ally = Kin(60, 7, false);
    StatsSetUnitStat(ally, 7, 100 << 8, 0);
    // Stat 6 is half of stat 7, 50 against 100 before the shift by 8, which leaves the ally
    // something to mend.
    StatsSetUnitStat(ally, 6, 50 << 8, 0);
    MonsterSetTypeFlag(ally, 0x8, 1);
    sQuest8 = 0;
    for (const int difficulty : {0, 1})
    {
        Game()->difficulty = static_cast<std::uint8_t>(difficulty);
        Think(healer, t, 18);
        EXPECT_EQ(healer->mode == MONMODE_SKILL2, difficulty == 0) << "the unique ally 10 away at " << difficulty;
    }
    // The think at difficulty 1 mends nobody and still counts, so the note depends on the search
    // and not on its success.
    EXPECT_EQ(sQuest8, 2) << "at every think";
    // Difficulty is still 1 here, so dropping the unique flag is the one change that lets the
    // mending happen.
    MonsterSetTypeFlag(ally, 0x8, 0);
    Think(healer, t, 18);
    EXPECT_EQ(healer->mode, MONMODE_SKILL2) << "greater undead, mended by 229";

    // The plain healer gets the same skill and mode, so its refusal cannot come from lacking the
    // skill.
    Row(0)->nSkill[1] = kSkill;
    Row(0)->nSkillMode[1] = MONMODE_SKILL2;
    Unit* plain = Raiser(22, 0);
    Think(plain, t, 18);
    EXPECT_NE(plain->mode, MONMODE_SKILL2) << "beyond aip5 and not a lesser undead";
    // Three are the healer's own thinks, two in the loop and one after it; the plain healer's
    // think adds none.
    EXPECT_EQ(sQuest8, 3);
}

// The scope picks whom row 65 raises: 0 its own group, 1 base 141 only, 2 also 396; it
// orders its group to the one it raises {id, type 1}, and its Skill1 reaches its level.
TEST_F(AiThinkRaiserTest, Row65RaisesByItsScopeAndOrdersItsGroup)
{
    Row(0)->nSkill[2] = kSkill;
    Row(0)->nSkillMode[2] = MONMODE_SKILL1;
    SetAip(1, 100);
    SetAip(3, 1000);
    SetAip(5, 20);
    Unit* leader = Raiser(65);
    Unit* t = Player(80, 20);
    PrepareTarget(t);
    Unit* other = Kin(54, 396, false);
    Group(leader, other);
    // This call turns the living member's class to base 141 as well. The corpse never joins the
    // group, which is why scope 0 passes it over.
    Unit* dead = Kin(56, 141, true);
    struct Want
    {
        std::int32_t scope;
        std::int16_t base;
        bool raised;
    };
    for (const Want w : {Want{0, 141, false}, Want{1, 141, true}, Want{1, 396, false}, Want{2, 396, true}})
    {
        Row(kKin)->nBaseId = w.base;
        SetAip(2, w.scope);
        // The 400 is aip5 squared, 20 x 20; the corpse 6 away gives 36 and is well inside, so the
        // scope decides.
        AiRaiseGroupSearch s{nullptr, 0x7FFFFFFF, 400, nullptr, 0x7FFFFFFF, 0, w.scope};
        AiSearchUnits(Game(), leader, &s, AiSearchCbRaiseGroup, 1);
        EXPECT_EQ(s.dead == dead, w.raised) << w.scope << " base " << w.base;
        // Rewriting the base changes the living member too: scope 1 with base 396 rejects both
        // units and counts 0, while scope 0 counts the member by its group.
        EXPECT_EQ(s.livingCount, w.scope == 1 && w.base == 396 ? 0 : 1) << w.scope;
        Think(leader, t, 30);
        EXPECT_EQ(leader->mode == MONMODE_SEQUENCE, w.raised) << w.scope << " base " << w.base;
        if (w.raised)
        {
            const AiCommandNode* order = AiGeneralGetCurrentCommand(other);
            ASSERT_TRUE(order);
            EXPECT_EQ(order->kind, 14);
            EXPECT_EQ(order->param[0], static_cast<std::int32_t>(dead->unitId));
            EXPECT_EQ(order->param[1], 1);
            // The order is taken off so that the next raise, and the attack order checked at the
            // end, are read from a new command and not from this one.
            AiGeneralRemoveCurrentCommand(Game(), other);
        }
    }

    // A level-5 Skill1 fires only nearer than 5, and orders the group at the target.
    Row(0)->nSkill[0] = kSkill;
    // Skill2's mode sets this cast apart from the third slot, which was given Skill1's mode above.
    Row(0)->nSkillMode[0] = MONMODE_SKILL2;
    Skill* own = SkillsAddSkillRecord(leader, kSkill);
    ASSERT_TRUE(own);
    own->baseLevel = 5;
    // The corpse from the last case can still be raised, so this also shows that Skill1 within its
    // reach comes before raising.
    Think(leader, t, 4);
    EXPECT_EQ(leader->mode, MONMODE_SKILL2);
    const AiCommandNode* order = AiGeneralGetCurrentCommand(other);
    ASSERT_TRUE(order);
    EXPECT_EQ(order->kind, 1);
    EXPECT_EQ(order->param[0], static_cast<std::int32_t>(t->unitId));
    EXPECT_EQ(order->param[1], static_cast<std::int32_t>(UNIT_PLAYER));
    Think(leader, t, 5);
    EXPECT_NE(leader->mode, MONMODE_SKILL2) << "5 is beyond a level-5 reach";
}
} // namespace
