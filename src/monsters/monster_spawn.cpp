/*
 * Turns a spawn request into a monster standing in a room. The public spawn functions fill a
 * request and end in MonsterSpawnCore, which finds a position, creates the unit, starts its mode,
 * counts it, sets its side, adds class modifiers and last spawns its minions through the same
 * path. Positions are drawn from the room's seed and party sizes from the leader's, so the order
 * and number of draws decide the outcome. A test-only request stops once a position is found and
 * returns the marker SPAWN_TEST_FOUND, which is not a unit and must not be dereferenced.
 */
#include "monsters/monster_spawn.h"

#include "levels/dungeon.h"
#include "levels/tiles/tile_projects.h"
#include "model/collision_map.h"
#include "model/monster_class.h"
#include "model/units/unit_position.h"
#include "monsters/ai/ai_control.h"
#include "monsters/monster_hooks.h"
#include "monsters/monster_data.h"
#include "monsters/monster_internal.h"
#include "monsters/monster_modes.h"
#include "monsters/monster_mods.h"
#include "monsters/monster_region.h"
#include "monsters/monster_hooks.h"
#include "server/game_table.h"
#include "server/server_units.h"
#include "tables/levels.h"
#include "tables/monsters/monster_looks.h"
#include "tables/monsters/monsters.h"

namespace
{
constexpr std::uint32_t kUnitFlagSideFixed = 0x20000;
constexpr std::uint32_t kUnitFlagQuestLinked = 0x800;

// Half-open in subtiles: left and top belong to it, right and bottom do not. A rect from 10 to 20
// holds 10 to 19, so adjoining rects share no point.
struct Rect
{
    std::int32_t left, top, right, bottom;
    bool contains(std::int32_t x, std::int32_t y) const
    {
        return left <= x && x < right && top <= y && y < bottom;
    }
};

const MonStatsRecord* sRow(std::int32_t cls)
{
    return cls >= 0 && cls < DataTblsGetMonStatsCount() ? DataTblsGetMonStatsRecord(cls) : nullptr;
}

const MonStats2Record* sLooks(const MonStatsRecord* row)
{
    return row && row->wMonStatsEx != MONSTERS_NO_ROW ? DataTblsGetMonStats2Record(row->wMonStatsEx) : nullptr;
}

bool sValidClass(std::int32_t cls) { return sRow(cls) != nullptr; }

// Gives the collision bits that must be clear where the monster will stand. Values outside 0 to 3
// are treated like 0.
std::uint16_t sCollisionMask(std::uint8_t spawnCol)
{
    switch (spawnCol)
    {
    case 0:
        return 0x3C01;
    case 1:
        return 0x01C0;
    case 2:
        return 0x3F11;
    case 3:
        return 0;
    default:
        return 0x3C01;
    }
}

// Bounds the ring search. An area is stored in tiles and has to be scaled, while the room's rect
// is already in subtiles.
Rect sSearchRect(const SpawnRequest& r)
{
    if (r.area)
        return {r.area->left * SUBTILES_PER_TILE, r.area->top * SUBTILES_PER_TILE,
                r.area->right * SUBTILES_PER_TILE, r.area->bottom * SUBTILES_PER_TILE};
    const DrlgRect& s = r.room->subtileRect;
    return {s.x, s.y, s.x + s.width, s.y + s.height};
}

bool sPointPasses(const SpawnRequest& r, const Rect& rect, std::int32_t x, std::int32_t y, std::int32_t size,
                  std::uint16_t mask)
{
    if (!rect.contains(x, y))
        return false;
    // An area's rectangle can cover ground of other rooms, so the point must also lie in the very
    // room the area belongs to.
    if (r.area && MonsterRoomAt(r.room, x, y) != r.area->room)
        return false;
    if (!MonsterCheckSpawnPosition(r.monsterClass, r.room, x, y, 1))
        return false;
    // SPAWN_IGNORE_BLOCK waives only this collision test; the bounds, the area's room and the
    // class's own position rule above still apply.
    return (r.flags & SPAWN_IGNORE_BLOCK) || CollisnGetMaskForSize(r.room, x, y, size, mask) == 0;
}

// Walks square rings around the requested point, at distances 3, 6, 9 and so on up to 3 times
// searchRadius, and takes the first point that passes. A negative searchRadius means the exact
// point and nothing else. The outputs are written only on success.
bool sRingSearch(const SpawnRequest& r, const Rect& rect, std::int32_t size, std::uint16_t mask,
                 std::int32_t* outX, std::int32_t* outY)
{
    Seed* seed = &r.room->seed;
    const std::int32_t rings = r.searchRadius < 0 ? 1 : r.searchRadius;
    for (std::int32_t k = 1; k <= rings; ++k)
    {
        const std::int32_t radius = r.searchRadius < 0 ? 0 : 3 * k;
        // Each ring takes four draws: side, offset, and a sign for each axis. The single-point
        // case skips the offset but still takes the other three, so even a test of one point moves
        // the room's seed.
        const std::uint32_t e = SeedStep(seed) & 1;
        std::int32_t o = 0;
        if (radius >= 1)
            o = static_cast<std::int32_t>(SeedStep(seed) % static_cast<std::uint32_t>(radius));
        const std::uint32_t s3 = SeedStep(seed), s4 = SeedStep(seed);
        // One coordinate sits on the ring and the other lies 0 to radius - 1 from the middle, so
        // the start is never a corner. With radius 3, e 1, o 2 and both signs kept, the walk
        // starts at +3, +2.
        std::int32_t a = e ? radius : o, b = e ? o : radius;
        if (s3 & 1)
            a = -a;
        if (s4 & 1)
            b = -b;
        std::int32_t x = r.x + a, y = r.y + b;
        std::int32_t dx = e ? 0 : 1, dy = e ? 1 : 0;
        const std::int32_t steps = radius ? 8 * radius : 1;
        for (std::int32_t s = 0; s < steps; ++s)
        {
            // The direction changes only at the four corners, and the step comes before the test.
            // From +3, +2 the first point tested is the corner +3, +3; there the walk turns and
            // tests +2, +3 next.
            if (radius == 0)
                dx = dy = 0;
            else if (x == r.x - radius && y == r.y - radius)
                dx = 1, dy = 0;
            else if (x == r.x + radius && y == r.y - radius)
                dx = 0, dy = 1;
            else if (x == r.x + radius && y == r.y + radius)
                dx = -1, dy = 0;
            else if (x == r.x - radius && y == r.y + radius)
                dx = 0, dy = -1;
            x += dx;
            y += dy;
            if (sPointPasses(r, rect, x, y, size, mask))
            {
                *outX = x;
                *outY = y;
                return true;
            }
        }
    }
    return false;
}

// Looks up the room anew, because a point a few subtiles away can lie in a neighbouring room; a
// point in no known room counts as blocked.
bool sFreeForSize(DungeonRoom* room, std::int32_t x, std::int32_t y)
{
    DungeonRoom* at = MonsterRoomAt(room, x, y);
    return at && CollisnGetMaskForSize(at, x, y, 2, 0x1C09) == 0;
}

// Picks a place on one of the room's tiles whose flags contain 0x2, starting at a random tile. The
// requested position, search radius and area play no part here.
bool sWallPlacement(const SpawnRequest& r, std::int32_t* outX, std::int32_t* outY, DungeonRoom** outRoom)
{
    std::uint32_t n = 0;
    TileEntry* tiles = DungeonGetRoomTileList2(r.room, &n);
    if (!tiles || n == 0)
        return false;
    std::uint32_t i = SeedStep(&r.room->seed) % n;
    // In a room of several tiles the walk does not start at tile 0: with 4 tiles, draws of 0 and 1
    // both start at tile 1.
    if (i == 0 && n > 1)
        i = 1;
    // Each tile once, from i round to the one before it (a room of one tile tests that one).
    for (std::uint32_t k = 0; k < n; ++k)
    {
        const TileEntry& t = tiles[(i + k) % n];
        if (k + 1 == n && n > 1)
            break;
        if (!t.tile || !(TileProjectsGetTileFlags(t.tile) & 0x2))
            continue;
        // Tile positions are relative to the room, so the room's tile origin is added before
        // scaling; the 3 then moves the point inside the tile.
        const std::int32_t px = (r.room->tileRect.x + t.tileX) * SUBTILES_PER_TILE + 3;
        const std::int32_t py = (r.room->tileRect.y + t.tileY) * SUBTILES_PER_TILE + 3;
        DungeonRoom* holder = MonsterRoomAt(r.room, px, py);
        if (!holder || CollisnGetMaskAt(holder, px, py, 0x100) != 0)
            continue;
        // At least one of the four spots 3 subtiles away must be free, or the monster would be
        // boxed in on every side.
        if (!sFreeForSize(r.room, px, py - 3) && !sFreeForSize(r.room, px + 3, py) &&
            !sFreeForSize(r.room, px, py + 3) && !sFreeForSize(r.room, px - 3, py))
            continue;
        *outX = px;
        *outY = py;
        *outRoom = holder;
        return true;
    }
    return false;
}

// Each pair is a modifier id and the counted argument for MonsterAddModifier; they are added in
// the order written.
void sMods(SGAMEDATA* game, Unit* m, std::initializer_list<std::pair<int, int>> mods)
{
    for (auto [id, counted] : mods)
        MonsterAddModifier(game, m, id, counted);
}

// Goes by the base class, so all variants of a base get the same modifiers. SPAWN_NO_SETUP skips
// this step but not sSpecialClass.
void sClassSetup(SGAMEDATA* game, Unit* m, std::int32_t base)
{
    if (base == 24)
        sMods(game, m, {{13, 0}});
    else if (base == 91)
        sMods(game, m, {{20, 0}});
    else if (base == 96)
        sMods(game, m, {{10, 0}});
    else if (base == 211)
        sMods(game, m, {{11, 0}, {22, 1}});
    else if ((base >= 326 && base <= 330) || base == 354)
        sMods(game, m, {{14, 0}});
    else if (base >= 340 && base <= 343)
        sMods(game, m, {{15, 0}});
    else if (base == 436)
        sMods(game, m, {{34, 0}});
    else if (base == 461)
        sMods(game, m, {{33, 0}});
    else if (base == 501)
        sMods(game, m, {{35, 0}});
    else if (base >= 540 && base <= 542)
        sMods(game, m, {{22, 1}});
}

// The quest links of these classes come with the quests; their fixed modifiers stand now.
void sSpecialClass(SGAMEDATA* game, Unit* m, std::int32_t base)
{
    // The base class selects the case and the exact class then tells a special variant from the
    // ordinary ones. For base 156, class 707 gets modifiers 23, 6 and 29, while every other
    // variant gets 22 and is attached to a quest.
    const auto cls = static_cast<std::int32_t>(m->classId);
    switch (base)
    {
    case 156:
        cls == 707 ? sMods(game, m, {{23, 1}, {6, 1}, {29, 1}}) : sMods(game, m, {{22, 1}});
        // The hook may be unset, in which case the monster spawns without the link.
        if (cls != 707)
            if (const MonsterQuestHooks& quests = MonstersGetQuestHooks(); quests.attachUnit)
                quests.attachUnit(game, m, 6);
        break;
    case 211:
        // Adds to what sClassSetup gave base 211: unless set-up was skipped, class 708 ends with
        // 11, 22, 6 and 18.
        if (cls == 708)
            sMods(game, m, {{6, 1}, {18, 1}});
        break;
    case 242:
        cls == 704 ? sMods(game, m, {{22, 1}, {30, 1}, {17, 1}, {8, 1}, {6, 1}}) : sMods(game, m, {{22, 1}});
        break;
    case 243:
        sMods(game, m, {{22, 1}});
        if (cls == 705)
            sMods(game, m, {{8, 1}, {6, 1}});
        break;
    case 250:
        m->flags |= kUnitFlagQuestLinked;
        MonsterChangeFlagWord2(m, 0x1, 1);
        break;
    case 256:
        cls == 706 ? sMods(game, m, {{6, 1}, {18, 1}}) : sMods(game, m, {{22, 1}});
        break;
    case 267:
        sMods(game, m, {{12, 1}, {22, 1}});
        if (const MonsterQuestHooks& quests = MonstersGetQuestHooks(); quests.attachUnit)
            quests.attachUnit(game, m, 2);
        break;
    case 284:
        sMods(game, m, {{23, 1}, {22, 1}});
        break;
    case 292:
        sMods(game, m, {{31, 0}});
        break;
    case 340:
    case 341:
    case 342:
    case 343:
        m->flags |= kUnitFlagSideFixed;
        break;
    case 366:
        m->flags |= kUnitFlagSideFixed;
        sMods(game, m, {{22, 1}});
        break;
    case 402:
    case 526:
        sMods(game, m, {{22, 1}});
        break;
    case 544:
        cls == 709 ? sMods(game, m, {{22, 1}, {18, 1}, {8, 1}, {6, 1}}) : sMods(game, m, {{22, 1}});
        break;
    default:
        break;
    }
}

// The leader is given its own id as target with 1 as the fifth argument; its minions get the
// leader's id with 0 there. It runs before the minions are added.
void sLinkToSelf(SGAMEDATA* game, Unit* leader, const MonStatsRecord* row)
{
    AiGeneralSetTarget(game, leader, leader->unitId, UNIT_MONSTER, 1,
                       (row->dwFlags & MONSTATS_FLAG_BOSSXFER) ? 1 : 0);
}

// Spawns the followers named in the class row. Without a valid first minion class nothing spawns,
// even if the second is valid.
void sMinionParty(SGAMEDATA* game, Unit* leader, const MonStatsRecord* row, std::uint16_t flags)
{
    const std::int32_t minion1 = row->nMinion[0], minion2 = row->nMinion[1];
    if (!sValidClass(minion1))
        return;
    std::int32_t size = row->nPartyMin;
    // Both ends are included: a minimum of 2 and a maximum of 4 give a draw modulo 3, so 2, 3 or
    // 4. Equal limits take no draw, which leaves the leader's seed untouched.
    if (row->nPartyMin < row->nPartyMax)
        size += static_cast<std::int32_t>(SeedStep(&leader->seed) %
                                          static_cast<std::uint32_t>(row->nPartyMax - row->nPartyMin + 1));
    // This base places its party in a fixed formation and uses only the first minion class. Ring
    // set 1 is the default, and SPAWN_RING_SET_0 selects the other.
    if (row->nBaseId == 261)
    {
        sLinkToSelf(game, leader, row);
        MonsterSpawnRing(game, leader, minion1, MONMODE_NEUTRAL, size, (flags & SPAWN_RING_SET_0) ? 0 : 1,
                         SPAWN_NO_MINIONS);
        return;
    }
    const bool boss = (row->dwFlags & MONSTATS_FLAG_SETBOSS) != 0;
    if (boss)
        sLinkToSelf(game, leader, row);
    const bool two = sValidClass(minion2);
    for (std::int32_t k = 0; k < size; ++k)
    {
        // With two valid classes they alternate, the first one leading: a party of 3 is first,
        // second, first. A failed spawn still uses its turn.
        const std::int32_t cls = two && (k & 1) ? minion2 : minion1;
        // SPAWN_NO_MINIONS matters here: minions pass through MonsterSpawnCore as well, and one
        // whose row names minions would otherwise bring a party of its own.
        Unit* m = MonsterSpawnNearUnit(game, leader, cls, MONMODE_NEUTRAL, 4, SPAWN_NO_MINIONS);
        if (m && m != SPAWN_TEST_FOUND && boss)
        {
            AiGeneralSetTarget(game, m, leader->unitId, UNIT_MONSTER, 0, 0);
            AiGeneralAddMinion(game, leader, m);
        }
    }
}

// Offsets from the leader in subtiles. Set 0 stretches along y, up to 4 away, and set 1 along x,
// up to 3 away; each pair of neighbours in the list mirrors one another through the leader.
constexpr std::int32_t kRings[2][6][2] = {{{-1, -4}, {1, 4}, {1, -3}, {-1, 3}, {0, 2}, {0, -2}},
                                          {{-3, -1}, {3, 1}, {2, -1}, {-2, 1}, {1, 0}, {-1, 0}}};
} // namespace

// Tries the given room first and then its near rooms only, so null means outside this
// neighbourhood and not necessarily outside the level.
DungeonRoom* MonsterRoomAt(DungeonRoom* room, std::int32_t x, std::int32_t y)
{
    if (!room)
        return nullptr;
    if (DungeonRectContains(&room->subtileRect, x, y))
        return room;
    for (std::uint32_t i = 0; i < room->nearCount; ++i)
        if (room->nearRooms[i] && DungeonRectContains(&room->nearRooms[i]->subtileRect, x, y))
            return room->nearRooms[i];
    return nullptr;
}

Unit* MonsterSpawnCore(SpawnRequest* request)
{
    if (!request || !request->room || !request->game)
        return nullptr;
    SpawnRequest& r = *request;
    const MonStatsRecord* row = sRow(r.monsterClass);
    const MonStats2Record* looks = sLooks(row);
    if (!row || !looks)
        return nullptr;
    // A radius of 0 is refused outright; callers that want the exact point pass a negative one.
    if (r.searchRadius == 0)
        return nullptr;
    const Rect rect = sSearchRect(r);
    std::int32_t x = 0, y = 0;
    DungeonRoom* room = r.room;
    // Classes with nSpawnCol 1 are placed at walls, except 153 and 258 to 263, which use the ring
    // search with the mask for that value.
    const bool wall =
        looks->nSpawnCol == 1 && r.monsterClass != 153 && !(r.monsterClass >= 258 && r.monsterClass <= 263);
    const bool found = wall ? sWallPlacement(r, &x, &y, &room)
                            : sRingSearch(r, rect, static_cast<std::int8_t>(looks->nSizeX),
                                          sCollisionMask(looks->nSpawnCol), &x, &y);
    if (!found || x == 0 || y == 0)
        return nullptr;
    // Placed before any unit exists, so a test creates and counts nothing; the seed draws of the
    // search have been spent all the same.
    if (r.flags & SPAWN_TEST_ONLY)
        return SPAWN_TEST_FOUND;
    // The unit must be created in the room that holds its position. With an area that can be the
    // area's room and not the requested one; wall placement has already set the room.
    if (!wall)
        if (DungeonRoom* at = MonsterRoomAt(r.room, x, y))
            room = at;
    const std::uint32_t createFlags =
        (r.flags & SPAWN_GIVEN_ID) ? (SUNIT_CREATE_PLACE | SUNIT_CREATE_GIVEN_ID) : SUNIT_CREATE_PLACE;
    Unit* m = SUnitCreateUnit(UNIT_MONSTER, static_cast<std::uint32_t>(r.monsterClass), x, y, r.game, room,
                              createFlags, static_cast<std::uint32_t>(r.mode), r.unitId);
    if (!m)
        return nullptr;
    // Its first mode, which queues its first think.
    MonsterStartSpawnMode(r.game, m, x, y);
    // Runs before the side is set, so the uncounted mark is already on the monster when its
    // alignment changes below.
    MonsterRegionCountSpawn(r.game->monsterRegions, room, m,
                            (row->dwFlags & MONSTATS_FLAG_NEVERCOUNT) || (r.flags & SPAWN_UNCOUNTED));
    if (MonsterServerData* data = MonsterGetData(m))
        data->spawnArea = r.area;
    // The table's numbers and the sides are crossed: nAlign 2 becomes side 1, nAlign 1 becomes
    // side 2 with its side-fixed flag set, and anything else becomes side 0, the one whose kills
    // the region counts.
    if (row->nAlign == 2)
        SUnitSetAlignment(m, 1, 1);
    else if (row->nAlign == 1)
    {
        SUnitSetAlignment(m, 2, 1);
        m->flags |= kUnitFlagSideFixed;
    }
    else
        SUnitSetAlignment(m, 0, 1);
    if (!(r.flags & SPAWN_NO_SETUP))
        sClassSetup(r.game, m, row->nBaseId);
    sSpecialClass(r.game, m, row->nBaseId);
    // Comes last, because the minions are placed around the leader and linked to it, which needs
    // the finished unit.
    if (!(r.flags & SPAWN_NO_MINIONS))
        sMinionParty(r.game, m, row, r.flags);
    return m;
}

Unit* MonsterSpawn(SGAMEDATA* game, DungeonRoom* room, std::int32_t x, std::int32_t y, std::int32_t monsterClass,
                   std::int32_t mode, std::int32_t searchRadius, std::uint16_t flags)
{
    SpawnRequest r{game, room, nullptr, monsterClass, mode, 0, x, y, searchRadius, flags};
    return MonsterSpawnCore(&r);
}

// The unit id takes effect as a given id only together with SPAWN_GIVEN_ID in the flags.
Unit* MonsterSpawnEx(SGAMEDATA* game, DungeonRoom* room, std::int32_t x, std::int32_t y, std::int32_t monsterClass,
                     std::int32_t mode, std::uint32_t unitId, std::int32_t searchRadius, std::uint16_t flags)
{
    SpawnRequest r{game, room, nullptr, monsterClass, mode, unitId, x, y, searchRadius, flags};
    return MonsterSpawnCore(&r);
}

Unit* MonsterSpawnDefaultMode(SGAMEDATA* game, DungeonRoom* room, std::int32_t x, std::int32_t y,
                              std::int32_t monsterClass, std::int32_t mode, std::uint16_t flags)
{
    // The -1 allows just the requested point, so a blocked point gives null and no nearby place is
    // tried.
    return MonsterSpawn(game, room, x, y, monsterClass, mode, -1, flags);
}

Unit* MonsterSpawnInArea(SGAMEDATA* game, DungeonRoom* room, RoomArea* area, std::int32_t x, std::int32_t y,
                         std::int32_t monsterClass, std::int32_t mode, std::int32_t searchRadius,
                         std::uint16_t flags)
{
    SpawnRequest r{game, room, area, monsterClass, mode, 0, x, y, searchRadius, flags};
    return MonsterSpawnCore(&r);
}

Unit* MonsterSpawnNearUnit(SGAMEDATA* game, Unit* unit, std::int32_t monsterClass, std::int32_t mode,
                           std::int32_t searchRadius, std::uint16_t flags)
{
    return MonsterSpawnNearUnitInArea(game, nullptr, unit, monsterClass, mode, searchRadius, flags);
}

Unit* MonsterSpawnNearUnitInArea(SGAMEDATA* game, RoomArea* area, Unit* unit, std::int32_t monsterClass,
                                 std::int32_t mode, std::int32_t searchRadius, std::uint16_t flags)
{
    if (!unit)
        return nullptr;
    // Room and position both come from the unit. A unit without a room is turned away by the
    // core's check of the request.
    SpawnRequest r{
        game, UnitsGetRoom(unit), area, monsterClass, mode, 0, UnitsGetX(unit), UnitsGetY(unit), searchRadius,
        flags};
    return MonsterSpawnCore(&r);
}

Unit* MonsterSpawnLevelClassNearUnit(SGAMEDATA* game, Unit* unit, std::int32_t monsterClass, std::int32_t mode,
                                     std::int32_t searchRadius, std::uint16_t flags)
{
    DungeonRoom* room = unit ? UnitsGetRoom(unit) : nullptr;
    if (!room || !room->drlgRoom || !DungeonGetRoomLevelIdEx(room))
        return nullptr;
    // The class is first resolved for the unit's level, so the monster that appears may be of
    // another class than the one passed.
    return MonsterSpawnNearUnit(game, unit, MonstersResolveClassForLevel(room, monsterClass), mode, searchRadius,
                                flags);
}

// Some base classes need a second spot free besides their own position, and this tests that spot.
// Base 528 at 100, 100 tests 102, 104. Classes without such a rule, and ids without a row, pass
// with 1.
int MonsterCheckSpawnPosition(std::int32_t monsterClass, DungeonRoom* room, std::int32_t x, std::int32_t y,
                              int spawning)
{
    const MonStatsRecord* row = sRow(monsterClass);
    if (!row)
        return 1;
    std::int32_t px = x, py = y;
    std::uint16_t mask = 0x3C01;
    switch (row->nBaseId)
    {
    case 206:
        py += 3;
        break;
    case 228:
        py += 2;
        break;
    // This base passes at once while spawning; with spawning 0 its own point is tested.
    case 298:
        if (spawning)
            return 1;
        break;
    case 334:
        px -= 2, py -= 2, mask = 0x01C0;
        break;
    case 528:
        px += 2, py += 4;
        break;
    default:
        return 1;
    }
    DungeonRoom* at = MonsterRoomAt(room, px, py);
    return at && CollisnGetMaskForSize(at, px, py, 2, mask) == 0 ? 1 : 0;
}

// Places followers at fixed offsets and links each to the leader. The result is 1 if at least one
// was placed, not the number placed.
int MonsterSpawnRing(SGAMEDATA* game, Unit* leader, std::int32_t monsterClass, std::int32_t mode,
                     std::int32_t count, int ringSet, std::uint16_t flags)
{
    if (!leader)
        return 0;
    const int set = ringSet == 1 ? 1 : 0;
    std::uint32_t k = SeedStep(&leader->seed) % 6;
    int placed = 0;
    for (std::int32_t n = 0; n < count; ++n)
    {
        // Each follower gets a single try at its exact offset; if that is blocked the ring keeps a
        // gap and the loop goes on.
        Unit* m = MonsterSpawn(game, UnitsGetRoom(leader), UnitsGetX(leader) + kRings[set][k][0],
                               UnitsGetY(leader) + kRings[set][k][1], monsterClass, mode, -1, flags);
        if (m && m != SPAWN_TEST_FOUND)
        {
            AiGeneralSetTarget(game, m, leader->unitId, UNIT_MONSTER, 0, 0);
            AiGeneralAddMinion(game, leader, m);
            placed = 1;
        }
        // Adding 5 modulo 6 steps back by one without going negative: 2, 1, 0, 5. After six
        // followers the offsets repeat.
        k = (k + 5) % 6;
    }
    return placed;
}

// Looks for a random point where the class could spawn, using test-only spawns. It returns 0 and
// leaves the outputs alone if 20 attempts fail.
int MonsterFindSpawnPosition(SGAMEDATA* game, DungeonRoom* room, RoomArea* area, std::int32_t monsterClass,
                             std::int32_t* outX, std::int32_t* outY, int avoidEntrances)
{
    if (!room || !outX || !outY)
        return 0;
    std::int32_t x0, y0, w, h;
    if (area)
    {
        x0 = area->left * SUBTILES_PER_TILE + 1;
        y0 = area->top * SUBTILES_PER_TILE + 1;
        w = area->right * SUBTILES_PER_TILE - x0;
        h = area->bottom * SUBTILES_PER_TILE - y0;
    }
    else
    {
        // Starts one subtile inside the left and top edges: x 100 and width 40 give x0 101 and w
        // 39, so the draws cover 101 to 139.
        x0 = room->subtileRect.x + 1;
        y0 = room->subtileRect.y + 1;
        w = room->subtileRect.x + room->subtileRect.width - x0;
        h = room->subtileRect.y + room->subtileRect.height - y0;
    }
    const std::int32_t levelId = DungeonGetLevelIdOfRoom(room);
    const LevelsRecord* level = levelId > 0 ? DataTblsGetLevelRecord(levelId) : nullptr;
    const DrlgLevel* extra = room->drlgRoom ? DungeonGetRoomLevelExtra(room) : nullptr;
    // The level's entry point, read without the start-room search (that draws from the level's seed).
    std::int32_t startX = 0, startY = 0;
    if (extra && extra->entryCount > 0)
        startX = extra->entries[0].x * SUBTILES_PER_TILE, startY = extra->entries[0].y * SUBTILES_PER_TILE;
    for (int attempt = 0; attempt < 20; ++attempt)
    {
        // A width or height of 0 or less takes no draw and stays at the edge value, which avoids a
        // modulo by zero.
        const std::int32_t x = x0 + (w > 0 ? static_cast<std::int32_t>(SeedStep(&room->seed) % w) : 0);
        const std::int32_t y = y0 + (h > 0 ? static_cast<std::int32_t>(SeedStep(&room->seed) % h) : 0);
        if (avoidEntrances && level)
        {
            // Compared with a squared distance, so a value of 100 rejects points closer than 10
            // subtiles. The 64-bit type keeps the squares from overflowing.
            const std::int64_t d = level->nWarpDist;
            auto near = [&](std::int64_t px, std::int64_t py)
            { return (x - px) * (x - px) + (y - py) * (y - py) < d; };
            bool rejected = false;
            for (std::uint32_t i = 0; extra && i < extra->specialCount && i < DRLG_SPECIAL_ROOMS && !rejected; ++i)
                rejected = near(extra->specialX[i], extra->specialY[i]);
            // A coordinate below 1 means that no entry point was found, and the distance test is
            // then left out.
            if (!rejected && startX >= 1 && startY >= 1)
                rejected = near(startX, startY);
            if (rejected)
                continue;
        }
        Unit* ok = nullptr;
        if (area)
        {
            // Checked ahead of the test spawn, so a point in the wrong room spends an attempt but
            // no further draws.
            if (MonsterRoomAt(room, x, y) != area->room)
                continue;
            ok = MonsterSpawnInArea(game, room, area, x, y, monsterClass, MONMODE_NEUTRAL, -1, SPAWN_TEST_ONLY);
        }
        else
            ok = MonsterSpawn(game, room, x, y, monsterClass, MONMODE_NEUTRAL, -1, SPAWN_TEST_ONLY);
        if (ok)
        {
            *outX = x;
            *outY = y;
            return 1;
        }
    }
    return 0;
}
