// The test client's navigation (see bot_nav.h). The act is rebuilt here from the seed of the
// server's act message with the level library, as a client builds the world it draws; only
// the layout is read (rooms, their collision maps, the warp units their presets name), so no
// unit is ever made. Paths are searched on the grid the rooms' maps make, and walked by legs.
#include "bot_nav.h"
#include "game_data_tables.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <system_error>

#include "base/archive/archive.h"
#include "host_path.h"
#include "levels/drlg/drlg.h"
#include "levels/drlg/drlg_memory.h"
#include "levels/drlg/drlg_status.h"
#include "levels/dungeon.h"
#include "levels/presets/preset_file.h"
#include "levels/tiles/tile_projects.h"
#include "model/collision_map.h"
#include "model/paths/dynamic_path.h"
#include "platform/byte_order.h"
#include "proto/game_flow_fields.h"
#include "proto/server_messages.h"
#include "tables/data_tbls.h"
#include "tables/master_load.h"
#include "tables/monsters/monster_looks.h"
#include "tables/monsters/monsters.h"
#include "tables/objects.h"
#include "util/library.h"
#include "world/act_view.h"
#include "world/room_digest.h"
#include "world/world_rooms.h"

namespace
{
constexpr const char* kSampleArchive = "Morvex II Game Data";
constexpr std::uint8_t kTileUnit = 5;
constexpr std::uint8_t kObjectUnit = 2;
constexpr std::uint16_t kWalkBlock = 0x1C09; // what stops a walking player, as the server's moves test it
constexpr int kNavFrames = 2000;             // how long a verb may take by default
constexpr int kWarpNear = 5;                 // subtiles on either axis: near enough to use a warp
constexpr int kLegNear = 2;                  // a leg's end counts as reached this close
constexpr int kMaxLeg = 16;                  // subtiles of one straight leg
constexpr int kStuckFrames = 50;             // no progress this long: the path is searched again
constexpr int kUseRetryFrames = 50;
constexpr int kMaxReplans = 20;

struct SeenTile
{
    int classId = 0;
    BotNavPoint at;
};

// The running verb's progress.
struct NavStep
{
    bool active = false;
    int deadline = 0;
    bool haveTarget = false;
    BotNavWarp target;
    std::vector<BotNavPoint> legs;
    std::size_t leg = 0;
    int legSentAt = -1000;
    BotNavPoint progressAt;
    int progressFrame = 0;
    int replans = 0;
    int fromLevel = 0;
    int useSentAt = -1000;
    bool walked = false; // cross: the walk to the warp is over, its use runs
    // digests: asked, rooms compared, the first room that differs and its rows as heard
    bool asked = false;
    int compared = 0;
    bool differs = false, rowsAsked = false;
    int diffX = 0, diffY = 0;
    std::string diffText;
    BotNavRoomDigest mine;
    std::map<std::pair<int, int>, std::string> rows;
};

struct BotNavState
{
    bool actKnown = false;
    int actIndex = 0, startLevel = 0;
    std::uint32_t seed = 0;
    int difficulty = 0; // from the game flags: level sizes and maze room counts depend on it

    bool dataTried = false, dataReady = false;
    HZARCHIVE archive = nullptr;
    DungeonAct* act = nullptr;
    int builtAct = -1;
    std::uint32_t builtSeed = 0;
    int builtDifficulty = 0;
    std::string error;
    std::map<int, BotNavGrid> grids;
    std::map<int, std::vector<BotNavWarp>> warps;

    std::map<std::uint32_t, SeenTile> tiles;   // warp units in view, by unit id
    std::map<std::uint32_t, SeenTile> objects; // objects in view (caskets, shrines ...), by unit id
    int cameFrom = 0;                          // the level the last warp was taken from
    BotNavWarp lastWarp;                       // the warp the last walk went to
    bool haveLastWarp = false;
    NavStep step;
};

BotNavState sNav;
// A rebuilt room digested as the host's test commands digest it.
bool sDigestRoom(DungeonRoom* room, BotNavRoomDigest* out)
{
    RoomDigest d;
    if (!RoomDigestOf(room, &d))
        return false;
    char tiles[17], map[17];
    RoomDigestHex(d.tiles, tiles);
    RoomDigestHex(d.map, map);
    *out = {tiles, map, d.subX, d.subY, d.subW, d.subH, std::move(d.masks)};
    return true;
}
constexpr const char* kDigestName = "#digest"; // the host's answers to the digest commands
constexpr int kDigestRowPiece = 48;            // masks in one answered piece of a row

std::string sPointText(BotNavPoint p) { return std::to_string(p.x) + " " + std::to_string(p.y); }

// The sample data beside the program, its tables and the room hooks that give rooms their
// collision maps; false (the reason kept) when any is missing.
bool sOpenData()
{
    if (sNav.dataTried)
        return sNav.dataReady;
    sNav.dataTried = true;
    std::error_code ec;
    const std::filesystem::path path =
        std::filesystem::read_symlink("/proc/self/exe", ec).parent_path() / kSampleArchive;
    if (ec || !std::filesystem::is_regular_file(path, ec))
        return sNav.error = "no sample data beside the program", false;
    UtilLibraryInit(0, 0);
    if (!ZFileOpenArchive(ZoqWinPath(path.string()).c_str(), 100, 0, &sNav.archive))
        return sNav.error = "the sample data does not open", false;
    PresetInitLock();
    if (!DataTblsLoadAll(sNav.archive, 0, 0))
        return sNav.error = "the sample data tables were refused", false;
    LevelInstallRoomHooks();
    return sNav.dataReady = true;
}

} // namespace

bool BotNavLoadTables() { return sOpenData(); }

const std::vector<std::string>& BotNavSkillNames()
{
    static std::vector<std::string> names;
    static bool tried = false;
    if (tried || !sOpenData())
        return names;
    tried = true;
    names = MxReadSkillNames(sNav.archive);
    return names;
}

namespace
{
void sFreeAct()
{
    if (sNav.act)
        DungeonFreeAct(sNav.act);
    sNav.act = nullptr;
    sNav.builtAct = -1;
    sNav.grids.clear();
    sNav.warps.clear();
}

// The act of the server's last act message, built once per act and seed. The server's own
// start level is used, so the levels come out exactly as it made them.
DungeonAct* sAct()
{
    if (!sNav.actKnown || !sOpenData())
        return nullptr;
    if (sNav.act && sNav.builtAct == sNav.actIndex && sNav.builtSeed == sNav.seed &&
        sNav.builtDifficulty == sNav.difficulty)
        return sNav.act;
    sFreeAct();
    WorldActSpec spec;
    spec.act = static_cast<std::uint32_t>(sNav.actIndex), spec.seed = sNav.seed;
    spec.difficulty = static_cast<std::uint8_t>(sNav.difficulty);
    spec.startLevel = static_cast<std::uint32_t>(sNav.startLevel);
    const char* why = "";
    sNav.act = WorldMakeAct(spec, &why);
    if (!sNav.act)
        return sNav.error = std::string("the act was not built: ") + why, nullptr;
    sNav.builtAct = sNav.actIndex;
    sNav.builtSeed = sNav.seed;
    sNav.builtDifficulty = sNav.difficulty;
    return sNav.act;
}

// Every room of the level built; false (the reason kept) when the level is refused.
bool sBuildLevel(int levelId, DrlgLevel** out)
{
    DungeonAct* act = sAct();
    if (!act)
        return false;
    DrlgAct* drlg = DungeonGetActDrlg(act);
    if (DrlgGetActFromLevelId(levelId) != sNav.actIndex)
        return sNav.error = "level " + std::to_string(levelId) + " is not in the act", false;
    DrlgLevel* level = DrlgGetLevel(drlg, levelId);
    if (!level || (!level->firstRoom && !DrlgInitLevel(level)))
        return sNav.error = "level " + std::to_string(levelId) + " was refused: " + DrlgGetActError(drlg), false;
    for (DrlgRoomRecord* room = level->firstRoom; room; room = room->nextInLevel)
        if (!DrlgRoomEnsureBuilt(room) || DrlgActFailed(drlg))
            return sNav.error =
                       "a room of level " + std::to_string(levelId) + " was refused: " + DrlgGetActError(drlg),
                   false;
    *out = level;
    return true;
}

// The level's walk grid: a subtile is open when its room's map lets a walker stand there and
// none of its neighbours lies outside every room (a player is wider than one subtile).
const BotNavGrid* sGrid(int levelId)
{
    if (const auto it = sNav.grids.find(levelId); it != sNav.grids.end())
        return &it->second;
    DrlgLevel* level = nullptr;
    if (!sBuildLevel(levelId, &level))
        return nullptr;
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    bool first = true;
    for (DrlgRoomRecord* r = level->firstRoom; r; r = r->nextInLevel)
    {
        const DrlgRect& t = r->tileRect;
        const int ax = t.x * SUBTILES_PER_TILE, ay = t.y * SUBTILES_PER_TILE;
        const int bx = ax + t.width * SUBTILES_PER_TILE, by = ay + t.height * SUBTILES_PER_TILE;
        x0 = first ? ax : std::min(x0, ax), y0 = first ? ay : std::min(y0, ay);
        x1 = first ? bx : std::max(x1, bx), y1 = first ? by : std::max(y1, by);
        first = false;
    }
    BotNavGrid inside;
    inside.x0 = x0, inside.y0 = y0, inside.width = x1 - x0, inside.height = y1 - y0;
    inside.open.assign(static_cast<std::size_t>(inside.width) * static_cast<std::size_t>(inside.height), 0);
    BotNavGrid walk = inside;
    for (DrlgRoomRecord* r = level->firstRoom; r; r = r->nextInLevel)
    {
        const DungeonRoom* room = r->publicRoom;
        const CollisionMap* map = room ? DungeonGetRoomCollisionMap(room) : nullptr;
        const DrlgRect& t = r->tileRect;
        for (int y = 0; y < t.height * SUBTILES_PER_TILE; ++y)
            for (int x = 0; x < t.width * SUBTILES_PER_TILE; ++x)
            {
                const int gx = t.x * SUBTILES_PER_TILE + x - x0, gy = t.y * SUBTILES_PER_TILE + y - y0;
                const std::size_t at = static_cast<std::size_t>(gy) * static_cast<std::size_t>(inside.width) + gx;
                inside.open[at] = 1;
                const bool inMap = map && map->masks && x < map->subW && y < map->subH;
                walk.open[at] = !inMap || (map->masks[y * map->subW + x] & kWalkBlock) == 0;
            }
    }
    for (int y = 0; y < walk.height; ++y)
        for (int x = 0; x < walk.width; ++x)
        {
            bool edge = false;
            for (int dy = -1; dy <= 1 && !edge; ++dy)
                for (int dx = -1; dx <= 1 && !edge; ++dx)
                    edge = !inside.Open(x0 + x + dx, y0 + y + dy);
            if (edge)
                walk.open[static_cast<std::size_t>(y) * static_cast<std::size_t>(walk.width) + x] = 0;
        }
    return &(sNav.grids[levelId] = std::move(walk));
}

// The level's warps: each warp unit its rooms' presets name, with the level its link leads to.
const std::vector<BotNavWarp>* sWarps(int levelId)
{
    if (const auto it = sNav.warps.find(levelId); it != sNav.warps.end())
        return &it->second;
    DrlgLevel* level = nullptr;
    if (!sBuildLevel(levelId, &level))
        return nullptr;
    std::int32_t links[DRLG_LINK_DIRECTIONS];
    DrlgGetLevelLinks(DungeonGetActDrlg(sNav.act), levelId, links);
    std::vector<BotNavWarp> found;
    for (DrlgRoomRecord* r = level->firstRoom; r; r = r->nextInLevel)
        for (const PresetUnit* u = r->presetUnits; u; u = u->next)
        {
            if (u->unitType != kTileUnit)
                continue;
            BotNavWarp w;
            w.warpId = u->classId;
            w.at = {r->tileRect.x * SUBTILES_PER_TILE + u->x, r->tileRect.y * SUBTILES_PER_TILE + u->y};
            // Two links may share a warp id (two ways up out of a cave): the link is the one
            // whose room this is, as the server takes it; the id alone only when no room says.
            for (int k = 0; k < DRLG_LINK_DIRECTIONS; ++k)
                if (links[k] != 0 && DrlgGetLevelWarpId(level, k) == u->classId &&
                    (w.toLevel == 0 || (r->flags & (DRLG_ROOM_LINK_FLAG0 << k))))
                    w.toLevel = links[k];
            found.push_back(w);
        }
    return &(sNav.warps[levelId] = std::move(found));
}

// The rooms' grid with the objects and monsters in view shut: the rooms' maps leave out what
// stands on them, and a path through a casket's footprint or a townsman ends against it. An
// object's footprint takes one subtile more on each side, as a player is wider than one
// subtile; a monster shuts what its footprint shuts for a player's step on the server.
BotNavGrid sWithUnits(const BotNavGrid& rooms, const std::vector<BotNavUnit>& monsters)
{
    BotNavGrid grid = rooms;
    for (const BotNavUnit& m : monsters)
        BotNavShutUnit(&grid, m.at, BotNavMonsterPattern(m.cls));
    for (const auto& [id, o] : sNav.objects)
    {
        const ObjectsRecord* row = DataTblsGetObjectRecord(o.classId);
        if (!row || (row->dwSizeX < 2 && row->dwSizeY < 2))
            continue;
        const int w = std::max(row->dwSizeX, 1), h = std::max(row->dwSizeY, 1);
        const int left = o.at.x - w / 2 - 1, top = o.at.y - h / 2 - 1;
        for (int y = top; y < top + h + 2; ++y)
            for (int x = left; x < left + w + 2; ++x)
                if (grid.Open(x, y))
                    grid.open[std::size_t(y - grid.y0) * std::size_t(grid.width) + std::size_t(x - grid.x0)] = 0;
    }
    return grid;
}

// The open point nearest to p within a few subtiles (a reported position may sit on an edge).
bool sNearestOpen(const BotNavGrid& grid, BotNavPoint* p)
{
    for (int r = 0; r <= 4; ++r)
        for (int dy = -r; dy <= r; ++dy)
            for (int dx = -r; dx <= r; ++dx)
                if (std::max(std::abs(dx), std::abs(dy)) == r && grid.Open(p->x + dx, p->y + dy))
                {
                    *p = {p->x + dx, p->y + dy};
                    return true;
                }
    return false;
}

void sPrint(const BotNavContext& c, const std::string& text)
{
    if (c.line)
        c.line(c.owner, text);
}

BotNavResult sEnd(const BotNavContext& c, bool ok, const std::string& text)
{
    sNav.step = {};
    sPrint(c, text);
    return ok ? BotNavResult::Done : BotNavResult::Failed;
}

// The warp of the bot's level the verb heads for: the one to toLevel, or (toLevel 0) the one
// that does not lead back where the player came from, the farthest from it when several do.
bool sChooseWarp(const BotNavContext& c, int toLevel, BotNavWarp* out, std::string* why)
{
    const std::vector<BotNavWarp>* warps = sWarps(c.level);
    if (!warps)
        return *why = sNav.error, false;
    bool found = false;
    int best = -1;
    for (const BotNavWarp& w : *warps)
    {
        const int d = BotNavAxisDistance(w.at, {c.x, c.y});
        const bool fits = toLevel ? w.toLevel == toLevel : w.toLevel != sNav.cameFrom && d > kWarpNear;
        if (fits && (!found || (toLevel ? d < best : d > best)))
            *out = w, best = d, found = true;
    }
    if (!found)
        *why = "level " + std::to_string(c.level) + " has no warp " +
               (toLevel ? "to level " + std::to_string(toLevel) : std::string("onward"));
    return found;
}

// Walks toward the step's target: Done once within near of it. Without a target chosen, the
// warp to toLevel (see sChooseWarp).
BotNavResult sWalk(const BotNavContext& c, int toLevel, int near = kWarpNear)
{
    NavStep& s = sNav.step;
    if (!c.havePosition || c.level == 0)
        return c.frame < s.deadline ? BotNavResult::Waiting : sEnd(c, false, "the player's level is not known");
    if (!s.haveTarget)
    {
        std::string why;
        if (!sChooseWarp(c, toLevel, &s.target, &why))
            return sEnd(c, false, why);
        s.haveTarget = true;
        s.progressAt = {c.x, c.y};
        s.progressFrame = c.frame;
        sPrint(c, "heading for warp " + std::to_string(s.target.warpId) + " to level " +
                      std::to_string(s.target.toLevel) + " at " + sPointText(s.target.at));
    }
    const BotNavPoint here{c.x, c.y};
    const std::string what =
        s.target.warpId ? "the warp to level " + std::to_string(s.target.toLevel) : sPointText(s.target.at);
    if (BotNavAxisDistance(here, s.target.at) <= near)
    {
        if (s.target.warpId)
            sNav.lastWarp = s.target, sNav.haveLastWarp = true;
        return BotNavResult::Done;
    }
    if (c.frame >= s.deadline)
        return sEnd(c, false, "did not reach " + what + ": stands at " + sPointText(here));
    if (BotNavAxisDistance(here, s.progressAt) > kLegNear)
        s.progressAt = here, s.progressFrame = c.frame;
    const bool stuck = c.frame - s.progressFrame >= kStuckFrames * c.frameScale;
    if (s.legs.empty() || s.leg >= s.legs.size() || stuck)
    {
        if (++s.replans > kMaxReplans)
            return sEnd(c, false, "gave up on the way to " + what + ": stands at " + sPointText(here));
        const BotNavGrid* rooms = sGrid(c.level);
        if (!rooms)
            return sEnd(c, false, sNav.error);
        const BotNavGrid grid = sWithUnits(*rooms, c.monsters);
        BotNavPoint start = here;
        if (!sNearestOpen(grid, &start))
            start = here;
        BotNavPoint goal = s.target.at;
        if (!s.target.warpId)
            sNearestOpen(grid, &goal); // a point under a monster is reached beside it
        s.legs = BotNavFindLegs(grid, start, goal, std::max(near - kLegNear, 0), kMaxLeg);
        s.leg = 0;
        s.legSentAt = -1000;
        s.progressAt = here, s.progressFrame = c.frame;
        if (s.legs.empty())
            return sEnd(c, false, "no way from " + sPointText(here) + " to " + what);
        if (s.replans == 1)
        {
            int standing = 0;
            for (const BotNavUnit& m : c.monsters)
                standing += BotNavMonsterPattern(m.cls) == 1 || BotNavMonsterPattern(m.cls) == 2;
            sPrint(c, "path of " + std::to_string(s.legs.size()) + " legs around " + std::to_string(standing) +
                          " monsters");
        }
    }
    while (s.leg + 1 < s.legs.size() && BotNavAxisDistance(here, s.legs[s.leg]) <= kLegNear)
        ++s.leg, s.legSentAt = -1000;
    if (c.frame - s.legSentAt >= kStuckFrames * c.frameScale)
    {
        c.run(c.owner, s.legs[s.leg].x, s.legs[s.leg].y);
        s.legSentAt = c.frame;
    }
    return BotNavResult::Waiting;
}

// Uses the warp the last walk reached (or the nearest the level has) and waits to be across.
BotNavResult sUse(const BotNavContext& c)
{
    NavStep& s = sNav.step;
    if (!s.fromLevel)
    {
        if (!c.havePosition || c.level == 0)
            return c.frame < s.deadline ? BotNavResult::Waiting
                                        : sEnd(c, false, "the player's level is not known");
        s.fromLevel = c.level;
        if (!sNav.haveLastWarp || BotNavAxisDistance(sNav.lastWarp.at, {c.x, c.y}) > 2 * kWarpNear)
        {
            std::string why;
            const std::vector<BotNavWarp>* warps = sWarps(c.level);
            if (!warps || warps->empty())
                return sEnd(c, false, warps ? "level " + std::to_string(c.level) + " has no warp" : sNav.error);
            sNav.lastWarp = *std::min_element(warps->begin(), warps->end(),
                                              [&](const BotNavWarp& a, const BotNavWarp& b) {
                return BotNavAxisDistance(a.at, {c.x, c.y}) < BotNavAxisDistance(b.at, {c.x, c.y});
            });
        }
    }
    if (c.level != s.fromLevel && c.level != 0)
    {
        const int to = sNav.lastWarp.toLevel, from = s.fromLevel;
        sNav.cameFrom = from;
        sNav.haveLastWarp = false;
        if (c.level != to)
            return sEnd(c, false,
                        "the warp took the player to level " + std::to_string(c.level) + ", not " +
                            std::to_string(to));
        return sEnd(c, true,
                    "took the warp from level " + std::to_string(from) + " to level " + std::to_string(c.level) +
                        ": at " + sPointText({c.x, c.y}));
    }
    std::uint32_t unit = 0;
    for (const auto& [id, tile] : sNav.tiles)
        if (tile.classId == sNav.lastWarp.warpId && BotNavAxisDistance(tile.at, sNav.lastWarp.at) <= 2)
            unit = id;
    if (unit && c.frame - s.useSentAt >= kUseRetryFrames * c.frameScale)
    {
        c.useWarp(c.owner, unit);
        s.useSentAt = c.frame;
    }
    if (c.frame < s.deadline)
        return BotNavResult::Waiting;
    return sEnd(c, false,
                unit ? "the warp did not move the player: on level " + std::to_string(c.level) + " at " +
                           sPointText({c.x, c.y})
                     : "the warp at " + sPointText(sNav.lastWarp.at) + " is not in sight");
}
// The rooms of the bot's level as the host built them, each compared with the room at the same
// place in the act rebuilt here.
BotNavResult sDigests(const BotNavContext& c)
{
    NavStep& s = sNav.step;
    if (!c.say || !c.takeHeard)
        return sEnd(c, false, "digests: nothing here compares rooms");
    DrlgLevel* level = nullptr;
    if (c.level == 0 || !sBuildLevel(c.level, &level))
        return c.frame > s.deadline ? sEnd(c, false, "digests: " + (c.level ? sNav.error : "no level yet"))
                                    : BotNavResult::Waiting;
    if (!s.asked)
    {
        c.say(c.owner, "#digests");
        s.asked = true;
    }
    std::string text;
    while (c.takeHeard(c.owner, kDigestName, &text))
    {
        int tx = 0, ty = 0, n = 0, row = 0, first = 0;
        char tiles[32] = {}, map[32] = {};
        if (std::sscanf(text.c_str(), "row %d %d", &row, &first) == 2)
        {
            const std::size_t hexAt = text.find(' ', text.find(' ', 4) + 1);
            s.rows[{row, first}] = hexAt == std::string::npos ? std::string() : text.substr(hexAt + 1);
        }
        else if (text == "rows end")
        {
            // The first subtile whose mask differs, row by row.
            const BotNavRoomDigest& d = s.mine;
            for (int y = 0; y < d.subH; ++y)
                for (int x = 0; x < d.subW; ++x)
                {
                    const auto it = s.rows.find({y, x - x % kDigestRowPiece});
                    const std::size_t at = std::size_t(x % kDigestRowPiece) * 4;
                    char own[5];
                    std::snprintf(own, sizeof own, "%04x", d.masks[std::size_t(y) * std::size_t(d.subW) + x]);
                    if (it == s.rows.end() || it->second.size() < at + 4 || it->second.compare(at, 4, own) != 0)
                        return sEnd(c, false,
                                    s.diffText + "; first differing subtile " + std::to_string(d.subX + x) + " " +
                                        std::to_string(d.subY + y));
                }
            return sEnd(c, false, s.diffText + "; the maps agree, the tiles do not");
        }
        else if (std::sscanf(text.c_str(), "end %d", &n) == 1)
        {
            if (!s.differs)
                return n > 0 && s.compared == n
                           ? sEnd(c, true,
                                  "digests: " + std::to_string(n) + " rooms of level " + std::to_string(c.level) +
                                      " agree, built at difficulty " + std::to_string(sNav.builtDifficulty))
                           : sEnd(c, false,
                                  "digests: the host named " + std::to_string(n) + " rooms, " +
                                      std::to_string(s.compared) + " compared");
            c.say(c.owner, "#digestrows " + std::to_string(s.diffX) + " " + std::to_string(s.diffY));
            s.rowsAsked = true;
        }
        else if (std::sscanf(text.c_str(), "%d %d %31s %31s", &tx, &ty, tiles, map) == 4)
        {
            DrlgRoomRecord* room = level->firstRoom;
            while (room && (room->tileRect.x != tx || room->tileRect.y != ty))
                room = room->nextInLevel;
            BotNavRoomDigest d;
            const std::string where = "room at tile " + std::to_string(tx) + " " + std::to_string(ty);
            if (!room || !room->publicRoom || !sDigestRoom(room->publicRoom, &d))
                return sEnd(c, false, "digests: the " + where + " was not built here");
            ++s.compared;
            if (!s.differs && (d.tiles != tiles || d.map != map))
            {
                s.differs = true;
                s.diffX = tx, s.diffY = ty;
                s.diffText = "digests: the " + where + " differs: host " + tiles + " " + map + ", here " +
                             d.tiles + " " + d.map;
                s.mine = std::move(d);
            }
        }
    }
    return c.frame > s.deadline ? sEnd(c, false, s.differs ? s.diffText : "digests: the host did not answer")
                                : BotNavResult::Waiting;
}
} // namespace

std::vector<BotNavSpot> BotNavPresetSpots(int levelId, int unitType)
{
    std::vector<BotNavSpot> spots;
    DrlgLevel* level = nullptr;
    if (!sBuildLevel(levelId, &level))
        return spots;
    for (DrlgRoomRecord* r = level->firstRoom; r; r = r->nextInLevel)
        for (const PresetUnit* u = r->presetUnits; u; u = u->next)
            if (u->unitType == unitType)
                spots.push_back(
                    {u->classId,
                     {r->tileRect.x * SUBTILES_PER_TILE + u->x, r->tileRect.y * SUBTILES_PER_TILE + u->y}});
    return spots;
}

std::vector<BotNavPoint> BotNavRoomCentres(int levelId)
{
    std::vector<BotNavPoint> centres;
    DrlgLevel* level = nullptr;
    if (!sBuildLevel(levelId, &level))
        return centres;
    for (DrlgRoomRecord* r = level->firstRoom; r; r = r->nextInLevel)
    {
        const DrlgRect& t = r->tileRect;
        centres.push_back(
            {(2 * t.x + t.width) * SUBTILES_PER_TILE / 2, (2 * t.y + t.height) * SUBTILES_PER_TILE / 2});
    }
    return centres;
}

int BotNavMonsterPattern(int cls)
{
    const MonStatsRecord* row =
        cls >= 0 && cls < DataTblsGetMonStatsCount() ? DataTblsGetMonStatsRecord(cls) : nullptr;
    if (!row)
        return 0;
    // The server's paths give this family a cross of no walker bit.
    if (row->nBaseId == 38)
        return 5;
    const MonStats2Record* looks = DataTblsGetMonStats2Record(row->wMonStatsEx);
    return PathGetPatternForRow(row, looks ? looks->nSizeX : 0, false);
}

std::vector<BotNavPoint> BotNavLegsTo(int levelId, BotNavPoint from, BotNavPoint to, int reach,
                                      const std::vector<BotNavUnit>& monsters)
{
    const BotNavGrid* rooms = sGrid(levelId);
    if (!rooms)
        return {};
    const BotNavGrid grid = sWithUnits(*rooms, monsters);
    // A point on an edge or under an object is searched from or to the open point beside it.
    sNearestOpen(grid, &from);
    sNearestOpen(grid, &to);
    return BotNavFindLegs(grid, from, to, reach, kMaxLeg);
}

void BotNavSeeMessage(const std::uint8_t* m, int length)
{
    ProtoGameFlags flags;
    ProtoLoadAct act;
    ProtoAddTileUnit tile;
    ProtoAddObject object;
    ProtoUnitRef gone;
    if (m[0] == SCMD_GAME_FLAGS && ProtoDecode(m, length, flags))
        sNav.difficulty = flags.difficulty < 3 ? flags.difficulty : 0;
    else if (m[0] == SCMD_LOAD_ACT && ProtoDecode(m, length, act))
    {
        sNav.actKnown = true;
        sNav.actIndex = act.act;
        sNav.seed = act.initSeed;
        sNav.startLevel = act.levelValue;
        sNav.tiles.clear();
        sNav.objects.clear();
    }
    else if (m[0] == SCMD_ADD_TILE_UNIT && ProtoDecode(m, length, tile) && tile.unitType == kTileUnit)
        sNav.tiles[tile.unitId] = {tile.classByte, {tile.x, tile.y}};
    else if (m[0] == SCMD_ADD_OBJECT && ProtoDecode(m, length, object))
        sNav.objects[object.objectId] = {object.objectClass, {object.x, object.y}};
    else if (m[0] == SCMD_REMOVE_UNIT && ProtoDecode(m, length, gone))
    {
        if (gone.unitType == kTileUnit)
            sNav.tiles.erase(gone.unitId);
        else if (gone.unitType == kObjectUnit)
            sNav.objects.erase(gone.unitId);
    }
}

bool BotNavIsVerb(const std::string& verb)
{
    return verb == "towarp" || verb == "takewarp" || verb == "cross" || verb == "digests" || verb == "tamper" ||
           verb == "walkto";
}

bool BotNavCheckArgs(const std::string& verb, const std::vector<std::string>& args)
{
    const auto positive = [](const std::string& text, long hi)
    {
        char* end = nullptr;
        const long v = std::strtol(text.c_str(), &end, 10);
        return !text.empty() && !*end && v > 0 && v <= hi;
    };
    if (verb == "towarp")
        return !args.empty() && args.size() <= 2 && positive(args[0], 255) &&
               (args.size() == 1 || positive(args[1], 1 << 24));
    if (verb == "walkto")
        return args.size() >= 2 && args.size() <= 3 && positive(args[0], 1 << 24) && positive(args[1], 1 << 24) &&
               (args.size() == 2 || positive(args[2], 1 << 24));
    return args.size() <= 1 && (args.empty() || positive(args[0], 1 << 24));
}

BotNavResult BotNavStep(const std::string& verb, const std::vector<std::string>& args, const BotNavContext& c)
{
    NavStep& s = sNav.step;
    const std::size_t limitAt = verb == "towarp" ? 1 : verb == "walkto" ? 2 : 0;
    if (!s.active)
    {
        s = {};
        s.active = true;
        s.deadline = c.frame + (args.size() > limitAt ? std::atoi(args[limitAt].c_str()) : kNavFrames);
    }
    if (verb == "towarp")
    {
        const int toLevel = std::atoi(args[0].c_str());
        const BotNavResult r = sWalk(c, toLevel);
        if (r == BotNavResult::Done)
            return sEnd(c, true, "at the warp to level " + args[0] + ": stands at " + sPointText({c.x, c.y}));
        return r;
    }
    if (verb == "walkto")
    {
        if (!s.haveTarget)
        {
            s.target = {0, {std::atoi(args[0].c_str()), std::atoi(args[1].c_str())}, 0};
            s.haveTarget = true;
            s.progressAt = {c.x, c.y}, s.progressFrame = c.frame;
        }
        const bool planned = !s.legs.empty();
        const BotNavResult r = sWalk(c, 0, kLegNear);
        if (!planned && !s.legs.empty())
        {
            std::string legs = "legs:";
            for (const BotNavPoint& p : s.legs)
                legs += " " + sPointText(p) + ",";
            legs.pop_back();
            sPrint(c, legs);
        }
        if (r == BotNavResult::Done)
            return sEnd(c, true,
                        "arrived near " + args[0] + " " + args[1] + ": stands at " + sPointText({c.x, c.y}));
        return r;
    }
    if (verb == "takewarp")
        return sUse(c);
    if (verb == "digests")
        return sDigests(c);
    if (verb == "tamper")
    {
        // The host moves a tile of the room the player stands in: the next digests must differ.
        if (!c.say)
            return sEnd(c, false, "tamper: nothing here speaks to the host");
        c.say(c.owner, "#tamperroom");
        return sEnd(c, true, "asked the host to move a tile of this room");
    }
    // cross: the walk to the level's other warp, then its use.
    if (!s.walked)
    {
        const BotNavResult r = sWalk(c, 0);
        if (r != BotNavResult::Done)
            return r;
        s.walked = true;
        sPrint(c, "at the warp to level " + std::to_string(sNav.lastWarp.toLevel));
    }
    return sUse(c);
}

void BotNavClose()
{
    sFreeAct();
    if (sNav.dataReady)
    {
        TileProjectsFreeAll();
        DataTblsFreeAllTables();
        PresetFreeLock();
    }
    if (sNav.archive)
        ZFileCloseArchive(sNav.archive);
    sNav = {};
}
