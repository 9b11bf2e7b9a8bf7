// The monster mode forms: each written length against the transport's table, and the fields
// the builders take from the monster itself (path type, speed, step limit, sidestep points).
#include "commands_fixture.h"

#include "model/paths/dynamic_path.h"
#include "net/net_core.h"
#include "platform/byte_order.h"
#include "server/move_messages.h"
#include "tables/monsters/monsters.h"

namespace
{
class MonsterFormTest : public CommandTest
{
  protected:
    // A placed monster of the first enabled class, with a path.
    Unit* MakeMonster(int x, int y)
    {
        for (std::int32_t c = 0; c < DataTblsGetMonStatsCount(); ++c)
        {
            const MonStatsRecord* row = DataTblsGetMonStatsRecord(c);
            if (!row || !(row->dwFlags & MONSTATS_FLAG_ENABLED))
                continue;
            Unit* m = SUnitCreateUnit(UNIT_MONSTER, static_cast<std::uint32_t>(c), x, y, Game(), RoomAt(x),
                                      SUNIT_CREATE_PLACE, 1, 0);
            if (m && !m->stats)
                StatsAllocUnitStatsEx(m, 0, nullptr, nullptr);
            return m;
        }
        return nullptr;
    }
    std::vector<std::vector<std::uint8_t>> Take(GameClient* c)
    {
        auto out = Queued(c);
        SCmdFreeBlocks(c);
        return out;
    }
};

TEST_F(MonsterFormTest, EveryFormHasTheTransportLengthAndItsFields)
{
    Unit* m = MakeMonster(10, 12);
    ASSERT_NE(m, nullptr) << "the sample monsters have an enabled class";
    GameClient* c = Client(1);
    ASSERT_EQ(c->game, Game());
    SCmdFreeBlocks(c);
    const std::uint32_t id = m->unitId;
    SCmdSendMonsterModeA(c, SCMD_MONSTER_PATH_TO_XY, id, 2, 30, 31, 7);
    SCmdSendMonsterModeAEx(c, SCMD_MONSTER_PATH_TO_XY, id, 13, 30, 31, 7, 0x55, 9);
    SCmdSendMonsterModeB(c, SCMD_MONSTER_PATH_TO_UNIT, id, 2, 0, 0x01020304, 7);
    SCmdSendMonsterModeBEx(c, SCMD_MONSTER_PATH_TO_UNIT, id, 13, 0, 0x01020304, 7, 0x55, 9);
    SCmdSendMonsterModeToXY(c, id, 5, 30, 31, 0x11, 0x22);
    SCmdSendMonsterModeToUnit(c, id, 5, 4, 0x0A0B0C0D, 0x11);
    SCmdSendMonsterModeToXYResync(c, id, 5, 30, 31, 0x11, 0x22, 10, 12);
    SCmdSendMonsterModeToUnitResync(c, id, 5, 4, 0x0A0B0C0D, 0x11, 10, 12);
    SCmdSendMonsterMode7(c, id, 10, 12, 96);
    const auto all = Take(c);
    const std::uint8_t ids[] = {0x67, 0x67, 0x68, 0x68, 0x69, 0x6A, 0x6B, 0x6C, 0x6D};
    const std::size_t lengths[] = {16, 16, 21, 21, 12, 12, 16, 16, 10};
    ASSERT_EQ(all.size(), std::size(ids));
    for (std::size_t i = 0; i < all.size(); ++i)
    {
        EXPECT_EQ(all[i][0], ids[i]) << i;
        EXPECT_EQ(all[i].size(), lengths[i]) << i; // Queued() splits by the transport's table
        EXPECT_EQ(ReadLe32(all[i].data() + 1), id) << i;
    }
    // Plain 0x67: the caller's point, extra 0; the extra-byte form carries the caller's bytes.
    EXPECT_EQ(ReadLe16(all[0].data() + 6), 30);
    EXPECT_EQ(all[0][10], 7);
    EXPECT_EQ(all[0][11], 0);
    EXPECT_EQ(all[1][11], 0x55);
    EXPECT_EQ(all[1][15], 9);
    // 0x68 starts at the monster's own position and names the target.
    EXPECT_EQ(ReadLe16(all[2].data() + 6), 10);
    EXPECT_EQ(ReadLe16(all[2].data() + 8), 12);
    EXPECT_EQ(ReadLe32(all[2].data() + 11), 0x01020304u);
    EXPECT_EQ(all[3][16], 0x55);
    EXPECT_EQ(all[3][20], 9);
    // The resync and unit forms.
    EXPECT_EQ(all[5][6], 4);
    EXPECT_EQ(ReadLe32(all[5].data() + 7), 0x0A0B0C0Du);
    EXPECT_EQ(ReadLe16(all[6].data() + 12), 10);
    EXPECT_EQ(ReadLe16(all[7].data() + 14), 12);
    EXPECT_EQ(all[8][9], 96);
}

TEST_F(MonsterFormTest, PathFieldsComeFromTheMonster)
{
    Unit* m = MakeMonster(10, 12);
    ASSERT_NE(m, nullptr);
    GameClient* c = Client(1);
    SCmdFreeBlocks(c);
    DynamicPath* path = UnitsGetPath(m);
    ASSERT_NE(path, nullptr);
    PathSetStepLimits(path, 14);
    PathPoint* points = PathGetPoints(path, nullptr);
    points[0] = {20, 21};
    points[1] = {25, 26};
    PathSetPointCount(path, 2);

    struct Case
    {
        std::int32_t pathType;
        std::int32_t speed;
        std::uint8_t sentA, sentB, sentBEx; // path type of 0x67, plain 0x68, extra-byte 0x68
        std::int16_t sentSpeed;
        bool endPoint; // 0x67 aims at the path's last point
    };
    const Case cases[] = {
        {8, 100, 11, 11, 11, 100, false},   // a run travels as 11 in every form
        {5, 40000, 1, 2, 5, 32767, true},   // sidestep: speed clamped high
        {6, -40000, 1, 2, 6, -32768, true}, // and low
        {3, 0, 3, 3, 3, 0, false},
    };
    for (const Case& k : cases)
    {
        PathSetType(path, k.pathType);
        StatsSetUnitStat(m, 67, k.speed, 0);
        SCmdSendMonsterModeA(c, SCMD_MONSTER_PATH_TO_XY, m->unitId, 2, 30, 31, 0);
        SCmdSendMonsterModeB(c, SCMD_MONSTER_PATH_TO_UNIT, m->unitId, 2, 0, 1, 0);
        SCmdSendMonsterModeBEx(c, SCMD_MONSTER_PATH_TO_UNIT, m->unitId, 2, 0, 1, 0, 0, 3);
        const auto all = Take(c);
        ASSERT_EQ(all.size(), 3u) << k.pathType;
        EXPECT_EQ(all[0][12], k.sentA) << k.pathType;
        EXPECT_EQ(all[1][17], k.sentB) << k.pathType;
        EXPECT_EQ(all[2][17], k.sentBEx) << k.pathType;
        EXPECT_EQ(static_cast<std::int16_t>(ReadLe16(all[0].data() + 13)), k.sentSpeed) << k.pathType;
        EXPECT_EQ(static_cast<std::int16_t>(ReadLe16(all[1].data() + 18)), k.sentSpeed) << k.pathType;
        EXPECT_EQ(ReadLe16(all[0].data() + 6), k.endPoint ? 25 : 30) << k.pathType;
        EXPECT_EQ(ReadLe16(all[0].data() + 8), k.endPoint ? 26 : 31) << k.pathType;
        EXPECT_EQ(all[0][15], 14) << "the plain form sends the path's step limit";
        EXPECT_EQ(all[2][20], 3) << "the extra-byte form the caller's";
    }

    // A monster the client's game no longer has is not sent.
    const std::uint32_t gone = m->unitId;
    SUnitRemoveUnit(Game(), m);
    SCmdSendMonsterModeA(c, SCMD_MONSTER_PATH_TO_XY, gone, 2, 30, 31, 0);
    SCmdSendMonsterModeBEx(c, SCMD_MONSTER_PATH_TO_UNIT, gone, 2, 0, 1, 0, 0, 3);
    EXPECT_TRUE(Take(c).empty());
}
} // namespace
