// The rule of the mode code, checked over random sequences: after every step each living
// monster that stands in neutral has an AI event queued. The brain is a stand-in that only
// waits (the AI rows come later), as a row's think function does when it has nothing to do.
// A client that sees the room is sent the monsters whole, and a killed monster dies there.
#include "monster_fixture.h"

#include <algorithm>
#include <random>

#include "model/stats/stat_ids.h"
#include "model/stats/stat_list.h"
#include "monsters/ai/ai_invariant.h"
#include "server/clients.h"
#include "server/combat/combat_hooks.h"
#include "server/game/server_frame.h"

namespace
{
void sWaitingBrain(SGAMEDATA* game, Unit* unit, std::uint32_t, std::uint32_t)
{
    if (unit->mode == MONMODE_NEUTRAL)
        EventAddUnitEvent(game, unit, MONSTER_EVENT_AI, game->frameCount + 10, 0, 0);
}

class MonsterModelCheckTest : public MonsterTest
{
};

TEST_F(MonsterModelCheckTest, EveryLivingNeutralMonsterHasAnAiEventAfterEveryStep)
{
    MonstersSetEventHandler(MONSTER_EVENT_AI, sWaitingBrain);
    Unit* player = Player(60, 20);
    std::vector<Unit*> monsters;
    for (int i = 0; i < 4; ++i)
        monsters.push_back(Spawn(i % 3, 10 + 6 * i, 10 + 3 * i));
    for (Unit* m : monsters)
        ASSERT_NE(m, nullptr);
    // The seed is fixed so that a failing step number can be reached again by running the same
    // build.
    std::mt19937 rng(20261227);
    const std::uint32_t modes[] = {MONMODE_NEUTRAL, MONMODE_WALK,      MONMODE_GET_HIT, MONMODE_ATTACK1,
                                   MONMODE_BLOCK,   MONMODE_KNOCKBACK, MONMODE_RUN,     MONMODE_SKILL4};
    const CombatHooks& hooks = CombatGetHooks();
    for (int step = 0; step < 600; ++step)
    {
        Unit* m = monsters[rng() % monsters.size()];
        const bool living = m->mode != MONMODE_DEATH && m->mode != MONMODE_DEAD;
        // Of the eight draws two change the mode, one plays a hit, one may kill (a further one in
        // four), one changes the class, and the remaining three let 1 to 6 frames pass.
        switch (rng() % 8)
        {
        case 0:
        case 1:
            if (living)
                hooks.setMonsterMode(Game(), m, modes[rng() % std::size(modes)], rng() % 2 ? player : nullptr);
            break;
        case 2:
            if (living)
            {
                hooks.setHitReaction(m, MONSTER_HIT_WITHOUT_GET_HIT);
                hooks.setMonsterMode(Game(), m, MONMODE_GET_HIT, player);
            }
            break;
        case 3:
            if (living && rng() % 4 == 0)
                SUnitDmgKillUnit(Game(), m, player, 0);
            break;
        case 4:
            // The test arms the monster itself after a successful class change, so the check below
            // covers the two calls together, not the change alone.
            if (living && MonsterChangeClass(Game(), m, rng() % 3, MONMODE_NEUTRAL))
                MonsterRearmAi(Game(), m);
            break;
        default:
            Frames(1 + static_cast<int>(rng() % 6));
            break;
        }
        // All four are checked, not just the one picked, because running frames moves every
        // monster on.
        for (Unit* u : monsters)
            if (u->mode == MONMODE_NEUTRAL)
            {
                ASSERT_GT(CountEvents(u, MONSTER_EVENT_AI), 0) << "step " << step << " monster " << u->unitId;
            }
        ASSERT_EQ(AiCountFrozenMonsters(Game()), 0) << "step " << step;
    }
}

TEST_F(MonsterModelCheckTest, TheInvariantNamesAFrozenMonsterUntilItIsDormantOrArmed)
{
    Unit* a = Spawn(0, 10, 10);
    Unit* b = Spawn(0, 16, 10);
    Unit* dying = Spawn(0, 22, 10);
    ASSERT_TRUE(a && b && dying);
    EXPECT_EQ(AiCountFrozenMonsters(Game()), 0);
    EXPECT_EQ(AiCountFrozenMonsters(nullptr), 0);
    EventRemoveUnitEvents(Game(), a, MONSTER_EVENT_AI, 0);
    EventRemoveUnitEvents(Game(), b, MONSTER_EVENT_AI, 0);
    SUnitDmgKillUnit(Game(), dying, nullptr, 0);
    // The killed monster has no events left either, yet the count below stays at 2: only a and b,
    // still in neutral, are frozen.
    EventClearUnitEvents(Game(), dying);
    std::vector<std::uint32_t> ids;
    EXPECT_EQ(AiCountFrozenMonsters(Game(), &ids), 2);
    // Sorting makes the comparison independent of the order in which the ids are collected; a was
    // spawned before b and is expected to have the lower id.
    std::sort(ids.begin(), ids.end());
    EXPECT_EQ(ids, (std::vector<std::uint32_t>{a->unitId, b->unitId}));
    // A movement skill's hold and the dormant mark each excuse it; arming clears the mark.
    StatesSetUnitState(a, SUNIT_STATE_MOVE_SKILL, 1);
    AiSetDormant(b, 1);
    EXPECT_EQ(AiCountFrozenMonsters(Game()), 0);
    // Without the hold a is frozen again, as its event was never put back, while b now has one.
    // The final count of 1 is therefore a.
    StatesSetUnitState(a, SUNIT_STATE_MOVE_SKILL, 0);
    MonsterRearmAi(Game(), b);
    EXPECT_FALSE(AiIsDormant(b));
    EXPECT_EQ(AiCountFrozenMonsters(Game()), 1);
}

TEST_F(MonsterModelCheckTest, AClientInTheRoomIsSentTheMonsterAndSeesItDie)
{
    GameClient* c = Client(1);
    ASSERT_NE(c, nullptr);
    c->state = CLIENT_IN_GAME;
    Unit* player = Player(14, 10);
    c->playerUnit = player;
    ClientsChangeRooms(Game(), c, rooms_[0]);
    Unit* m = Spawn(0, 10, 10);
    ASSERT_NE(m, nullptr);
    net_.sent.clear();
    GameRunLocalFrame();
    // Reads the sent messages anew at each call, so after the list is cleared it sees only later
    // ones.
    const auto adds = [&]
    {
        std::vector<std::vector<std::uint8_t>> out;
        for (const auto& msg : MessagesTo(1))
            if (msg[0] == SCMD_ADD_MONSTER)
                out.push_back(msg);
        return out;
    };
    const auto added = adds();
    ASSERT_EQ(added.size(), 1u);
    // The fields are little-endian: the id in bytes 1 to 4, the class in 5 and 6, x in 7 and 8.
    // Byte 11 is life in 128ths, so 128 is full.
    EXPECT_EQ(added[0][1] | added[0][2] << 8 | added[0][3] << 16 | added[0][4] << 24, m->unitId);
    EXPECT_EQ(added[0][5] | added[0][6] << 8, 0) << "the class";
    EXPECT_EQ(added[0][7] | added[0][8] << 8, 10);
    EXPECT_EQ(added[0][11], 128) << "full life";
    EXPECT_EQ(StatsGetUnitBaseStat(m, kStatShotCount, 0), (10 + 10) & 0xFFFF)
        << "the shot count starts where the client's copy starts";
    net_.sent.clear();
    SUnitDmgKillUnit(Game(), m, player, 0);
    EXPECT_EQ(m->mode, MONMODE_DEATH);
    // The limit of 200 frames keeps a monster that never finishes dying from hanging the test; the
    // check after the loop then fails.
    for (int i = 0; i < 200 && m->mode != MONMODE_DEAD; ++i)
        GameRunLocalFrame();
    EXPECT_EQ(m->mode, MONMODE_DEAD);
    EXPECT_TRUE(adds().empty()) << "seen once";
}
} // namespace
