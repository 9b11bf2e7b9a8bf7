/*
 * Places monsters in rooms as they activate, with MonstersOnRoomActivated as the entry point. Each
 * activation may roll a wanderer; the first one also places the room's presets and then its random
 * population. Population rolls once per small cell against the region's density, and a hit draws a
 * class and a spawn kind and places a unique or a group. Presets turn one index into a class, a
 * superunique or a special code. Counters on the level's region carry over between rooms and steer
 * how often uniques appear. Draws come from the game's, room's and unit's seeds, so adding,
 * dropping or reordering one changes what follows.
 */
#include "monsters/monster_populate.h"

#include <unordered_map>

#include "monsters/ai/ai_control.h"
#include "levels/dungeon.h"
#include "model/monster_class.h"
#include "model/units/unit_position.h"
#include "monsters/monster_data.h"
#include "monsters/monster_internal.h"
#include "monsters/monster_modes.h"
#include "monsters/monster_region.h"
#include "monsters/monster_spawn.h"
#include "monsters/monster_unique.h"
#include "server/idle_monsters.h"
#include "server/game_tasks.h"
#include "server/game_table.h"
#include "server/server_units.h"
#include "server/timed_events.h"
#include "tables/levels.h"
#include "tables/monsters/monster_looks.h"
#include "tables/monsters/monsters.h"
#include "util/transport/net_log.h"

namespace
{
// One switch for the whole process, not one per game.
bool sPopulationOn = true;
constexpr std::uint32_t kUnitFlagCorpse = 0x2000000;
constexpr std::uint32_t kLooksCritter = 1u << 13;
constexpr std::uint32_t kLooksObjCol = 1u << 18;
constexpr std::int32_t kWandererAct0 = 270;
// Measured against a roll of 0 to 99999, so at the cap about one cell in ten gets an attempt.
constexpr std::uint32_t kMonDenCap = 10000;

const MonStatsRecord* sRow(std::int32_t cls)
{
    return cls >= 0 && cls < DataTblsGetMonStatsCount() ? DataTblsGetMonStatsRecord(cls) : nullptr;
}

// Two lookups: the class row names its looks row, and MONSTERS_NO_ROW there means it has none.
const MonStats2Record* sLooks(std::int32_t cls)
{
    const MonStatsRecord* row = sRow(cls);
    return row && row->wMonStatsEx != MONSTERS_NO_ROW ? DataTblsGetMonStats2Record(row->wMonStatsEx) : nullptr;
}

// A spawn can return the marker SPAWN_TEST_FOUND, which is not null but is no unit to work on, so
// results are tested here before use.
bool sPlaced(Unit* m) { return m && m != SPAWN_TEST_FOUND; }

bool sIsTownPerson(std::int32_t cls)
{
    const MonStatsRecord* row = sRow(cls);
    return row && (row->dwFlags & (MONSTATS_FLAG_NPC | MONSTATS_FLAG_INTERACT));
}

MonsterRegion* sRegionOf(SGAMEDATA* game, DungeonRoom* room)
{
    return MonsterRegionGet(MonsterRegionTableOf(game), DungeonGetLevelIdOfRoom(room));
}

// Exactly, then with search radius 4.
Unit* sSpawnOrNear(SGAMEDATA* game, DungeonRoom* room, std::int32_t x, std::int32_t y, std::int32_t cls,
                   std::int32_t mode, std::uint16_t flags)
{
    Unit* m = MonsterSpawn(game, room, x, y, cls, mode, -1, flags);
    return sPlaced(m) ? m : MonsterSpawn(game, room, x, y, cls, mode, 4, flags);
}

// Adds followers so that the group, leader included, numbers lo to hi. With lo 2 and hi 4 the draw
// modulo 3 gives 0 to 2, so 1 to 3 followers join. Callers must ensure lo <= hi: with hi one below
// lo the modulus would be zero.
void sGroup(SGAMEDATA* game, Unit* leader, RoomArea* area, std::int32_t cls, std::int32_t lo, std::int32_t hi)
{
    const std::int32_t more =
        (lo - 1) + static_cast<std::int32_t>(SeedStep(&leader->seed) % static_cast<std::uint32_t>(hi - lo + 1));
    // Results are not checked, so a crowded area can leave the group smaller than drawn.
    for (std::int32_t k = 0; k < more; ++k)
        MonsterSpawnNearUnitInArea(game, area, leader, cls, MONMODE_NEUTRAL, 3, 0);
}

// One attempt in an area; false when the class pick found no row and the room is done.
bool sAttempt(SGAMEDATA* game, MonsterRegion* region, DungeonRoom* room, RoomArea* area, bool* placed)
{
    const MonStatsRecord* row = nullptr;
    std::int32_t cls = MonsterPickClass(game, region, room, &row, 20, 0);
    if (!row)
        return false;
    // Both group kinds are spawned alike here, so SPAWN_KIND_GROUP_1 folds into SPAWN_KIND_GROUP.
    int kind = MonsterPickSpawnKind(region, room);
    if (kind == SPAWN_KIND_GROUP_1)
        kind = SPAWN_KIND_GROUP;
    if (kind == SPAWN_KIND_UNIQUE)
    {
        // The class is picked again under the rules for uniques. The first pick is discarded, but
        // its draws have already advanced the room's seed.
        cls = MonsterPickClass(game, region, room, &row, 0, 1);
        if (Unit* m = MonsterSpawnUnique(game, room, area, cls, 1, 0, 0, 1))
        {
            // Adds nobody unless the new unique carries the champion type flag.
            MonsterSpawnChampionPack(game, m, area, cls);
            *placed = true;
        }
        return true;
    }
    std::int32_t lo = row->nMinGrp, hi = row->nMaxGrp;
    // These two base classes come alone: with lo and hi at 1, sGroup adds nobody.
    if (row->nBaseId == 19 || row->nBaseId == 91)
        lo = hi = 1;
    // Thins out sparse classes: a value of 30 lets rolls 0 to 30 through, 31 in 100. Zero means no
    // thinning and no draw. Like the exits below it returns true, so the attempt is spent but the
    // room goes on.
    if (row->nSparsePopulate && row->nSparsePopulate < SeedStep(&game->seed) % 100)
        return true;
    if (!lo || !hi || lo > hi)
        return true;
    std::int32_t x = 0, y = 0;
    if (!MonsterFindSpawnPosition(game, room, area, cls, &x, &y, 1))
        return true;
    Unit* leader = MonsterSpawnInArea(game, room, area, x, y, cls, MONMODE_NEUTRAL, -1, 0);
    if (!sPlaced(leader))
        return true;
    *placed = true;
    const MonStats2Record* looks = sLooks(cls);
    if (cls == 528 && looks && (looks->dwFlags & kLooksObjCol))
        SUnitCreateUnit(UNIT_OBJECT, 562, UnitsGetX(leader), UnitsGetY(leader), game, room, SUNIT_CREATE_PLACE, 0,
                        0);
    sGroup(game, leader, area, cls, lo, hi);
    return true;
}

// With no steps the answer is the base class of cls; otherwise the nNextInClass links are followed
// from cls itself. A negative link ends the walk early and keeps the last class reached, while an
// unknown starting class gives -1.
std::int32_t sFollowChain(std::int32_t cls, int steps)
{
    const MonStatsRecord* row = sRow(cls);
    if (!row)
        return -1;
    if (steps == 0)
        return row->nBaseId;
    for (int i = 0; i < steps && row && row->nNextInClass >= 0; ++i)
    {
        cls = row->nNextInClass;
        row = sRow(cls);
    }
    return cls;
}

// Swaps classes of base 58 and base 19 for the member that suits certain levels: base 19 becomes
// 20 in level 6 and 21 in level 12. Other classes and levels keep cls.
std::int32_t sLevelVariant(std::int32_t cls, std::int32_t levelId)
{
    const MonStatsRecord* row = sRow(cls);
    if (!row)
        return cls;
    if (row->nBaseId == 58)
    {
        if (levelId == 12 || levelId == 16)
            return 60;
        if (levelId == 6 || levelId == 7)
            return 59;
    }
    if (row->nBaseId == 19)
    {
        if (levelId == 6)
            return 20;
        if (levelId == 7 || levelId == 12 || levelId == 16)
            return 21;
    }
    return cls;
}

// Spawns what a special preset code stands for. Codes 2, 24 and 26 return null even when they
// placed monsters, so the caller cannot flag those or give them a script path.
Unit* sPresetCode(SGAMEDATA* game, DungeonRoom* room, std::int32_t code, std::int32_t x, std::int32_t y,
                  std::int32_t mode)
{
    const std::int32_t levelId = DungeonGetLevelIdOfRoom(room);
    MonsterRegion* region = sRegionOf(game, room);
    const MonStatsRecord* row = nullptr;
    switch (code)
    {
    case 2:
    {
        // With no region the pick is skipped and row stays null, which is the test for failure.
        // The preset's x and y play no part in this case.
        const std::int32_t cls = region ? MonsterPickClass(game, region, room, &row, 0, 1) : -1;
        if (row)
            MonsterSpawnUnique(game, room, nullptr, cls, 0, 0, 0, 1);
        return nullptr;
    }
    case 3:
    {
        const std::int32_t cls = region ? MonsterPickClass(game, region, room, &row, 0, 1) : -1;
        if (!row)
            return nullptr;
        Unit* m = MonsterSpawn(game, room, x, y, cls, mode, -1, 0);
        if (!sPlaced(m))
            return nullptr;
        // Must come before the pack, which checks the leader's champion flag.
        MonsterMakeChampionWithMod(game, m, 16);
        MonsterSpawnChampionPack(game, m, nullptr, cls);
        return m;
    }
    case 4:
    case 5:
    case 8:
    case 10:
    case 11:
    {
        std::int32_t cls = code == 4 ? 266 : code == 5 ? 267 : 284;
        std::uint16_t flags = code == 8 ? SPAWN_UNCOUNTED : 0;
        if (code == 10 || code == 11)
        {
            // Codes 10 and 11 choose the same class by level: one link on from 261 in levels 76 to
            // 78, two links in 92 and 93, the base class elsewhere. Only code 10 adds
            // SPAWN_RING_SET_0.
            const int steps = levelId >= 76 && levelId <= 78 ? 1 : levelId == 92 || levelId == 93 ? 2 : 0;
            cls = sFollowChain(261, steps);
            flags = code == 10 ? SPAWN_RING_SET_0 : 0;
        }
        Unit* m = MonsterSpawn(game, room, x, y, cls, mode, -1, flags);
        return sPlaced(m) ? m : nullptr;
    }
    case 24:
    case 26:
    {
        // These two group codes place nothing above difficulty 0.
        if (game->difficulty != 0)
            return nullptr;
        const std::int32_t base = code == 24 ? (levelId == 110 ? 529 : 492) : 453;
        const std::int32_t cls = MonstersResolveClassForLevel(room, base);
        const MonStatsRecord* r = sRow(cls);
        // Guards the lo <= hi rule that sGroup relies on.
        if (!r || !r->nMinGrp || !r->nMaxGrp || r->nMinGrp > r->nMaxGrp)
            return nullptr;
        RoomArea* area = MonsterRoomAreas(game, room);
        Unit* leader = MonsterSpawnInArea(game, room, area, x, y, cls, MONMODE_NEUTRAL, -1, 0);
        if (sPlaced(leader))
            sGroup(game, leader, area, cls, r->nMinGrp, r->nMaxGrp);
        return nullptr;
    }
    case 17:
    case 18:
    case 22:
    case 23:
    case 29:
    case 30:
    case 31:
    case 32:
    {
        std::int32_t base = 0;
        switch (code)
        {
        case 17:
            base = 19;
            break;
        case 18:
            base = 58;
            break;
        case 22:
            base = 141;
            break;
        case 23:
            base = 278;
            break;
        case 29:
            base = 453;
            break;
        case 30:
            base = levelId == 110 ? 529 : 492;
            break;
        case 31:
            base = 522;
            break;
        default:
            base = 438;
            break;
        }
        // Codes 29 to 32 are placed dead whatever mode the preset asked for.
        if (code >= 29)
            mode = MONMODE_DEAD;
        // The level's own class substitution comes first, and the variant is chosen from its
        // result. If code 18 still has a class of base 58 in level 6, it ends as 59.
        const std::int32_t cls = sLevelVariant(MonstersResolveClassForLevel(room, base), levelId);
        const MonStatsRecord* r = sRow(cls);
        if (!r)
            return nullptr;
        const std::uint16_t flags = (r->dwFlags & MONSTATS_FLAG_NEVERCOUNT) ? SPAWN_UNCOUNTED : 0;
        Unit* m = sSpawnOrNear(game, room, x, y, cls, mode, flags);
        if (!sPlaced(m))
            return nullptr;
        // Event 7 falls due 250 to 299 frames from now; the spread comes from the unit's own seed.
        if (cls == 438)
            EventAddUnitEvent(game, m, 7, game->frameCount + 250 + SeedStep(&m->seed) % 50, 0, 0);
        // Also reached by codes 17 to 23 when the preset itself asks for the dead mode.
        if (mode == MONMODE_DEAD)
            m->flags |= kUnitFlagCorpse;
        return m;
    }
    default:
        return nullptr;
    }
}
} // namespace

void MonstersSetPopulationOn(bool on) { sPopulationOn = on; }
bool MonstersPopulationOn() { return sPopulationOn; }

RoomArea* MonsterRoomAreas(SGAMEDATA* game, DungeonRoom* room)
{
    MonsterRegionTable* table = MonsterRegionTableOf(game);
    if (!table || !room)
        return nullptr;
    if (!table->areas)
        table->areas = new std::unordered_map<DungeonRoom*, RoomArea>();
    // An unordered_map keeps its elements in place when it grows, so the pointer returned stays
    // valid while the entry exists.
    RoomArea& a = (*table->areas)[room];
    // A room freed and made again at the same address gets the same area anew.
    a.left = room->tileRect.x;
    // The rectangle is in tiles; MonsterPopulateRoom converts it to subtiles.
    a.top = room->tileRect.y;
    a.right = room->tileRect.x + room->tileRect.width;
    a.bottom = room->tileRect.y + room->tileRect.height;
    a.room = room;
    a.next = nullptr;
    return &a;
}

// Expects roomCount to be resolved and this room already counted in roomsOpened, as
// MonsterPopulateRoom does. The conditions short-circuit, so a draw is made only when the counters
// before it allow one.
int MonsterPickSpawnKind(MonsterRegion* region, DungeonRoom* room)
{
    Seed* seed = &room->seed;
    // Below the minimum, the chance of a unique grows with the share of rooms opened: 5 of 20
    // rooms gives 25, so rolls 0 to 24 succeed. Once every room is open it is certain.
    if (region->uniquesCounted < region->monUMin && region->roomCount != 0 &&
        static_cast<std::int32_t>(SeedStep(seed) % 100) < (region->roomsOpened * 100) / region->roomCount)
        return SPAWN_KIND_UNIQUE;
    // Between the minimum and the maximum a flat 6 in 100 remains; a region short of its minimum
    // that failed the roll above gets this second chance too.
    if (region->uniquesCounted < region->monUMax && SeedStep(seed) % 100 < 6)
        return SPAWN_KIND_UNIQUE;
    return SeedStep(seed) % 100 < 36 ? SPAWN_KIND_GROUP_1 : SPAWN_KIND_GROUP;
}

// Returns a class and its row. Callers test the row, which stays null when nothing could be picked
// or the class is outside the table.
std::int32_t MonsterPickClass(SGAMEDATA* game, MonsterRegion* region, DungeonRoom* room,
                              const MonStatsRecord** outRow, std::int32_t chance, int forUnique)
{
    Seed* seed = &room->seed;
    std::int32_t cls = -1;
    if (outRow)
        *outRow = nullptr;
    // Only difficulty 0 uses the level's own list for uniques; higher difficulties draw them from
    // the region's entries below.
    if (forUnique && game->difficulty == 0)
    {
        const LevelsRecord* lv = DataTblsGetLevelRecord(region->levelId);
        const std::int32_t n = lv ? std::min<std::int32_t>(lv->nNumUMon, LEVELS_MONSTERS) : 0;
        if (n == 0)
            return -1;
        cls = lv->wUMon[SeedStep(seed) % static_cast<std::uint32_t>(n)];
    }
    else
    {
        if (region->listedCount == 0)
            return -1;
        const std::uint32_t r = region->raritySum > 0 ? SeedStep(seed) % region->raritySum : 0;
        // Weighted pick: each rarity is taken off until t falls below 1. With rarities 3, 5 and 2,
        // a roll of 3 makes t 4, then 1, then -4, so the second entry wins. If all rarities are
        // zero, nothing is chosen.
        std::int64_t t = static_cast<std::int64_t>(r) + 1;
        const RegionEntry* chosen = nullptr;
        for (int i = 0; i < region->listedCount && !chosen; ++i)
        {
            t -= region->entries[i].rarity;
            if (t < 1)
                chosen = &region->entries[i];
        }
        if (!chosen || chosen->monsterClass < 0)
            return -1;
        cls = chosen->monsterClass;
        const MonStatsRecord* row = sRow(cls);
        // A class that can place its spawn is swapped for it when the roll exceeds chance: 79
        // times in 100 at a chance of 20, 99 in 100 at 0.
        if (row && row->nSpawn >= 0 && (row->dwFlags & MONSTATS_FLAG_PLACESPAWN) &&
            static_cast<std::int32_t>(SeedStep(seed) % 100) > chance)
            cls = row->nSpawn;
    }
    if (outRow)
        *outRow = sRow(cls);
    return cls;
}

void MonsterSpawnChampionPack(SGAMEDATA* game, Unit* leader, RoomArea* area, std::int32_t monsterClass)
{
    MonsterServerData* data = MonsterGetData(leader);
    if (!data || !(data->typeFlags & MONTYPE_CHAMPION))
        return;
    // One to three followers, drawn from the leader's seed. Each one placed is made a champion
    // with the same modifier, 16.
    const std::uint32_t n = SeedStep(&leader->seed) % 3 + 1;
    for (std::uint32_t k = 0; k < n; ++k)
    {
        Unit* m = MonsterSpawnNearUnitInArea(game, area, leader, monsterClass, MONMODE_NEUTRAL, 4, 0);
        if (sPlaced(m))
            MonsterMakeChampionWithMod(game, m, 16);
    }
}

void MonsterPopulateRoom(SGAMEDATA* game, DungeonRoom* room)
{
    MonsterRegion* region = room ? sRegionOf(game, room) : nullptr;
    if (!region)
        return;
    // Counted before any early exit, so the share used by MonsterPickSpawnKind includes rooms that
    // receive no population.
    ++region->roomsOpened;
    if (!DungeonGetRoomLevelIdEx(room))
        return;
    // A negative count means the level's rooms have not been counted yet; the result is kept on
    // the region for later rooms.
    if (region->roomCount < 0)
        region->roomCount = room->act ? DungeonCountLevelRooms(room->act, region->levelId) : 0;
    if (region->monDen == 0 || region->roomCount == 0)
        return;
    RoomArea* area = MonsterRoomAreas(game, room);
    if (!area)
        return;
    if (region->monDen > kMonDenCap)
        region->monDen = kMonDenCap;
    bool placed = false;
    for (RoomArea* a = area; a; a = a->next)
    {
        if (!a->room || a->inUse || (a->left == 0 && a->right == 0))
            continue;
        // Cells are 3 by 3 subtiles and the remainder is dropped: a side of 40 subtiles gives 13
        // cells.
        const std::int32_t w = (a->right - a->left) * SUBTILES_PER_TILE / 3;
        const std::int32_t h = (a->bottom - a->top) * SUBTILES_PER_TILE / 3;
        // One roll per cell: a density of 500 accepts rolls 0 to 500, or 501 in 100000. The cell
        // only sets the number of tries, as sAttempt searches the whole area for a position. A
        // false from it ends the room at once.
        for (std::int32_t cell = 0; cell < w * h; ++cell)
            if (SeedStep(&game->seed) % 100000 <= region->monDen && !sAttempt(game, region, room, a, &placed))
                return;
    }
    if (placed)
        ++region->roomsPopulated;
}

void MonsterSpawnWanderer(SGAMEDATA* game, DungeonRoom* room)
{
    // Passes when the low 15 bits are all zero, about once in 32768 activations.
    if (!room || (SeedStep(&room->seed) & 0x7FFF) != 0)
        return;
    MonsterRegion* region = sRegionOf(game, room);
    // The room must hold no client, the level must allow wanderers and lie in act 0, and a second
    // roll passes 3 times in 100. A region stops after three wanderers.
    if (room->clientCount != 0 || !region || !region->monWndr || SeedStep(&room->seed) % 100 > 2 ||
        region->wanderersSpawned > 2 || DungeonGetActNo(room->act) != 0)
        return;
    const std::int32_t cls = kWandererAct0; // the one act with wanderers has one class: no pick
    // The value is not used, but the draw advances the room's seed, so removing it would shift the
    // room's later rolls.
    SeedStep(&room->seed);
    std::int32_t x = 0, y = 0;
    if (!MonsterFindSpawnPosition(game, room, nullptr, cls, &x, &y, 0))
        return;
    Unit* m = MonsterSpawn(game, room, x, y, cls, MONMODE_NEUTRAL, -1, 0);
    if (!sPlaced(m))
        return;
    TargetsAddToHeadList(game, m, 0, 8);
    ++region->wanderersSpawned;
}

// Splits one index space by table sizes. With 700 classes and 60 superuniques, say, index 699 is a
// class, 705 is superunique 5 and 765 is code 5.
Unit* MonsterSpawnRoomMonster(SGAMEDATA* game, DungeonRoom* room, std::int32_t index, std::int32_t x,
                              std::int32_t y, std::int32_t mode)
{
    if (!game || !room)
        return nullptr;
    const std::int32_t classes = DataTblsGetMonStatsCount(), supers = DataTblsGetSuperUniqueCount();
    if (index < 0 || mode < 0 || mode >= static_cast<std::int32_t>(MONMODE_COUNT))
    {
        NetLogLine("monster preset %d in mode %d refused: outside the index space", index, mode);
        return nullptr;
    }
    const std::int32_t levelId = DungeonGetLevelIdOfRoom(room);
    if (index < classes)
    {
        std::int32_t cls = index;
        // With population off, only classes flagged as NPC or interactive still appear.
        if (!sPopulationOn && !sIsTownPerson(cls))
            return nullptr;
        // Quest 31's classes swap in level 110 once the quests can say it is active.
        if (game->difficulty != 0 && levelId == 110 && (cls == 453 || cls == 529))
            return nullptr;
        // This class is placed dead and one subtile to the left of its preset position.
        if (cls == 434)
        {
            x -= 1;
            mode = MONMODE_DEAD;
        }
        const MonStatsRecord* row = sRow(cls);
        const MonStats2Record* looks = sLooks(cls);
        if (!row || !looks || (looks->dwFlags & kLooksCritter))
            return nullptr;
        const std::uint16_t flags = (row->dwFlags & MONSTATS_FLAG_NEVERCOUNT) ? SPAWN_UNCOUNTED : 0;
        Unit* m = MonsterSpawn(game, room, x, y, cls, mode, -1, flags);
        // These classes must stand exactly where the map puts them: if that spot is refused they
        // are left out, while others are retried within radius 4.
        const bool fixedSpot = cls == 229 || (cls >= 284 && cls <= 288) || cls == 392 || cls == 393;
        if (!sPlaced(m) && !fixedSpot)
            m = MonsterSpawn(game, room, x, y, cls, mode, 4, flags);
        if (!sPlaced(m))
            return nullptr;
        if (looks->dwFlags & kLooksObjCol)
        {
            if (cls == 433)
                SUnitCreateUnit(UNIT_OBJECT, 572, UnitsGetX(m), UnitsGetY(m), game, room, SUNIT_CREATE_PLACE, 0,
                                0);
            else if (cls == 432)
                SUnitCreateUnit(UNIT_OBJECT, 571, UnitsGetX(m), UnitsGetY(m), game, room, SUNIT_CREATE_PLACE, 0,
                                0);
        }
        return m;
    }
    // Superuniques and special codes have no exception for town people, so the switch stops them
    // all.
    if (!sPopulationOn)
        return nullptr;
    if (index < classes + supers)
        return MonsterSpawnSuperUnique(game, room, x, y, index - classes);
    return sPresetCode(game, room, index - classes - supers, x, y, mode);
}

void MonsterSpawnRoomPresets(SGAMEDATA* game, DungeonRoom* room)
{
    if (!room || !room->drlgRoom)
        return;
    for (PresetUnit* u = room->drlgRoom->presetUnits; u; u = u->next)
    {
        // Bit 31: a unit the object placement refused (outside its room).
        if (u->unitType != UNIT_MONSTER || (u->flags & 0x80000000u))
            continue;
        // A bad entry is logged and skipped, so the rest of the room's presets still get placed.
        if (u->classId < 0)
        {
            NetLogLine("monster preset %d refused: outside the index space", u->classId);
            continue;
        }
        // Preset positions are relative to the room, so its subtile origin is added. A mode out of
        // range becomes neutral here, which keeps MonsterSpawnRoomMonster from refusing the preset
        // for it.
        Unit* m = MonsterSpawnRoomMonster(
            game, room, u->classId, room->subtileRect.x + u->x, room->subtileRect.y + u->y,
            u->mode >= 0 && u->mode < static_cast<std::int32_t>(MONMODE_COUNT) ? u->mode
                                                                               : std::int32_t{MONMODE_NEUTRAL});
        // A preset's monster is kept with its room when the room goes idle (the townsfolk are
        // placed once and must come back with their rooms).
        if (m)
            m->flags |= INACTIVE_RESTORED;
        // The preset path is the townsfolk's script points, in room subtiles.
        if (m && u->path)
            AiGeneralSetScriptPoints(m, u->path, room->subtileRect.x, room->subtileRect.y);
    }
}

void MonstersOnRoomActivated(SGAMEDATA* game, DungeonRoom* room, int again)
{
    if (!game || !room)
        return;
    if (sPopulationOn)
        MonsterSpawnWanderer(game, room);
    // Presets and population would be doubled if they ran again on a later activation.
    if (again)
        return;
    // Presets go before population: codes 2 and 3 draw classes from the room's seed, and
    // population continues from where they leave it.
    MonsterSpawnRoomPresets(game, room);
    if (sPopulationOn)
        MonsterPopulateRoom(game, room);
}
