// Warps on a generated act: the sample caves are linked by warps, whose units the special
// rooms' warp cells make and which appear when a room is populated.
#include "levels/drlg/drlg.h"
#include "levels/drlg/drlg_room.h"
#include "levels/drlg/drlg_status.h"
#include "model/units/unit_modes.h"
#include "model/units/unit_search.h"
#include "platform/byte_order.h"
#include "players/generated_act_fixture.h"
#include "server/game_flow_messages.h"
#include "server/message_blocks.h"
#include "server/move_messages.h"
#include "server/game/server_frame.h"
#include "server/players/player_warps.h"
#include "server/unit_warps.h"
#include "tables/levels.h"

namespace
{
class WarpTest : public GeneratedActTest
{
  protected:
    // The room of a level that its generator marked with the link towards the other level
    // (the caves' special rooms carry a marked warp cell), built and populated, so that its
    // warp unit exists; the ids of the warp and of the warp back out.
    DungeonRoom* LinkLevels(std::int32_t from, std::int32_t to, std::int32_t* warpId, std::int32_t* backId)
    {
        const int k = Slot(from, to, warpId);
        const int back = Slot(to, from, backId);
        if (k < 0 || back < 0)
            return nullptr;
        // The rooms across get their links as the act's status update would, once near a client.
        for (DrlgRoomRecord* r = DrlgGetLevel(act_->drlg, to)->firstRoom; r; r = r->nextInLevel)
            if ((r->flags & (DRLG_ROOM_LINK_FLAG0 << back)) && !DrlgComputeNearRooms(act_->pool, r))
                return nullptr;
        for (DrlgRoomRecord* r = DrlgGetLevel(act_->drlg, from)->firstRoom; r; r = r->nextInLevel)
            if (r->flags & (DRLG_ROOM_LINK_FLAG0 << k))
            {
                if (!DrlgComputeNearRooms(act_->pool, r))
                    return nullptr;
                DungeonRoom* room = DrlgRoomEnsureBuilt(r);
                if (room)
                    GamePopulateRoom(Game(), room);
                return room;
            }
        return nullptr;
    }
    // The level's link slot towards the other level that has a warp, or -1.
    int Slot(std::int32_t levelId, std::int32_t toLevel, std::int32_t* warpId)
    {
        DrlgLevel* level = DrlgGetLevel(act_->drlg, levelId);
        if (!level || (!level->firstRoom && !DrlgInitLevel(level)))
            return -1;
        std::int32_t links[DRLG_LINK_DIRECTIONS];
        DrlgGetLevelLinks(act_->drlg, levelId, links);
        for (int k = 0; k < DRLG_LINK_DIRECTIONS; ++k)
            if (links[k] == toLevel && DrlgGetLevelWarpId(level, k) != DRLG_NO_WARP)
            {
                *warpId = DrlgGetLevelWarpId(level, k);
                return k;
            }
        return -1;
    }

    // A standing player of client 1 in a generated room.
    Unit* PlayerAt(DungeonRoom* room, std::int32_t x, std::int32_t y)
    {
        Unit* u = SUnitCreateUnit(UNIT_PLAYER, 1, x, y, Game(), room, SUNIT_CREATE_PLACE, PLRMODE_STAND, 0);
        if (!u)
            return nullptr;
        StatsSetUnitStat(u, kVelocityPercent, 100, 0);
        StatsSetUnitStat(u, 6, 100 << 8, 0);
        StatsSetUnitStat(u, 7, 100 << 8, 0);
        GameClient* client = Client(1);
        client->playerUnit = u;
        client->state = CLIENT_IN_GAME;
        return u;
    }
};

TEST_F(WarpTest, APlayerTakesACaveWarpAndWalksOutBesideTheWarpBack)
{
    std::int32_t warpId = 0, backId = 0;
    DungeonRoom* room = LinkLevels(8, 9, &warpId, &backId);
    ASSERT_NE(room, nullptr) << DungeonGetLastError();
    Unit* warp = SUnitFindTileUnit(room, static_cast<std::uint32_t>(warpId));
    ASSERT_NE(warp, nullptr) << "the warp's unit is spawned from the room's presets";

    Unit* player = PlayerAt(room, UnitsGetX(warp), UnitsGetY(warp) + 2);
    ASSERT_NE(player, nullptr);
    ASSERT_LT(UnitsGetDistanceToPoint(player, UnitsGetX(warp), UnitsGetY(warp)), 5) << "near enough to use it";
    ASSERT_NE(player, nullptr);
    net_.sent.clear();
    EXPECT_EQ(PlrMsgInteractWithUnit(player, UNIT_TILE, warp->unitId, 0, Game()), CCMD_DONE);
    DungeonRoom* now = UnitsGetRoom(player);
    ASSERT_NE(now, nullptr);
    EXPECT_EQ(DungeonGetLevelIdOfRoom(now), 9);
    const LvlWarpRecord* back = nullptr;
    Unit* across = SUnitGetWarpDestination(Game(), warp, &back);
    ASSERT_NE(across, nullptr);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(across->classId, static_cast<std::uint32_t>(backId));
    EXPECT_EQ(back->nId, backId);
    EXPECT_EQ(UnitsGetRoom(across), now);
    EXPECT_LE(UnitsGetDistanceToPoint(player, UnitsGetX(across), UnitsGetY(across)), 3);
    EXPECT_EQ(player->mode, static_cast<std::uint32_t>(PLRMODE_WALK));

    // The client hears of the new room and of the walk out, toward the exit direction.
    SCmdSendQueuedBlocks(Game(), Client(1));
    bool addRoom = false, walk = false;
    for (const auto& m : MessagesTo(1))
    {
        addRoom |= m[0] == SCMD_ADD_ROOM;
        if (m[0] == SCMD_UNIT_MODE_TO_XY && m.size() == 13 && ReadLe32(m.data() + 2) == player->unitId)
            walk = (m[7] | m[8] << 8) == UnitsGetX(player) + back->nExitWalkX &&
                   (m[9] | m[10] << 8) == UnitsGetY(player) + back->nExitWalkY;
    }
    EXPECT_TRUE(addRoom);
    EXPECT_TRUE(walk);
}

TEST_F(WarpTest, AWarpThatLeadsNowhereIsRefusedAndThePlayerStays)
{
    std::int32_t warpId = 0, backId = 0;
    DungeonRoom* room = LinkLevels(8, 9, &warpId, &backId);
    ASSERT_NE(room, nullptr) << DungeonGetLastError();
    const std::int32_t x = room->subtileRect.x + 10, y = room->subtileRect.y + 10;
    // A warp unit of an id the room has no link for.
    Unit* stray = SUnitCreateUnit(UNIT_TILE, 255, x, y, Game(), room, SUNIT_CREATE_PLACE, 0, 0);
    ASSERT_NE(stray, nullptr);
    Unit* player = PlayerAt(room, x, y + 2);
    ASSERT_NE(player, nullptr);
    EXPECT_EQ(SUnitUseWarp(Game(), player, stray), 0);
    EXPECT_EQ(UnitsGetRoom(player), room);
    EXPECT_EQ(SUnitUseWarp(Game(), player, nullptr), 0);
    EXPECT_EQ(SUnitUseWarp(Game(), player, player), 0) << "only a warp unit warps";
}

TEST_F(WarpTest, EveryCaveWarpLeadsToTheWarpBack)
{
    // The wilderness's cave mouth (level 3) and the caves' way up are one such pair.
    const std::int32_t pairs[][2] = {{3, 8}, {8, 3}, {8, 9}, {9, 8}, {9, 10}, {10, 9}};
    for (const auto& pair : pairs)
    {
        SCOPED_TRACE(std::to_string(pair[0]) + " to " + std::to_string(pair[1]));
        std::int32_t warpId = 0, backId = 0;
        DungeonRoom* room = LinkLevels(pair[0], pair[1], &warpId, &backId);
        ASSERT_NE(room, nullptr) << DungeonGetLastError();
        Unit* warp = SUnitFindTileUnit(room, static_cast<std::uint32_t>(warpId));
        ASSERT_NE(warp, nullptr);
        const LvlWarpRecord* back = nullptr;
        Unit* across = SUnitGetWarpDestination(Game(), warp, &back);
        ASSERT_NE(across, nullptr);
        EXPECT_EQ(across->classId, static_cast<std::uint32_t>(backId));
        EXPECT_EQ(DungeonGetLevelIdOfRoom(UnitsGetRoom(across)), pair[1]);
    }
}
} // namespace
