// The generator act and its levels. Every draw of the act's layout comes from the act
// seed; a level's content from its own seed, which depends only on the act seed and
// the level id and is reset before each generation.
#include "levels/drlg/drlg.h"
#include "levels/outdoor/outdoor_layout.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "levels/drlg/drlg_generators.h"
#include "levels/drlg/drlg_memory.h"
#include "levels/drlg/drlg_room.h"
#include "levels/drlg/drlg_status.h"
#include "levels/tiles/room_tiles.h"
#include "platform/fatal.h"
#include "tables/objects.h"
#include "util/log_thread.h"

// Indexed by act index. DrlgAllocAct loads the file into the act's tile projects and
// DrlgInitActTile names it in its error, so both have to stay within 0 to 2.
const char* const DRLG_ACT_TILE_FILES[3] = {
    "DATA\\GLOBAL\\Tiles\\Act1\\Town\\Floor.dt1",
    "DATA\\GLOBAL\\Tiles\\Act2\\Town\\Ground.dt1",
    "DATA\\GLOBAL\\Tiles\\ACT3\\Dockside\\sets.dt1",
};

namespace
{
// Entry n is the first level id past act index n, and the last entry is the end of the accepted
// ids. The values must ascend, because DrlgGetActFromLevelId counts how many of them an id has
// reached.
constexpr std::int32_t kActLevelBounds[] = {40, 75, 103, 109, 1024};
// One row per act index below 3. Its three numbers go in this order to TileProjectsFindTiles when
// DrlgInitActTile looks for the default floor tile.
constexpr std::uint32_t kActTileKeys[3][3] = {{0, 0, 0}, {0, 0, 1}, {0, 29, 12}};
constexpr std::uint32_t kObjectSubClassStart = 64;
constexpr std::int32_t kObjectStartClassLimit = 573;

DrlgLevel* sFindLevel(DrlgAct* act, std::int32_t levelId)
{
    for (DrlgLevel* level = act->levels; level; level = level->next)
        if (level->levelId == levelId)
            return level;
    return nullptr;
}

// A direction counts for a room when the room carries that direction's flag and the level also has
// a warp there. A flag in a direction whose warp is DRLG_NO_WARP is ignored.
bool sLinkFlagActive(DrlgLevel* level, const DrlgRoomRecord* room, int k)
{
    return (room->flags & (DRLG_ROOM_LINK_FLAG0 << k)) && DrlgGetLevelWarpId(level, k) != DRLG_NO_WARP;
}

bool sRoomHasLinkFlag(DrlgLevel* level, const DrlgRoomRecord* room)
{
    for (int k = 0; k < DRLG_LINK_DIRECTIONS; ++k)
        if (sLinkFlagActive(level, room, k))
            return true;
    return false;
}

// Step the seed and take an index below count, as the start position draws.
std::uint32_t sDrawIndex(Seed* seed, std::uint32_t count)
{
    const std::uint32_t r = SeedStep(seed);
    return (count & (count - 1)) == 0 ? r & (count - 1) : r % count;
}

// The special object room of a level and, in x and y, the tile of its start object.
DrlgRoomRecord* sSpecialObjectRoom(DrlgLevel* level, std::int32_t* tileX, std::int32_t* tileY)
{
    DrlgRoomRecord* room = level->firstRoom;
    while (room && !(room->flags & DRLG_ROOM_SPECIALS))
        room = room->nextInLevel;
    if (!room)
        return nullptr;
    // The preset units are read just below, so the room is built first.
    DrlgRoomEnsureBuilt(room);
    for (const PresetUnit* unit = room->presetUnits; unit; unit = unit->next)
    {
        // Unit type 2 is the one looked up in the object table here. Class ids from the limit
        // upwards are passed over before the lookup.
        if (unit->unitType != 2 || unit->classId >= kObjectStartClassLimit)
            continue;
        const ObjectsRecord* object = DataTblsGetObjectRecord(unit->classId);
        // The unit position counts subtiles from the room's corner, so it is divided down to tiles
        // and moved by the room's own tile position. The first matching object ends the search.
        // Without one the outputs keep the caller's values, yet the room is still returned.
        if (object && (object->nSubClass & kObjectSubClassStart))
        {
            *tileX = unit->x / SUBTILES_PER_TILE + room->tileRect.x;
            *tileY = unit->y / SUBTILES_PER_TILE + room->tileRect.y;
            break;
        }
    }
    return room;
}

// Kinds 0 to 4 form group 0 and 5 to 9 form group 1. From 10 on each kind is a group of its own:
// 10 gives 2, 11 gives 3.
int sEntryGroup(std::uint32_t kind)
{
    if (kind <= 4)
        return 0;
    if (kind <= 9)
        return 1;
    return static_cast<int>(kind) - 8;
}

// Start kinds 0 and 5 act as wildcards for their group, so 0 accepts an entry of kind 3 and 5
// accepts one of kind 8. Another start kind, such as 3, accepts just itself.
bool sEntryMatches(std::uint32_t kind, std::uint32_t startKind)
{
    if (kind == startKind)
        return true;
    return (startKind == 0 || startKind == 5) && sEntryGroup(kind) == sEntryGroup(startKind);
}

// The caller must have taken the level off act->levels already, since nothing here unlinks it.
// Keep state 0 also releases the saved room bits and the outdoor grid, which would otherwise
// outlive their level.
void sFreeLevel(DrlgAct* act, DrlgLevel* level)
{
    DrlgFreeLevelData(act->pool, level, 0);
    POOL_FREE(act->pool, level);
}

// The start room when Position is 0; null when the level has no room.
DrlgRoomRecord* sUnplacedStartRoom(DrlgLevel* level, std::int32_t* tileX, std::int32_t* tileY)
{
    if (DrlgRoomRecord* room = sSpecialObjectRoom(level, tileX, tileY))
        return room;
    for (DrlgRoomRecord* room = level->firstRoom; room; room = room->nextInLevel)
        if (sRoomHasLinkFlag(level, room))
            return room;
    const DrlgRect& r = level->tileRect;
    if (DrlgRoomRecord* room = DrlgFindRoomInLevelOrNull(level, r.x + r.width / 2 - 2, r.y + r.height / 2 - 2))
        return room;
    if (!level->firstRoom)
        return nullptr;
    // This draw advances the level seed, so a later draw from the same seed depends on whether the
    // search got this far.
    std::uint32_t index = level->roomCount ? sDrawIndex(&level->seed, level->roomCount) : 0;
    DrlgRoomRecord* room = level->firstRoom;
    while (index-- && room->nextInLevel)
        room = room->nextInLevel;
    return room;
}
} // namespace

// The error text doubles as the failed state of the act. The first message is kept and later ones
// are dropped, so the text names the original cause and not what followed from it. A message
// longer than the buffer is cut off.
void DrlgActFail(DrlgAct* act, const char* format, ...)
{
    MX_CHECK(act);
    if (act->error[0])
        return;
    va_list args;
    va_start(args, format);
    std::vsnprintf(act->error, sizeof act->error, format, args);
    va_end(args);
    LogMessage("level generation refused: %s", act->error);
}

bool DrlgActFailed(const DrlgAct* act) { return act && act->error[0]; }
const char* DrlgGetActError(const DrlgAct* act) { return act ? act->error : ""; }

// Builds the act record, draws its random values and lays out its outdoor levels, then generates
// firstLevelId unless that is 0. The act is returned even when a step failed, so the caller has to
// ask DrlgActFailed before using it.
DrlgAct* DrlgAllocAct(DungeonAct* dungeonAct, std::uint8_t actIndex, std::uint32_t genFlag, std::uint32_t seed,
                      std::int32_t firstLevelId, std::uint32_t isClient, void* owner, std::uint8_t difficulty,
                      DrlgRoomRevealedFn roomRevealedCallback, DrlgTownFn townCallback)
{
    MX_CHECK(actIndex < DRLG_ACTS);
    const std::uint32_t pool = dungeonAct ? dungeonAct->pool : 0;
    DrlgAct* act = DRLG_ALLOC(pool, DrlgAct);
    act->pool = pool;
    act->actIndex = actIndex;
    act->dungeonAct = dungeonAct;
    act->genFlag = genFlag;
    act->initialSeed = seed;
    SeedInitLow(&act->seed, seed);
    // The first step of the act seed becomes the base of the level seeds. The draws below and the
    // layout continue from the same seed, so adding, removing or reordering a draw changes
    // everything drawn after it.
    act->actSeed = SeedStep(&act->seed);
    act->isClient = isClient;
    act->owner = owner;
    act->difficulty = difficulty;
    act->roomRevealedCallback = roomRevealedCallback;
    act->townCallback = townCallback;
    if (actIndex == 2)
        act->actBit = SeedStep(&act->seed) & 1;
    if (actIndex == 1)
    {
        std::uint32_t a, b;
        // Both values are drawn again until they differ, so the two random level ids are never
        // equal. The number of seed steps used here therefore varies with the seed.
        do
        {
            a = SeedStep(&act->seed) % DRLG_ACT1_RANDOM_SPAN;
            b = SeedStep(&act->seed) % DRLG_ACT1_RANDOM_SPAN;
        } while (a == b);
        act->randomLevelId1 = a + DRLG_ACT1_RANDOM_BASE;
        act->randomLevelId2 = b + DRLG_ACT1_RANDOM_BASE;
    }
    // Act indexes 3 and 4 have no file in the table and skip this step. A failed load marks the
    // act, which then skips both the layout and the first level.
    if (actIndex <= 2 && !TileProjectsAddTileFile(act->tileProjects, DRLG_ACT_TILE_FILES[actIndex]))
        DrlgActFail(act, "act %d: %s", actIndex, TileProjectsGetLastError());
    DrlgActInitStatusLists(act);
    if (!DrlgActFailed(act))
        OutdoorsLayoutAct(act, actIndex);
    if (firstLevelId != 0 && !DrlgActFailed(act))
        DrlgInitLevel(DrlgGetLevel(act, firstLevelId));
    return act;
}

// Levels and link records are unhooked from their list before they are freed, so the list head
// never points at released memory. The act goes last because its pool is needed for the frees
// before it.
void DrlgFreeAct(DrlgAct* act)
{
    MX_CHECK(act);
    while (DrlgLevel* level = act->levels)
    {
        act->levels = level->next;
        sFreeLevel(act, level);
    }
    while (LevelLinkRecord* link = act->levelLinks)
    {
        act->levelLinks = link->next;
        POOL_FREE(act->pool, link);
    }
    POOL_FREE(act->pool, act);
}

// Finds the level or creates its record, without generating rooms. Looking up an unknown id
// therefore adds a level to the act.
DrlgLevel* DrlgGetLevel(DrlgAct* act, std::int32_t levelId)
{
    MX_CHECK(act);
    DrlgLevel* level = sFindLevel(act, levelId);
    return level ? level : DrlgAllocLevel(act, levelId);
}

// Does not check for an existing level with this id; DrlgGetLevel does that before calling. A
// level without a table record keeps the type fields as allocated.
DrlgLevel* DrlgAllocLevel(DrlgAct* act, std::int32_t levelId)
{
    MX_CHECK(act);
    DrlgLevel* level = DRLG_ALLOC(act->pool, DrlgLevel);
    level->act = act;
    level->levelId = levelId;
    if (const LevelDefsRecord* defs = DataTblsGetLevelDefRecord(levelId))
    {
        level->levelType = defs->nLevelType;
        level->drlgType = defs->nDrlgType;
    }
    if (act->isClient)
        level->flags |= DRLG_LEVEL_CLIENT;
    // The seed is the level id plus the act's base, so level 40 with a base of 1000 starts from
    // 1040. It does not depend on the order in which levels are created.
    SeedInitLow(&level->seed, static_cast<std::uint32_t>(levelId) + act->actSeed);
    // Setup runs before the level joins act->levels. It must not look up its own id through
    // DrlgGetLevel, which would not find it and would allocate a second one.
    if (const DrlgLevelGenerator* generator = DrlgGetLevelGenerator(level->drlgType);
        generator && generator->setup)
        generator->setup(level);
    level->next = act->levels;
    act->levels = level;
    return level;
}

// Generates the rooms once, restores their populated marks and collects the special room
// positions. The result also depends on the act: once any level has failed it, this returns false
// for levels that were generated without trouble.
bool DrlgInitLevel(DrlgLevel* level)
{
    MX_CHECK(level && level->act);
    DrlgAct* act = level->act;
    // A level that generated no room, or was refused, is not generated again over its own leftovers.
    if (level->flags & DRLG_LEVEL_GENERATED)
        return level->firstRoom != nullptr && !DrlgActFailed(act);
    level->flags |= DRLG_LEVEL_GENERATED;
    // Setup or a start position draw may have advanced the seed. Starting over gives a level that
    // was freed and is generated again the same draws as before.
    SeedInitLow(&level->seed, static_cast<std::uint32_t>(level->levelId) + act->actSeed);
    const DrlgLevelGenerator* generator = DrlgGetLevelGenerator(level->drlgType);
    if (generator && generator->generate && !generator->generate(level))
    {
        DrlgActFail(act, "level %d: its generator refused it", level->levelId);
        // What the refused generation made goes now, not with the act.
        DrlgFreeLevelData(act->pool, level, 0);
        // Freeing the level data cleared this flag. It is set again so that the next call does not
        // run the refused generator once more.
        level->flags |= DRLG_LEVEL_GENERATED;
        return false;
    }
    // The bits were saved in room list order by DrlgFreeLevelData and go back in the same order,
    // which relies on the generator linking its rooms in the same sequence again.
    if (level->firstRoom && level->savedRoomBits)
    {
        std::uint32_t i = 0;
        for (DrlgRoomRecord* room = level->firstRoom; room && i < level->savedRoomCount; room = room->nextInLevel)
            room->populatedOnce = level->savedRoomBits[i++] & 1;
    }
    level->specialCount = 0;
    for (DrlgRoomRecord* room = level->firstRoom; room; room = room->nextInLevel)
    {
        // A room is special through its own flag or through an active link. Other rooms leave no
        // position behind.
        if (!(room->flags & DRLG_ROOM_SPECIALS) && !sRoomHasLinkFlag(level, room))
            continue;
        // Tested before the write, since the position arrays have room for DRLG_SPECIAL_ROOMS
        // entries. Exceeding that fails the whole act, but the rooms stay.
        if (level->specialCount >= DRLG_SPECIAL_ROOMS)
        {
            DrlgActFail(act, "level %d: more than %d special rooms", level->levelId, DRLG_SPECIAL_ROOMS);
            return false;
        }
        const DrlgRect& r = room->tileRect;
        // The centre of the room in subtiles. A room at tile 10 with width 7 gives (10 + 3) *
        // SUBTILES_PER_TILE, the half being rounded down.
        level->specialX[level->specialCount] = (r.x + r.width / 2) * SUBTILES_PER_TILE;
        level->specialY[level->specialCount] = (r.y + r.height / 2) * SUBTILES_PER_TILE;
        ++level->specialCount;
    }
    return !DrlgActFailed(act);
}

// Returns the level to its ungenerated state but keeps the level record. Keep state 0 drops
// everything, while 1 remembers which rooms were populated and leaves the outdoor grid in place
// for the next generation.
void DrlgFreeLevelData(std::uint32_t pool, DrlgLevel* level, int keepState)
{
    MX_CHECK(level);
    level->flags &= ~DRLG_LEVEL_GENERATED;
    if (keepState == 0 && level->savedRoomBits)
    {
        POOL_FREE(pool, level->savedRoomBits);
        level->savedRoomBits = nullptr;
        level->savedRoomCount = 0;
    }
    // An array left from an earlier release is used again and simply overwritten. This has to come
    // before the rooms are freed and roomCount is cleared, as that count sets the size.
    if (keepState == 1 && !level->savedRoomBits && level->roomCount)
    {
        level->savedRoomBits = DRLG_ALLOC_ARRAY(pool, std::uint32_t, level->roomCount);
        level->savedRoomCount = level->roomCount;
    }
    std::uint32_t i = 0;
    // The loop rereads the list head each time and relies on DrlgFreeRoom to take the room off the
    // level. The populated mark must be copied out before that call.
    while (DrlgRoomRecord* room = level->firstRoom)
    {
        if (level->savedRoomBits && i < level->savedRoomCount)
            level->savedRoomBits[i++] = room->populatedOnce & 1;
        DrlgFreeRoom(room);
    }
    level->roomCount = 0;
    // Preset placements are released by the preset generator's freeData.
    if (const DrlgLevelGenerator* generator = DrlgGetLevelGenerator(level->drlgType);
        generator && generator->freeData)
        generator->freeData(level, keepState);
    std::memset(level->entries, 0, sizeof level->entries);
    level->entryCount = 0;
    std::memset(level->specialX, 0, sizeof level->specialX);
    std::memset(level->specialY, 0, sizeof level->specialY);
    level->specialCount = 0;
    if (keepState == 0 && level->outdoorGrid)
    {
        POOL_FREE(pool, level->outdoorGrid);
        level->outdoorGrid = nullptr;
    }
    while (PresetChoice* choice = level->presetChoices)
    {
        level->presetChoices = choice->next;
        POOL_FREE(pool, choice);
    }
}

// Takes the size for the act's difficulty, with column 0 standing in for a difficulty above 2. A
// level without a table record keeps its rectangle.
void DrlgSetLevelRect(DrlgAct* act, DrlgLevel* level)
{
    MX_CHECK(act && level);
    const LevelDefsRecord* defs = DataTblsGetLevelDefRecord(level->levelId);
    if (!defs)
        return;
    const int d = act->difficulty < 3 ? act->difficulty : 0;
    level->tileRect.width = defs->nSizeX[d];
    level->tileRect.height = defs->nSizeY[d];
    level->tileRect.x = defs->nOffsetX;
    level->tileRect.y = defs->nOffsetY;
    // With a depend level the offset counts from that level's corner: offset (5, 0) and a corner
    // at (100, 200) give (105, 200). That rectangle is read as it stands, so it must be set first.
    // A level naming itself is treated as having no dependency.
    if (defs->nDepend != 0 && defs->nDepend != level->levelId)
    {
        const DrlgLevel* depend = DrlgGetLevel(act, defs->nDepend);
        level->tileRect.x += depend->tileRect.x;
        level->tileRect.y += depend->tileRect.y;
    }
}

// Counts the bounds the id has reached: 39 gives 0, 40 gives 1, 75 gives 2 and 109 gives 4. Ids
// below 0 or from 1024 on also give 0, so the result alone does not prove an id valid.
std::int32_t DrlgGetActFromLevelId(std::int32_t levelId)
{
    if (levelId < 0 || levelId >= kActLevelBounds[4])
        return 0;
    std::int32_t act = 0;
    for (std::int32_t bound : kActLevelBounds)
        act += bound <= levelId;
    return act;
}

bool DrlgIsTownLevel(std::int32_t levelId)
{
    for (int town : DRLG_TOWN_LEVELS)
        if (town == levelId)
            return true;
    return false;
}

bool DrlgIsClientAct(const DrlgAct* act)
{
    MX_CHECK(act);
    return act->isClient & 1;
}

std::uint32_t DrlgGetRandomLevelId(const DrlgAct* act) { return act ? act->randomLevelId1 : 0; }

std::int32_t DrlgGetLevelType(std::int32_t levelId)
{
    const LevelDefsRecord* defs = DataTblsGetLevelDefRecord(levelId);
    return defs ? defs->nLevelType : 0;
}

std::int32_t DrlgGetLevelSaveMonsters(std::int32_t levelId)
{
    const LevelDefsRecord* defs = DataTblsGetLevelDefRecord(levelId);
    return defs ? defs->nSaveMonsters : 0;
}

std::int32_t DrlgGetLevelLosDraw(std::int32_t levelId)
{
    const LevelDefsRecord* defs = DataTblsGetLevelDefRecord(levelId);
    return defs ? defs->nLOSDraw : 0;
}

// A link record holds an act's own version of a level's links and overrides the table. Null means
// the level still uses the table values.
static const LevelLinkRecord* sFindLinkRecord(const DrlgAct* act, std::int32_t levelId)
{
    for (const LevelLinkRecord* r = act->levelLinks; r; r = r->next)
    {
        MX_CHECK(r->levelId != 0);
        if (r->levelId == levelId)
            return r;
    }
    return nullptr;
}

// Copies the level's link record if there is one, otherwise the table row. A level with neither
// gets 0 in every direction, which callers read as no link.
void DrlgGetLevelLinks(DrlgAct* act, std::int32_t levelId, std::int32_t out[DRLG_LINK_DIRECTIONS])
{
    MX_CHECK(act);
    if (const LevelLinkRecord* r = sFindLinkRecord(act, levelId))
        return (void)std::memcpy(out, r->vis, sizeof r->vis);
    const LevelDefsRecord* defs = DataTblsGetLevelDefRecord(levelId);
    for (int i = 0; i < DRLG_LINK_DIRECTIONS; ++i)
        out[i] = defs ? defs->nVis[i] : 0;
}

// Same choice of source as DrlgGetLevelLinks, but the value for no warp is DRLG_NO_WARP and not 0.
void DrlgGetLevelWarps(DrlgAct* act, std::int32_t levelId, std::int32_t out[DRLG_LINK_DIRECTIONS])
{
    MX_CHECK(act);
    if (const LevelLinkRecord* r = sFindLinkRecord(act, levelId))
        return (void)std::memcpy(out, r->warp, sizeof r->warp);
    const LevelDefsRecord* defs = DataTblsGetLevelDefRecord(levelId);
    for (int i = 0; i < DRLG_LINK_DIRECTIONS; ++i)
        out[i] = defs ? defs->nWarp[i] : DRLG_NO_WARP;
}

std::int32_t DrlgGetLevelWarpId(DrlgLevel* level, int i)
{
    MX_CHECK(level && i >= 0 && i < DRLG_LINK_DIRECTIONS);
    std::int32_t warps[DRLG_LINK_DIRECTIONS];
    DrlgGetLevelWarps(level->act, level->levelId, warps);
    return warps[i];
}

const LvlWarpRecord* DrlgGetLevelWarpRecord(DrlgLevel* level, int i, char directionChar)
{
    const std::int32_t warpId = DrlgGetLevelWarpId(level, i);
    return warpId == DRLG_NO_WARP ? nullptr : DataTblsGetLvlWarpRecord(warpId, directionChar);
}

// Creates the override on first use, starting from the table values so that directions nobody
// changes keep their links.
LevelLinkRecord* DrlgGetLevelLinkRecord(DrlgAct* act, std::int32_t levelId)
{
    MX_CHECK(act);
    for (LevelLinkRecord* r = act->levelLinks; r; r = r->next)
        if (r->levelId == levelId)
            return r;
    LevelLinkRecord* r = DRLG_ALLOC(act->pool, LevelLinkRecord);
    // The values are read while the new record is still off the list. Linked earlier with its id
    // set, it would be found by the lookup and copied onto itself.
    DrlgGetLevelLinks(act, levelId, r->vis);
    DrlgGetLevelWarps(act, levelId, r->warp);
    r->levelId = levelId;
    r->next = act->levelLinks;
    act->levelLinks = r;
    return r;
}

// An entry that already leads to the level has just its warp replaced, even if slot names another
// place. Otherwise a slot other than -1 is overwritten whatever it holds, and -1 takes the first
// entry with neither link nor warp.
void DrlgSetLevelLink(LevelLinkRecord* record, std::int32_t visLevelId, std::int32_t warpId, int slot)
{
    MX_CHECK(record);
    for (int i = 0; i < DRLG_LINK_DIRECTIONS; ++i)
        if (record->vis[i] == visLevelId)
        {
            record->warp[i] = warpId;
            return;
        }
    if (slot != -1)
    {
        MX_CHECK(slot >= 0 && slot < DRLG_LINK_DIRECTIONS);
        record->vis[slot] = visLevelId;
        record->warp[slot] = warpId;
        return;
    }
    for (int i = 0; i < DRLG_LINK_DIRECTIONS; ++i)
        if (record->vis[i] == 0 && record->warp[i] == DRLG_NO_WARP)
        {
            record->vis[i] = visLevelId;
            record->warp[i] = warpId;
            return;
        }
    MX_CHECK(!"a level link record without a free entry");
}

DrlgAct* DrlgGetRoomAct(const DrlgRoomRecord* room)
{
    MX_CHECK(room && room->level && room->level->act);
    return room->level->act;
}

// Rooms flagged DRLG_ROOM_NO_POPULATION are left out. The level is not generated for the count, so
// one without rooms gives 0.
std::int32_t DrlgCountLevelRooms(DrlgAct* act, std::int32_t levelId)
{
    const DrlgLevel* level = DrlgGetLevel(act, levelId);
    std::int32_t n = 0;
    for (const DrlgRoomRecord* room = level->firstRoom; room; room = room->nextInLevel)
        n += !(room->flags & DRLG_ROOM_NO_POPULATION);
    return n;
}

DrlgRoomRecord* DrlgFindRoomInLevelOrNull(DrlgLevel* level, std::int32_t tileX, std::int32_t tileY)
{
    for (DrlgRoomRecord* room = level ? level->firstRoom : nullptr; room; room = room->nextInLevel)
        if (DrlgRectContains(&room->tileRect, tileX, tileY))
            return room;
    return nullptr;
}

DrlgRoomRecord* DrlgFindRoomInLevel(DrlgLevel* level, std::int32_t tileX, std::int32_t tileY)
{
    MX_CHECK(level && level->firstRoom);
    return DrlgFindRoomInLevelOrNull(level, tileX, tileY);
}

// Searches from cheap to costly: the hint room, its near rooms, then the rooms of one level. The
// last step may generate that level, so this lookup can change the act.
DrlgRoomRecord* DrlgFindRoomAt(std::int32_t tileX, std::int32_t tileY, DrlgAct* act, DrlgRoomRecord* hintRoom,
                               DrlgLevel* level)
{
    if (hintRoom)
    {
        if (DrlgRectContains(&hintRoom->tileRect, tileX, tileY))
            return hintRoom;
        for (std::uint32_t i = 0; i < hintRoom->nearCount; ++i)
        {
            DrlgRoomRecord* near = hintRoom->nearRooms[i];
            if (near && near != hintRoom && DrlgRectContains(&near->tileRect, tileX, tileY))
                return near;
        }
    }
    if (!level)
    {
        MX_CHECK(act);
        // Id 0 is used when no level rectangle contains the tile. Where rectangles overlap, the
        // most recently allocated level wins, because new levels go to the head of the list.
        std::int32_t levelId = 0;
        for (DrlgLevel* l = act->levels; l; l = l->next)
            if (DrlgRectContains(&l->tileRect, tileX, tileY))
            {
                levelId = l->levelId;
                break;
            }
        level = DrlgGetLevel(act, levelId);
    }
    if (!level->firstRoom && !DrlgInitLevel(level))
        return nullptr;
    return DrlgFindRoomInLevelOrNull(level, tileX, tileY);
}

// Picks the start room by the level's position setting: 0 uses the fallback chain of
// sUnplacedStartRoom, otherwise the start kind selects an entry or the special room. The tile
// starts as -1, which marks it as not found, and may stay so for a special room without a start
// object.
DrlgRoomRecord* DrlgFindLevelStartRoom(DrlgAct* act, std::int32_t levelId, std::uint32_t startKind,
                                       std::int32_t* tileX, std::int32_t* tileY)
{
    MX_CHECK(act && tileX && tileY);
    *tileX = -1;
    *tileY = -1;
    DrlgLevel* level = DrlgGetLevel(act, levelId);
    if (!level->firstRoom && !DrlgInitLevel(level))
        return nullptr;
    const LevelDefsRecord* defs = DataTblsGetLevelDefRecord(levelId);
    DrlgRoomRecord* room = nullptr;
    if (!defs || defs->nPosition == 0)
    {
        room = sUnplacedStartRoom(level, tileX, tileY);
        if (!room)
            return nullptr;
        if (*tileX == -1 || *tileY == -1)
        {
            *tileX = room->tileRect.x + room->tileRect.width / 2;
            *tileY = room->tileRect.y + room->tileRect.height / 2;
        }
    }
    else if (startKind != DRLG_START_SPECIAL_ROOM)
    {
        std::uint32_t matches = 0;
        for (std::uint32_t i = 0; i < level->entryCount; ++i)
            matches += sEntryMatches(level->entries[i].kind, startKind);
        // The first entry is the fallback when no kind matches. With no entries at all the tile
        // becomes (0, 0), and the room is looked up there.
        const DrlgLevelEntry* chosen = level->entryCount ? &level->entries[0] : nullptr;
        if (matches)
        {
            // Pick counts down over the matching entries. With kinds 1, 6, 3 and start kind 0
            // there are two matches; a draw of 1 makes pick 2, which falls to 1 at kind 1, skips
            // kind 6 and reaches 0 at kind 3. A single match still uses up a draw.
            std::uint32_t pick = sDrawIndex(&level->seed, matches) + 1;
            for (std::uint32_t i = 0; i < level->entryCount; ++i)
                if (sEntryMatches(level->entries[i].kind, startKind) && --pick == 0)
                {
                    chosen = &level->entries[i];
                    break;
                }
        }
        *tileX = chosen ? chosen->x : 0;
        *tileY = chosen ? chosen->y : 0;
        room = DrlgFindRoomAt(*tileX, *tileY, act, nullptr, level);
    }
    else
        room = sSpecialObjectRoom(level, tileX, tileY);
    if (room)
        DrlgRoomEnsureBuilt(room);
    return room;
}

// A reference covers the level and the levels it links to, so neighbours are kept along with it.
// Linked levels that do not exist yet get a record here, but no rooms.
void DrlgAddLevelRef(DrlgLevel* level, std::int32_t delta)
{
    if (!level)
        return;
    auto apply = [delta](DrlgLevel* l)
    {
        // The count stops at 0 when more references are dropped than were held. The idle countdown
        // restarts on a drop as well as on an add, so a level just left is not released at once.
        l->refCount = l->refCount + delta < 0 ? 0 : l->refCount + delta;
        l->idleCountdown = DRLG_LEVEL_IDLE_CHECKS;
    };
    apply(level);
    std::int32_t vis[DRLG_LINK_DIRECTIONS];
    DrlgGetLevelLinks(level->act, level->levelId, vis);
    for (std::int32_t id : vis)
        if (id != 0)
            apply(DrlgGetLevel(level->act, id));
}

// Either room may be null, for entering or leaving the act's rooms altogether. A move within one
// level changes nothing.
void DrlgMoveLevelRef(DrlgRoomRecord* oldRoom, DrlgRoomRecord* newRoom)
{
    DrlgLevel* from = oldRoom ? oldRoom->level : nullptr;
    DrlgLevel* to = newRoom ? newRoom->level : nullptr;
    if (from == to)
        return;
    DrlgAddLevelRef(from, -1);
    DrlgAddLevelRef(to, +1);
}

static bool sRoomActive(const DrlgRoomRecord* room)
{
    return room->status < DRLG_STATUS_NONE || (room->flags & DRLG_ROOM_TILES_BUILT);
}

// Each call takes one off the countdown of an unreferenced level with rooms; once that is 0, a
// later call checks it and frees its data. The level record itself stays in the act.
void DrlgFreeInactiveLevels(DrlgAct* act)
{
    MX_CHECK(act);
    for (DrlgLevel* level = act->levels; level; level = level->next)
    {
        if (level->refCount != 0 || !level->firstRoom)
            continue;
        if (level->idleCountdown != 0)
        {
            --level->idleCountdown;
            continue;
        }
        bool busy = false;
        for (const DrlgRoomRecord* room = level->firstRoom; room && !busy; room = room->nextInLevel)
            busy = sRoomActive(room);
        std::int32_t vis[DRLG_LINK_DIRECTIONS];
        DrlgGetLevelLinks(act, level->levelId, vis);
        for (int i = 0; i < DRLG_LINK_DIRECTIONS && !busy; ++i)
        {
            if (vis[i] == 0)
                continue;
            // This may allocate a level while the outer loop walks the list. New levels go to the
            // head, so the walk is not disturbed and does not visit them in this pass.
            DrlgLevel* other = DrlgGetLevel(act, vis[i]);
            if (!other->firstRoom)
                continue;
            std::int32_t back[DRLG_LINK_DIRECTIONS];
            DrlgGetLevelLinks(act, other->levelId, back);
            // Collects the directions in which the other level leads back here. If its entries 0
            // and 2 name this level, the mask holds link flags 0 and 2, and rooms with either flag
            // are the ones on the border.
            std::uint32_t mask = 0;
            for (int m = 0; m < DRLG_LINK_DIRECTIONS; ++m)
                if (back[m] == level->levelId)
                    mask |= DRLG_ROOM_LINK_FLAG0 << m;
            for (const DrlgRoomRecord* room = other->firstRoom; room && !busy; room = room->nextInLevel)
                busy = (room->flags & mask) && sRoomActive(room);
            if (busy)
                break;
            // Border rooms can refer to rooms that are about to be freed, so their warp links and
            // near lists go first. Clearing pointer and count together keeps loops over nearCount
            // from touching the released array.
            for (DrlgRoomRecord* room = other->firstRoom; room; room = room->nextInLevel)
                if (room->flags & mask)
                {
                    DrlgFreeWarpLinks(act->pool, room);
                    if (room->nearRooms)
                        POOL_FREE(act->pool, room->nearRooms);
                    room->nearRooms = nullptr;
                    room->nearCount = 0;
                }
        }
        if (busy)
        {
            // An active room here or on a neighbour's border puts off the release for a full new
            // countdown.
            level->idleCountdown = DRLG_LEVEL_IDLE_CHECKS;
            continue;
        }
        // Keep state 1 saves the populated marks, which DrlgInitLevel gives back when the level is
        // generated again.
        DrlgFreeLevelData(act->pool, level, 1);
    }
}

// The upper bounds are exclusive: rooms at x 10 and 30, both 8 wide, give 10 and 38. The first
// room seeds the values, so the level must have one.
void DrlgGetRoomsBounds(const DrlgLevel* level, std::int32_t* x0, std::int32_t* y0, std::int32_t* x1,
                        std::int32_t* y1)
{
    MX_CHECK(level && level->firstRoom);
    const DrlgRect& f = level->firstRoom->tileRect;
    *x0 = f.x, *y0 = f.y, *x1 = f.x + f.width, *y1 = f.y + f.height;
    for (const DrlgRoomRecord* room = level->firstRoom; room; room = room->nextInLevel)
    {
        const DrlgRect& r = room->tileRect;
        *x0 = std::min(*x0, r.x);
        *y0 = std::min(*y0, r.y);
        *x1 = std::max(*x1, r.x + r.width);
        *y1 = std::max(*y1, r.y + r.height);
    }
}

// Moves the rooms together so that their common corner lands on the level's corner, keeping their
// arrangement. With bounds starting at x 10 and the level at x 100, each room moves by 90. The
// bounds are taken once beforehand, since they change as rooms move.
void DrlgAlignLevelRooms(DrlgLevel* level)
{
    MX_CHECK(level && level->firstRoom);
    std::int32_t x0, y0, x1, y1;
    DrlgGetRoomsBounds(level, &x0, &y0, &x1, &y1);
    MX_CHECK(x1 - x0 <= level->tileRect.width && y1 - y0 <= level->tileRect.height);
    for (DrlgRoomRecord* room = level->firstRoom; room; room = room->nextInLevel)
    {
        room->tileRect.x += level->tileRect.x - x0;
        room->tileRect.y += level->tileRect.y - y0;
    }
}

// Tells on which side of a the rectangle b touches: 0 for lower x, 1 for lower y, 2 for higher x,
// 3 for higher y. With a at x 0 and width 8, b at x 8 gives 2 if they share a row. Overlapping or
// separate rectangles give -1.
int DrlgAdjacentDirection(const DrlgRect* a, const DrlgRect* b)
{
    MX_CHECK(a && b);
    // Two rectangles that meet at a corner only share no edge to walk across.
    const bool rowsMeet = b->y < a->y + a->height && a->y < b->y + b->height;
    const bool columnsMeet = b->x < a->x + a->width && a->x < b->x + b->width;
    if (rowsMeet && b->x + b->width == a->x)
        return 0;
    if (rowsMeet && b->x == a->x + a->width)
        return 2;
    if (columnsMeet && b->y + b->height == a->y)
        return 1;
    if (columnsMeet && b->y == a->y + a->height)
        return 3;
    return -1;
}

bool DrlgInitActTile(DrlgAct* act, TileEntry* entry)
{
    MX_CHECK(act && entry);
    std::memset(entry, 0, sizeof *entry);
    // Acts without a default tile file succeed with the entry zeroed.
    if (act->actIndex > 2)
        return true;
    const std::uint32_t* key = kActTileKeys[act->actIndex];
    const TileRecord* tiles[DRLG_TILE_SEARCH_MAX];
    if (TileProjectsFindTiles(act->tileProjects, key[0], key[1], key[2], tiles, DRLG_TILE_SEARCH_MAX) == 0)
    {
        DrlgActFail(act, "act %d: no default floor tile (%u, %u, %u) in %s", act->actIndex, key[0], key[1], key[2],
                    DRLG_ACT_TILE_FILES[act->actIndex]);
        return false;
    }
    // Of several matching tiles the first is used. The entry belongs to no room, hence the null.
    RoomTilesFillEntry(nullptr, entry, 0, 0, 0, tiles[0]);
    return true;
}
