// The way from the wilderness into the caves: on every layout, the outdoor level's cave mouth
// and the first cave level's way up are warp units in rooms linked to each other.
#include "outdoor_fixture.h"

#include "levels/drlg/drlg_status.h"
#include "levels/maze/maze.h"

using namespace outdoor_fixture;

namespace
{
constexpr std::int32_t kWilds = 3, kCave = 8;
constexpr std::int32_t kTileUnit = 5;

// The warp of the level towards the other one: its id, the rooms that hold its unit, and the
// rooms each of those is linked to.
struct WarpSide
{
    std::int32_t warpId = -1;
    std::vector<DrlgRoomRecord*> rooms;
    std::vector<DrlgRoomRecord*> targets;
};

WarpSide sWarpSide(DrlgAct* act, std::int32_t levelId, std::int32_t toLevel)
{
    WarpSide side;
    DrlgLevel* level = DrlgGetLevel(act, levelId);
    if (!level || (!level->firstRoom && !DrlgInitLevel(level)))
        return side;
    std::int32_t links[DRLG_LINK_DIRECTIONS];
    DrlgGetLevelLinks(act, levelId, links);
    for (int k = 0; k < DRLG_LINK_DIRECTIONS; ++k)
        if (links[k] == toLevel)
            side.warpId = DrlgGetLevelWarpId(level, k);
    for (DrlgRoomRecord* room = level->firstRoom; room; room = room->nextInLevel)
    {
        if (!DrlgRoomEnsureBuilt(room) || DrlgActFailed(act))
            return side;
        bool holds = false;
        for (const PresetUnit* u = room->presetUnits; u; u = u->next)
            holds |= u->unitType == kTileUnit && u->classId == side.warpId;
        if (!holds)
            continue;
        side.rooms.push_back(room);
        for (const WarpLink* link = room->warpLinks; link; link = link->next)
            if (link->warp && link->warp->nId == side.warpId)
                side.targets.push_back(link->target);
    }
    return side;
}
} // namespace

TEST_F(Outdoor, TheCaveMouthAndTheCavesWayUpLeadToEachOtherOnEverySeed)
{
    const DrlgLevelGenerator* saved = DrlgSetLevelGenerator(DRLG_TYPE_MAZE, &MAZE_LEVEL_GENERATOR);
    for (std::uint32_t seed = 1; seed <= 40; ++seed)
    {
        SCOPED_TRACE("seed " + std::to_string(seed));
        act_ = DungeonAllocAct(0, seed, 0, nullptr, 0, 0, 1, nullptr, nullptr);
        ASSERT_NE(act_, nullptr) << DungeonGetLastError();
        const WarpSide down = sWarpSide(act_->drlg, kWilds, kCave);
        const WarpSide up = sWarpSide(act_->drlg, kCave, kWilds);
        ASSERT_FALSE(DrlgActFailed(act_->drlg)) << DrlgGetActError(act_->drlg);
        ASSERT_NE(down.warpId, DRLG_NO_WARP);
        ASSERT_NE(up.warpId, DRLG_NO_WARP);
        ASSERT_EQ(down.rooms.size(), 1u) << "one cave mouth";
        ASSERT_EQ(up.rooms.size(), 1u) << "one way up";
        EXPECT_EQ(down.targets, up.rooms) << "the mouth leads to the room of the way up";
        EXPECT_EQ(up.targets, down.rooms) << "the way up leads back to the mouth";
        drop();
    }
    DrlgSetLevelGenerator(DRLG_TYPE_MAZE, saved);
}
