// Walls on a generated act: a room's collision map takes its tiles' subtile flags as the
// room is built, so players walk round the sample town's walls, never through them.
#include "levels/drlg/drlg.h"
#include "levels/drlg/drlg_room.h"
#include "levels/drlg/drlg_status.h"
#include "levels/tiles/tile_projects.h"
#include "players/generated_act_fixture.h"

#include <map>
#include <optional>
#include <utility>

namespace
{
class RoomWallsTest : public GeneratedActTest
{
  protected:
    // Every room of the level, built with its near rooms.
    std::vector<DungeonRoom*> LevelRooms(std::int32_t levelId)
    {
        std::vector<DungeonRoom*> rooms;
        DrlgLevel* level = DrlgGetLevel(act_->drlg, levelId);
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

    // What the rooms' tile entries alone say each subtile holds, by level subtile, read
    // from the tile data and never from a collision map.
    using TileBits = std::map<std::pair<std::int32_t, std::int32_t>, std::uint8_t>;
    static TileBits FromTiles(const std::vector<DungeonRoom*>& rooms)
    {
        TileBits bits;
        using ListFn = TileEntry* (*)(const DungeonRoom*, std::uint32_t*);
        for (DungeonRoom* room : rooms)
        {
            const DrlgRect& s = room->subtileRect;
            for (std::int32_t y = s.y; y < s.y + s.height; ++y)
                for (std::int32_t x = s.x; x < s.x + s.width; ++x)
                    bits.emplace(std::pair{x, y}, 0);
            for (ListFn list : {ListFn{DungeonGetRoomTileList1}, ListFn{DungeonGetRoomTileList2},
                                ListFn{DungeonGetRoomTileList3}})
            {
                std::uint32_t count = 0;
                const TileEntry* entries = list(room, &count);
                for (std::uint32_t i = 0; i < count; ++i)
                {
                    const TileEntry& e = entries[i];
                    const std::uint8_t* flags = e.tile ? TileProjectsGetSubtileFlags(e.tile) : nullptr;
                    std::uint8_t whole = 0;
                    whole |= (e.flags & 0x02) ? 0x10 : 0;
                    whole |= (e.flags & 0x40) ? 0x01 : 0;
                    whole |= (e.flags & 0x80) ? 0x04 : 0;
                    for (int r = 0; r < 5; ++r)
                        for (int c = 0; c < 5; ++c)
                        {
                            const std::int32_t x = (room->tileRect.x + e.tileX) * 5 + c;
                            const std::int32_t y = (room->tileRect.y + e.tileY) * 5 + r;
                            if (x < s.x || y < s.y || x >= s.x + s.width || y >= s.y + s.height)
                                continue;
                            bits[{x, y}] |=
                                static_cast<std::uint8_t>((flags ? flags[(4 - r) * 5 + c] : 0) | whole);
                        }
                }
            }
        }
        return bits;
    }
    static bool Walled(const TileBits& bits, std::int32_t x, std::int32_t y)
    {
        const auto at = bits.find({x, y});
        return at == bits.end() || (at->second & 0x01);
    }

    struct Crossing
    {
        std::int32_t fromX, wallX, toX, y;
    };
    // A row where free ground meets a wall at least two subtiles thick with free ground
    // beyond it: a straight walk along the row would cross the wall.
    static std::optional<Crossing> FindCrossing(const TileBits& bits)
    {
        for (const auto& [at, b] : bits)
        {
            const auto [x, y] = at;
            if (Walled(bits, x - 1, y) || Walled(bits, x - 2, y) || Walled(bits, x - 3, y) ||
                !Walled(bits, x, y) || !Walled(bits, x + 1, y) || bits.find({x, y}) == bits.end())
                continue;
            std::int32_t beyond = x + 2;
            while (beyond < x + 20 && Walled(bits, beyond, y) && bits.count({beyond, y}))
                ++beyond;
            if (!Walled(bits, beyond, y) && !Walled(bits, beyond + 1, y))
                return Crossing{x - 3, x, beyond + 1, y};
        }
        return std::nullopt;
    }
};

TEST_F(RoomWallsTest, EachRoomsMapHoldsItsTilesFlagsAndOnlyThose)
{
    // The town (a preset) and a cave level (a maze) of the sample act.
    for (std::int32_t levelId : {DungeonGetTownLevelId(0), 8})
    {
        SCOPED_TRACE(levelId);
        const std::vector<DungeonRoom*> rooms = LevelRooms(levelId);
        ASSERT_FALSE(rooms.empty()) << DungeonGetLastError();
        const TileBits bits = FromTiles(rooms);
        int walled = 0;
        for (const auto& [at, want] : bits)
        {
            DungeonRoom* room = DungeonFindRoomInAct(act_, at.first, at.second);
            ASSERT_NE(room, nullptr);
            ASSERT_NE(DungeonGetRoomCollisionMap(room), nullptr);
            // No units stand here: the tiles' bits are the whole mask.
            ASSERT_EQ(CollisnGetMaskAt(room, at.first, at.second, 0xFFFF), want)
                << "subtile " << at.first << "," << at.second;
            walled += (want & 0x01) != 0;
        }
        EXPECT_GT(walled, 0) << "the sample level has walls";
    }
}

TEST_F(RoomWallsTest, APlayerWalkingAtAWallNeverStandsInIt)
{
    const std::vector<DungeonRoom*> rooms = LevelRooms(DungeonGetTownLevelId(0));
    ASSERT_FALSE(rooms.empty()) << DungeonGetLastError();
    const TileBits bits = FromTiles(rooms);
    const std::optional<Crossing> crossing = FindCrossing(bits);
    ASSERT_TRUE(crossing) << "the sample town has a wall with ground on both sides";
    Unit* p = SUnitCreateUnit(UNIT_PLAYER, 1, crossing->fromX, crossing->y, Game(),
                              DungeonFindRoomInAct(act_, crossing->fromX, crossing->y), SUNIT_CREATE_PLACE,
                              PLRMODE_STAND, 0);
    ASSERT_NE(p, nullptr);
    StatsSetUnitStat(p, kVelocityPercent, 100, 0);
    StatsSetUnitStat(p, 6, 100 << 8, 0);
    StatsSetUnitStat(p, 7, 100 << 8, 0);
    GameClient* client = Client(1);
    client->playerUnit = p;
    client->state = CLIENT_IN_GAME;
    ASSERT_EQ(UnitsGetX(p), crossing->fromX);

    Run(p, Point(0x01, crossing->toX, crossing->y));
    for (int frame = 0; frame < 400; ++frame)
    {
        Frames(1);
        ASSERT_FALSE(Walled(bits, UnitsGetX(p), UnitsGetY(p)))
            << "frame " << frame << " at " << UnitsGetX(p) << "," << UnitsGetY(p);
    }
    // The path went round the wall, or the walk stopped on this side of it.
    const bool arrived = UnitsGetX(p) == crossing->toX && UnitsGetY(p) == crossing->y;
    EXPECT_TRUE(arrived || UnitsGetX(p) < crossing->wallX) << "ended at " << UnitsGetX(p) << "," << UnitsGetY(p);
}
} // namespace
