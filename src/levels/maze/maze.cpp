/*
 * Generates a maze level as a grid of equal placeholder rooms, then swaps each for a built preset
 * area. MazeGenerate puts one room in the middle, sLayout grows and decorates the level by its
 * type, sFitNeighbours settles its place, sAlternatives varies some rooms and sConvert builds the
 * result. A room's links form a four-bit mask from which MazeSetRoomPreset derives its def, while
 * the fixed flag shields a chosen def from growth and replacement. Choices are drawn from the
 * level's and rooms' seeds, so the order of draws is part of the result. Directions 0 to 3 are
 * west, north, east and south.
 */
#include "levels/maze/maze.h"

#include <algorithm>
#include <climits>
#include <vector>

#include "levels/drlg/drlg.h"
#include "levels/drlg/drlg_memory.h"
#include "levels/drlg/drlg_room.h"
#include "levels/maze/maze_tables.h"
#include "levels/presets/preset_area.h"
#include "levels/presets/preset_room.h"
#include "platform/fatal.h"
#include "tables/levels.h"

namespace
{
const LvlMazeRecord* sMaze(const DrlgLevel* level) { return static_cast<const LvlMazeRecord*>(level->kindData); }
PresetRoomData* sData(const DrlgRoomRecord* room) { return PresetRoomGetData(room); }
// A room without preset data counts as not fixed.
bool sFixed(const DrlgRoomRecord* room) { return sData(room) && (sData(room)->flags & PRESET_ROOM_FIXED); }
// Pins a def on the room. A file of -1 leaves the file to be chosen in sConvert. MazeSetRoomPreset
// clears the flag again, so pin a room after the last call that refreshes it.
void sFix(DrlgRoomRecord* room, std::int32_t def, std::int32_t file)
{
    PresetRoomData* d = sData(room);
    d->def = def, d->fileIndex = file, d->flags |= PRESET_ROOM_FIXED;
}

bool sOverlap(const DrlgRect& a, const DrlgRect& b)
{
    // Strict comparisons: rooms that only share an edge do not overlap, which lets grid neighbours
    // stand side by side.
    return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
}

bool sLinked(const DrlgRoomRecord* a, const DrlgRoomRecord* b)
{
    // The isRoom test matters because a link's target can also be a level.
    for (const DrlgLevelLink* l = a->links; l; l = l->next)
        if (l->isRoom && l->target == b)
            return true;
    return false;
}

// Counts links to levels as well as to rooms, so a side that leads out of the level is taken too.
bool sHasLinkTowards(const DrlgRoomRecord* room, std::int32_t d)
{
    for (const DrlgLevelLink* l = room->links; l; l = l->next)
        if (std::int32_t(l->direction) == d)
            return true;
    return false;
}

// Edge contact: one gap 0 and the other below 0 (corners do not count).
bool sTouchEdge(const DrlgRect& a, const DrlgRect& b)
{
    // The gap is negative by the length of the overlap. For 10 by 10 rooms at (0, 0) and (10, 0),
    // gx is 0 and gy is -10: contact. At (10, 10) both are 0: a corner.
    const std::int32_t gx = std::max(a.x, b.x) - std::min(a.x + a.width, b.x + b.width);
    const std::int32_t gy = std::max(a.y, b.y) - std::min(a.y + a.height, b.y + b.height);
    return (gx == 0 && gy < 0) || (gy == 0 && gx < 0);
}

std::uint32_t sDraw4(Seed* seed) { return SeedStep(seed) % 4; }

// A data fault is refused with its reason, not treated as our bug.
bool sRefuse(DrlgLevel* level, const char* what)
{
    // Marks the whole act as failed; the false result lets callers refuse and return in one
    // statement.
    DrlgActFail(level->act, "maze level %d: %s", level->levelId, what);
    return false;
}

// Finds the room furthest out in a direction among those that can still grow that way; null when
// there is none. On a tie the earlier room in the list wins.
DrlgRoomRecord* sFindExtreme(DrlgLevel* level, std::int32_t direction)
{
    DrlgRoomRecord* best = nullptr;
    std::int64_t bestKey = LLONG_MIN;
    for (DrlgRoomRecord* room = level->firstRoom; room; room = room->nextInLevel)
    {
        if (!MazeCanExtend(room, direction))
            continue;
        const DrlgRect& r = room->tileRect;
        // North and west negate the coordinate so that the largest key wins in all four cases; 64
        // bits keep the negation from overflowing.
        const std::int64_t key = direction == 3   ? r.y
                                 : direction == 1 ? -std::int64_t(r.y)
                                 : direction == 2 ? r.x
                                                  : -std::int64_t(r.x);
        if (!best || key > bestKey)
            best = room, bestKey = key;
    }
    return best;
}

// Places the table row that dir selects, and MazePlaceSpecial then steps dir. Consecutive specials
// therefore use successive rows: with dir 3 the first takes row 3 and the next row 0.
void sSpecial(DrlgLevel* level, const char* table, std::int32_t* dir)
{
    const MazeSpecialEntry* entries = MazeSpecialTable(table);
    MX_CHECK(entries);
    MazePlaceSpecial(level, &entries[*dir & 3], dir);
}

// Shifts the rooms together, so their contacts stay intact. The level's own rectangle is not
// moved; callers finish with sFitBounds.
void sMoveRooms(DrlgLevel* level, std::int32_t dx, std::int32_t dy)
{
    for (DrlgRoomRecord* room = level->firstRoom; room; room = room->nextInLevel)
        room->tileRect.x += dx, room->tileRect.y += dy;
}

void sFitBounds(DrlgLevel* level)
{
    std::int32_t x0, y0, x1, y1;
    DrlgGetRoomsBounds(level, &x0, &y0, &x1, &y1);
    level->tileRect = {x0, y0, x1 - x0, y1 - y0};
}

bool sLayout(DrlgLevel* level, DrlgRoomRecord* first);
bool sFitNeighbours(DrlgLevel* level);
void sAlternatives(DrlgLevel* level);
bool sConvert(DrlgLevel* level);
} // namespace

std::uint32_t MazeLinkMask(const DrlgRoomRecord* room)
{
    // West is 1, east 2, south 4 and north 8, so a room linked to the north and west has mask 9.
    static constexpr std::uint32_t kBits[4] = {1, 8, 2, 4};
    std::uint32_t mask = 0;
    for (const DrlgLevelLink* l = room->links; l; l = l->next)
        if (l->direction < 4)
            mask |= kBits[l->direction];
    return mask;
}

void MazeLevelInit(DrlgLevel* level)
{
    MX_CHECK(level && level->act);
    // A level without its lvlmaze row is refused when it is generated.
    level->kindData = const_cast<LvlMazeRecord*>(DataTblsGetLvlMazeRecord(level->levelId));
    DrlgSetLevelRect(level->act, level);
}

void MazeLevelFree(DrlgLevel* level, int keep)
{
    MX_CHECK(level);
    PresetFreeLevelPlacements(level);
    // The row belongs to the data tables, so it is let go, not freed. With keep set it stays for
    // MazeGenerate, which refuses a level without it.
    if (!keep)
        level->kindData = nullptr;
}

// Makes a room one grid cell away from the given one and links the two when d is a side. Returns
// null when the cell is taken. The new room's def is left for the caller to set, since it depends
// on the links made here.
DrlgRoomRecord* MazeNewRoom(DrlgRoomRecord* room, std::int32_t d, int merge)
{
    MX_CHECK(room && room->level && d >= 0 && d < 8);
    DrlgLevel* level = room->level;
    const LvlMazeRecord* maze = sMaze(level);
    DrlgRoomRecord* n = DrlgAllocRoom(level, DRLG_ROOM_PRESET);
    const std::int32_t w = maze->nSizeX, h = maze->nSizeY;
    // Entries 0 to 3 are the sides and 4 to 7 the corners. With a room size of 8, direction 1 from
    // (40, 40) gives (40, 32) and direction 6 gives (48, 48).
    static constexpr std::int8_t kDx[8] = {-1, 0, 1, 0, -1, 1, 1, -1};
    static constexpr std::int8_t kDy[8] = {0, -1, 0, 1, -1, -1, 1, 1};
    n->tileRect = {room->tileRect.x + kDx[d] * w, room->tileRect.y + kDy[d] * h, w, h};
    bool clash = false;
    // The rectangles carried by the parent's links are kept clear too, not just the rooms in the
    // list.
    for (const DrlgLevelLink* l = room->links; l && !clash; l = l->next)
        clash = l->rect && sOverlap(n->tileRect, *l->rect);
    for (const DrlgRoomRecord* other = level->firstRoom; other && !clash; other = other->nextInLevel)
        clash = other != room && sOverlap(n->tileRect, other->tileRect);
    if (clash)
    {
        // The room has not been linked or listed yet, so freeing it is the only thing to undo.
        DrlgFreeRoom(n);
        return nullptr;
    }
    // Diagonal neighbours (the surrounding filler rooms) touch only at a corner: no link.
    if (d < 4)
        DrlgLinkRooms(room, n, std::uint32_t(d));
    if (merge && !sFixed(n))
        for (DrlgRoomRecord* s = level->firstRoom; s; s = s->nextInLevel)
        {
            // The parent is skipped here because it was linked just above. Fixed rooms are skipped
            // because a new link would change their mask while their def has to stay.
            if (sFixed(s) || !sTouchEdge(n->tileRect, s->tileRect) || sLinked(s, n))
                continue;
            // nMerge is a chance in thousandths: 300 joins about three in ten touching rooms, and
            // a negative value joins none. The draw uses the touching room's own seed.
            if (SeedStep(&s->seed) % 1000 < std::uint32_t(std::max(maze->nMerge, 0)))
            {
                const int dir = DrlgAdjacentDirection(&s->tileRect, &n->tileRect);
                if (dir >= 0)
                {
                    DrlgLinkRooms(s, n, std::uint32_t(dir));
                    // The extra link changed this room's mask, so its def must follow.
                    MazeSetRoomPreset(s);
                }
            }
        }
    // Added last, so that neither loop above meets the new room itself.
    DrlgAddRoomToLevel(level, n);
    return n;
}

// Adds a room and derives its def from its finished links. The parent is refreshed only with merge
// set; without it the parent keeps its def and flag, which MazeCanExtend depends on.
DrlgRoomRecord* MazeAddRoom(DrlgRoomRecord* room, std::int32_t d, int merge)
{
    DrlgRoomRecord* n = MazeNewRoom(room, d, merge);
    if (n)
    {
        MazeSetRoomPreset(n);
        if (merge)
            MazeSetRoomPreset(room);
    }
    return n;
}

// Derives the def from the link mask and must be called again whenever a room's links change. It
// also overwrites the file index and clears the fixed flag.
void MazeSetRoomPreset(DrlgRoomRecord* room)
{
    MX_CHECK(room && room->level);
    DrlgLevel* level = room->level;
    const std::uint32_t m = MazeLinkMask(room);
    const std::int32_t t = level->levelType, id = level->levelId;
    std::int32_t def = 0, file = -1;
    switch (t)
    {
    case 14:
    case 15:
    case 23:
    case 32:
    case 35:
        def = MazeShapeDef(t, m);
        // Some levels swap in a file or def for certain shapes: mask 9 is north and west, 6 is
        // east and south, 10 is north and east.
        if (t == 15 && ((id == 52 && m == 9)))
            file = 2;
        if (t == 15 && id == 54 && (m == 6 || m == 9))
            file = 3;
        if (t == 23 && id == 84 && m == 10)
            def = 664;
        if (t == 23 && id == 85 && def == 661)
            def = 663;
        break;
    case 33:
    {
        const int diff = level->act->difficulty < 3 ? level->act->difficulty : 0;
        // The bare mask serves as def when the level's row asks for one room; otherwise it is
        // offset, so mask 5 gives 1007.
        def = sMaze(level)->nRooms[diff] == 1 ? std::int32_t(m) : 1002 + std::int32_t(m);
        break;
    }
    default:
    {
        // These types keep their sixteen shapes in a row from a base: type 28 with links west and
        // east (mask 3) gives 836 + 3 = 839. A negative base fails the act.
        const std::int32_t base = t == 18   ? 481
                                  : t == 19 ? 509
                                  : t == 28 ? 836
                                  : t == 34 ? 1058
                                            : MazeAlternativeBase(t);
        if (base < 0)
        {
            DrlgActFail(level->act, "maze level %d: level type %d has no maze rules", id, t);
            return;
        }
        def = base + std::int32_t(m);
    }
    }
    // A def of 0 writes nothing, so the room keeps its earlier def, file and flag.
    if (def != 0)
    {
        PresetRoomData* d = sData(room);
        d->def = def, d->fileIndex = file, d->flags &= ~PRESET_ROOM_FIXED;
    }
}

// Changes the first unfixed room in list order that has findDef and pins it, so a second call
// finds another room. Null when there is no match.
DrlgRoomRecord* MazeReplaceRoom(DrlgLevel* level, std::int32_t findDef, std::int32_t newDef, std::int32_t file)
{
    for (DrlgRoomRecord* room = level->firstRoom; room; room = room->nextInLevel)
        if (!sFixed(room) && sData(room) && sData(room)->def == findDef)
        {
            sFix(room, newDef, file);
            return room;
        }
    return nullptr;
}

DrlgRoomRecord* MazeAddSpecialRoom(DrlgRoomRecord* room, std::int32_t d, std::int32_t newDef, std::int32_t file,
                                   int refresh)
{
    DrlgRoomRecord* n = MazeNewRoom(room, d, 0);
    if (!n)
        return nullptr;
    // The parent has gained a link. Refreshing it also clears its fixed flag, so callers with a
    // pinned parent must pass 0 or pin it again.
    if (refresh)
        MazeSetRoomPreset(room);
    sFix(n, newDef, file);
    return n;
}

// Prefers to convert an existing room and adds a new one only when no unfixed room has findDef.
// The new room goes to the first unfixed room whose cell in the entry's direction is free. dir
// advances whether or not something was placed.
void MazePlaceSpecial(DrlgLevel* level, const MazeSpecialEntry* e, std::int32_t* dir)
{
    MX_CHECK(level && e);
    if (!MazeReplaceRoom(level, e->findDef, e->newDef, e->fileIndex))
        for (DrlgRoomRecord* room = level->firstRoom; room; room = room->nextInLevel)
            if (!sFixed(room) && MazeAddSpecialRoom(room, e->direction, e->newDef, e->fileIndex, 1))
                break;
    if (dir)
        *dir = (*dir + 1) % 4;
}

// Tests by really adding a room and freeing it, so the answer follows the same clash rules as the
// later addition. Merge is 0 so that neighbours are not joined to the trial room.
bool MazeCanExtend(DrlgRoomRecord* room, std::int32_t d)
{
    if (sFixed(room) || sHasLinkTowards(room, d))
        return false;
    DrlgRoomRecord* trial = MazeAddRoom(room, d, 0);
    if (!trial)
        return false;
    DrlgFreeRoom(trial);
    return true;
}

DrlgRoomRecord* MazeFindSouthRoom(DrlgLevel* level) { return sFindExtreme(level, 3); }
DrlgRoomRecord* MazeFindNorthRoom(DrlgLevel* level) { return sFindExtreme(level, 1); }
DrlgRoomRecord* MazeFindEastRoom(DrlgLevel* level) { return sFindExtreme(level, 2); }
DrlgRoomRecord* MazeFindWestRoom(DrlgLevel* level) { return sFindExtreme(level, 0); }

bool MazeGrowRooms(DrlgLevel* level)
{
    DrlgAct* act = level->act;
    const int diff = act->difficulty < 3 ? act->difficulty : 0;
    std::int64_t target = sMaze(level)->nRooms[diff];
    // The act's two random levels are enlarged: a row that asks for 10 rooms gives 30 for the
    // first and 20 for the second.
    if (std::uint32_t(level->levelId) == act->randomLevelId1)
        target *= 3;
    if (std::uint32_t(level->levelId) == act->randomLevelId2)
        target *= 2;
    std::uint32_t failures = 0;
    // Rooms placed before growth count towards the target: with a ring of four and a target of 12,
    // eight more are added; a target of 4 adds none.
    while (std::int64_t(level->roomCount) < target)
    {
        // The limit counts picks since the last success, not in total, and ends the loop when the
        // rooms are hemmed in or fixed.
        if (++failures > MAZE_GROW_PICK_LIMIT)
            return sRefuse(level, "no room could grow before the room count was reached");
        std::int32_t pick = SeedRandom(&level->seed, std::int32_t(level->roomCount));
        DrlgRoomRecord* room = level->firstRoom;
        while (pick-- > 0 && room)
            room = room->nextInLevel;
        if (!room)
            continue;
        // The room's seed advances even when the room is fixed; moving this below the test would
        // change later draws from it.
        const std::uint32_t r = SeedStep(&room->seed);
        if (sFixed(room))
            continue;
        if (MazeAddRoom(room, std::int32_t(r % 4), 1))
            failures = 0;
        // A level type without a def base fails the act inside MazeAddRoom, and growth must stop
        // there.
        if (DrlgActFailed(act))
            return false;
    }
    return true;
}

// Walks north, west, south and east from the first room, with side rooms on each edge. The last
// leg is one shorter because the first room fills that corner: side 2 makes 4 rooms, side 5 makes
// 16. A step that is blocked is passed over.
void MazeBuildRing(DrlgLevel* level, std::int32_t side)
{
    DrlgRoomRecord* first = level->firstRoom;
    DrlgRoomRecord* last = first;
    const std::int32_t legs[4][2] = {{1, side - 1}, {0, side - 1}, {3, side - 1}, {2, side - 2}};
    for (const auto& leg : legs)
        for (std::int32_t i = 0; i < leg[1] && last; ++i)
            if (DrlgRoomRecord* n = MazeAddRoom(last, leg[0], 1))
                last = n;
    if (last && last != first)
    {
        // Closes the ring: the last room lies west of the first, so its link points east. Both
        // ends then need new defs for their changed masks.
        DrlgLinkRooms(last, first, 2);
        MazeSetRoomPreset(last);
        MazeSetRoomPreset(first);
    }
}

void MazeBuildTee(DrlgLevel* level)
{
    DrlgRoomRecord* first = level->firstRoom;
    std::int32_t d = std::int32_t(sDraw4(&level->seed));
    // After three steps d is the side left without a room: a draw of 2 adds rooms at 2, 3 and 0
    // and ends with d at 1.
    for (int i = 0; i < 3; ++i, d = (d + 1) % 4)
        MazeAddRoom(first, d, 1);
    // Pinned after the additions, which would reset the def. Being fixed, the tee grows no fourth
    // arm later.
    sFix(first, MazeTeeDef(level->levelType, d), -1);
}

void MazeSurroundRooms(DrlgLevel* level, DrlgRoomRecord* except)
{
    // The rooms are copied first because the loop adds to the level's list; otherwise the filler
    // rooms would be surrounded in turn.
    std::vector<DrlgRoomRecord*> before;
    for (DrlgRoomRecord* room = level->firstRoom; room; room = room->nextInLevel)
        if (room != except)
            before.push_back(room);
    for (DrlgRoomRecord* room : before)
        for (std::int32_t d = 0; d < 8; ++d)
            if (DrlgRoomRecord* n = MazeNewRoom(room, d, 0))
                sFix(n, 836, -1);
}

bool MazeGenerate(DrlgLevel* level)
{
    MX_CHECK(level && level->act);
    const LvlMazeRecord* maze = sMaze(level);
    if (!maze)
        return sRefuse(level, "no lvlmaze row names it");
    if (maze->nSizeX <= 0 || maze->nSizeY <= 0)
        return sRefuse(level, "its lvlmaze row has no room size");
    DrlgRoomRecord* first = DrlgAllocRoom(level, DRLG_ROOM_PRESET);
    const DrlgRect& lr = level->tileRect;
    // Centred in the level's rectangle: a level 100 wide at x 0 with rooms 12 wide starts at x 44.
    // The final place is settled in sFitNeighbours.
    first->tileRect = {lr.x + (lr.width - maze->nSizeX) / 2, lr.y + (lr.height - maze->nSizeY) / 2, maze->nSizeX,
                       maze->nSizeY};
    DrlgAddRoomToLevel(level, first);
    MazeSetRoomPreset(first);
    // The order matters. Placing and linking must be finished before sConvert reads the rectangles
    // and links, and sAlternatives pins rooms, which would bar them from growing.
    if (!sLayout(level, first) || DrlgActFailed(level->act) || !sFitNeighbours(level))
        return false;
    sAlternatives(level);
    return sConvert(level) && !DrlgActFailed(level->act);
}

namespace
{
bool sLayout(DrlgLevel* level, DrlgRoomRecord* first)
{
    const std::int32_t t = level->levelType, id = level->levelId;
    DrlgAct* act = level->act;
    // Shared by the level's specials: drawn once, then stepped by each placement, so the specials
    // start from different rows.
    std::int32_t dir = 0;
    auto draw = [&] { dir = std::int32_t(sDraw4(&level->seed)); };
    // The cases are level types, a numbering separate from the level ids tested inside them.
    // Placements and draws run in a set order, and moving one changes the levels that a seed
    // gives.
    switch (t)
    {
    case 3:
        if (!MazeGrowRooms(level))
            return false;
        draw();
        sSpecial(level, "3a", &dir);
        sSpecial(level, id == 8 ? "3b" : "3c", &dir);
        if (id == 9)
            sSpecial(level, "3d", &dir);
        if (id == 10)
            sSpecial(level, "3e", &dir);
        return true;
    case 4:
        if (!MazeGrowRooms(level))
            return false;
        draw();
        sSpecial(level, "4a", &dir);
        if (id == 18)
            sSpecial(level, "4b", &dir);
        if (id == 19 || id == 133)
            sSpecial(level, "4c", &dir);
        if (id >= 21 && id <= 24)
            sSpecial(level, "4d", &dir);
        return true;
    case 7:
        MazeBuildRing(level, 2);
        return MazeGrowRooms(level);
    case 8:
        MazeBuildRing(level, 2);
        if (!MazeGrowRooms(level))
            return false;
        draw();
        sSpecial(level, "8a", &dir);
        if (id == 29)
            sSpecial(level, "8b", &dir);
        if (id == 30)
            sSpecial(level, "8c", &dir);
        sSpecial(level, id == 31 ? "8d" : "8e", &dir);
        return true;
    case 10:
    {
        // Level 34 opens on four sides; the others open west and east (288) or north and south
        // (289) by one draw.
        std::int32_t def = 290;
        if (id == 34)
            for (std::int32_t d : {1, 2, 3, 0})
                MazeAddRoom(first, d, 1);
        else if (SeedStep(&level->seed) & 1)
            MazeAddRoom(first, 0, 1), MazeAddRoom(first, 2, 1), def = 288;
        else
            MazeAddRoom(first, 1, 1), MazeAddRoom(first, 3, 1), def = 289;
        // Only now, since the merging additions above refresh the first room and would clear the
        // flag.
        sFix(first, def, -1);
        if (!MazeGrowRooms(level))
            return false;
        draw();
        sSpecial(level, "10a", &dir);
        if (id == 35)
            sSpecial(level, "10b", &dir);
        return true;
    }
    case 13:
    {
        MazeBuildRing(level, 2);
        if (!MazeGrowRooms(level))
            return false;
        const std::uint32_t f = SeedStep(&level->seed);
        draw();
        if (id == 47)
        {
            // Extends the northern end by two rooms and hangs a special on its west side; the
            // eastern end gets the same, with its special to the south or north by the low bit of
            // f. A blocked step ends that branch.
            DrlgRoomRecord* r = MazeFindNorthRoom(level);
            for (int i = 0; i < 2 && r; ++i)
                r = MazeAddRoom(r, 1, 1);
            if (r)
                MazeAddSpecialRoom(r, 0, 333, 0, 1);
            r = MazeFindEastRoom(level);
            for (int i = 0; i < 2 && r; ++i)
                r = MazeAddRoom(r, 2, 1);
            const std::int32_t e = (f & 1) ? 3 : 1;
            if (r && (r = MazeAddSpecialRoom(r, e, 336, 0, 1)))
                MazeNewRoom(r, e, 0);
            sSpecial(level, "13b", &dir);
        }
        else if (id == 48)
            sSpecial(level, "13a", &dir), sSpecial(level, "13c", &dir), sSpecial(level, "13b", &dir);
        else if (id == 49)
            sSpecial(level, "13a", &dir), sSpecial(level, "13d", &dir);
        else if (id == 65)
            sSpecial(level, "13a", &dir), sSpecial(level, "13e", &dir);
        return true;
    }
    case 14:
    case 15:
    case 23:
        MazeBuildRing(level, 2);
        return true;
    case 17:
    {
        if (id == 61)
            return sFix(first, 480, -1), true;
        MazeBuildTee(level);
        if (!MazeGrowRooms(level))
            return false;
        // Finds the tee again by its def, because its orientation, not a draw, sets where dir
        // starts here.
        DrlgRoomRecord* tee = level->firstRoom;
        while (tee && !(sData(tee) && sData(tee)->def > 428))
            tee = tee->nextInLevel;
        if (!tee)
            return sRefuse(level, "its tee room is missing");
        switch (sData(tee)->def)
        {
        case 444:
            dir = 3;
            break;
        case 445:
            dir = 1;
            break;
        case 446:
            dir = 0;
            break;
        case 447:
            dir = 2;
            break;
        default:
            return sRefuse(level, "its tee room has no tee def");
        }
        const bool random1 = std::uint32_t(id) == act->randomLevelId1;
        if (id >= 55 && id <= 58)
        {
            sSpecial(level, "17a", &dir);
            if (id == 57)
                sSpecial(level, "17b", &dir);
        }
        if (id == 59 || (id >= 66 && id <= 72 && !random1))
            sSpecial(level, "17c", &dir);
        if (id == 59)
            sSpecial(level, "17d", &dir);
        if (id == 60)
            sSpecial(level, "17e", &dir);
        if (id == 59)
            sSpecial(level, "17f", &dir);
        if (random1)
            sSpecial(level, "17g", &dir);
        if (std::uint32_t(id) == act->randomLevelId2)
            sSpecial(level, "17h", &dir);
        return true;
    }
    case 18:
        MazeBuildRing(level, 2);
        if (!MazeGrowRooms(level))
            return false;
        draw();
        if (id == 64)
        {
            MazePlaceSpecial(level, &MAZE_LEVEL64[0], &dir);
            // Discards the drawn value: the next placement steps 3 to 0, so table 18a is read at
            // row 0.
            dir = 3;
            MazePlaceSpecial(level, &MAZE_LEVEL64[1], &dir);
            sSpecial(level, "18a", &dir);
        }
        else
            sSpecial(level, "18b", &dir), sSpecial(level, "18a", &dir);
        return true;
    case 19:
    {
        const std::uint32_t r = SeedStep(&level->seed);
        // Builds the same winding arm four times, turned by a quarter each time: a leads outwards,
        // A turns clockwise from it, B points back and C turns the other way. With no cell blocked
        // an arm has 15 rooms, 61 in total with the first.
        for (std::int32_t a = 0; a < 4; ++a)
        {
            const std::int32_t A = (a + 1) % 4, B = (a + 2) % 4, C = (a + 3) % 4;
            const std::int32_t file = std::int32_t((std::uint32_t(a) + r) % 4);
            DrlgRoomRecord* at = first;
            auto add = [&](DrlgRoomRecord* from, std::int32_t d, bool listed)
            {
                DrlgRoomRecord* n = from ? MazeAddRoom(from, d, 1) : nullptr;
                if (n && listed)
                    sData(n)->fileIndex = file;
                return n;
            };
            for (std::int32_t d : {a, a, C, a, a, a, a})
                if (DrlgRoomRecord* n = add(at, d, true))
                    at = n;
            DrlgRoomRecord* p = add(at, A, true);
            if (!p)
                p = at;
            add(p, a, false);
            DrlgRoomRecord* q = p;
            for (std::int32_t d : {A, B, B})
                if (DrlgRoomRecord* n = add(q, d, true))
                    q = n;
            add(q, C, false);
            DrlgRoomRecord* z = q;
            for (std::int32_t d : {B, B})
                if (DrlgRoomRecord* n = add(z, d, true))
                    z = n;
        }
        // Set after the arms, since each addition from the first room resets its file index to -1.
        sData(first)->fileIndex = 4;
        draw();
        sSpecial(level, "19a", &dir);
        return true;
    }
    case 22:
        MazeBuildRing(level, 2);
        if (!MazeGrowRooms(level))
            return false;
        draw();
        sSpecial(level, "22a", &dir);
        if (id == 101)
            sSpecial(level, "22b", &dir), sSpecial(level, "22c", &dir);
        if (id == 100)
            sSpecial(level, "22c", &dir);
        return true;
    case 24:
        MazeBuildRing(level, 2);
        if (!MazeGrowRooms(level))
            return false;
        draw();
        sSpecial(level, "24a", &dir), sSpecial(level, "24b", &dir);
        return true;
    case 25:
        if (id == 92)
        {
            MazeBuildRing(level, 5);
            // The exchange comes before growth: new links would change the defs searched for, and
            // once pinned these rooms take no branches.
            for (auto pair : {std::pair{709, 735}, {710, 736}, {713, 737}, {714, 738}})
                if (!MazeReplaceRoom(level, pair.first, pair.second, -1))
                    return sRefuse(level, "a room of its ring of five is missing");
        }
        else
            MazeBuildRing(level, 2);
        if (!MazeGrowRooms(level))
            return false;
        draw();
        sSpecial(level, "25a", &dir), sSpecial(level, "25b", &dir);
        return true;
    case 28:
        return MazeGrowRooms(level);
    case 32:
    {
        MazeBuildRing(level, 2);
        // Picks one of the first three rows of 32a. The placement steps r, so a draw of 2 uses row
        // 2 there and row 3 of 32b.
        std::int32_t r = std::int32_t(SeedStep(&level->seed) % 3);
        if (id != 124)
        {
            MazePlaceSpecial(level, &MazeSpecialTable("32a")[r], &r);
            if (id == 123)
                MazePlaceSpecial(level, &MazeSpecialTable("32b")[r & 3], &r);
        }
        return true;
    }
    case 33:
        // These levels are a single pinned room, with no ring and no growth.
        if (id == 119 || id == 116)
            return sFix(first, id == 119 ? 1041 : 1040, -1), true;
        if (id == 114)
            return sFix(first, (SeedStep(&level->seed) & 1) ? 1038 : 1039, -1), true;
        MazeBuildRing(level, 2);
        if (!MazeGrowRooms(level))
            return false;
        draw();
        sSpecial(level, "33a", &dir), sSpecial(level, "33b", &dir), sSpecial(level, "33c", &dir);
        if (id == 113 || id == 118)
            sSpecial(level, "33e", &dir);
        if (id == 115)
            sSpecial(level, "33d", &dir), sSpecial(level, "33e", &dir);
        return true;
    case 34:
        MazeBuildTee(level);
        if (!MazeGrowRooms(level))
            return false;
        draw();
        sSpecial(level, "34a", &dir);
        if (id == 129)
            sSpecial(level, "34b", &dir);
        return true;
    case 35:
    {
        // Gives 0, 2, 4 or 6, the first entry of a pair, so the two specials around the first room
        // belong together.
        const std::int32_t k = std::int32_t((2 * SeedStep(&first->seed)) % 8);
        for (std::int32_t i = k; i <= k + 1; ++i)
        {
            const MazeSpecialEntry& e = MAZE_TYPE35_PAIRS[i];
            MazeAddSpecialRoom(first, e.direction, e.newDef, e.fileIndex, 1);
        }
        MazeSurroundRooms(level, nullptr);
        return true;
    }
    default:
        return sRefuse(level, "its level type has no maze rules");
    }
}

// Moves the finished layout to where it meets its neighbours. Levels 107 and 28 get a gate room
// and are placed by it; the rest must fit the level's size and are then aligned.
bool sFitNeighbours(DrlgLevel* level)
{
    DrlgAct* act = level->act;
    const LvlMazeRecord* maze = sMaze(level);
    if (level->levelId == 107)
    {
        if (act->actIndex == 4)
            return true;
        DrlgLevel* above = DrlgGetLevel(act, 108);
        DrlgRoomRecord* s = MazeFindSouthRoom(level);
        DrlgRoomRecord* n = MazeFindNorthRoom(level);
        if (!s || !n)
            return sRefuse(level, "no room can reach its neighbours");
        MazeAddSpecialRoom(s, 3, 852, -1, 1);
        DrlgRoomRecord* gate = MazeAddSpecialRoom(n, 1, 855, -1, 1);
        DrlgRoomRecord* a = gate ? MazeNewRoom(gate, 1, 0) : nullptr;
        DrlgRoomRecord* b = a ? MazeNewRoom(a, 1, 0) : nullptr;
        if (!a || !b)
            return sRefuse(level, "the rooms towards level 108 cannot be made");
        sFix(a, 856, -1), sFix(b, 856, -1);
        // The northernmost of the added rooms carries the link to level 108 and is the anchor for
        // the move below.
        DrlgAddLevelLink(act->pool, &b->links, above, 1, 0);
        // Before the surrounding step, which would fill the free cells that a special may need.
        MazePlaceSpecial(level, &MAZE_LEVEL107[SeedStep(&level->seed) & 1], nullptr);
        MazeSurroundRooms(level, b);
        // Puts the anchor room's top edge on the bottom edge of level 108, two room widths in from
        // its left side. The fillers already exist and move along.
        sMoveRooms(level, above->tileRect.x + 2 * b->tileRect.width - b->tileRect.x,
                   above->tileRect.y + above->tileRect.height - b->tileRect.y);
        sFitBounds(level);
        return true;
    }
    if (level->levelId == 28)
    {
        DrlgLevel* before = DrlgGetLevel(act, 27);
        const auto* data = static_cast<const PresetLevelData*>(before->kindData);
        // Level 27's file index decides which side of it this level joins, so that level must have
        // its file and rectangle before this one is generated.
        const std::int32_t f = before->drlgType == DRLG_TYPE_PRESET && data ? data->fileIndex : -1;
        if (f < 0 || f > 2)
            return sRefuse(level, "level 27 is not a preset level with a file index of 0-2");
        // The side of this level that faces level 27: file 0 means east, 1 south and 2 west.
        static constexpr std::int32_t kDir[3] = {2, 3, 0};
        DrlgRoomRecord* start = f == 0   ? MazeFindEastRoom(level)
                                : f == 1 ? MazeFindSouthRoom(level)
                                         : MazeFindWestRoom(level);
        DrlgRoomRecord* gate = start ? MazeAddSpecialRoom(start, kDir[f], 167, f, 1) : nullptr;
        if (!gate)
            return sRefuse(level, "no room can reach level 27");
        DrlgAddLevelLink(act->pool, &gate->links, before, std::uint32_t(kDir[f]), 0);
        const DrlgRect& b = before->tileRect;
        // The gate ends up against level 27's edge, near its middle. With file 0, rooms 12 wide
        // and level 27 at (200, 100) with height 40, the gate goes to (188, 120).
        const std::int32_t tx = f == 0 ? b.x - maze->nSizeX : f == 1 ? b.x + b.width / 2 - 6 : b.x + b.width;
        const std::int32_t ty = f == 0 ? b.y + b.height / 2 : f == 1 ? b.y - maze->nSizeY : b.y + b.height / 2 + 1;
        sMoveRooms(level, tx - gate->tileRect.x, ty - gate->tileRect.y);
        // The first table is read at row f and the second at the row after it; the draw decides
        // which table goes first.
        std::int32_t dir = f;
        const bool odd = SeedStep(&level->seed) & 1;
        sSpecial(level, odd ? "28a" : "28b", &dir);
        sSpecial(level, odd ? "28b" : "28a", &dir);
        sFitBounds(level);
        return true;
    }
    std::int32_t x0, y0, x1, y1;
    DrlgGetRoomsBounds(level, &x0, &y0, &x1, &y1);
    // Checks only the size; the position is corrected by the alignment that follows.
    if (x1 - x0 > level->tileRect.width || y1 - y0 > level->tileRect.height)
        return sRefuse(level, "its rooms do not fit the level's size");
    DrlgAlignLevelRooms(level);
    return true;
}

// Gives a share of the unfixed rooms another def, 15 above their own, for level types that have a
// base. Level 8 is left out.
void sAlternatives(DrlgLevel* level)
{
    const std::int32_t b = MazeAlternativeBase(level->levelType);
    if (b < 0 || level->levelId == 8)
        return;
    const std::uint32_t s1 = SeedStep(&level->seed);
    std::int32_t order[15];
    for (int i = 0; i < 15; ++i)
        order[i] = i;
    // Shuffles the fifteen offsets by random swaps, so that the defs are tried in a random order.
    for (int i = 0; i < 15; ++i)
    {
        const std::uint32_t p = SeedStep(&level->seed) % 15, q = SeedStep(&level->seed) % 15;
        std::swap(order[p], order[q]);
    }
    // About a fifth of the rooms, but at least two: 12 rooms give 3, and 3 rooms give 2.
    std::int32_t need = std::max<std::int32_t>(std::int32_t(level->roomCount) / 5 + 1, 2);
    std::uint32_t at = s1 % 15;
    // An offset that no room has still uses up a try, so the limit ends the loop even when the
    // share cannot be reached.
    for (std::uint32_t tries = 0; need > 0 && tries < 2 * level->roomCount; ++tries, at = (at + 1) % 15)
        if (MazeReplaceRoom(level, b + order[at], b + order[at] + 15, -1))
            --need;
}

bool sConvert(DrlgLevel* level)
{
    DrlgAct* act = level->act;
    const std::int32_t cycle = MazeCycleBase(level->levelType);
    // Taken as a copy because building areas and freeing placeholders change the level's room list
    // during the loop.
    std::vector<DrlgRoomRecord*> placeholders;
    for (DrlgRoomRecord* room = level->firstRoom; room; room = room->nextInLevel)
        placeholders.push_back(room);
    for (DrlgRoomRecord* room : placeholders)
    {
        PresetRoomData* data = sData(room);
        PresetPlacement* p = PresetPlacementNew(level, data->def, &room->tileRect, &level->seed);
        if (!p)
            return false;
        // A file chosen during layout wins over the cycle.
        if (data->fileIndex != -1)
            p->fileIndex = data->fileIndex;
        else if (cycle >= 0 && data->def > cycle && data->def < cycle + 16)
        {
            PresetChoice* choice = level->presetChoices;
            while (choice && choice->id != std::uint32_t(data->def))
                choice = choice->next;
            if (!choice)
            {
                // Refused here because a count of 0 would make the modulo below divide by zero.
                if (p->row->nFiles < 1)
                    return sRefuse(level, "a cycled preset row has no files");
                choice = DRLG_ALLOC(act->pool, PresetChoice);
                choice->id = std::uint32_t(data->def);
                choice->count = std::uint32_t(p->row->nFiles);
                choice->current = std::uint32_t(SeedRandom(&level->seed, p->row->nFiles));
                choice->next = level->presetChoices;
                level->presetChoices = choice;
            }
            // Steps before use: with 3 files and a drawn start of 2, the first room gets file 0
            // and the next one file 1.
            choice->current = (choice->current + 1) % choice->count;
            p->fileIndex = std::int32_t(choice->current);
        }
        const int single = room->tileRect.width <= 12 && room->tileRect.height <= 12;
        DrlgRoomRecord* last = PresetBuildArea(level, p, 0, single);
        if (!last)
            return sRefuse(level, "a maze room's preset area was refused");
        // Carries the placeholder's room links over to the built area. This must happen before the
        // placeholder is freed, as its links are the only record of them here.
        for (const DrlgLevelLink* l = room->links; l; l = l->next)
            if (l->isRoom)
                DrlgLinkRooms(last, static_cast<DrlgRoomRecord*>(l->target), l->direction);
        DrlgFreeRoom(room);
    }
    return true;
}
} // namespace

const DrlgLevelGenerator MAZE_LEVEL_GENERATOR{"maze", MazeLevelInit, MazeGenerate, MazeLevelFree};
