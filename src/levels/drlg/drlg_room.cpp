// Generator rooms. A room's seeds come from its level's seed in creation order, so a
// level generated again gives every room the same tiles.
#include "levels/drlg/drlg_room.h"

#include <utility>

#include "levels/drlg/drlg.h"
#include "levels/drlg/drlg_generators.h"
#include "levels/drlg/drlg_memory.h"
#include "levels/drlg/drlg_regions.h"
#include "levels/presets/preset_file.h"
#include "levels/drlg/drlg_status.h"
#include "levels/outdoor/outdoor_room.h"
#include "levels/dungeon.h"
#include "levels/tiles/room_tiles.h"
#include "platform/fatal.h"

namespace
{
// Rooms are allocated here, hung on their level's list, joined by two-way room links and given the
// lists that the status code walks. DrlgComputeNearRooms first gathers the close rooms of the same
// level, then follows the level's link slots into other levels, which it may have to generate, and
// adds warp links there. The warp lookups further down read those links, so near rooms must be
// computed on both sides before a destination can be found. Rectangle tests share one gap
// calculation. Memory comes from the act's pool, and DrlgFreeRoom undoes what the other functions
// attached to the room.
std::uint32_t sPool(const DrlgRoomRecord* room)
{
    return room->level && room->level->act ? room->level->act->pool : 0;
}

// A room moves behind its successor unless it begins before the successor ends in both axes.
void sSortNear(DrlgRoomRecord** rooms, std::uint32_t count)
{
    // The test is not a full ordering: two rooms lying diagonally, one to the right and the other
    // further down, each fail it against the other and swap whenever they are compared. The fixed
    // count - 1 passes guarantee an end, which looping until nothing swaps would not.
    for (std::uint32_t pass = 1; pass < count; ++pass)
        for (std::uint32_t i = 0; i + 1 < count; ++i)
        {
            const DrlgRect& a = rooms[i]->tileRect;
            const DrlgRect& b = rooms[i + 1]->tileRect;
            if (!(a.x < b.x + b.width && a.y < b.y + b.height))
                std::swap(rooms[i], rooms[i + 1]);
        }
}

// Replaces the array with one a slot longer, so a pointer taken from nearRooms earlier is stale
// afterwards. The count goes up before the sort so that the new room is sorted too.
void sAppendNear(std::uint32_t pool, DrlgRoomRecord* room, DrlgRoomRecord* near)
{
    auto** grown = DRLG_ALLOC_ARRAY(pool, DrlgRoomRecord*, room->nearCount + 1);
    if (room->nearCount)
        std::memcpy(grown, room->nearRooms, sizeof(DrlgRoomRecord*) * room->nearCount);
    grown[room->nearCount] = near;
    if (room->nearRooms)
        POOL_FREE(pool, room->nearRooms);
    room->nearRooms = grown;
    ++room->nearCount;
    sSortNear(room->nearRooms, room->nearCount);
}

// Links room to the rooms of the other level that carry the flag of its slot m. With a warp, the
// first flagged room is taken whatever its distance; without one, each flagged room within the
// near gap is added. The result tells the caller whether to try another slot.
bool sLinkNearLevel(std::uint32_t pool, DrlgRoomRecord* room, int k, DrlgLevel* other, int m, std::int32_t warp)
{
    const std::uint32_t flag = DRLG_ROOM_LINK_FLAG0 << m;
    bool linked = false;
    for (DrlgRoomRecord* r = other->firstRoom; r; r = r->nextInLevel)
    {
        if (!(r->flags & flag))
            continue;
        if (warp != DRLG_NO_WARP)
        {
            sAppendNear(pool, room, r);
            WarpLink* link = DRLG_ALLOC(pool, WarpLink);
            link->target = r;
            link->active = 1;
            // The record comes from this room's side (its level and slot k), so each end of a warp
            // holds its own record and sFindWarp searches by the near end's id.
            link->warp = DrlgGetLevelWarpRecord(room->level, k, 'b');
            link->next = room->warpLinks;
            room->warpLinks = link;
            return true;
        }
        if (!DrlgRectsApart(&room->tileRect, &r->tileRect, DRLG_NEAR_GAP))
        {
            sAppendNear(pool, room, r);
            linked = true;
        }
    }
    return linked;
}

void sRemoveLinkTo(DrlgRoomRecord* from, const DrlgRoomRecord* to, std::uint32_t pool)
{
    // Walking the address of each next pointer lets the head be removed like any other entry.
    // Stopping at the first match is enough because DrlgLinkRooms adds no second link to the same
    // room.
    for (DrlgLevelLink** at = &from->links; *at; at = &(*at)->next)
        if ((*at)->isRoom && (*at)->target == to)
        {
            DrlgLevelLink* gone = *at;
            *at = gone->next;
            POOL_FREE(pool, gone);
            return;
        }
}

bool sHasLinkTo(const DrlgRoomRecord* from, const DrlgRoomRecord* to)
{
    for (const DrlgLevelLink* l = from->links; l; l = l->next)
        if (l->isRoom && l->target == to)
            return true;
    return false;
}

// The link borrows the address of the target's tileRect, so it has to be removed before the target
// is freed; DrlgFreeRoom does this through sRemoveLinkTo.
void sPushRoomLink(std::uint32_t pool, DrlgRoomRecord* from, DrlgRoomRecord* to, std::uint32_t direction)
{
    DrlgLevelLink* link = DRLG_ALLOC(pool, DrlgLevelLink);
    *link = {to, direction, 0, 1, &to->tileRect, from->links};
    from->links = link;
}

// Whether link e comes after the new link n in a level-link list.
bool sLinkAfter(const DrlgLevelLink* e, const DrlgLevelLink* n)
{
    // Directions ascend. Within one, y ascends for 0, x descends for 1, y descends for 2 and x
    // ascends for 3. Equal positions answer false, so a new link lands behind its equals.
    if (e->direction != n->direction)
        return e->direction > n->direction;
    switch (n->direction)
    {
    case 0:
        return e->rect->y > n->rect->y;
    case 1:
        return e->rect->x < n->rect->x;
    case 2:
        return e->rect->y < n->rect->y;
    default:
        return e->rect->x > n->rect->x;
    }
}

// Measures the empty space between two rectangles on each axis; a negative gap is an overlap. With
// a at x 0, width 8, and b at x 10, gx is 10 - 0 - 8 = 2. The strict flag matters just when both
// start at the same coordinate: the gap is then minus a's size if strict, minus b's size if not.
bool sGaps(const DrlgRect* a, const DrlgRect* b, std::int32_t* gx, std::int32_t* gy, bool strict)
{
    MX_CHECK(a && b);
    const bool bAfterX = strict ? !(a->x > b->x) : a->x < b->x;
    const bool bAfterY = strict ? !(a->y > b->y) : a->y < b->y;
    *gx = bAfterX ? b->x - a->x - a->width : a->x - b->x - b->width;
    *gy = bAfterY ? b->y - a->y - a->height : a->y - b->y - b->height;
    return true;
}
} // namespace

DrlgRoomRecord* DrlgAllocRoom(DrlgLevel* level, std::uint32_t kind)
{
    MX_CHECK(level && level->act);
    DrlgRoomRecord* room = DRLG_ALLOC(level->act->pool, DrlgRoomRecord);
    room->level = level;
    room->kind = kind;
    // Zero is a real status, so a new room must start at NONE; otherwise DrlgRoomSetStatus could
    // see no change and leave it out of its ring.
    room->status = DRLG_STATUS_NONE;
    // One step of the level seed starts the room's seed, and that seed's first step becomes
    // tileSeed. Both are drawn before allocData runs, so the kind's own draws cannot shift them.
    SeedInitLow(&room->seed, SeedStep(&level->seed));
    room->tileSeed = SeedStep(&room->seed);
    if (level->flags & DRLG_LEVEL_CLIENT)
        room->flags |= DRLG_ROOM_CLIENT;
    if (const DrlgRoomKind* ops = DrlgGetRoomKind(kind); ops && ops->allocData)
        ops->allocData(room);
    return room;
}

void DrlgAddRoomToLevel(DrlgLevel* level, DrlgRoomRecord* room)
{
    MX_CHECK(level && room);
    // Rooms go in at the head, so the list runs from newest to oldest. DrlgFreeRoom lowers
    // roomCount but not roomsAdded, so a later room does not reuse a freed room's listRank.
    room->nextInLevel = level->firstRoom;
    level->firstRoom = room;
    ++level->roomCount;
    room->listRank = ++level->roomsAdded;
}

void DrlgFreeRoom(DrlgRoomRecord* room)
{
    MX_CHECK(room);
    const std::uint32_t pool = sPool(room);
    // A room freed while built takes its public room with it, so nothing points at it.
    if (room->publicRoom && room->level && room->level->act && room->level->act->dungeonAct)
        DungeonRemoveRoom(room->level->act->dungeonAct, room->publicRoom);
    DrlgFreeWarpLinks(pool, room);
    if (room->nearRooms)
        POOL_FREE(pool, room->nearRooms);
    room->nearRooms = nullptr;
    room->nearCount = 0;
    if (const DrlgRoomKind* ops = DrlgGetRoomKind(room->kind); ops && ops->freeData)
        ops->freeData(room);
    while (PresetUnit* unit = room->presetUnits)
    {
        room->presetUnits = unit->next;
        PresetFreeUnit(pool, unit);
    }
    // DrlgLinkRooms links both ways, so the room's own links lead to the neighbours that point
    // back. This has to happen before the list is freed on the next step.
    for (DrlgLevelLink* l = room->links; l; l = l->next)
        if (l->isRoom)
            sRemoveLinkTo(static_cast<DrlgRoomRecord*>(l->target), room, pool);
    DrlgFreeLinkList(pool, &room->links);
    // Leaving the status ring also clears the act's prebuild cursor if it rests on this room,
    // which would otherwise point at freed memory.
    DrlgRoomUnlinkStatus(room);
    // A room that was allocated but not yet added is simply not found, and roomCount stays as it
    // was.
    if (DrlgLevel* level = room->level)
        for (DrlgRoomRecord** at = &level->firstRoom; *at; at = &(*at)->nextInLevel)
            if (*at == room)
            {
                *at = room->nextInLevel;
                --level->roomCount;
                break;
            }
    RoomTilesFree(room);
    DrlgRegionsFree(room);
    POOL_FREE(pool, room);
}

void DrlgResetRoomPublic(DrlgRoomRecord* room, std::uint32_t isClientAct, std::uint32_t publicFlags)
{
    MX_CHECK(room);
    room->publicRoom = nullptr;
    // Bit 0 is kept on the generator room so that DrlgRoomBuild can pass it to the next public
    // room made for a non-client room.
    room->populatedOnce = publicFlags & 1;
    if (room->flags & DRLG_ROOM_TILES_BUILT)
        RoomTilesFreeRoom(room, isClientAct == 0);
}

void DrlgFreeWarpLinks(std::uint32_t pool, DrlgRoomRecord* room)
{
    while (WarpLink* link = room->warpLinks)
    {
        room->warpLinks = link->next;
        POOL_FREE(pool, link);
    }
}

void DrlgLinkRooms(DrlgRoomRecord* a, DrlgRoomRecord* b, std::uint32_t direction)
{
    MX_CHECK(a && b && direction < 4);
    const std::uint32_t pool = sPool(a);
    // Each side is checked on its own, so linking the same pair again adds nothing and an existing
    // link keeps its direction. The far side gets the opposite direction: 1 becomes 3, and 3
    // becomes (3 + 2) % 4 = 1.
    if (!sHasLinkTo(a, b))
        sPushRoomLink(pool, a, b, direction);
    if (!sHasLinkTo(b, a))
        sPushRoomLink(pool, b, a, (direction + 2) % 4);
}

void DrlgAddLevelLink(std::uint32_t pool, DrlgLevelLink** list, DrlgLevel* level, std::uint32_t direction,
                      std::uint32_t openFlag)
{
    MX_CHECK(list && level);
    DrlgLevelLink* link = DRLG_ALLOC(pool, DrlgLevelLink);
    *link = {level, direction, openFlag, 0, &level->tileRect, nullptr};
    DrlgLevelLink** at = list;
    // Insertion keeps the list in sLinkAfter order. No duplicate check is made, so the same level
    // can appear more than once.
    while (*at && !sLinkAfter(*at, link))
        at = &(*at)->next;
    link->next = *at;
    *at = link;
}

void DrlgFreeLinkList(std::uint32_t pool, DrlgLevelLink** list)
{
    while (DrlgLevelLink* l = *list)
    {
        *list = l->next;
        POOL_FREE(pool, l);
    }
}

bool DrlgRectGap(const DrlgRect* a, const DrlgRect* b, std::int32_t threshold, std::int32_t* gapX,
                 std::int32_t* gapY)
{
    sGaps(a, b, gapX, gapY, false);
    // Enough distance on one axis makes the rectangles apart, even if they overlap on the other.
    // With gaps 2 and -5, a threshold of 2 gives true and 3 gives false. Both gaps are written in
    // either case.
    return *gapX >= threshold || *gapY >= threshold;
}

bool DrlgRectsApart(const DrlgRect* a, const DrlgRect* b, std::int32_t threshold)
{
    std::int32_t gx, gy;
    return DrlgRectGap(a, b, threshold, &gx, &gy);
}

bool DrlgRectsTouch(const DrlgRect* a, const DrlgRect* b, std::int32_t maxGap)
{
    std::int32_t gx, gy;
    sGaps(a, b, &gx, &gy, true);
    // A maxGap of 0 accepts overlaps and shared corners. Any other value needs one axis to meet
    // exactly: with maxGap 2, gaps 0 and -5 touch, but -1 and -5 are an overlap and fail.
    if (maxGap == 0)
        return gx <= 0 && gy <= 0;
    return (gx == 0 && gy <= maxGap) || (gy == 0 && gx <= maxGap);
}

bool DrlgRoomFitsLevel(const DrlgLevel* level, const DrlgRoomRecord* a, const DrlgRoomRecord* b,
                       std::int32_t threshold)
{
    MX_CHECK(level && a);
    // Room a may already be in the list, and b is a second room to ignore, or null. With threshold
    // 0, rooms sharing an edge still fit, since a gap of 0 counts as apart.
    for (const DrlgRoomRecord* r = level->firstRoom; r; r = r->nextInLevel)
        if (r != a && r != b && !DrlgRectsApart(&a->tileRect, &r->tileRect, threshold))
            return false;
    return true;
}

bool DrlgRectContains(const DrlgRect* rect, std::int32_t x, std::int32_t y)
{
    // The far edges are excluded, so side-by-side rectangles do not both claim a border tile. With
    // x 0 and width 8, x = 8 is outside here but inside for DrlgRectContainsInclusive.
    return x >= rect->x && x < rect->x + rect->width && y >= rect->y && y < rect->y + rect->height;
}

bool DrlgRectContainsInclusive(const DrlgRect* rect, std::int32_t x, std::int32_t y)
{
    return x >= rect->x && x <= rect->x + rect->width && y >= rect->y && y <= rect->y + rect->height;
}

std::uint32_t DrlgRoomTestType(const DrlgRoomRecord* room)
{
    if (!room)
        return 0;
    if (room->kind == DRLG_ROOM_OUTDOOR)
        return 1;
    // A preset room returns the raw flag bit, so test the result against zero, not against 1.
    return room->kind == DRLG_ROOM_PRESET ? room->flags & DRLG_ROOM_PRESET_OUTDOORS : 0;
}

std::uint32_t DrlgRoomIsOutdoorType(const DrlgRoomRecord* room)
{
    return room && room->kind == DRLG_ROOM_OUTDOOR && room->kindData ? OutdoorRoomOnRoad(room) : 0;
}

std::uint32_t DrlgRoomGetSpecialMarks(const DrlgRoomRecord* room)
{
    return room ? room->flags & DRLG_ROOM_SPECIALS : 0;
}

std::int32_t DrlgRoomGetLevelId(const DrlgRoomRecord* room)
{
    return room && room->level ? room->level->levelId : 0;
}

std::int32_t DrlgRoomGetPopulateLevelId(const DrlgRoomRecord* room)
{
    MX_CHECK(room);
    // DrlgComputeNearRooms sets this flag on rooms near a town, so the answer can change to 0 once
    // near rooms are known.
    return room->flags & DRLG_ROOM_NO_POPULATION ? 0 : DrlgRoomGetLevelId(room);
}

bool DrlgRoomTestKindBits(const DrlgRoomRecord* room)
{
    MX_CHECK(room);
    return room->flags & DRLG_ROOM_SPECIALS;
}

std::uint32_t DrlgRoomGetNearCount(const DrlgRoomRecord* room) { return room ? room->nearCount : 0; }

void DrlgRoomSetPublic(DrlgRoomRecord* room, DungeonRoom* publicRoom)
{
    MX_CHECK(room);
    room->publicRoom = publicRoom;
}

void DrlgRoomGetLevelLight(const DrlgRoomRecord* room, std::uint8_t* intensity, std::uint8_t* red,
                           std::uint8_t* green, std::uint8_t* blue)
{
    const LevelDefsRecord* defs = DataTblsGetLevelDefRecord(DrlgRoomGetLevelId(room));
    *intensity = defs ? defs->nIntensity : 0;
    *red = defs ? defs->nRed : 0;
    *green = defs ? defs->nGreen : 0;
    *blue = defs ? defs->nBlue : 0;
}

// The out array needs nearCount slots. Public rooms are packed at the front and the rest cleared:
// with 5 near rooms, 3 of them public, slots 3 and 4 become null and 3 is returned.
std::uint32_t DrlgRoomCollectPublicNear(const DrlgRoomRecord* room, DungeonRoom** out)
{
    MX_CHECK(room && out);
    std::uint32_t n = 0;
    for (std::uint32_t i = 0; i < room->nearCount; ++i)
        if (room->nearRooms[i] && room->nearRooms[i]->publicRoom)
            out[n++] = room->nearRooms[i]->publicRoom;
    for (std::uint32_t i = n; i < room->nearCount; ++i)
        out[i] = nullptr;
    return n;
}

PresetUnit* DrlgRoomTakePresetUnits(DrlgRoomRecord* room)
{
    MX_CHECK(room);
    // A client room hands out its list on each call, any other room just once. The list stays
    // attached to the room, and DrlgFreeRoom frees it.
    if (room->flags & DRLG_ROOM_CLIENT)
        return room->presetUnits;
    if (room->flags & DRLG_ROOM_UNITS_TAKEN)
        return nullptr;
    room->flags |= DRLG_ROOM_UNITS_TAKEN;
    return room->presetUnits;
}

PresetUnit* PresetUnitNew(DrlgRoomRecord* room, std::uint32_t pool, std::int32_t unitType, std::int32_t classId,
                          std::int32_t mode, std::int32_t x, std::int32_t y)
{
    PresetUnit* unit = DRLG_ALLOC(pool, PresetUnit);
    *unit = {unitType, classId, mode, x, y, nullptr, 0, nullptr};
    // Without a room the unit is linked to nothing and the caller holds the sole pointer. With
    // one, the pool must be the room's own, since DrlgFreeRoom returns the unit there.
    if (room)
    {
        unit->next = room->presetUnits;
        room->presetUnits = unit;
    }
    return unit;
}

bool DrlgComputeNearRooms(std::uint32_t pool, DrlgRoomRecord* room)
{
    MX_CHECK(room && room->level);
    DrlgLevel* level = room->level;
    DrlgAct* act = level->act;
    DrlgRoomRecord* found[DRLG_NEAR_ROOMS_SAME_LEVEL];
    std::uint32_t count = 0;
    // The room itself is in this list, and for a gap limit of zero or more it is not apart from
    // itself, so it ends up in its own near list.
    for (DrlgRoomRecord* r = level->firstRoom; r; r = r->nextInLevel)
    {
        if (DrlgRectsApart(&room->tileRect, &r->tileRect, DRLG_NEAR_GAP))
            continue;
        // Failing here leaves the old near list in place, as it is replaced only after the whole
        // level has been scanned.
        if (count == DRLG_NEAR_ROOMS_SAME_LEVEL)
        {
            DrlgActFail(act, "level %d: a room has more than %d near rooms", level->levelId,
                        DRLG_NEAR_ROOMS_SAME_LEVEL);
            return false;
        }
        found[count++] = r;
    }
    if (room->nearRooms)
        POOL_FREE(pool, room->nearRooms);
    room->nearRooms = DRLG_ALLOC_ARRAY(pool, DrlgRoomRecord*, count ? count : 1);
    std::memcpy(room->nearRooms, found, sizeof(DrlgRoomRecord*) * count);
    room->nearCount = count;
    sSortNear(room->nearRooms, room->nearCount);

    if ((room->flags & DRLG_ROOM_LINK_FLAGS) && level->levelId != DRLG_LEVEL_NO_LINKS)
    {
        std::int32_t vis[DRLG_LINK_DIRECTIONS];
        DrlgGetLevelLinks(act, level->levelId, vis);
        for (int k = 0; k < DRLG_LINK_DIRECTIONS; ++k)
        {
            if (!(room->flags & (DRLG_ROOM_LINK_FLAG0 << k)) || vis[k] == 0)
                continue;
            DrlgLevel* other = DrlgGetLevel(act, vis[k]);
            // The other level must have rooms before they can be searched, so it is generated on
            // demand; a failure there fails this call as well.
            if (!other->firstRoom && !DrlgInitLevel(other))
                return false;
            const std::int32_t warp = DrlgGetLevelWarpId(level, k);
            std::int32_t back[DRLG_LINK_DIRECTIONS];
            DrlgGetLevelLinks(act, other->levelId, back);
            int backs[DRLG_LINK_DIRECTIONS];
            int backCount = 0;
            // Collects the other level's slots that lead back here, in slot order.
            for (int m = 0; m < DRLG_LINK_DIRECTIONS; ++m)
                if (back[m] == level->levelId)
                    backs[backCount++] = m;
            if (warp != DRLG_NO_WARP)
            {
                // When several slots lead to the same level, the nth one here is paired with the
                // nth one back. With links to levels 5, 7, 5 and k = 2, n is 1, so the second way
                // back is used.
                int n = 0;
                for (int j = 0; j < k; ++j)
                    n += vis[j] == vis[k];
                if (n < backCount && sLinkNearLevel(pool, room, k, other, backs[n], warp))
                    continue;
            }
            // Reached without a warp, or when the paired slot linked no room: the ways back are
            // tried in order until one links something.
            for (int i = 0; i < backCount; ++i)
                if (sLinkNearLevel(pool, room, k, other, backs[i], warp))
                    break;
        }
    }
    // This has to follow the link pass, because a town room can enter the list of a non-town room
    // only from another level.
    if (!DrlgIsTownLevel(level->levelId))
        for (std::uint32_t i = 0; i < room->nearCount; ++i)
            if (DrlgIsTownLevel(DrlgRoomGetLevelId(room->nearRooms[i])))
                room->flags |= DRLG_ROOM_NO_POPULATION;
    return true;
}

static WarpLink* sFindWarp(const DrlgRoomRecord* room, std::int32_t warpId)
{
    for (WarpLink* link = room->warpLinks; link; link = link->next)
        if (link->warp && link->warp->nId == warpId)
            return link;
    return nullptr;
}

DungeonRoom* DrlgGetWarpDestination(DrlgRoomRecord* room, std::int32_t warpId, std::int32_t* destWarpId,
                                    const LvlWarpRecord** destWarpRecord)
{
    MX_CHECK(room);
    const WarpLink* link = sFindWarp(room, warpId);
    if (!link || !link->target)
        return nullptr;
    DrlgRoomRecord* dest = link->target;
    // The destination must hold a warp link back to this room, so its near rooms must have been
    // computed too; without one the result is null and the outputs stay untouched.
    const WarpLink* back = dest->warpLinks;
    while (back && back->target != room)
        back = back->next;
    if (!back)
        return nullptr;
    if (destWarpId)
        *destWarpId = back->warp ? back->warp->nId : DRLG_NO_WARP;
    if (destWarpRecord)
        *destWarpRecord = back->warp;
    return dest->publicRoom ? dest->publicRoom : DrlgRoomEnsureBuilt(dest);
}

std::int32_t DrlgRoomGetWarpLevelId(DrlgRoomRecord* room, std::int32_t warpId)
{
    MX_CHECK(room);
    const WarpLink* link = sFindWarp(room, warpId);
    MX_CHECK(link && link->target && link->target->level);
    return link->target->level->levelId;
}

const LvlWarpRecord* DrlgRoomGetWarpRecord(const DrlgRoomRecord* room, std::int32_t warpClassId)
{
    if (!room)
        return nullptr;
    const WarpLink* link = sFindWarp(room, warpClassId);
    // An inactive link yields null here, although DrlgGetWarpDestination still follows it.
    return link && link->active ? link->warp : nullptr;
}
