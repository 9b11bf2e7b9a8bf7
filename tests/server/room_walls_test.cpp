// Walls on a generated act: a room's collision map takes its tiles' subtile flags as the
// room is built, so players walk round the sample town's walls, never through them.
#include "levels/drlg.h"
#include "levels/drlg_room.h"
#include "levels/drlg_status.h"
#include "levels/tile_projects.h"
#include "players/generated_act_fixture.h"

#include <optional>

namespace
{
class RoomWallsTest : public GeneratedActTest
{
  protected:
    // Every room of the act's town, built with its near rooms.
    std::vector<DungeonRoom*> TownRooms()
    {
        std::vector<DungeonRoom*> rooms;
        DrlgLevel* level = DrlgGetLevel(act_->drlg, DungeonGetTownLevelId(0));
        if (!level || (!level->firstRoom && !DrlgInitLevel(level)))
            return rooms;
        for (DrlgRoomRecord* r = level->firstRoom; r; r = r->nextInLevel)
            if (!DrlgComputeNearRooms(act_->pool, r))
                return {};
        for (DrlgRoomRecord* r = level->firstRoom; r; r = r->nextInLevel)
            if (DungeonRoom* room = DrlgRoomEnsureBuilt(r))
                rooms.push_back(room);
        return rooms;
    }
    static bool Walled(DungeonRoom* room, std::int32_t x, std::int32_t y)
    {
        return CollisnGetMaskAt(room, x, y, 0x01) != 0;
    }
    struct Crossing
    {
        DungeonRoom* room;
        std::int32_t fromX, toX, y;
    };
    // A row where a free stretch meets a wall at least two subtiles thick with free ground
    // beyond it: walking straight along the row would cross the wall.
    static std::optional<Crossing> FindCrossing(const std::vector<DungeonRoom*>& rooms)
    {
        for (DungeonRoom* room : rooms)
        {
            const DrlgRect& s = room->subtileRect;
            for (std::int32_t y = s.y + 2; y < s.y + s.height - 2; ++y)
                for (std::int32_t x = s.x + 3; x < s.x + s.width - 1; ++x)
                {
                    if (Walled(room, x - 1, y) || Walled(room, x - 2, y) || Walled(room, x - 3, y) ||
                        !Walled(room, x, y) || !Walled(room, x + 1, y))
                        continue;
                    std::int32_t beyond = x + 2;
                    while (beyond < x + 20 && Walled(room, beyond, y))
                        ++beyond;
                    if (!Walled(room, beyond, y) && !Walled(room, beyond + 1, y) &&
                        CollisnGetMaskAt(room, beyond + 1, y, 0xFFFF) != COLLISN_OUTSIDE)
                        return Crossing{room, x - 3, beyond + 1, y};
                }
        }
        return std::nullopt;
    }
};

TEST_F(RoomWallsTest, EachRoomsMapHoldsItsTilesFlagsAndOnlyThose)
{
    const std::vector<DungeonRoom*> rooms = TownRooms();
    ASSERT_FALSE(rooms.empty()) << DungeonGetLastError();
    int walled = 0;
    for (DungeonRoom* room : rooms)
    {
        const CollisionMap* map = DungeonGetRoomCollisionMap(room);
        ASSERT_NE(map, nullptr);
        // What the tile lists say each subtile of the room holds, from the tile data alone.
        std::vector<std::uint8_t> expected(static_cast<std::size_t>(map->subW * map->subH), 0);
        using ListFn = TileEntry* (*)(const DungeonRoom*, std::uint32_t*);
        for (ListFn list :
             {ListFn{DungeonGetRoomTileList1}, ListFn{DungeonGetRoomTileList2}, ListFn{DungeonGetRoomTileList3}})
        {
            std::uint32_t count = 0;
            const TileEntry* entries = list(room, &count);
            for (std::uint32_t i = 0; i < count; ++i)
            {
                const TileEntry& e = entries[i];
                const std::uint8_t* flags = e.tile ? TileProjectsGetSubtileFlags(e.tile) : nullptr;
                std::uint8_t whole = 0;
                if (e.flags & 0x02)
                    whole |= 0x10;
                if (e.flags & 0x40)
                    whole |= 0x01;
                if (e.flags & 0x80)
                    whole |= 0x04;
                for (int r = 0; r < 5; ++r)
                    for (int c = 0; c < 5; ++c)
                    {
                        const std::int32_t x = (room->tileRect.x + e.tileX) * 5 + c - map->subX;
                        const std::int32_t y = (room->tileRect.y + e.tileY) * 5 + r - map->subY;
                        if (x < 0 || y < 0 || x >= map->subW || y >= map->subH)
                            continue;
                        expected[static_cast<std::size_t>(y * map->subW + x)] |=
                            static_cast<std::uint8_t>((flags ? flags[(4 - r) * 5 + c] : 0) | whole);
                    }
            }
        }
        for (std::int32_t y = 0; y < map->subH; ++y)
            for (std::int32_t x = 0; x < map->subW; ++x)
            {
                const std::uint8_t want = expected[static_cast<std::size_t>(y * map->subW + x)];
                // Units may have stamped the high byte and 0x80; the tiles' bits are the rest.
                const std::uint16_t got =
                    CollisnGetMaskAt(room, map->subX + x, map->subY + y, 0x7F) & static_cast<std::uint16_t>(0x7F);
                ASSERT_EQ(got, want & 0x7F) << "subtile " << map->subX + x << "," << map->subY + y;
                walled += (want & 0x01) != 0;
            }
    }
    EXPECT_GT(walled, 0) << "the sample town has walls";
}

TEST_F(RoomWallsTest, APlayerWalkingAtAWallNeverStandsInIt)
{
    const std::vector<DungeonRoom*> rooms = TownRooms();
    ASSERT_FALSE(rooms.empty()) << DungeonGetLastError();
    const std::optional<Crossing> crossing = FindCrossing(rooms);
    ASSERT_TRUE(crossing) << "the sample town has a wall with ground on both sides";
    DungeonRoom* room = crossing->room;
    Unit* p = SUnitCreateUnit(UNIT_PLAYER, 1, crossing->fromX, crossing->y, Game(), room, SUNIT_CREATE_PLACE,
                              PLRMODE_STAND, 0);
    ASSERT_NE(p, nullptr);
    StatsSetUnitStat(p, kVelocityPercent, 100, 0);
    StatsSetUnitStat(p, 6, 100 << 8, 0);
    StatsSetUnitStat(p, 7, 100 << 8, 0);
    GameClient* client = Client(1);
    client->playerUnit = p;
    client->state = CLIENT_IN_GAME;
    ASSERT_FALSE(Walled(UnitsGetRoom(p), UnitsGetX(p), UnitsGetY(p)));

    Run(p, Point(0x01, crossing->toX, crossing->y));
    for (int frame = 0; frame < 400; ++frame)
    {
        Frames(1);
        ASSERT_FALSE(Walled(UnitsGetRoom(p), UnitsGetX(p), UnitsGetY(p)))
            << "frame " << frame << " at " << UnitsGetX(p) << "," << UnitsGetY(p);
    }
    // Either the path went round the wall or the walk stopped on this side of it.
    const bool arrived = UnitsGetX(p) == crossing->toX && UnitsGetY(p) == crossing->y;
    const bool short_of_wall = UnitsGetX(p) < crossing->fromX + 3;
    EXPECT_TRUE(arrived || short_of_wall || UnitsGetY(p) != crossing->y)
        << "ended at " << UnitsGetX(p) << "," << UnitsGetY(p);
}
} // namespace
