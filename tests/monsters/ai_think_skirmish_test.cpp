// The skirmishers against their rolls, life, distances and memory: row 11's flight and the
// boost it lends stat 74, row 5's charge, row 27's volleys and the think after a cast, the
// orders rows 14 and 30 obey, row 48's flight from a quest's heroes, and the walks away that
// do not start (walled in) ending in a wait.
#include "ai_think_fixture.h"

#include "model/paths/dynamic_path.h"
#include "model/players/player_data.h"
#include "model/units/unit_position.h"
#include "server/timed_events.h"
#include "tables/quest_record.h"

namespace
{
// Two ways of testing meet here. The table test hands RunCase one think at a time, with the
// record's memory set by the case. The derived class further down keeps one monster and one target
// over several thinks, so that what a think leaves in param[] steers the next. Both give their
// targets the same alignment and flag through PrepareTarget.
class AiThinkSkirmishTest : public AiThinkTest
{
  protected:
    // Overrides the base fixture's hook. AiThinkSkirmishMemoryTest also calls it by hand, because
    // its SetUp makes the player itself.
    void PrepareTarget(Unit* t) override
    {
        SUnitSetAlignment(t, 2, 0);
        t->flags |= UNITFLAG_TARGETABLE;
    }
};

constexpr std::int16_t kSkill = 1;


TEST_F(AiThinkSkirmishTest, EveryRowAgainstItsColumns)
{
    const std::int32_t A1 = MONMODE_ATTACK1, A2 = MONMODE_ATTACK2, WL = MONMODE_WALK, RN = MONMODE_RUN,
                       S1 = MONMODE_SKILL1;
    // A case reads: name, row, in melee, rolls, aip values, expected mode, expected wait,
    // distance. A roll {2, 1, true} wants the second roll below aip2, {3, 0, false} wants the
    // first at or above aip3, and a negative first number is a fixed limit, so {-50, 0, true}
    // means below 50. Mem gives the starting param[0] and param[1], Life the life percent. With
    // kWait the number after it is the frames to the next think, as in "4 hurt waits 10".
    const Case cases[] = {
        Hit({"4 hit out of reach starts A2", 4, false, {}, {}, A2, 0, 8}),
        {"4 healthy strikes", 4, true, {}, {}, A1, 0},
        {"4 healthy near an enemy starts A2", 4, false, {{3, 0, true}}, {}, A2, 0, 8},
        {"4 healthy walks up", 4, false, {{3, 0, false}}, {}, WL, 0, 8},
        Life({"4 hurt beside it backs off", 4, true, {}, {{1, 50}}, WL, 0}, 20),
        Boxed(Life({"4 hurt and walled in starts A2", 4, true, {}, {{1, 50}}, A2, 0}, 20)),
        Life({"4 hurt and far walks within 6", 4, false, {}, {{1, 50}}, WL, 0, 20}, 20),
        Life({"4 hurt starts A2 by aip4", 4, false, {{4, 0, true}}, {{1, 50}}, A2, 0, 8}, 20),
        Life({"4 hurt sidesteps by aip2", 4, false, {{4, 0, false}, {2, 1, true}}, {{1, 50}}, WL, 0, 8}, 20),
        Life({"4 hurt waits 10", 4, false, {{4, 0, false}, {2, 1, false}}, {{1, 50}}, kWait, 10, 8}, 20),

        Mem({"5 after a charge strikes without a roll", 5, true, {{3, 0, false}}, {}, A1, 0}, 1),
        {"5 strikes by aip3", 5, true, {{3, 0, true}}, {}, A1, 0},
        {"5 backs off", 5, true, {{3, 0, false}}, {}, WL, 0},
        Boxed({"5 walled in strikes instead", 5, true, {{3, 0, false}}, {}, A1, 0}),
        Mem({"5 charges by aip1, the old flag cleared", 5, false, {{1, 0, true}}, {}, WL, 0, 8}, 1),
        Boxed({"5 walled in charge waits", 5, false, {{1, 0, true}}, {}, kWait, 10, 8}),
        {"5 near backs off", 5, false, {{1, 0, false}}, {}, WL, 0, 3},
        {"5 far wanders", 5, false, {{1, 0, false}, {2, 1, true}}, {}, WL, 0, 8},
        Boxed({"5 walled in wander waits", 5, false, {{1, 0, false}, {2, 1, false}}, {}, kWait, 10, 8}),

        {"11 approaches", 11, false, {}, {}, WL, 0, 8},
        {"11 first attack strikes by aip4", 11, true, {{4, 0, true}}, {}, A1, 0},
        {"11 first attack starts A2", 11, true, {{4, 0, false}}, {}, A2, 0},
        Mem({"11 attacks again by aip3", 11, true, {{3, 0, true}, {4, 1, false}}, {}, A2, 0}, 0, 1),
        Mem({"11 waits 15", 11, true, {{3, 0, false}, {2, 1, false}}, {}, kWait, 15}, 0, 1),
        Hit(Life({"11 hit and hurt takes flight", 11, true, {{-50, 0, true}}, {{1, 50}}, WL, 0}, 20)),
        Life(Mem({"11 fleeing walks away", 11, false, {}, {}, WL, 0, 8}, 3), 20),
        Boxed(Life(Mem({"11 fleeing walled in waits 20", 11, false, {}, {}, kWait, 20, 8}, 3), 20)),
        Life(Mem({"11 fleeing far waits 20", 11, false, {{-33, 0, false}}, {}, kWait, 20, 30}, 3), 20),
        Life(Mem({"11 healthy again comes back", 11, false, {}, {}, WL, 0, 8}, 3), 90),

        {"14 strikes", 14, true, {}, {}, A1, 0},
        Hit({"14 hit starts A2", 14, false, {}, {}, A2, 0, 8}),
        {"14 far wanders", 14, false, {}, {{1, 5}}, WL, 0, 8},
        {"14 walks away by the low byte of aip4", 14, false, {{2, 0, false}}, {{1, 20}, {4, 5}}, WL, 0, 8},
        Boxed({"14 walled in and near waits 10", 14, false, {{2, 0, false}}, {{1, 20}, {4, 5}}, kWait, 10, 3}),
        Boxed({"14 walled in waits 10", 14, false, {{2, 0, false}}, {{1, 20}, {4, 5}}, kWait, 10, 8}),
        {"14 otherwise starts A2", 14, false, {{2, 0, true}}, {{1, 20}}, A2, 0, 8},

        {"24 strikes by aip3", 24, true, {{3, 0, true}, {4, 1, false}}, {}, A1, 0},
        Sk({"24 casts by aip4", 24, true, {{3, 0, true}, {4, 1, true}}, {}, S1, 0}),
        {"24 first strike", 24, true, {{3, 0, false}, {4, 1, false}}, {}, A1, 0},
        Mem({"24 retreats", 24, true, {{3, 0, false}, {-21, 1, true}}, {}, WL, 0}, 0, 1),
        Boxed(Mem({"24 walled in retreat waits 15", 24, true, {{3, 0, false}, {-21, 1, true}}, {}, kWait, 15}, 0,
                  1)),
        Mem({"24 waits 15", 24, true, {{3, 0, false}, {-21, 1, false}}, {}, kWait, 15}, 0, 1),
        {"24 approaches", 24, false, {}, {}, WL, 0, 8},
        Mem({"24 wanders", 24, false, {}, {}, WL, 0, 8}, 1),
        Mem({"24 retreats again", 24, false, {}, {}, WL, 0, 8}, 2),
        Mem({"24 stray phase waits 10", 24, false, {}, {}, kWait, 10, 8}, 7),

        Mem({"26 retreating, healthy, sidesteps", 26, false, {{3, 0, false}}, {}, WL, 0, 8}, 1),
        Mem({"26 retreating, healthy, approaches", 26, false, {{3, 0, true}}, {}, WL, 0, 8}, 1),
        Life(Mem({"26 retreating strikes", 26, true, {{-25, 0, true}}, {{1, 50}}, A1, 0}, 1), 20),
        Life(Mem({"26 retreating walks away", 26, true, {{-25, 0, false}}, {{1, 50}, {4, 9}}, WL, 0}, 1), 20),
        {"26 strikes by aip1", 26, true, {{1, 0, true}}, {}, A1, 0},
        Sk(Life({"26 hurt casts", 26, true, {{1, 0, false}}, {{5, 50}}, S1, 0}, 20)),
        {"26 waits 15", 26, true, {{1, 0, false}, {2, 1, false}}, {}, kWait, 15},
        Hit({"26 hit closes in", 26, false, {}, {}, WL, 0, 8}),
        {"26 closes in on the cycle's first think", 26, false, {{3, 0, true}}, {}, WL, 0, 8},
        {"26 waits 15 out of reach", 26, false, {{3, 0, false}, {-20, 1, false}}, {}, kWait, 15, 8},

        {"27 out of reach approaches", 27, false, {}, {}, WL, 0, 8},
        Sk(Mem({"27 volley goes on in A2", 27, true, {}, {}, A2, 0}, 2)),
        {"27 sidesteps", 27, true, {{1, 0, false}, {3, 1, true}}, {}, WL, 0},
        {"27 waits 15", 27, true, {{1, 0, false}, {3, 1, false}}, {}, kWait, 15},
        Sk({"27 starts a volley", 27, true, {{1, 0, true}, {4, 1, true}}, {}, A2, 0}),
        {"27 strikes between volleys", 27, true, {{1, 0, true}, {4, 1, false}, {2, 2, false}}, {}, A1, 0},
        Mem({"27 counts its strikes down", 27, true, {{1, 0, true}, {2, 1, true}}, {}, A2, 0}, 0, 2),

        {"30 closes in", 30, false, {}, {}, WL, 0, 8},
        {"30 engages with a strike", 30, true, {{1, 0, true}}, {}, A1, 0},
        {"30 engages with a wait of aip2", 30, true, {{1, 0, false}}, {{2, 9}}, kWait, 9},
        Mem({"30 backs off after its fight", 30, true, {}, {}, WL, 0}, 1),
        Boxed(Mem({"30 walled in back-off waits aip2", 30, true, {}, {{2, 9}}, kWait, 9}, 1)),
        Mem({"30 backing off walks away", 30, true, {}, {}, WL, 0}, 2),
        Boxed(Mem({"30 walled in closes in after 10", 30, true, {}, {}, kWait, 10}, 2)),
        Mem({"30 away sidesteps", 30, false, {{-20, 0, true}}, {}, WL, 0, 14}, 2),
        Mem({"30 stray phase waits 10", 30, false, {}, {}, kWait, 10, 8}, 5),

        {"48 walks up", 48, false, {{4, 0, false}}, {}, WL, 0, 8},
        {"48 runs up", 48, false, {{4, 0, true}}, {}, RN, 0, 8},
        {"48 starts A2 by aip2", 48, true, {{2, 0, true}}, {}, A2, 0},
        {"48 strikes", 48, true, {{2, 0, false}}, {}, A1, 0},
        Mem({"48 after an attack waits 10", 48, true, {{1, 0, false}, {-80, 1, true}}, {}, kWait, 10}, 1),
        Hit(Life({"48 hit and hurt runs away", 48, true, {}, {{3, 50}}, RN, 0}, 20)),

        Hit({"70 hit strikes", 70, true, {}, {}, A1, 0}),
        Sk(Hit({"70 hit casts within aip5", 70, false, {}, {{5, 10}}, S1, 0, 5})),
        Life(Mem({"70 fleeing walks away", 70, false, {{-25, 0, false}}, {{3, 50}, {6, 5}}, WL, 0, 8}, 1), 20),
        Life(Mem({"70 fleeing far waits 15", 70, false, {{-25, 0, false}}, {{3, 50}, {6, 5}}, kWait, 15, 14}, 1),
             20),
        Mem({"70 healthy stops fleeing", 70, false, {}, {}, kWait, 15, 8}, 1),
        Life({"70 hurt and alone flees", 70, false, {}, {{4, 50}}, WL, 0, 8}, 20),
        {"70 strikes by aip1", 70, true, {{1, 0, true}}, {}, A1, 0},
        Sk({"70 casts by aip2", 70, true, {{1, 0, false}, {2, 1, true}}, {}, S1, 0}),
        {"70 sidesteps", 70, true, {{1, 0, false}}, {}, WL, 0},
        {"70 far waits 15", 70, false, {}, {{5, 5}, {7, 5}}, kWait, 15, 8},
        {"70 near waits aip8", 70, false, {}, {{5, 20}, {8, 9}}, kWait, 9, 8},
    };
    // A fatal assertion inside RunCase leaves that call and not this loop, so the cases after a
    // failing one still run.
    for (const Case& c : cases)
        RunCase(c);
}

class AiThinkSkirmishMemoryTest : public AiThinkSkirmishTest
{
  protected:
    // Zeroes the eight aip columns so that a test names just the ones it depends on: a percent
    // roll cannot fall below 0, and a wait taken from such a column is 0 frames.
    void SetUp() override
    {
        AiThinkSkirmishTest::SetUp();
        for (int col = 1; col <= 8; ++col)
            SetAip(col, 0);
        // Monster and target stand 4 apart on x, but a row reads its distance from the context,
        // and Think fills that in by hand. The two need not agree.
        m_ = Spawn(0, 50, 20);
        t_ = Player(54, 20);
        PrepareTarget(t_);
        // The tests set up and read the row's memory through this pointer, so it has to stay the
        // record of m_.
        r_ = AiGeneralGetRecord(m_);
    }
    // Runs one think of the row straight from the main table. The mode and the AI events are reset
    // first, while param[] is left alone, so successive calls behave like successive thinks of one
    // monster. The game's frame is not advanced between them.
    void Think(std::uint16_t row, bool melee, std::int32_t distance = 2)
    {
        // This changes the class record, so it holds for each monster of class 0 and not just for
        // m_.
        Row(0)->wAI = row;
        MonsterSetMode(Game(), m_, MONMODE_NEUTRAL, nullptr);
        // Comes after the mode change, so that an event queued by that change goes too. What
        // FramesTo finds afterwards was then queued by the think itself.
        EventRemoveUnitEvents(Game(), m_, MONSTER_EVENT_AI, 0);
        AiThinkContext context{
            r_, t_, distance, melee ? 1 : 0, Row(0), DataTblsGetMonStats2Record(Row(0)->wMonStatsEx)};
        AiGetMainRow(row)->thinkFunc(Game(), m_, &context);
        EXPECT_EQ(AiCountFrozenMonsters(Game()), 0) << "row " << row;
    }
    Unit* m_ = nullptr;
    Unit* t_ = nullptr;
    AiControlRecord* r_ = nullptr;
};

// A flight lends stat 74 aip5 / 8 of itself and takes it back once, when the flight ends;
// thinks at full life in melee keep fleeing and leave the boost alone.
TEST_F(AiThinkSkirmishMemoryTest, Row11TakesItsFlightBoostBackOnceAtTheEnd)
{
    SetAip(1, 50);
    // With stat 74 at 80 the loan is 80 * 4 / 8 = 40. The stat rises to 120 and param[2] remembers
    // the 40 to be taken back.
    SetAip(5, 4);
    StatsSetUnitStat(m_, 74, 80, 0);
    SetLifePercent(m_, 20);
    MonsterSetLastMode(m_, MONMODE_GET_HIT);
    // Looks for a seed whose first roll is below 50, which the flight needs. The roll is tried on
    // a copy, so the monster's own seed still stands before that roll when the loop ends.
    for (std::uint32_t low = 1;; ++low)
    {
        SeedSet(&m_->seed, low, 666);
        Seed s = m_->seed;
        if (SeedStep(&s) % 100 < 50)
            break;
    }
    Think(11, true);
    // A fatal check, because the loop below runs while param[0] is above 1. A smaller count would
    // skip the thinks in flight, and the test would show nothing about them.
    ASSERT_GE(r_->param[0], 2) << "in flight";
    ASSERT_LE(r_->param[0], 6);
    EXPECT_EQ(r_->param[2], 40);
    EXPECT_EQ(StatsGetUnitStat(m_, 74, 0), 120);

    // 90 percent is above the limit of 50 in aip1, so from here on it is the count in param[0],
    // and not low life, that keeps the flight going.
    SetLifePercent(m_, 90);
    // Relies on the thinks counting param[0] down; if they left it as it is, this would not end.
    while (r_->param[0] > 1)
    {
        Think(11, true);
        EXPECT_EQ(StatsGetUnitStat(m_, 74, 0), 120) << "still fleeing";
    }
    // The think made with the count at 1 ends the flight: count and loan go to 0 and the stat
    // falls from 120 to 80.
    Think(11, true);
    EXPECT_EQ(r_->param[0], 0);
    EXPECT_EQ(r_->param[2], 0);
    EXPECT_EQ(StatsGetUnitStat(m_, 74, 0), 80) << "back to its data's rate";

    // Ended early out of melee at full life: taken back then, once.
    r_->param[0] = 4, r_->param[2] = 40;
    // Together with the line above this imitates a flight with 4 thinks left and 40 still lent.
    // Life is still at 90 percent, so the next think out of melee may end it early.
    StatsSetUnitStat(m_, 74, 120, 0);
    Think(11, false, 8);
    EXPECT_EQ(r_->param[0], 0);
    EXPECT_EQ(StatsGetUnitStat(m_, 74, 0), 80);
    // A second think of the same kind finds no loan left. Taking it back again would leave 40
    // instead of 80.
    Think(11, false, 8);
    EXPECT_EQ(StatsGetUnitStat(m_, 74, 0), 80);
}

// Row 24 wanders aip5 + 1 thinks after its retreat and then approaches again.
TEST_F(AiThinkSkirmishMemoryTest, Row24WandersThenApproachesAgain)
{
    // With aip5 at 2 the wandering lasts 3 thinks: the first two leave param[0] at 1 and the third
    // sets it to 0.
    SetAip(5, 2);
    r_->param[0] = 1;
    for (int i = 1; i <= 3; ++i)
    {
        Think(24, false, 8);
        EXPECT_EQ(r_->param[0], i < 3 ? 1 : 0) << i;
    }
    // The second number matters for the next approach: in the table, row 24 with param[1] at 0
    // opens with a strike, while with 1 it retreats or waits on the same failed aip3 roll.
    EXPECT_EQ(r_->param[1], 0);
}

// A volley is aip6 casts in A2; when the cast ends later than now, the next think comes
// aip5 frames after its end.
TEST_F(AiThinkSkirmishMemoryTest, Row27VolleyCountsItsCastsAndThinksAfterTheCast)
{
    Row(0)->nSkill[0] = kSkill;
    SetAip(5, 7);
    // Starts inside a volley with two casts to go, so the first think leaves 1 and the second 0.
    r_->param[0] = 2;
    Think(27, true);
    EXPECT_EQ(m_->mode, MONMODE_ATTACK2);
    EXPECT_EQ(r_->param[0], 1);
    const std::int32_t end = FramesTo(m_, MONSTER_EVENT_END);
    // The rule under test holds for a cast that ends after the current frame. If the end were 10
    // frames off, the next think would be due in 10 + 7 = 17.
    ASSERT_GT(end, 0);
    EXPECT_EQ(FramesTo(m_, MONSTER_EVENT_AI), end + 7);
    // No frames pass here. Think puts the monster back to neutral, which lets the second cast
    // begin at once.
    Think(27, true);
    EXPECT_EQ(r_->param[0], 0);
    EXPECT_EQ(r_->param[1], 3) << "three strikes before the next volley";
}

// Row 14 obeys an order that names a unit once; row 30 walks to the unit a kind-1 order
// names by {id, type}, and drops an order of another kind.
TEST_F(AiThinkSkirmishMemoryTest, Rows14And30ObeyTheirOrders)
{
    AiCommandNode* c = AiGeneralEnsureCommand(Game(), m_, 3, 1);
    ASSERT_TRUE(c);
    // The order for row 14 holds {type, id}, the reverse of the {id, type} that row 30 reads
    // below. Swapping them would name a different unit.
    c->param[0] = UNIT_PLAYER;
    c->param[1] = static_cast<std::int32_t>(t_->unitId);
    // In melee and without an order this row strikes with A1, as the table shows, so A2 can be put
    // down to the order.
    Think(14, true);
    EXPECT_EQ(m_->mode, MONMODE_ATTACK2) << "the order, not the strike";
    EXPECT_EQ(AiGeneralGetCurrentCommand(m_), nullptr);

    // Kind 14 is followed just like kind 1. Kind 5 is dropped, and the row goes on to its usual
    // engagement: aip1 is 0, so it does not strike but stays neutral, with param[0] at 1.
    for (const std::int32_t kind : {1, 14, 5})
    {
        c = AiGeneralEnsureCommand(Game(), m_, kind, 1);
        ASSERT_TRUE(c);
        c->param[0] = static_cast<std::int32_t>(t_->unitId);
        c->param[1] = UNIT_PLAYER;
        // Each kind starts from phase 0, since the phase is what tells an engagement from a walk
        // on orders.
        r_->param[0] = 0;
        Think(30, true);
        EXPECT_EQ(m_->mode, kind == 5 ? MONMODE_NEUTRAL : MONMODE_WALK) << kind;
        EXPECT_EQ(r_->param[0], kind == 5 ? 1 : 0) << "engaged only without the order: " << kind;
        EXPECT_EQ(AiGeneralGetCurrentCommand(m_), nullptr) << kind;
    }
}

// Row 48 runs from a player who did quest 21 only on a level of the third act.
TEST_F(AiThinkSkirmishMemoryTest, Row48FleesTheQuestsHeroOnlyInTheThirdAct)
{
    PlayerData* data = UnitsGetTypeData(t_);
    ASSERT_TRUE(data && data->quests[0]);
    // The flag stays set for both passes below, so the level alone decides between striking and
    // running.
    QuestRecordSetFlag(data->quests[0], 21, 0);
    SetAip(2, 0);
    for (const auto& [level, mode] : {std::pair{1, MONMODE_ATTACK1}, std::pair{80, MONMODE_RUN}})
    {
        // Dividing the monster's x by the room size gives the index of the room it stands in,
        // whose level is the one to change.
        SetRoomLevel(50 / kRoomSize, level);
        Think(48, true);
        EXPECT_EQ(m_->mode, static_cast<std::uint32_t>(mode)) << level;
    }
}
} // namespace

namespace
{
// Row 5's charge hands the low byte of D to the walk as its step limit, which the move
// parameters hold at 77; the next think in melee strikes without a roll.
TEST_F(AiThinkSkirmishMemoryTest, Row5ChargesWithTheLowByteOfTheDistanceAsItsStepLimit)
{
    // A percent roll is below 100 whatever the seed, so the charge is certain at each of the
    // distances.
    SetAip(1, 100);
    SetAip(5, 20);
    // 40 passes through unchanged. 200 fits in a byte but is held to 77. 300 is 256 + 44, so its
    // low byte is 44, which lies under the cap and stays.
    for (const auto& [d, limit] : {std::pair{40, 40}, std::pair{200, 77}, std::pair{300, 44}})
    {
        Think(5, false, d);
        // Fatal, because the step limit read next tells something about the charge only if the
        // walk has begun.
        ASSERT_EQ(m_->mode, MONMODE_WALK) << d;
        EXPECT_EQ(PathGetBaseStepLimit(UnitsGetPath(m_)), limit) << d;
        EXPECT_EQ(r_->param[0], 1) << "charging";
    }
    // With aip3 at 0 a roll for the strike could not succeed, so the strike must come from the
    // charge mark in param[0]. The think then clears the mark, and the next one in melee has to
    // roll again.
    SetAip(3, 0);
    Think(5, true);
    EXPECT_EQ(m_->mode, MONMODE_ATTACK1) << "the charge ends in a strike";
    EXPECT_EQ(r_->param[0], 0);
}
} // namespace
