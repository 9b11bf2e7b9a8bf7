// Every level an act's tables link can be walked to from its town: a flood over the
// collision maps the server gives the rooms, stepping from level to level where their
// rooms meet and jumping through warps to the warp back.
#include "server_fixture.h"

#include "levels/drlg/drlg.h"
#include "levels/drlg/drlg_memory.h"
#include "levels/drlg/drlg_status.h"
#include "levels/dungeon.h"
#include "model/collision_map.h"
#include "support/program_folder.h"
#include "support/sample_tables.h"
#include "tables/data_tbls.h"
#include "tables/master_load.h"

#include <algorithm>
#include <deque>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace
{
// The preset unit type that Warps picks out when it looks for a level's warps.
constexpr std::int32_t kTileUnit = 5;
constexpr std::uint16_t kWalkBlock = 0x1C09; // what stops a walking player

// One level's walk map over the bounding box of its rooms, in subtiles of the act's shared
// coordinates, so that neighbouring levels can be compared directly. The vectors open and seen
// have one entry per subtile, row by row.
struct LevelGrid
{
    std::int32_t x0 = 0, y0 = 0, width = 0, height = 0;
    std::vector<std::uint8_t> open, seen;
    bool in(std::int32_t x, std::int32_t y) const
    {
        return x >= x0 && y >= y0 && x < x0 + width && y < y0 + height;
    }
    // Does no bounds check, so in or Open must have accepted the point first. With x0 = 100, y0 =
    // 200 and width = 40, the point (103, 202) gives 2 * 40 + 3 = 83.
    std::size_t at(std::int32_t x, std::int32_t y) const
    {
        return std::size_t(y - y0) * std::size_t(width) + std::size_t(x - x0);
    }
    // Tests the box before indexing, so callers may ask about any coordinate, even one outside the
    // level.
    bool Open(std::int32_t x, std::int32_t y) const { return in(x, y) && open[at(x, y)]; }
};

// Position of the warp's preset unit in act subtiles, and the id of the level it leads to.
struct Warp
{
    std::int32_t x, y, toLevel;
};

struct Point
{
    std::int32_t level, x, y;
};

// Holds one act at a time. Build fills grids_ and warps_, Flood marks the seen flags in those
// grids, and UnreachedWarps reads the flags, so they must run in that order. Clear has to come
// before the next Build, which overwrites act_ and appends to warps_.
class Reachability : public ServerTest
{
  protected:
    void SetUp() override
    {
        // The order is folder, tables, then the base set-up. A failed ASSERT returns from SetUp at
        // once, so no step runs after one that failed.
        const std::string data = SampleDataFolderOfTests();
        ASSERT_FALSE(data.empty()) << "MX_BIN_DIR is set by CTest";
        ASSERT_TRUE(folder_.moveTo(data));
        ASSERT_EQ(SampleTablesLoadText(), 1) << DataTblsGetLastError();
        ServerTest::SetUp();
    }
    // Every level of the act generated and every room built, each with its walk grid and warps.
    bool Build(std::uint8_t actIndex, std::uint32_t seed, std::string* why)
    {
        // Kept in the fixture and not in a local, so TearDown can free the act when a later step
        // of Build fails.
        act_ = DungeonAllocAct(actIndex, seed, 0, nullptr, 0, 0, std::uint32_t(DungeonGetTownLevelId(actIndex)),
                               nullptr, nullptr);
        // The comma in the return stores the reason first and then yields false; the failures
        // below use the same form.
        if (!act_)
            return *why = DungeonGetLastError(), false;
        DrlgAct* drlg = DungeonGetActDrlg(act_);
        // Ids start at 1 because 0 stands for no level in the link tables.
        for (std::int32_t id = 1; id < DataTblsGetLevelsCount(); ++id)
        {
            if (DrlgGetActFromLevelId(id) != actIndex || !DataTblsGetLevelDefRecord(id))
                continue;
            DrlgLevel* level = DrlgGetLevel(drlg, id);
            // A level that already has a first room has been generated and must not be initialised
            // again.
            if (!level->firstRoom && !DrlgInitLevel(level))
                return *why = "level " + std::to_string(id) + ": " + DrlgGetActError(drlg), false;
            // All rooms are built before Grid runs, because Grid reads their collision maps and
            // leaves a room without one closed.
            for (DrlgRoomRecord* r = level->firstRoom; r; r = r->nextInLevel)
                if (!DrlgRoomEnsureBuilt(r) || DrlgActFailed(drlg))
                    return *why = "level " + std::to_string(id) + ": " + DrlgGetActError(drlg), false;
            Grid(level);
            Warps(drlg, level);
        }
        return true;
    }
    void TearDown() override
    {
        // Reached with an act still held when a failed ASSERT skipped Clear. The act goes before
        // the server and the tables it was generated from.
        if (act_)
            DungeonFreeAct(act_);
        ServerTest::TearDown();
        DataTblsFreeAllTables();
    }

    // Works in two passes: the first finds the box around all rooms, the second opens the walkable
    // subtiles inside it.
    void Grid(DrlgLevel* level)
    {
        LevelGrid& g = grids_[level->levelId];
        bool first = true;
        std::int32_t x1 = 0, y1 = 0;
        for (DrlgRoomRecord* r = level->firstRoom; r; r = r->nextInLevel)
        {
            const DrlgRect& t = r->tileRect;
            const std::int32_t ax = t.x * SUBTILES_PER_TILE, ay = t.y * SUBTILES_PER_TILE;
            const std::int32_t bx = ax + t.width * SUBTILES_PER_TILE, by = ay + t.height * SUBTILES_PER_TILE;
            // The first room sets the box outright; otherwise the zeros it starts with would
            // stretch it to the origin. Rooms spanning 100 to 140 and 140 to 180 give x0 = 100, x1
            // = 180 and a width of 80.
            g.x0 = first ? ax : std::min(g.x0, ax), g.y0 = first ? ay : std::min(g.y0, ay);
            x1 = first ? bx : std::max(x1, bx), y1 = first ? by : std::max(y1, by);
            first = false;
        }
        g.width = x1 - g.x0, g.height = y1 - g.y0;
        // Everything starts closed, so gaps between rooms inside the box count as walls. A level
        // without rooms gets empty vectors and Open is false everywhere.
        g.open.assign(std::size_t(g.width) * std::size_t(g.height), 0);
        g.seen = g.open;
        for (DrlgRoomRecord* r = level->firstRoom; r; r = r->nextInLevel)
        {
            const CollisionMap* map = r->publicRoom ? DungeonGetRoomCollisionMap(r->publicRoom) : nullptr;
            if (!map || !map->masks)
                continue;
            const DrlgRect& t = r->tileRect;
            // Limited by both the map and the room's rectangle, so neither the masks nor the grid
            // is indexed past this room.
            for (std::int32_t y = 0; y < std::min(map->subH, t.height * SUBTILES_PER_TILE); ++y)
                for (std::int32_t x = 0; x < std::min(map->subW, t.width * SUBTILES_PER_TILE); ++x)
                    g.open[g.at(t.x * SUBTILES_PER_TILE + x, t.y * SUBTILES_PER_TILE + y)] =
                        (map->masks[y * map->subW + x] & kWalkBlock) == 0;
        }
    }

    // A link slot gives both the level led to and, through its warp id, the preset unit that marks
    // the way. Preset positions are relative to their room, so the room's corner is added.
    void Warps(DrlgAct* drlg, DrlgLevel* level)
    {
        std::int32_t links[DRLG_LINK_DIRECTIONS];
        DrlgGetLevelLinks(drlg, level->levelId, links);
        for (DrlgRoomRecord* r = level->firstRoom; r; r = r->nextInLevel)
            for (const PresetUnit* u = r->presetUnits; u; u = u->next)
                if (u->unitType == kTileUnit)
                    for (int k = 0; k < DRLG_LINK_DIRECTIONS; ++k)
                        if (links[k] != 0 && DrlgGetLevelWarpId(level, k) == u->classId)
                            warps_[level->levelId].push_back({r->tileRect.x * SUBTILES_PER_TILE + u->x,
                                                              r->tileRect.y * SUBTILES_PER_TILE + u->y, links[k]});
    }

    // The open subtiles within reach of (x, y): a warp's unit stands on its wall.
    std::vector<Point> Near(std::int32_t level, std::int32_t x, std::int32_t y, std::int32_t reach)
    {
        std::vector<Point> out;
        const LevelGrid& g = grids_[level];
        // Covers a square, not a circle: a reach of 6 tries 13 * 13 = 169 subtiles, and Open drops
        // the closed ones and those off the level.
        for (std::int32_t dy = -reach; dy <= reach; ++dy)
            for (std::int32_t dx = -reach; dx <= reach; ++dx)
                if (g.Open(x + dx, y + dy))
                    out.push_back({level, x + dx, y + dy});
        return out;
    }

    // A subtile of the town's largest open area: flood each of its areas alone, keep the biggest.
    Point TownStart(std::int32_t town)
    {
        Point start{town, 0, 0};
        {
            // Flooding a copy leaves the seen flags in grids_ clear for Flood, which would
            // otherwise refuse its own starting point.
            LevelGrid copy = grids_[town];
            std::size_t best = 0;
            for (std::int32_t y = copy.y0; y < copy.y0 + copy.height; ++y)
                for (std::int32_t x = copy.x0; x < copy.x0 + copy.width; ++x)
                {
                    if (!copy.Open(x, y) || copy.seen[copy.at(x, y)])
                        continue;
                    std::vector<std::pair<std::int32_t, std::int32_t>> stack{{x, y}};
                    copy.seen[copy.at(x, y)] = 1;
                    std::size_t size = 0;
                    while (!stack.empty())
                    {
                        auto [cx, cy] = stack.back();
                        stack.pop_back();
                        ++size;
                        // Marked when pushed and not when popped, so no subtile is stacked twice
                        // and size counts each one once.
                        for (auto [dx, dy] : {std::pair{1, 0}, {-1, 0}, {0, 1}, {0, -1}})
                            if (copy.Open(cx + dx, cy + dy) && !copy.seen[copy.at(cx + dx, cy + dy)])
                                copy.seen[copy.at(cx + dx, cy + dy)] = 1, stack.push_back({cx + dx, cy + dy});
                    }
                    // Strictly greater, so the first of two equally large areas in scan order wins
                    // and the result is the same on each run.
                    if (size > best)
                        best = size, start = {town, x, y};
                }
        }
        return start;
    }

    // Every level the flood from the town's largest open area reaches.
    std::set<std::int32_t> Flood(std::uint8_t actIndex)
    {
        const std::int32_t town = DungeonGetTownLevelId(actIndex);
        std::deque<Point> queue;
        // The one gate into the queue: closed, outside or already seen subtiles are dropped here,
        // which is what makes the flood end.
        auto visit = [&](const Point& p)
        {
            LevelGrid& g = grids_[p.level];
            if (!g.Open(p.x, p.y) || g.seen[g.at(p.x, p.y)])
                return;
            g.seen[g.at(p.x, p.y)] = 1;
            queue.push_back(p);
        };
        visit(TownStart(town));
        std::set<std::int32_t> reached{town};
        std::set<std::pair<std::int32_t, std::size_t>> warpsTaken;
        while (!queue.empty())
        {
            const Point p = queue.front();
            queue.pop_front();
            reached.insert(p.level);
            // Steps go in four directions only, so two open subtiles that touch just at a corner
            // do not connect.
            for (auto [dx, dy] : {std::pair{1, 0}, {-1, 0}, {0, 1}, {0, -1}})
            {
                const std::int32_t x = p.x + dx, y = p.y + dy;
                // A step that stays inside the level's box is tried on this level alone, even if
                // the subtile is closed. Other levels are asked only about a step past the box.
                if (grids_[p.level].in(x, y))
                {
                    visit({p.level, x, y});
                    continue;
                }
                // Off the level: onto a neighbour whose rooms lie there.
                for (auto& [id, g] : grids_)
                    if (id != p.level && g.Open(x, y))
                        visit({id, x, y});
            }
            // This reference stays valid although warps_[w.toLevel] below may add an entry,
            // because inserting into a std::map does not move its elements.
            const std::vector<Warp>& warps = warps_[p.level];
            for (std::size_t i = 0; i < warps.size(); ++i)
            {
                const Warp& w = warps[i];
                // Distance is the larger of the two offsets: for a warp at (120, 80), the subtile
                // (116, 83) is 4 away and takes it, while (115, 80) is 5 away and does not. The
                // insert must come second, so that a warp is marked as taken only once it is in
                // reach; it then fires a single time.
                if (std::max(std::abs(w.x - p.x), std::abs(w.y - p.y)) > 4 ||
                    !warpsTaken.insert({p.level, i}).second)
                    continue;
                // Through to the warp back, where the player comes out.
                for (const Warp& back : warps_[w.toLevel])
                    if (back.toLevel == p.level)
                        for (const Point& q : Near(w.toLevel, back.x, back.y, 6))
                            visit(q);
            }
        }
        return reached;
    }

    // The open subtiles of other levels that the town's largest area steps onto.
    std::vector<Point> TownExits(std::int32_t town)
    {
        std::vector<Point> exits;
        const LevelGrid& g = grids_[town];
        // A separate set of flags, so this walk neither depends on Flood nor changes what
        // UnreachedWarps reads.
        std::vector<std::uint8_t> seen(g.open.size(), 0);
        const Point start = TownStart(town);
        std::vector<Point> stack{start};
        seen[g.at(start.x, start.y)] = 1;
        while (!stack.empty())
        {
            const Point p = stack.back();
            stack.pop_back();
            for (auto [dx, dy] : {std::pair{1, 0}, {-1, 0}, {0, 1}, {0, -1}})
            {
                const std::int32_t x = p.x + dx, y = p.y + dy;
                if (g.in(x, y))
                {
                    if (g.Open(x, y) && !seen[g.at(x, y)])
                        seen[g.at(x, y)] = 1, stack.push_back({town, x, y});
                    continue;
                }
                // Exits are recorded but not pushed, so the walk never leaves the town and each
                // exit lies one step past its box.
                for (const auto& [id, other] : grids_)
                    if (id != town && other.Open(x, y))
                        exits.push_back({id, x, y});
            }
        }
        return exits;
    }

    // The warps no reached subtile stands within reach of, as "level:x,y".
    std::vector<std::string> UnreachedWarps()
    {
        // Means something only after Flood has set the seen flags. The distance of 4 matches the
        // one at which Flood takes a warp.
        std::vector<std::string> out;
        for (const auto& [id, warps] : warps_)
            for (const Warp& w : warps)
            {
                const LevelGrid& g = grids_[id];
                bool seen = false;
                // Both loops test seen, so the search stops at the first reached subtile and the
                // hit is not overwritten.
                for (std::int32_t dy = -4; dy <= 4 && !seen; ++dy)
                    for (std::int32_t dx = -4; dx <= 4 && !seen; ++dx)
                        seen = g.Open(w.x + dx, w.y + dy) && g.seen[g.at(w.x + dx, w.y + dy)];
                if (!seen)
                    out.push_back(std::to_string(id) + ":" + std::to_string(w.x) + "," + std::to_string(w.y));
            }
        return out;
    }
    void Clear()
    {
        DungeonFreeAct(act_);
        // Nulled so that TearDown does not free the act a second time.
        act_ = nullptr;
        grids_.clear();
        warps_.clear();
    }

    ProgramFolderScope folder_;
    DungeonAct* act_ = nullptr;
    std::map<std::int32_t, LevelGrid> grids_;
    std::map<std::int32_t, std::vector<Warp>> warps_;
};

} // namespace

TEST_F(Reachability, EveryLinkedLevelIsReachedFromTheTown)
{
    // The second act's fields are placed against each other by seed: more seeds there.
    for (std::uint8_t actIndex = 0; actIndex < 5; ++actIndex)
        for (std::uint32_t seed = 1; seed <= (actIndex == 1 ? 10u : 3u); ++seed)
        {
            SCOPED_TRACE("act " + std::to_string(actIndex + 1) + " seed " + std::to_string(seed));
            std::string why;
            ASSERT_TRUE(Build(actIndex, seed, &why)) << why;
            const std::set<std::int32_t> reached = Flood(actIndex);
            // A level the tables link to nothing (reached by a portal, if at all) is not asked for.
            std::set<std::int32_t> linked, islands;
            // Both ends of a link are added, so a level that is only named by another level's
            // links is still required.
            for (const auto& [id, g] : grids_)
            {
                std::int32_t links[DRLG_LINK_DIRECTIONS];
                DrlgGetLevelLinks(DungeonGetActDrlg(act_), id, links);
                for (std::int32_t to : links)
                    if (to != 0)
                        linked.insert(id), linked.insert(to);
            }
            // The lair of the second act waits for its entrance in the road's field (the quests'
            // tests enter it by the host's #goto): the one level allowed to stand apart.
            constexpr std::int32_t kLairWithoutEntrance = 49;
            for (std::int32_t id : linked)
                if (!reached.count(id) && id != kLairWithoutEntrance)
                    islands.insert(id);
            std::string names;
            for (std::int32_t id : islands)
                names += " " + std::to_string(id);
            EXPECT_TRUE(islands.empty()) << "not reached:" << names;
            std::vector<std::string> unreached = UnreachedWarps();
            // Searching from position 0 makes this a prefix test: "49:10,20" is removed, while
            // "149:10,20" is kept.
            std::erase_if(unreached, [](const std::string& w) { return w.rfind("49:", 0) == 0; });
            // Compared with an empty list instead of testing for emptiness, so a failure prints
            // the warps that were missed.
            EXPECT_EQ(unreached, std::vector<std::string>{});
            Clear();
        }
}

TEST_F(Reachability, EveryWarpOfTheCavesIsReachedOverASeedSweep)
{
    // The caves are mazes of walled rooms that a seed joins differently each game.
    for (std::uint32_t seed = 4; seed <= 20; ++seed)
    {
        SCOPED_TRACE("seed " + std::to_string(seed));
        std::string why;
        ASSERT_TRUE(Build(0, seed, &why)) << why;
        // Called for the seen flags it leaves in the grids; the set of levels is not needed here.
        Flood(0);
        // Without this check, a cave whose warps were not found at all would pass, as there would
        // be nothing to report as unreached.
        for (std::int32_t cave : {8, 9, 10})
            EXPECT_FALSE(warps_[cave].empty()) << "level " << cave << " has its warps";
        EXPECT_EQ(UnreachedWarps(), std::vector<std::string>{});
        Clear();
    }
}

TEST_F(Reachability, ATownIsLeftOnlyThroughItsGateTowardsTheLevelItLinks)
{
    // The towns of acts 2-5 are fenced round with one gate of four tiles; its side depends
    // on where the layout put the first field, so several seeds.
    for (std::uint8_t actIndex = 1; actIndex < 5; ++actIndex)
        for (std::uint32_t seed = 1; seed <= (actIndex == 1 ? 10u : 2u); ++seed)
        {
            SCOPED_TRACE("act " + std::to_string(actIndex + 1) + " seed " + std::to_string(seed));
            std::string why;
            ASSERT_TRUE(Build(actIndex, seed, &why)) << why;
            const std::int32_t town = DungeonGetTownLevelId(actIndex);
            const std::vector<Point> exits = TownExits(town);
            ASSERT_FALSE(exits.empty()) << "the town has a way out";
            std::int32_t x0 = exits[0].x, x1 = x0, y0 = exits[0].y, y1 = y0;
            std::int32_t links[DRLG_LINK_DIRECTIONS];
            DrlgGetLevelLinks(DungeonGetActDrlg(act_), town, links);
            for (const Point& p : exits)
            {
                x0 = std::min(x0, p.x), x1 = std::max(x1, p.x), y0 = std::min(y0, p.y), y1 = std::max(y1, p.y);
                // Unused link slots hold 0 and cannot match by accident, because level ids start
                // at 1.
                EXPECT_NE(std::find(std::begin(links), std::end(links), p.level), std::end(links))
                    << "onto level " << p.level << ", which the town does not link";
            }
            // One gate: a run of at most four tiles along one side.
            EXPECT_TRUE((x1 == x0 && y1 - y0 < 4 * SUBTILES_PER_TILE) ||
                        (y1 == y0 && x1 - x0 < 4 * SUBTILES_PER_TILE))
                << "exits span " << x0 << "," << y0 << " to " << x1 << "," << y1;
            Clear();
        }
}
