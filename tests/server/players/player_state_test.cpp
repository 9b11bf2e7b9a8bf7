#include "commands_fixture.h"

#include "model/stats/stat_chains.h"
#include "model/stats/stat_list.h"
#include "server/stat_messages.h"
#include "util/bit_buffer.h"

namespace
{
// A modifier list of the state on the player that ends the given number of frames from now.
void AddTimedList(SGAMEDATA* game, Unit* player, std::uint32_t state, std::int32_t framesLeft, std::int32_t stat,
                  std::int32_t value)
{
    StatList* list = StatsAllocList(0, STATLIST_EXPIRES, static_cast<std::int32_t>(game->frameCount) + framesLeft,
                                    UNIT_PLAYER, player->unitId);
    StatsSetState(list, state);
    if (stat >= 0)
        StatsSetStatInList(list, stat, value, 0);
    StatsAddListToUnit(player, list, 1);
}

struct Percents
{
    int lifePercent = -1, manaPercent = -1;
};

class PlayerStateTest : public CommandTest
{
  protected:
    static Percents SentPercents(GameClient* c);
};

Percents PlayerStateTest::SentPercents(GameClient* c)
{
    Percents p;
    for (auto& m : Queued(c))
        if (m[0] == SCMD_PLAYER_STATUS_PACKED)
        {
            BitBuffer bits;
            BitBufferInit(&bits, m.data(), static_cast<std::uint32_t>(m.size()));
            BitBufferReadBits(&bits, 8 + 15 * 3);
            p.lifePercent = static_cast<int>(BitBufferReadBits(&bits, 7));
            p.manaPercent = static_cast<int>(BitBufferReadBits(&bits, 7));
        }
    return p;
}

// The status tells the life and mana a running heal or recovery will reach when it ends.
TEST_F(PlayerStateTest, StatusCarriesTheLifeAndManaTheRunningPotionsWillReach)
{
    GameClient* c = Client(1);
    Unit* p = MakePlayer(10, 10, c); // class 1, ManaRegen 24 in the sample table
    Game()->frameCount = 500;
    StatsSetUnitStat(p, 6, 50 << 8, 0);
    StatsSetUnitStat(p, 9, 100 << 8, 0);
    StatsSetUnitStat(p, 8, 20 << 8, 0);

    // Nothing running: both travel as 0 and only the plain status goes.
    PlrMsgSendPlayerState(Game(), c, p, 1);
    EXPECT_EQ(SentPercents(c).lifePercent, -1);
    SCmdFreeBlocks(c);

    // A point a frame for 30 frames from 50 of 100 life: 80 %. Mana: the period is 24 x 25
    // frames, so (100 x max(1, 25600 / 600)) / 100 = 42 per frame; (30 x 42 + 5120) x 100 /
    // 25600 = 24 %.
    AddTimedList(Game(), p, 100, 30, 74, 1 << 8);
    AddTimedList(Game(), p, 106, 30, -1, 0);
    PlrMsgSendPlayerState(Game(), c, p, 1);
    Percents sent = SentPercents(c);
    EXPECT_EQ(sent.lifePercent, 80);
    EXPECT_EQ(sent.manaPercent, 24);
    SCmdFreeBlocks(c);

    // A heal that would overshoot caps at 100; one past its end frame does not wrap.
    StatList* heal = StatsGetModifierList(p, 100);
    StatsSetStatInList(heal, 74, 1000 << 8, 0);
    PlrMsgSendPlayerState(Game(), c, p, 1);
    EXPECT_EQ(SentPercents(c).lifePercent, 100);
    SCmdFreeBlocks(c);
    StatsSetExpireFrame(heal, static_cast<std::int32_t>(Game()->frameCount) - 10);
    PlrMsgSendPlayerState(Game(), c, p, 1);
    EXPECT_EQ(SentPercents(c).lifePercent, 0);
}
} // namespace
