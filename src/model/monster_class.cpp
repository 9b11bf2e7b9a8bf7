// Monster class queries, component tokens, spawning and difficulty scaling; see monster_class.h.
#include "model/monster_class.h"

#include <algorithm>
#include <cstring>

#include "model/paths/dynamic_path.h"
#include "model/room_hooks.h"
#include "model/stats/stat_ids.h"
#include "model/stats/stat_list.h"
#include "model/units/unit.h"
#include "model/units/unit_modes.h"
#include "model/units/unit_position.h"
#include "model/units/unit_states.h"
#include "lang/string_table.h"
#include "platform/fatal.h"
#include "tables/composit.h"
#include "tables/items/items.h"
#include "tables/levels.h"
#include "tables/master_load.h"
#include "tables/monsters/monster_looks.h"
#include "tables/monsters/monsters.h"
#include "tables/skills.h"
#include "util/mem.h"

namespace
{
// MonstersGetStat12Cost clamps to this. Level 81 still gives 49200, and from level 82 on the
// formula passes the limit.
constexpr std::int32_t kStat12CostLimit = 50000;
constexpr std::uint32_t kModeDeath = 0;
constexpr std::uint32_t kModeDead = 12;
constexpr std::int32_t kModeCount = 16;
constexpr std::int32_t kChainPositions = 4;
// Must stay a power of two, because MonstersGetDirection8 uses it less one as a bit mask.
constexpr std::int32_t kDirections = 64;
constexpr std::int32_t kDirectionCells = 32;
constexpr std::int32_t kComponentCodes = MON_COMPONENT_CODES;

// The gate most queries here go through: a null unit, a unit of another type and a class outside
// the table all come back as null. A non-null row therefore also proves that the unit itself is
// non-null, and callers read unit->mode or unit->classId on the strength of that.
const MonStatsRecord* MonsterRow(Unit* unit)
{
    if (!unit || unit->unitType != UNIT_MONSTER)
        return nullptr;
    return DataTblsGetMonStatsRecord(static_cast<std::int32_t>(unit->classId));
}

// Two lookups in a row: the class picks its MonStats row, whose wMonStatsEx picks the MonStats2
// row. Several classes can therefore share one set of looks.
const MonStats2Record* LooksOf(std::int32_t monClass)
{
    const MonStatsRecord* row = DataTblsGetMonStatsRecord(monClass);
    return row ? DataTblsGetMonStats2Record(row->wMonStatsEx) : nullptr;
}

// One matching bit of the mask is enough, so a caller may pass several flags joined together. The
// result is brought down to 1 or 0.
int HasFlag(Unit* unit, std::uint32_t flags)
{
    const MonStatsRecord* row = MonsterRow(unit);
    return row && (row->dwFlags & flags) ? 1 : 0;
}

// A fixed class number stands only while the table reaches it.
std::int32_t Fixed(std::int32_t monClass) { return monClass < DataTblsGetMonStatsCount() ? monClass : -1; }

// Checks the chain number against the table size first, then walks from that class's base.
// Position 0 gives the base, not necessarily the class passed in.
std::int32_t FixedMember(std::int32_t chain, std::int32_t position)
{
    return Fixed(chain) < 0 ? -1 : MonstersGetChainMember(chain, position);
}

// Offsets as dx, dy. The first 8 cells are the ring at distance 1, the next 16 the full ring at
// distance 2, and the last 8 only the straight and diagonal cells at distance 3.
constexpr std::int8_t kDirectionDelta[kDirectionCells][2] = {
    {0, -1},  {-1, -1}, {-1, 0}, {-1, 1},  {0, 1},  {1, 1},  {1, 0}, {1, -1}, {0, -2}, {-1, -2}, {-2, -2},
    {-2, -1}, {-2, 0},  {-2, 1}, {-2, 2},  {-1, 2}, {0, 2},  {1, 2}, {2, 2},  {2, 1},  {2, 0},   {2, -1},
    {2, -2},  {1, -2},  {0, -3}, {-3, -3}, {-3, 0}, {-3, 3}, {0, 3}, {3, 3},  {3, 0},  {3, -3},
};

// String ids for type indexes 1 to 8, so index 3 is the entry 11090. The order carries the
// meaning, and the ids are not sorted.
constexpr std::uint16_t kTypeStrings[8] = {3371, 3372, 11090, 11088, 11089, 3377, 3376, 3375};

// Component tokens that two base classes show in the act of index 1 instead of their own.
struct TokenOverride
{
    // Compared with the row's nBaseId rather than the class number, so the classes sharing that
    // base get the same tokens.
    std::int16_t baseId;
    std::int8_t component;
    // Number of variants the row answers for. A row with 0 gives no token for the component at
    // all, which is different from having no row.
    std::uint8_t count;
    const char* codes[10]; // null: no token
};

// Looked up by base and component together. A pair that is absent, such as base 0 with component
// 6, falls back to the class's own looks table.
constexpr TokenOverride kOverrides[] = {
    {0, 0, 7, {"lit ", "lit ", "des ", "des ", "hvy ", "hvy ", "hvy "}},
    {0, 1, 3, {"lit ", "med ", "hvy "}},
    {0, 2, 3, {"lit ", "des ", "hvy "}},
    {0, 3, 3, {"lit ", "des ", "hvy "}},
    {0, 4, 3, {"lit ", "des ", "hvy "}},
    {0, 5, 10, {"axe ", "axe ", "fla ", "fla ", "hax ", "hax ", "mac ", "mac ", "scm ", "scm "}},
    {0, 7, 5, {nullptr, "buc ", "lrg ", "kit ", "sml "}},
    {0, 8, 0, {}},
    {0, 9, 0, {}},
    {170, 0, 3, {"lit ", "des ", "hvy "}},
    {170, 2, 3, {"lit ", "des ", "hvy "}},
    {170, 3, 3, {"lit ", "des ", "hvy "}},
    {170, 4, 3, {"lit ", "des ", "hvy "}},
    {170, 1, 3, {"lit ", "med ", "hvy "}},
    {170, 6, 1, {"sbw "}},
    {170, 8, 0, {}},
    {170, 9, 0, {}},
};

// Packs the first character into the lowest byte whatever the byte order of the machine; "axe "
// becomes 0x20657861. The casts through unsigned char keep a character above 127 from spreading
// its sign over the higher bytes. The text needs at least four characters, hence the trailing
// spaces in the table.
std::uint32_t Code(const char* text)
{
    return static_cast<std::uint32_t>(static_cast<unsigned char>(text[0])) |
           static_cast<std::uint32_t>(static_cast<unsigned char>(text[1])) << 8 |
           static_cast<std::uint32_t>(static_cast<unsigned char>(text[2])) << 16 |
           static_cast<std::uint32_t>(static_cast<unsigned char>(text[3])) << 24;
}

// A table value of 16 or more names no mode and becomes mode 1; lower values pass through
// unchanged.
std::int32_t SpawnMode(std::int32_t mode) { return mode >= kModeCount ? 1 : mode; }

// Gives the point the unit's path is heading for, or the unit's own position when it has no
// dynamic path.
void PathTarget(Unit* unit, std::int32_t* x, std::int32_t* y)
{
    const DynamicPath* path = UnitsGetPath(unit);
    *x = path ? PathGetTargetX(path) : UnitsGetX(unit);
    *y = path ? PathGetTargetY(path) : UnitsGetY(unit);
}
} // namespace

// A row passed in wins and the unit is then not looked at; without one the row comes from the
// unit. The result is the masked flag bit itself, so test it for non-zero and do not compare it
// with 1.
int MonstersIsBoss(const MonStatsRecord* row, Unit* unit)
{
    if (!row)
        row = MonsterRow(unit);
    return row ? static_cast<int>(row->dwFlags & MONSTATS_FLAG_BOSS) : 0;
}

int MonstersIsPrimeEvil(Unit* unit) { return HasFlag(unit, MONSTATS_FLAG_PRIMEEVIL); }
int MonstersIsDemon(Unit* unit) { return HasFlag(unit, MONSTATS_FLAG_DEMON); }
int MonstersIsUndead(Unit* unit) { return HasFlag(unit, MONSTATS_FLAG_LUNDEAD | MONSTATS_FLAG_HUNDEAD); }

int MonstersIsNpcOrInTown(Unit* unit)
{
    // HasFlag alone would answer 0 for a null unit and let the expression below go on to read
    // unit->flags. This early return is what makes that read possible.
    if (!MonsterRow(unit))
        return 0;
    return HasFlag(unit, MONSTATS_FLAG_NPC | MONSTATS_FLAG_INTOWN) || (unit->flags & UNITFLAG_PET) ? 1 : 0;
}

// Matches on the base class, so later members of the same chain count too. A non-zero flag turns
// the answer to 0, as does a table too short to hold class 78.
int MonstersIsBaseClass78(Unit* unit, int flag)
{
    const MonStatsRecord* row = MonsterRow(unit);
    return row && DataTblsGetMonStatsCount() > 78 && row->nBaseId == 78 && flag == 0;
}

int MonstersIsDeadOrDying(Unit* unit)
{
    return MonsterRow(unit) && (unit->mode == kModeDeath || unit->mode == kModeDead);
}

// Unsigned arithmetic, so large inputs wrap modulo 2^32 instead of being undefined. Level 10 with
// factor 2 gives 10 x 10 x 11 x 2 = 2200.
std::uint32_t MonstersCubicLevelValue(std::uint32_t level, std::uint32_t factor)
{
    return level * level * (level + 1) * factor;
}

std::int32_t MonstersGetStat12Cost(Unit* unit)
{
    const std::int64_t level = StatsGetUnitStat(unit, kStatLevel, 0);
    // The halving comes before the multiplication and drops a remainder: level 5 gives 25 / 2 =
    // 12, then 180. The 64-bit level keeps the square from overflowing before the limit is
    // applied.
    return static_cast<std::int32_t>(std::min<std::int64_t>(level * level / 2 * 15, kStat12CostLimit));
}

std::int32_t MonstersGetSpecialKind(Unit* unit)
{
    if (!MonsterRow(unit))
        return 0;
    // Matched on the exact class number, not on the base, so relatives of these classes get 0
    // unless they are listed themselves.
    switch (unit->classId)
    {
    case 271:
        return 1;
    case 338:
        return 2;
    case 359:
        return 3;
    case 560:
    case 561:
        return 4;
    default:
        return 0;
    }
}

const UChar* MonstersGetTypeString(std::int32_t index)
{
    if (index < 1 || index > 8)
        return nullptr;
    return StringTableGet(kTypeStrings[index - 1]);
}

void MonstersGetChainPositionValues(Unit* unit, std::int32_t* a, std::int32_t* b)
{
    // A wrong unit stops the game here, unlike the queries above, which answer 0 for it.
    MX_CHECK(unit && unit->unitType == UNIT_MONSTER);
    std::int32_t position = 0;
    DataTblsGetMonStatsChainInfo(static_cast<std::int32_t>(unit->classId), nullptr, &position);
    // Chains come from the monster table: a longer one than the four positions known here
    // gets the neutral pair rather than stopping the game.
    static constexpr std::int8_t kValues[kChainPositions][2] = {{0, 1}, {1, 0}, {1, 0}, {-1, 0}};
    // Position 3 gives -1 and 0, while position 4 gives 0 and 0. Either output pointer may be
    // null.
    const bool known = position >= 0 && position < kChainPositions;
    if (a)
        *a = known ? kValues[position][0] : 0;
    if (b)
        *b = known ? kValues[position][1] : 0;
}

std::int32_t MonstersGetChainMember(std::int32_t monClass, std::int32_t position)
{
    const MonStatsRecord* row = DataTblsGetMonStatsRecord(monClass);
    if (!row)
        return -1;
    // The walk starts at the base and not at monClass, so each member of a chain gives the same
    // answer for the same position. A position of 0 or less returns the base. MONSTATS_CHAIN_LIMIT
    // ends the walk if links form a circle.
    std::int32_t member = row->nBaseId;
    for (std::int32_t i = 0; i < position && i < MONSTATS_CHAIN_LIMIT; ++i)
    {
        const MonStatsRecord* at = DataTblsGetMonStatsRecord(member);
        // The next link is tested before stepping onto it, so a position past the end yields the
        // last member instead of a class outside the table.
        if (!at || !DataTblsGetMonStatsRecord(at->nNextInClass))
            break;
        member = at->nNextInClass;
    }
    return member;
}

std::int32_t MonstersGetDirection8(std::int32_t direction)
{
    // Rounds 64 directions to the nearest of 8. Adding 4 before the division centres each sector:
    // 3 gives 0 and 4 gives 1. The last mask wraps the top sector round, so 60 becomes 64 / 8 = 8
    // and then 0.
    return ((direction & (kDirections - 1)) + 4) / 8 & 7;
}

bool MonstersGetDirectionDelta(std::int32_t index, std::int32_t* dx, std::int32_t* dy)
{
    const bool inside = index >= 0 && index < kDirectionCells;
    if (dx)
        *dx = inside ? kDirectionDelta[index][0] : 0;
    if (dy)
        *dy = inside ? kDirectionDelta[index][1] : 0;
    return inside;
}

// The unit gets a copy of its own, so the caller's buffer may be changed or released afterwards.
// Nothing happens for a null name or a unit without monster data.
void MonstersSetName(Unit* unit, const std::uint16_t* name)
{
    if (!unit || unit->unitType != UNIT_MONSTER || !unit->typeData || !name)
        return;
    std::size_t length = 0;
    while (name[length])
        ++length;
    // Size in bytes: two for each 16-bit unit plus two for the terminator, so a name of 5 units
    // takes 12. The copy below takes the terminator along.
    auto* copy = static_cast<std::uint16_t*>(MEM_ALLOC(length * 2 + 2, 0));
    std::memcpy(copy, name, length * 2 + 2);
    static_cast<MonsterData*>(unit->typeData)->name = copy;
}

std::int32_t MonstersGetComponentVariantCount(Unit* unit, std::int32_t component)
{
    // The slot is checked before it indexes nVariants.
    if (!MonsterRow(unit) || component < 0 || component >= MON_COMPONENT_SLOTS)
        return 0;
    const MonStats2Record* looks = LooksOf(static_cast<std::int32_t>(unit->classId));
    return looks ? looks->nVariants[component] : 0;
}

std::uint32_t MonstersGetComponentTokenByClass(std::int32_t monClass, std::int32_t component, std::int32_t variant)
{
    const MonStats2Record* looks = LooksOf(monClass);
    // The variant is held to two limits, the count in the row and the size of the nComponents
    // array, because a count from the table could be larger than the array.
    if (!looks || component < 0 || component >= MON_COMPONENT_SLOTS || variant < 0 ||
        variant >= looks->nVariants[component] || variant >= kComponentCodes)
        return 0;
    const std::uint8_t index = looks->nComponents[component][variant];
    // MON_COMPONENT_NONE marks a variant with nothing to show and must not be used as a code
    // index.
    return index == MON_COMPONENT_NONE ? 0 : DataTblsGetCompCode(index);
}

std::uint32_t MonstersGetComponentToken(Unit* unit, std::int32_t component, std::int32_t variant)
{
    const MonStatsRecord* row = MonsterRow(unit);
    if (!row)
        return 0;
    // Once a row matches, its answer is final even when it is 0. For base 0 and component 7,
    // variant 0 is null and gives no token, while variant 1 gives "buc ". Only a component without
    // a row reaches the lookup by class below.
    if ((row->nBaseId == 0 || row->nBaseId == 170) && RoomGetActIndex(UnitsGetRoom(unit)) == 1)
        for (const TokenOverride& o : kOverrides)
            if (o.baseId == row->nBaseId && o.component == component)
                return variant >= 0 && variant < o.count && o.codes[variant] ? Code(o.codes[variant]) : 0;
    return MonstersGetComponentTokenByClass(static_cast<std::int32_t>(unit->classId), component, variant);
}

// Takes the brightest component, not the sum. It asks for tokens through
// MonstersGetComponentToken, so the act override decides the light as well as the look.
std::int32_t MonstersGetLightRadius(Unit* unit)
{
    if (!MonsterRow(unit) || !unit->typeData)
        return 0;
    const auto* data = static_cast<const MonsterData*>(unit->typeData);
    std::int32_t best = 0;
    for (std::int32_t c = 0; c < MON_COMPONENT_SLOTS; ++c)
        best = std::max(best,
                        MonstersGetComponentLightRadius(MonstersGetComponentToken(unit, c, data->components[c])));
    return best;
}

std::int32_t MonstersGetComponentLightRadius(std::uint32_t code)
{
    // The armour tiers name no item.
    if (!code || code == Code("lit ") || code == Code("med ") || code == Code("hvy "))
        return 0;
    const ItemsRecord* item = DataTblsGetItemRecordByCode(code, nullptr);
    return item ? item->nLightRadius : 0;
}

std::int32_t MonstersGetModeMissile(Unit* unit, int onEventFrame)
{
    const MonStatsRecord* row = MonsterRow(unit);
    // The mode is checked here because it indexes kColumn below.
    if (!row || unit->mode >= static_cast<std::uint32_t>(kModeCount))
        return -1;
    // Mode to the missile column: A1, A2, S1, S2, S3, S4, C, SQ.
    static constexpr std::int8_t kColumn[kModeCount] = {-1, -1, -1, -1, 0, 1, -1, 6, 2, 3, 4, 5, -1, -1, 7, -1};
    // Mode 4 reads missile column 0 and mode 14 column 7. A -1 marks a mode that launches nothing.
    const std::int32_t column = kColumn[unit->mode];
    if (column < 0)
        return -1;
    // With onEventFrame set, a missile is reported only if the last animation step crossed a frame
    // carrying event 1 or 2. Without it, the mode alone decides.
    if (onEventFrame)
    {
        if (!unit->frameEvent)
            return -1;
        std::int32_t pos = 0, count = 0;
        UnitsGetAnimFramePos(unit, &pos, &count);
        // Positions count 256ths of a frame. With pos 1312 and speed 512, now is 5 and before is
        // 800 >> 8 = 3, so frames 4 and 5 are examined. Fast animations thus do not skip an event,
        // and a step that stays within one frame reports none twice.
        const std::int32_t now = pos >> 8, before = (pos - unit->animSpeed) >> 8;
        if (before >= now)
            return -1;
        bool found = false;
        for (std::int32_t f = before + 1; f <= now && !found; ++f)
        {
            const std::int32_t e = UnitsGetFrameEvent(unit, f);
            found = e == 1 || e == 2;
        }
        if (!found)
            return -1;
    }
    const std::uint16_t missile = row->wMissile[column];
    // The table's marker for an empty column becomes -1, the same answer as the other failures.
    return missile == MONSTERS_NO_ROW ? -1 : missile;
}

// Takes the class from the unit's monster row when fromMonstats is set, otherwise from the skill's
// summon. If fromMonstats is set but the unit has no monster row, the skill is tried as well. When
// neither applies, it returns -1 and leaves the outputs untouched.
std::int32_t MonstersGetSpawnPosition(Unit* unit, int fromMonstats, std::int32_t skill, std::int32_t,
                                      std::int32_t* mode, std::int32_t* x, std::int32_t* y)
{
    std::int32_t cls = -1, m = 1, sx = 0, sy = 0;
    if (const MonStatsRecord* row = fromMonstats ? MonsterRow(unit) : nullptr)
    {
        // An unknown spawn class gives -1, yet mode and position are still worked out and written,
        // so callers must check the returned class.
        cls = DataTblsGetMonStatsRecord(row->nSpawn) ? row->nSpawn : -1;
        // The offsets are signed bytes. The cast turns a stored 254 into -2, which moves the spawn
        // back instead of far ahead.
        sx = UnitsGetX(unit) + static_cast<std::int8_t>(row->nSpawnX);
        sy = UnitsGetY(unit) + static_cast<std::int8_t>(row->nSpawnY);
        m = SpawnMode(row->nSpawnMode);
    }
    else if (const SkillsRecord* s = DataTblsGetSkillsRecord(skill);
             s && unit && DataTblsGetMonStatsRecord(s->wSummon))
    {
        cls = s->wSummon;
        sx = UnitsGetX(unit);
        sy = UnitsGetY(unit);
        m = SpawnMode(s->nSummode);
    }
    else
        return -1;
    if (mode)
        *mode = m;
    if (x)
        *x = sx;
    if (y)
        *y = sy;
    return cls;
}

std::int32_t MonstersGetSpawnedMinion(Unit* spawner, std::int32_t* classSlot, std::int32_t* x, std::int32_t* y,
                                      std::int32_t* mode, std::int32_t flag, MonstersMinionChooser chooser)
{
    const MonStatsRecord* row = MonsterRow(spawner);
    // These defaults stand for a spawner that is no monster: class 0, or -1 with an empty table,
    // at position 0, 0 in mode 1.
    std::int32_t mx = 0, my = 0, m = 1, minion = DataTblsGetMonStatsCount() ? 0 : -1;
    if (row)
    {
        std::int32_t p = 0;
        // The spawner's position in its own chain is reused in the minion's chain, so ranks match:
        // a spawner at position 2 of base 206 gets the member two links from the base of class
        // 15's chain.
        DataTblsGetMonStatsChainInfo(static_cast<std::int32_t>(spawner->classId), nullptr, &p);
        const std::int32_t sx = UnitsGetX(spawner), sy = UnitsGetY(spawner);
        mx = sx;
        my = sy;
        switch (row->nBaseId)
        {
        case 206:
            minion = FixedMember(15, p), my = sy + 3;
            break;
        case 228:
            // The only case that lets the level of the spawner's room choose among relatives of
            // the fixed class.
            minion = Fixed(96) < 0 ? -1 : MonstersResolveClassForLevel(UnitsGetRoom(spawner), 96), my = sy + 2;
            break;
        case 267:
            // These minions appear where the spawner's path is heading, not beside it.
            minion = Fixed(6), m = 8;
            PathTarget(spawner, &mx, &my);
            break;
        case 284:
            minion = FixedMember(68, p), mx = sx + 8, m = 8;
            break;
        case 298:
            minion = FixedMember(301, p);
            PathTarget(spawner, &mx, &my);
            break;
        case 321:
            minion = spawner->classId == 711 ? Fixed(712) : Fixed(19);
            break;
        case 334:
            minion = FixedMember(114, p), mx = sx - 2, my = sy - 2;
            break;
        case 484:
            minion = FixedMember(453, p), my = sy + 3;
            break;
        case 526:
        case 528:
            // The chooser may be null for other spawners; only these two bases need it.
            MX_CHECK(chooser);
            minion = chooser(spawner), mx = sx + 2, my = sy + 2;
            break;
        case 537:
            minion = FixedMember(540, p), my = sy + 2;
            // Sets a state on the spawner, so for this base the call changes the game and is more
            // than a query.
            StatesSetUnitState(spawner, 146, 1);
            break;
        case 544:
        {
            // classSlot is an input here as well as an output: a 570 already in it keeps that
            // class and skips the random choice.
            const bool keep = classSlot && *classSlot == 570;
            if (keep)
                minion = Fixed(570);
            else
            {
                // The low bit of the roll adds 0 or 1 to flag, so a flag of 2 picks position 2 or
                // 3. Each SeedStep advances the spawner's seed, so adding, dropping or reordering
                // rolls changes the later ones too.
                const std::int32_t step = static_cast<std::int32_t>(SeedStep(&spawner->seed) & 1);
                minion = FixedMember(562, step + flag);
                m = 4;
            }
            // The remainder less 12 places the minion around the spawner, from 12 back (remainder
            // 0) to 11 ahead (remainder 23). The roll for x must stay ahead of the one for y.
            mx = sx - 12 + static_cast<std::int32_t>(SeedStep(&spawner->seed) % 24);
            my = sy - 12 + static_cast<std::int32_t>(SeedStep(&spawner->seed) % 24);
            break;
        }
        default:
            // A base without a case loses the spawner's position again but keeps the default class
            // and mode.
            mx = my = 0;
            break;
        }
    }
    // Each output may be null. Unlike MonstersGetSpawnPosition, this writes them on failure too,
    // so classSlot can receive -1.
    if (x)
        *x = mx;
    if (y)
        *y = my;
    if (mode)
        *mode = m;
    if (classSlot)
        *classSlot = minion;
    return minion;
}

std::int32_t MonstersResolveClassForLevel(DungeonRoom* room, std::int32_t monClass)
{
    const MonStatsRecord* row = DataTblsGetMonStatsRecord(monClass);
    if (monClass >= 0 && !row)
        return -1; // a class outside the table is no class to spawn
    const LevelsRecord* level = DataTblsGetLevelRecord(RoomGetLevelId(room));
    // Negative classes pass through unchanged. Past this line monClass has a row, which the code
    // below reads without another check.
    if (!level || !level->nNumNormMon || monClass < 0)
        return monClass;
    // The count comes from the table and is held to the size of wMon.
    const std::int32_t listed = std::min<std::int32_t>(level->nNumNormMon, LEVELS_MONSTERS);
    // The first listed monster with the same base wins, ahead of the climb by level below.
    for (std::int32_t i = 0; i < listed; ++i)
        if (const MonStatsRecord* other = DataTblsGetMonStatsRecord(level->wMon[i]);
            other && other->nBaseId == row->nBaseId)
            return level->wMon[i];
    std::int32_t length = 0;
    // The chain length limits the climb, so links that form a circle cannot hold the loop.
    DataTblsGetMonStatsChainInfo(monClass, &length, nullptr);
    std::int32_t result = monClass, accepted = 0;
    const MonStatsRecord* at = row;
    while (accepted < length)
    {
        const MonStatsRecord* next = DataTblsGetMonStatsRecord(at->nNextInClass);
        // Climbs while the next member is at most one level above the area. With an area level of
        // 10, a next member of level 11 is taken and one of level 12 ends the climb. The starting
        // class is not tested itself.
        if (!next || next->nLevel[0] > level->wMonLvlEx[0] + 1)
            break;
        result = at->nNextInClass;
        at = next;
        ++accepted;
    }
    return result;
}

std::int32_t MonstersScaleStat(std::int32_t v, std::int32_t multiplier, std::int32_t divisor)
{
    if (divisor == 0)
        return 0;
    if (v <= 0x100000 && multiplier <= 0x10000)
        return v * multiplier / divisor;
    // For a large v the division comes first and drops its remainder. With 2000003 x 10 / 12 this
    // gives 166666 x 10 = 1666660, where multiplying first would give 1666669.
    if (v / 16 >= divisor)
        return v / divisor * multiplier;
    // Reached when the divisor is too large, compared with v, to divide first without a coarse
    // result; the product is formed in 64 bits instead.
    return static_cast<std::int32_t>(std::int64_t(v) * multiplier / divisor);
}

bool MonstersGetDifficultyScales(const MonStatsRecord* row, int flag, std::int32_t difficulty,
                                 MonstersStatScale (&scales)[MONSTERS_DIFFICULTY_SCALES], std::int32_t* level)
{
    // On false neither scales nor level has been written, so a caller must not read them.
    if (flag || difficulty <= 0 || !row || row->nAlign == 1)
        return false;
    const bool second = difficulty == 1;
    // Life is halved and defence becomes 10/12 of itself. Experience becomes 10/17 at difficulty 1
    // and 10/26 above it. The level gains 25 for each difficulty step, so a row level of 20
    // becomes 70 at difficulty 2.
    scales[0] = {kStatMaxLife, 1, 2};
    scales[1] = {kStatDefense, 10, 12};
    scales[2] = {kStatExperience, 10, second ? 17 : 26};
    *level = row->nLevel[0] + 25 * difficulty;
    return true;
}

void MonstersApplyDifficultyStats(Unit* unit, int flag, std::int32_t difficulty)
{
    MonstersStatScale scales[MONSTERS_DIFFICULTY_SCALES];
    std::int32_t level = 0;
    if (!MonstersGetDifficultyScales(MonsterRow(unit), flag, difficulty, scales, &level))
        return;
    // Each result is built from the unit's current stat, so this belongs once in a monster's life:
    // a second call would start from the reduced values. The level comes from the table row and
    // does not add up that way.
    for (const MonstersStatScale& s : scales)
        StatsSetUnitStat(unit, s.stat,
                         MonstersScaleStat(StatsGetUnitStat(unit, s.stat, 0), s.multiplier, s.divisor), 0);
    StatsSetUnitStat(unit, kStatLevel, level, 0);
}

void MonstersNoOpOnKill(Unit*) {}
void MonstersNoOpHook(Unit*) {}
