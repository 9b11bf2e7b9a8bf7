/*
 * Keeps one ObjectRegion per game, reached through game->objectRegion, as the shared memory for
 * placing objects. ObjRgnCreate must run first, since it seeds the region, makes a record for each
 * level id from 1 up and sorts the shrine numbers by effect class. The shrine and well functions
 * then work on a level's record: the full and spot tests only read it, and the add functions store
 * a position without testing the spacing again. Arrivals form a linked list that is filled at the
 * head and emptied by room. ObjRgnFree releases whatever the region still owns and clears the
 * game's pointer.
 */
#include "server/objects/object_region.h"

#include <cstdlib>

#include "model/units/unit.h"
#include "model/units/unit_position.h"
#include "platform/fatal.h"
#include "server/game_table.h"
#include "tables/levels.h"
#include "tables/objects.h"
#include "util/mem.h"

namespace
{
constexpr std::uint32_t kRegionSeedHigh = 666;
constexpr std::int32_t kShrineSpacing = 50;
constexpr std::int32_t kWellSpacing = 100;

template <typename T>
T* sAllocZeroed(std::size_t count)
{
    // The value assignment below sets each element to zero or null. ObjRgnCreate relies on that,
    // because it uses shrineCounts as running indexes without clearing them first.
    auto* block = static_cast<T*>(POOL_ALLOC(0, sizeof(T) * count, 0));
    for (std::size_t i = 0; i < count; ++i)
        block[i] = T{};
    return block;
}

// Tests a square, not a circle: a spot is refused only when both axes are closer than the spacing.
// With spacing 50, a point at (100, 100) blocks (149, 149) but not (150, 100). An empty list
// leaves every spot free.
bool sSpotFree(const ObjectRegionPoint* points, std::int32_t count, std::int32_t x, std::int32_t y,
               std::int32_t spacing)
{
    for (std::int32_t i = 0; i < count; ++i)
        if (std::abs(points[i].x - x) < spacing && std::abs(points[i].y - y) < spacing)
            return false;
    return true;
}
} // namespace

std::uint32_t ObjRgnCreate(SGAMEDATA* game)
{
    if (!game)
        FatalErrorExit("object region without a game (%s line %d)", __FILE__, __LINE__);
    ObjectRegion* region = sAllocZeroed<ObjectRegion>(1);
    game->objectRegion = region;
    // Stepping the game's seed changes the numbers drawn from it afterwards, so moving this step
    // alters later results for the same starting seed.
    SeedStep(&game->seed);
    SeedSet(&region->seed, SeedGetLow(&game->seed), kRegionSeedHigh);
    region->arrivals = nullptr;
    const std::int32_t rows = DataTblsGetLevelsCount();
    // With fewer than two rows there is no usable level id. levels then stays null and levelCount
    // 0, which ObjRgnGetLevel and ObjRgnFree both handle.
    if (rows >= 2)
    {
        region->levelCount = rows;
        region->levels = sAllocZeroed<ObjectRegionLevel*>(static_cast<std::size_t>(rows));
        for (std::int32_t id = 1; id < rows; ++id)
        {
            ObjectRegionLevel* level = sAllocZeroed<ObjectRegionLevel>(1);
            const LevelsRecord* row = DataTblsGetLevelRecord(id);
            level->act = row ? row->nAct : 0;
            level->roomCount = OBJRGN_ROOMS_UNCOUNTED;
            level->ambushClass = -1;
            region->levels[id] = level;
        }
    }
    const std::int32_t shrines = DataTblsGetShrineCount();
    // The first pass counts the shrines of each class to size the lists, and the second fills
    // them. Both must keep the same filter, or the second could write past a list's end.
    std::uint32_t counts[OBJRGN_SHRINE_CLASSES] = {};
    for (std::int32_t i = 0; i < shrines; ++i)
        if (const ShrinesRecord* s = DataTblsGetShrineRecord(i); s && s->nEffectClass < OBJRGN_SHRINE_CLASSES)
            ++counts[s->nEffectClass];
    for (int c = 0; c < OBJRGN_SHRINE_CLASSES; ++c)
        region->shrineLists[c] = counts[c] ? sAllocZeroed<std::uint32_t>(counts[c]) : nullptr;
    // shrineCounts starts at zero and serves as the write index, so it ends as the length of each
    // list. Shrine numbers stay in ascending order within a class.
    for (std::int32_t i = 0; i < shrines; ++i)
        if (const ShrinesRecord* s = DataTblsGetShrineRecord(i); s && s->nEffectClass < OBJRGN_SHRINE_CLASSES)
            region->shrineLists[s->nEffectClass][region->shrineCounts[s->nEffectClass]++] =
                static_cast<std::uint32_t>(i);
    return SeedGetLow(&region->seed);
}

void ObjRgnFree(SGAMEDATA* game)
{
    if (!game)
        FatalErrorExit("object region without a game (%s line %d)", __FILE__, __LINE__);
    auto* region = static_cast<ObjectRegion*>(game->objectRegion);
    if (!region)
        return;
    // The head moves on before its node is freed, so no freed node is read. Nodes handed out by
    // ObjRgnTakeArrival are no longer in this list and belong to their taker.
    while (ObjectArrivalNode* node = region->arrivals)
    {
        region->arrivals = node->next;
        POOL_FREE(0, node);
    }
    // The level records go before the array that points to them, and the region goes last because
    // it holds all these pointers.
    for (std::int32_t id = 1; id < region->levelCount; ++id)
        if (region->levels[id])
            POOL_FREE(0, region->levels[id]);
    if (region->levels)
        POOL_FREE(0, region->levels);
    for (std::uint32_t* list : region->shrineLists)
        if (list)
            POOL_FREE(0, list);
    POOL_FREE(0, region);
    game->objectRegion = nullptr;
}

ObjectRegion* ObjRgnGet(SGAMEDATA* game)
{
    return game ? static_cast<ObjectRegion*>(game->objectRegion) : nullptr;
}

// Returns the region's own seed, not a copy, so draws through this pointer advance the shared
// sequence. Unlike ObjRgnGetLevel, it needs an existing region.
Seed* ObjRgnGetSeed(SGAMEDATA* game)
{
    ObjectRegion* region = ObjRgnGet(game);
    MX_CHECK(region);
    return &region->seed;
}

ObjectRegionLevel* ObjRgnGetLevel(SGAMEDATA* game, std::int32_t levelId)
{
    ObjectRegion* region = ObjRgnGet(game);
    if (!region || levelId <= 0 || levelId >= region->levelCount)
        return nullptr;
    return region->levels[levelId];
}

const std::uint32_t* ObjRgnGetShrineCounts(SGAMEDATA* game)
{
    ObjectRegion* region = ObjRgnGet(game);
    MX_CHECK(region);
    return region->shrineCounts;
}

bool ObjRgnShrineForced(SGAMEDATA* game, std::int32_t levelId)
{
    const ObjectRegionLevel* level = ObjRgnGetLevel(game, levelId);
    if (!level || level->roomCount < 1 || level->roomCount == OBJRGN_ROOMS_UNCOUNTED)
        return false;
    // True once about three quarters of the rooms are populated and no shrine of number 2 has been
    // counted. With 40 rooms, 30 populated give 96 and fail, while 31 give 99 and pass. The
    // product is 64-bit so that it can't overflow.
    return std::int64_t(level->roomsPopulated) * 128 / level->roomCount >= 97 && level->shrines2 == 0;
}

bool ObjRgnShrinesFull(SGAMEDATA* game, std::int32_t levelId)
{
    const ObjectRegionLevel* level = ObjRgnGetLevel(game, levelId);
    if (!level)
        return true;
    // The comparison is strict, so a level may hold one shrine more than an eighth of its rooms:
    // 16 rooms allow three, and fewer than 8 still allow one. While the rooms are uncounted the
    // quotient is huge, and only the fixed maximum applies.
    return level->shrinesPlaced == OBJRGN_MAX_SHRINES || level->shrinesPlaced > level->roomCount / 8;
}

void ObjRgnCountShrine2(SGAMEDATA* game, std::int32_t levelId)
{
    if (ObjectRegionLevel* level = ObjRgnGetLevel(game, levelId))
        ++level->shrines2;
}

bool ObjRgnShrineSpotFree(SGAMEDATA* game, std::int32_t levelId, std::int32_t x, std::int32_t y)
{
    const ObjectRegionLevel* level = ObjRgnGetLevel(game, levelId);
    return level && sSpotFree(level->shrines, level->shrinesPlaced, x, y, kShrineSpacing);
}

void ObjRgnAddShrine(SGAMEDATA* game, std::int32_t levelId, std::int32_t x, std::int32_t y)
{
    ObjectRegionLevel* level = ObjRgnGetLevel(game, levelId);
    // This bound protects the fixed array even when the caller skipped ObjRgnShrinesFull; a shrine
    // beyond it is dropped silently.
    if (!level || level->shrinesPlaced >= OBJRGN_MAX_SHRINES)
        return;
    level->shrines[level->shrinesPlaced++] = {x, y};
}

bool ObjRgnWellsFull(SGAMEDATA* game, std::int32_t levelId)
{
    const ObjectRegionLevel* level = ObjRgnGetLevel(game, levelId);
    if (!level)
        return true;
    // The same room share as for shrines, but with a maximum of four: 40 rooms would allow six by
    // share, yet the fourth well fills the level.
    return level->wellsPlaced == OBJRGN_MAX_WELLS || level->wellsPlaced > level->roomCount / 8;
}

bool ObjRgnWellSpotFree(SGAMEDATA* game, std::int32_t levelId, std::int32_t x, std::int32_t y)
{
    const ObjectRegionLevel* level = ObjRgnGetLevel(game, levelId);
    return level && sSpotFree(level->wells, level->wellsPlaced, x, y, kWellSpacing);
}

void ObjRgnAddWell(SGAMEDATA* game, std::int32_t levelId, std::int32_t x, std::int32_t y)
{
    ObjectRegionLevel* level = ObjRgnGetLevel(game, levelId);
    if (!level || level->wellsPlaced >= OBJRGN_MAX_WELLS)
        return;
    level->wells[level->wellsPlaced++] = {x, y};
}

void ObjRgnAddArrival(SGAMEDATA* game, Unit* player, DungeonRoom* room)
{
    ObjectRegion* region = ObjRgnGet(game);
    if (!region || !player)
        return;
    ObjectArrivalNode* node = sAllocZeroed<ObjectArrivalNode>(1);
    node->room = room;
    // The position is copied now, so the node keeps the arrival point after the player walks on.
    node->x = static_cast<std::uint32_t>(UnitsGetX(player));
    node->y = static_cast<std::uint32_t>(UnitsGetY(player));
    node->next = region->arrivals;
    region->arrivals = node;
}

ObjectArrivalNode* ObjRgnTakeArrival(SGAMEDATA* game, DungeonRoom* room)
{
    ObjectRegion* region = ObjRgnGet(game);
    if (!region)
        return nullptr;
    // Walks by the address of each link, so removing the head needs no special case. New nodes go
    // in at the head, so the latest arrival of a room is found first.
    for (ObjectArrivalNode** at = &region->arrivals; *at; at = &(*at)->next)
        if ((*at)->room == room)
        {
            ObjectArrivalNode* node = *at;
            *at = node->next;
            // The taken node is cut off from the list, so its new owner can free it without
            // touching the others.
            node->next = nullptr;
            return node;
        }
    return nullptr;
}
