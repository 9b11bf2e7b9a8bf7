// The self-destroying brains against their aip columns, then what single thinks of the table
// cannot show: the cast interval of rows 43 and 45 taken as an absolute difference, how many
// casts each makes before it burns out, and a self-kill that asks for nothing after it.
#include "ai_think_fixture.h"

namespace
{
using AiThinkSelfDestroyTest = AiThinkTest;

constexpr std::int16_t kSkill = 1;
constexpr std::int32_t kPast = -1000;

TEST_F(AiThinkSelfDestroyTest, EveryRowAgainstItsColumns)
{
    const std::int32_t WL = MONMODE_WALK, S1 = MONMODE_SKILL1, DT = MONMODE_DEATH;
    const Case cases[] = {
        {"40 casts its skill", 40, false, {{2, 0, true}}, {{1, 9}}, S1, 0, 2, false, 0, kSkill},
        {"40 roll fails waits aip1", 40, false, {{2, 0, false}}, {{1, 9}}, kWait, 9, 2, false, 0, kSkill},
        {"40 without its skill only waits", 40, false, {}, {{1, 9}, {2, 100}}, kWait, 9},
        {"40 after its cast kills itself", 40, false, {}, {{1, 9}}, DT, 0, 2, false, 1, kSkill},
        {"43 far waits 25", 43, false, {}, {{3, 5}}, kWait, 25, 21, false, 0, kSkill},
        {"43 with no casts to make dies at once", 43, false, {}, {}, DT, 0, 20, false, 0, kSkill},
        {"43 casts once its interval passed", 43, false, {}, {{1, 10}, {3, 2}}, S1, 0, 2, false, kPast, kSkill},
        {"45 far waits 25", 45, false, {}, {{3, 5}}, kWait, 25, 26, false, 0, kSkill},
        {"45 with no casts to make still casts once", 45, false, {}, {}, S1, 0, 25, false, kPast, kSkill},
        {"46 near goes into S1", 46, false, {}, {{2, 5}}, S1, 0, 2},
        {"46 hit while far goes into S1", 46, false, {}, {{2, 5}}, S1, 0, 20, true},
        {"46 far waits aip3", 46, false, {}, {{2, 5}, {3, 7}}, kWait, 7, 20},
        {"46 in melee goes off", 46, true, {}, {}, S1, 0, 2, false, 1},
        {"46 walks in", 46, false, {{1, 0, true}}, {}, WL, 0, 6, false, 1},
        {"46 walks about", 46, false, {{1, 0, false}}, {}, WL, 0, 6, false, 1},
        {"46 after going off kills itself", 46, true, {}, {}, DT, 0, 2, false, 2},
        {"46 another phase waits aip3", 46, false, {}, {{3, 7}}, kWait, 7, 2, false, 3},
    };
    for (const Case& c : cases)
        RunCase(c);
}

// The interval counts either way from the last cast; row 43 burns out after aip3 casts and
// row 45 after one more, both without treasure; the self-kills ask for no think after them.
TEST_F(AiThinkSelfDestroyTest, CastsComeAtIntervalsUntilTheMonsterBurnsOut)
{
    Row(0)->nSkill[0] = kSkill;
    Row(0)->nSkillMode[0] = MONMODE_SKILL1;
    SetAip(1, 10);
    SetAip(3, 1);
    for (const auto& [row, casts] : {std::pair{43, 1}, {45, 2}})
    {
        Row(0)->wAI = static_cast<std::uint16_t>(row);
        Unit* m = Spawn(0, 50, 20);
        Unit* t = Player(54, 20);
        EventRemoveUnitEvents(Game(), m, MONSTER_EVENT_AI, 0);
        const Case near{"", static_cast<std::uint16_t>(row), false, {}, {}, 0, 0, 2};
        AiThinkContext context = Context(m, t, near);
        const AiThinkFn think = AiGetMainRow(row)->thinkFunc;
        ASSERT_EQ(AiGetMainRow(row)->initFunc, &AiInit43);
        AiInit43(Game(), m, &context);
        AiControlRecord* r = AiGeneralGetRecord(m);
        const std::int32_t now = static_cast<std::int32_t>(Now());
        EXPECT_EQ(r->param[0], now);
        // At the frame of its state it is too soon: it waits 20 to 29.
        think(Game(), m, &context);
        EXPECT_EQ(m->mode, MONMODE_NEUTRAL) << row;
        EXPECT_GE(FramesTo(m, MONSTER_EVENT_AI), 20) << row;
        EXPECT_LE(FramesTo(m, MONSTER_EVENT_AI), 29) << row;
        for (int cast = 0; cast < casts; ++cast)
        {
            // A last cast ahead of the frame counts as well.
            r->param[0] = cast % 2 ? now - 10 : now + 10;
            EventRemoveUnitEvents(Game(), m, MONSTER_EVENT_AI, 0);
            think(Game(), m, &context);
            EXPECT_EQ(m->mode, MONMODE_SKILL1) << row << " cast " << cast;
            EXPECT_EQ(r->param[1], cast + 1);
            EXPECT_EQ(r->param[0], now);
            MonsterSetMode(Game(), m, MONMODE_NEUTRAL, nullptr);
        }
        EventRemoveUnitEvents(Game(), m, MONSTER_EVENT_AI, 0);
        think(Game(), m, &context);
        EXPECT_EQ(m->mode, MONMODE_DEATH) << row;
        EXPECT_NE(m->flags & 0x00020000u, 0u) << row << ": its treasure counts as dropped";
        SUnitRemoveUnit(Game(), m);
        SUnitRemoveUnit(Game(), t);
    }

    Row(0)->wAI = 40;
    Unit* m = Spawn(0, 50, 20);
    Unit* t = Player(54, 20);
    EventRemoveUnitEvents(Game(), m, MONSTER_EVENT_AI, 0);
    const Case near{"", 40, false, {}, {}, 0, 0, 2};
    AiThinkContext context = Context(m, t, near);
    AiGeneralGetRecord(m)->param[0] = 1;
    AiThink40(Game(), m, &context);
    EXPECT_EQ(m->mode, MONMODE_DEATH);
    EXPECT_EQ(FramesTo(m, MONSTER_EVENT_AI), -1) << "a dying monster is not put back to think";
}
} // namespace
