// The player's own commands: attribute points, call-out sounds, a movie's end, dropping gold,
// skill hotkeys, the quest log's read mark and using an item on an object.
#include "commands_fixture.h"

#include "model/skills/skill_list.h"
#include "server/trade/player_death.h"
#include "tables/skills.h"
#include "tables/quest_record.h"

namespace
{
// Feeds raw command bytes to the server for a player standing at (10, 10) and checks the returned
// status together with the state the command may change. Cmd packs an id byte and then the low
// wordSize bytes of each word, lowest byte first, so id 0x3F with the 2-byte word 24 becomes 3F 18
// 00. The fixture's Run takes those bytes and returns the status. Table rows in a test share one
// player, so a row starts from what the previous one left unless the loop resets it.
std::vector<std::uint8_t> Cmd(std::uint8_t id, std::initializer_list<std::uint32_t> words, int wordSize = 4)
{
    std::vector<std::uint8_t> m{id};
    for (std::uint32_t w : words)
        for (int i = 0; i < wordSize; ++i)
            m.push_back(static_cast<std::uint8_t>(w >> (8 * i)));
    return m;
}

TEST_F(CommandTest, StatPointsAreSpentUntilNoneIsLeft)
{
    Unit* p = MakePlayer(10, 10, Client(1));
    const struct
    {
        // repeat counts the raises after the first: 4 asks for five. From three free points, three
        // succeed, the fourth is refused and ends the command, and the three already made stay.
        std::uint8_t stat, repeat;
        std::int32_t free;
        int status;
        std::int32_t gained, left;
    } cases[] = {
        {2, 4, 5, CCMD_DONE, 5, 0},         // five raises from five points
        {2, 4, 3, CCMD_OUT_OF_RANGE, 3, 0}, // stops at the first refusal
        {2, 0, 0, CCMD_OUT_OF_RANGE, 0, 0}, // none left
        {4, 0, 3, CCMD_OUT_OF_RANGE, 0, 3}, // a stat that takes no points
        {16, 0, 3, CCMD_REFUSED, 0, 3},     // beyond the stats a client may name
        {0, 100, 3, CCMD_REFUSED, 0, 3},    // beyond the repeat count
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << int(c.stat) << " x" << int(c.repeat) + 1 << " from " << c.free);
        // Stat 4 is the pool of free points. It is refilled for each row, while the raised stat
        // keeps growing, so the gain is measured against before.
        StatsSetUnitStat(p, 4, c.free, 0);
        // The rows naming stat 4 or 16 watch stat 2 instead: stat 4 is the pool itself, which the
        // last check covers.
        const std::int32_t before = StatsGetUnitBaseStat(p, c.stat < 4 ? c.stat : 2, 0);
        EXPECT_EQ(Run(p, {0x3A, c.stat, c.repeat}), c.status);
        EXPECT_EQ(StatsGetUnitBaseStat(p, c.stat < 4 ? c.stat : 2, 0) - before, c.gained);
        EXPECT_EQ(StatsGetUnitBaseStat(p, 4, 0), c.left);
    }
}

TEST_F(CommandTest, CallOutSoundsAreTheClassRangeOnlyAndNeverPileUp)
{
    Unit* p = MakePlayer(10, 10, Client(1));
    // 24 and 33 lie just outside the accepted range, 25 and 32 are its two ends.
    EXPECT_EQ(Run(p, Cmd(0x3F, {24}, 2)), CCMD_REFUSED);
    EXPECT_EQ(Run(p, Cmd(0x3F, {33}, 2)), CCMD_REFUSED);
    EXPECT_FALSE(p->flags & UNITFLAG_SOUND_QUEUED);
    EXPECT_EQ(Run(p, Cmd(0x3F, {25}, 2)), CCMD_DONE);
    EXPECT_TRUE(p->flags & UNITFLAG_SOUND_QUEUED);
    EXPECT_EQ(p->pendingSound, 25);
    // 32 is a valid sound, so only the pending one can turn it away. No frame runs in between to
    // send the first.
    EXPECT_EQ(Run(p, Cmd(0x3F, {32}, 2)), CCMD_NOT_FOUND) << "the first is still pending";
    EXPECT_EQ(p->pendingSound, 25);
}

TEST_F(CommandTest, AMovieEndClearsOnlyTheBusyWord)
{
    Unit* p = MakePlayer(10, 10, Client(1));
    EXPECT_EQ(Run(p, {0x48}), CCMD_OUT_OF_RANGE);
    // The status depends on this word alone: zero gives CCMD_OUT_OF_RANGE, so it is set by hand
    // before the end can succeed.
    UnitsGetTypeData(p)->busy = 1;
    EXPECT_EQ(Run(p, {0x48}), CCMD_DONE);
    EXPECT_EQ(UnitsGetTypeData(p)->busy, 0u);
    EXPECT_EQ(Run(p, {0x48}), CCMD_OUT_OF_RANGE) << "a second end finds nothing to clear";
}

TEST_F(CommandTest, GoldIsDroppedWithinWhatIsCarriedAndTheLevelLimit)
{
    Unit* p = MakePlayer(10, 10, Client(1));
    StatsSetUnitStat(p, PLRSTAT_LEVEL, 1, 0);
    StatsSetUnitStat(p, PLRSTAT_GOLD, 5000, 0);
    const struct
    {
        std::uint32_t id;
        std::int32_t amount;
        int status;
        std::int32_t left;
    } cases[] = {
        {p->unitId + 1, 100, CCMD_REFUSED, 5000},                                        // someone else's gold
        {p->unitId, -1, CCMD_REFUSED, 5000},      {p->unitId, 5001, CCMD_REFUSED, 5000}, // more than carried
        {p->unitId, 0, CCMD_DONE, 5000},          {p->unitId, 2000, CCMD_DONE, 3000},
    };
    // The gold is not reset between rows: the refusals and the drop of 0 leave 5000, and the last
    // row takes 2000 of it. The amount -1 travels as 0xFFFFFFFF.
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.amount);
        EXPECT_EQ(Run(p, Cmd(0x50, {c.id, static_cast<std::uint32_t>(c.amount)})), c.status);
        EXPECT_EQ(StatsGetUnitStat(p, PLRSTAT_GOLD, 0), c.left);
    }
    // Beyond the level's limit: a level-1 player never holds more than 10,000 to drop.
    StatsSetUnitStat(p, PLRSTAT_GOLD, 10000, 0);
    EXPECT_EQ(Run(p, Cmd(0x50, {p->unitId, 10001})), CCMD_REFUSED);
    EXPECT_EQ(Run(p, Cmd(0x50, {p->unitId, 10})), CCMD_DONE);
    EXPECT_EQ(StatsGetUnitStat(p, PLRSTAT_GOLD, 0), 9990);
}

TEST_F(CommandTest, HotkeysNameKnownSkillsOrNone)
{
    GameClient* client = Client(1);
    Unit* p = MakePlayer(10, 10, client);
    UnitsGetTypeData(p)->client = client; // as the join sets it
    p->skills = SkillsAllocList(0);
    ASSERT_NE(SkillsAddSkillRecord(p, 0), nullptr);
    const std::uint32_t count = static_cast<std::uint32_t>(DataTblsGetSkillsCount());
    // The skill takes the low 15 bits, the side bit 15 and the slot the bits from 16 up: skill 0,
    // left, slot 4 gives 0x48000. The last row's 0x100000 would be slot 16, one past the end.
    auto packed = [](std::uint32_t skill, std::uint32_t left, std::uint32_t slot)
    { return skill | left << 15 | slot << 16; };
    const struct
    {
        std::uint32_t packed, item;
        int status;
        int slot;
        std::uint16_t skill;
        std::uint8_t side;
    } cases[] = {
        {packed(0, 1, 4), 0xFFFFFFFF, CCMD_DONE, 4, 0, 1},
        {packed(count + 1, 0, 5), 0x1234, CCMD_DONE, 5, 65535, 0}, // past the table: no skill
        {packed(count, 0, 6), 0xFFFFFFFF, CCMD_REFUSED, 6, 65535, 0},
        {packed(1, 0, 6), 0xFFFFFFFF, CCMD_REFUSED, 6, 65535, 0}, // a skill the player lacks
        {packed(0, 0, 6), 0x1234, CCMD_REFUSED, 6, 65535, 0},     // not from that item
        {0x100000, 0xFFFFFFFF, CCMD_REFUSED, 0, 65535, 0},        // beyond the packed value
    };
    // A refused row must leave its slot untouched, which is why slot 6 is still expected empty
    // (65535) after three attempts.
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << std::hex << c.packed);
        EXPECT_EQ(Run(p, Cmd(0x51, {c.packed, c.item})), c.status);
        EXPECT_EQ(client->hotkeys[c.slot].skill, c.skill);
        EXPECT_EQ(client->hotkeys[c.slot].side, c.side);
    }
    // This slot was sent with item 0x1234, which is dropped along with the unknown skill.
    EXPECT_EQ(client->hotkeys[5].itemId, 0xFFFFFFFFu) << "an empty slot names no item";
    SkillsFreeList(p);
}

TEST_F(CommandTest, TheQuestLogMarksAQuestReadInTheGamesDifficulty)
{
    Unit* p = MakePlayer(10, 10, Client(1));
    Game()->difficulty = 1;
    PlayerData* data = UnitsGetTypeData(p);
    // Quest numbers run from 0, so the count itself is the first one out of range.
    EXPECT_EQ(Run(p, Cmd(0x58, {QUEST_NORMALISED_COUNT}, 2)), CCMD_OUT_OF_RANGE);
    EXPECT_EQ(Run(p, Cmd(0x58, {7}, 2)), CCMD_DONE);
    EXPECT_TRUE(QuestRecordTestFlag(data->quests[1], 7, 12));
    EXPECT_FALSE(QuestRecordTestFlag(data->quests[0], 7, 12));
}

TEST_F(CommandTest, AnItemOnAnObjectNeedsTheObjectNearAndTheItemOnTheCursor)
{
    Unit* p = MakePlayer(10, 10, Client(1));
    Unit* far = SUnitCreateUnit(UNIT_OBJECT, 0, 70, 10, Game(), RoomAt(70), SUNIT_CREATE_PLACE, 0, 0);
    Unit* near = SUnitCreateUnit(UNIT_OBJECT, 0, 14, 10, Game(), RoomAt(14), SUNIT_CREATE_PLACE, 0, 0);
    ASSERT_TRUE(far && near);
    // The second word is the object's id, the third the item's and the fourth the kind. An unknown
    // id and an object 60 units away give the same status.
    EXPECT_EQ(Run(p, Cmd(0x44, {0, 0xABCDEF, 0, 3})), CCMD_NOT_FOUND);
    EXPECT_EQ(Run(p, Cmd(0x44, {0, far->unitId, 0, 3})), CCMD_NOT_FOUND);
    EXPECT_EQ(Run(p, Cmd(0x44, {0, near->unitId, 0, 4})), CCMD_OUT_OF_RANGE) << "a kind it does not know";
    EXPECT_EQ(Run(p, Cmd(0x44, {0, near->unitId, 77, 3})), CCMD_REFUSED) << "no such item on the cursor";
    EXPECT_EQ(Run(p, Cmd(0x44, {0, near->unitId, 0, 0x10002})), CCMD_DONE) << "the kind is the low word";
}
} // namespace
