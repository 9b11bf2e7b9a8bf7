/*
 * Turns monsters into uniques, champions and superuniques, and rebuilds such monsters from saved
 * ids. A leader is placed first, without minions; then its modifier slots are filled by weighted
 * rolls, from a table row or from saved values; last, MonsterApplyModifiers makes the party and
 * runs the modifier set-ups. The order matters, because minions copy the leader's slots and the
 * set-ups also visit the group. Rolls draw from the monster's own seed, so one more or one fewer
 * draw changes what follows.
 */
#include "monsters/monster_unique.h"
#include "monsters/monster_hooks.h"

#include <algorithm>

#include "model/paths/line_trace.h"
#include "model/units/unit_position.h"
#include "monsters/ai/ai_control.h"
#include "monsters/monster_data.h"
#include "monsters/monster_internal.h"
#include "monsters/monster_modes.h"
#include "monsters/monster_mods.h"
#include "monsters/monster_region.h"
#include "monsters/monster_spawn.h"
#include "monsters/monster_hooks.h"
#include "server/game_table.h"
#include "tables/monsters/monsters.h"

namespace
{
constexpr std::uint32_t kUnitFlagNamed = 0x800;
constexpr int kMaxCandidates = 256;

// SPAWN_TEST_FOUND is the address 1 and no unit, so a plain null test would not be enough before
// reading through the pointer.
bool sPlaced(Unit* m) { return m && m != SPAWN_TEST_FOUND; }

int sDifficulty(SGAMEDATA* game) { return std::min<int>(game->difficulty, 2); }

const MonUModRecord* sMod(std::int32_t id)
{
    return id > 0 && id < DataTblsGetMonUModCount() ? DataTblsGetMonUModRecord(id) : nullptr;
}

// A weighted pick over the rows the filter lets through, in row order.
template <typename WeightFn>
std::int32_t sWeightedPick(Unit* monster, WeightFn weight)
{
    std::int32_t ids[kMaxCandidates];
    std::uint32_t weights[kMaxCandidates];
    int n = 0;
    std::uint32_t sum = 0;
    for (std::int32_t row = 0; row < DataTblsGetMonUModCount() && n < kMaxCandidates; ++row)
    {
        const std::uint32_t w = weight(row, DataTblsGetMonUModRecord(row));
        if (!w)
            continue;
        ids[n] = row;
        weights[n++] = w;
        sum += w;
    }
    // With no candidate the seed stays untouched and 0 comes back, which callers take as no
    // modifier. The test also keeps the modulo below from dividing by zero.
    if (!sum)
        return 0;
    // Weights 3, 5 and 2 sum to 10. For a draw of 6 the first row is passed over and 3 is
    // subtracted; the remaining 3 is below 5, so the second row wins, as it does for draws 3 to 7.
    std::uint32_t t = SeedStep(&monster->seed) % sum;
    for (int i = 0; i < n; ++i)
    {
        if (weights[i] > t)
            return ids[i];
        t -= weights[i];
    }
    return 0;
}

// Group callback: a carries the game and b points to the id held in sRunSetups. The last argument
// is 0 for a member, 1 for the leader.
void sSetupForMember(Unit* member, void* a, void* b)
{
    MonsterRunModifierSetup(static_cast<SGAMEDATA*>(a), member, *static_cast<std::int32_t*>(b), 0);
}

void sRunSetups(SGAMEDATA* game, Unit* monster, std::int32_t id)
{
    MonsterRunModifierSetup(game, monster, id, 1);
    AiGeneralForEachGroupMember(monster, game, &id, sSetupForMember);
}
} // namespace

Unit* MonsterSpawnUniqueBase(SGAMEDATA* game, DungeonRoom* room, RoomArea* area, std::int32_t x, std::int32_t y,
                             std::int32_t unitId, std::int32_t monsterClass, int avoidEntrances)
{
    if (!game || !room)
        return nullptr;
    if (x == 0 && y == 0 && !MonsterFindSpawnPosition(game, room, area, monsterClass, &x, &y, avoidEntrances))
        return nullptr;
    Unit* m = nullptr;
    // An area takes precedence over unitId and gets one try at the exact point. Each branch holds
    // minions back, since MonsterApplyModifiers makes the party once the leader's slots are
    // filled.
    if (area)
        m = MonsterSpawnInArea(game, room, area, x, y, monsterClass, MONMODE_NEUTRAL, -1, SPAWN_NO_MINIONS);
    else if (unitId != -1)
    {
        // A re-created monster gets up to four tries, each made when the one before failed: the
        // exact point, rings out to 15 subtiles (radius 5 times 3), a random position of the room,
        // and a free spot near the point, perhaps in another room.
        const auto id = static_cast<std::uint32_t>(unitId);
        const std::uint16_t flags = SPAWN_GIVEN_ID | SPAWN_NO_MINIONS | SPAWN_NO_SETUP;
        m = MonsterSpawnEx(game, room, x, y, monsterClass, MONMODE_NEUTRAL, id, -1, flags);
        if (!sPlaced(m))
            m = MonsterSpawnEx(game, room, x, y, monsterClass, MONMODE_NEUTRAL, id, 5, flags);
        std::int32_t fx = 0, fy = 0;
        if (!sPlaced(m) && MonsterFindSpawnPosition(game, room, nullptr, monsterClass, &fx, &fy, 0))
            m = MonsterSpawnEx(game, room, fx, fy, monsterClass, MONMODE_NEUTRAL, id, -1, flags);
        if (!sPlaced(m))
        {
            CollisnPoint p{x, y};
            DungeonRoom* at = nullptr;
            CollisnFindFreeSpotAround(room, &p, 1, 0x3C01, &at);
            if (at)
                m = MonsterSpawnEx(game, at, p.x, p.y, monsterClass, MONMODE_NEUTRAL, id, -1, flags);
        }
    }
    else
    {
        m = MonsterSpawn(game, room, x, y, monsterClass, MONMODE_NEUTRAL, -1, SPAWN_NO_MINIONS);
        if (!sPlaced(m))
            m = MonsterSpawn(game, room, x, y, monsterClass, MONMODE_NEUTRAL, 5, SPAWN_NO_MINIONS);
    }
    if (!sPlaced(m))
        return nullptr;
    MonsterCountUnique(game, m);
    MonsterSetTypeFlag(m, MONTYPE_UNIQUE, 1);
    AiGeneralSetTarget(game, m, m->unitId, UNIT_MONSTER, 1, 0);
    return m;
}

void MonsterRollModifiers(SGAMEDATA* game, Unit* monster, int mayBeChampion)
{
    MonsterServerData* data = MonsterGetData(monster);
    if (!game || !data || game->difficulty > 2)
        return;
    const int f = MonsterFirstFreeModSlot(monster);
    if (f >= MONSTER_MODIFIER_IDS || f > 7)
        return;
    const int d = sDifficulty(game);
    const int expansion = game->expansion ? 1 : 0;
    if (mayBeChampion)
    {
        // v % 100 lies in 0 to 99, so a constant of 20 would turn 20 draws in 100 into champions.
        // A champion takes one modifier from the champion rows and skips the unique rolls below.
        const std::uint32_t v = SeedStep(&monster->seed);
        if (static_cast<std::int64_t>(v % 100) < MonsterModConstant(0))
        {
            data->typeFlags |= MONTYPE_CHAMPION;
            data->modifierIds[f] =
                static_cast<std::uint8_t>(sWeightedPick(monster,
                                                        [&](std::int32_t, const MonUModRecord* r) -> std::uint32_t
                                                        {
                return r->wCPick[d] >= 1 && r->nChampion && MonsterModAllowed(monster, r, expansion) ? r->wCPick[d]
                                                                                                     : 0;
                }));
            return;
        }
    }
    // Removing this draw would shift the later rolls from the same seed.
    SeedStep(&monster->seed); // drawn, its value unused
    bool used[256] = {};
    for (std::uint8_t id : data->modifierIds)
        used[id] = true;
    // One modifier on difficulty 0, two on 1 and three on 2, cut to the slots left.
    const int n = std::min(d + 1, MONSTER_MODIFIER_IDS - f);
    for (int k = 0; k < n; ++k)
    {
        const std::int32_t id = MonsterPickUniqueModifier(game, monster, used);
        if (!id)
            break;
        data->modifierIds[f + k] = static_cast<std::uint8_t>(id);
        used[id] = true;
    }
}

// Does not mark its result in used: a caller that picks several times must set the entry itself
// after each pick. Returns 0 when no row qualifies.
std::int32_t MonsterPickUniqueModifier(SGAMEDATA* game, Unit* monster, const bool used[256])
{
    if (!game || !monster)
        return 0;
    const int d = sDifficulty(game);
    const int expansion = game->expansion ? 1 : 0;
    return sWeightedPick(monster,
                         [&](std::int32_t row, const MonUModRecord* r) -> std::uint32_t
                         {
        // The bound is tested first because used has 256 entries; it also keeps the id within the
        // byte a slot stores.
        return row < 256 && !used[row] && r->wUPick[d] >= 1 && !r->nChampion &&
                       MonsterModAllowed(monster, r, expansion)
                   ? r->wUPick[d]
                   : 0;
    });
}

void MonsterApplyModifiers(SGAMEDATA* game, RoomArea* area, Unit* monster, int spawnMinions, std::int32_t minimum,
                           std::int32_t maximum)
{
    MonsterServerData* data = MonsterGetData(monster);
    if (!game || !data)
        return;
    // Minions must exist before sRunSetups walks the group below; made later, they would miss the
    // leader's modifier set-ups.
    if (spawnMinions && !(data->typeFlags & MONTYPE_CHAMPION))
    {
        const MonStatsRecord* row = MonsterRowOf(monster);
        const std::int32_t minion1 = row ? row->nMinion[0] : -1;
        const std::int32_t cls = minion1 >= 0 && minion1 < DataTblsGetMonStatsCount()
                                     ? minion1
                                     : static_cast<std::int32_t>(monster->classId);
        std::int32_t count = minimum;
        // A range of 3 to 6 gives 3 plus a draw modulo 4. A maximum below the minimum yields
        // exactly the minimum and leaves the seed alone.
        if (maximum >= minimum)
            count += static_cast<std::int32_t>(SeedStep(&monster->seed) %
                                               static_cast<std::uint32_t>(maximum - minimum + 1));
        for (std::int32_t k = 0; k < count; ++k)
        {
            Unit* minion =
                area ? MonsterSpawnNearUnitInArea(game, area, monster, cls, MONMODE_NEUTRAL, 3, SPAWN_NO_MINIONS)
                     : MonsterSpawnNearUnit(game, monster, cls, MONMODE_NEUTRAL, 3, SPAWN_NO_MINIONS);
            MonsterServerData* md = sPlaced(minion) ? MonsterGetData(minion) : nullptr;
            if (!md)
                continue;
            int j = MonsterFirstFreeModSlot(minion);
            // Modifiers whose row sets nXfer are packed from the minion's first free slot. The
            // leader's list ends at the first id without a table row, 0 included.
            for (int i = 0; i < MONSTER_MODIFIER_IDS - j && j < MONSTER_MODIFIER_IDS; ++i)
            {
                const MonUModRecord* r = sMod(data->modifierIds[i]);
                if (!r)
                    break;
                if (r->nXfer)
                    md->modifierIds[j++] = data->modifierIds[i];
            }
            AiGeneralSetTarget(game, minion, monster->unitId, UNIT_MONSTER, 0, 0);
            AiGeneralAddMinion(game, monster, minion);
            AiGeneralSetLeader(minion, monster);
            md->typeFlags |= MONTYPE_MINION;
        }
    }
    // Ids 1 to 4 are set up for the leader and its group whether or not a slot holds them, before
    // the slots' own ids.
    for (std::int32_t id = 1; id <= 4; ++id)
        sRunSetups(game, monster, id);
    for (std::uint8_t id : data->modifierIds)
    {
        if (!id)
            break;
        sRunSetups(game, monster, id);
    }
}

Unit* MonsterSpawnUnique(SGAMEDATA* game, DungeonRoom* room, RoomArea* area, std::int32_t monsterClass,
                         int mayBeChampion, std::int32_t x, std::int32_t y, int avoidEntrances)
{
    Unit* leader = MonsterSpawnUniqueBase(game, room, area, x, y, -1, monsterClass, avoidEntrances);
    if (!leader)
        return nullptr;
    // Rolling comes first because the minions copy the slots. If the roll makes a champion, the 3
    // to 6 below has no effect, as champions get no minions.
    MonsterRollModifiers(game, leader, mayBeChampion);
    MonsterApplyModifiers(game, area, leader, 1, 3, 6);
    if (const auto placed = MonstersGetQuestHooks().uniquePlaced)
        placed(game, leader);
    return leader;
}

Unit* MonsterSpawnSuperUnique(SGAMEDATA* game, DungeonRoom* room, std::int32_t x, std::int32_t y, std::int32_t row)
{
    if (!game || game->difficulty > 2 || !game->monsterRegions)
        return nullptr;
    const SuperUniquesRecord* su =
        row >= 0 && row < DataTblsGetSuperUniqueCount() ? DataTblsGetSuperUniqueRecord(row) : nullptr;
    // The placed bits are 16 words of 32, so rows from 512 on are refused. Row 37 is bit 5 of word
    // 1.
    if (!su || su->nClass < 0 || row >= 16 * 32)
        return nullptr;
    std::uint32_t& bits = game->monsterRegions->superUniquesPlaced[row / 32];
    const std::uint32_t bit = 1u << (row % 32);
    if (!su->nStacks && (bits & bit))
        return nullptr;
    if (su->nAutoPos)
        x = y = 0;
    Unit* m = MonsterSpawnUniqueBase(game, room, nullptr, x, y, -1, su->nClass, 0);
    MonsterServerData* data = MonsterGetData(m);
    if (!data)
        return nullptr;
    // Set once the unit exists, so a failed placement can be tried again.
    bits |= bit;
    data->typeFlags |= MONTYPE_SUPERUNIQUE;
    data->superUniqueIndex = static_cast<std::uint16_t>(row);
    // With five or more slots taken, the monster is returned flagged but without table modifiers
    // or a party.
    if (MonsterFirstFreeModSlot(m) >= 5)
        return m;
    bool fixed30 = false;
    for (std::int32_t id : su->nMod)
    {
        if (id == 0)
            break;
        // 24 takes no slot. 30 takes one and is also remembered, for a second set-up after the
        // party is made.
        if (id == 24)
            continue;
        const int f = MonsterFirstFreeModSlot(m);
        if (f >= MONSTER_MODIFIER_IDS)
            break;
        data->modifierIds[f] = static_cast<std::uint8_t>(id);
        fixed30 = fixed30 || id == 30;
    }
    const int d = sDifficulty(game);
    if (d > 0)
    {
        bool used[256] = {};
        for (std::uint8_t id : data->modifierIds)
            used[id] = true;
        for (int k = 0; k < d; ++k)
        {
            const int f = MonsterFirstFreeModSlot(m);
            const std::int32_t id = f < MONSTER_MODIFIER_IDS ? MonsterPickUniqueModifier(game, m, used) : 0;
            if (!id)
                break;
            data->modifierIds[f] = static_cast<std::uint8_t>(id);
            used[id] = true;
        }
    }
    std::int32_t lo = su->nMinGrp, hi = su->nMaxGrp;
    // A group of 2 to 4 becomes 4 to 6 on difficulty 2. If either bound is 0, both stay as the row
    // gives them.
    if (lo && hi)
        lo += d, hi += d;
    MonsterApplyModifiers(game, nullptr, m, 1, lo, hi);
    if (fixed30)
        MonsterRunModifierSetup(game, m, 30, 1);
    // The named bosses that quests wait for.
    if (const MonsterQuestHooks& quests = MonstersGetQuestHooks(); quests.attachUnit && su->nHcIdx == 6)
        quests.attachUnit(game, m, 5);
    MonsterAddModifier(game, m, 22, 1);
    return m;
}

void MonsterMakeChampionWithMod(SGAMEDATA* game, Unit* monster, std::int32_t modifierId)
{
    MonsterServerData* data = MonsterGetData(monster);
    if (!data || (data->typeFlags & MONTYPE_CHAMPION))
        return;
    MonsterCountUnique(game, monster);
    data->typeFlags |= MONTYPE_UNIQUE | MONTYPE_CHAMPION;
    const int f = MonsterFirstFreeModSlot(monster);
    if (f >= MONSTER_MODIFIER_IDS)
        return;
    data->modifierIds[f] = static_cast<std::uint8_t>(modifierId);
    // The champion flag set above suppresses minions although 1 is passed; the call is here for
    // the set-ups.
    MonsterApplyModifiers(game, nullptr, monster, 1, 0, 0);
}

// Promotes an existing monster in place and makes no minions. A call counts the monster and fills
// further slots, so the caller must choose one that is not yet unique.
void MonsterMakeUnique(SGAMEDATA* game, Unit* monster)
{
    if (!MonsterGetData(monster))
        return;
    MonsterSetTypeFlag(monster, MONTYPE_UNIQUE, 1);
    MonsterCountUnique(game, monster);
    MonsterRollModifiers(game, monster, 1);
    MonsterApplyModifiers(game, nullptr, monster, 0, 0, 0);
    monster->flags |= kUnitFlagNamed;
    MonsterChangeFlagWord2(monster, 0x1, 1);
}

// unitId must not be 0xFFFFFFFF, which the cast turns into -1, the mark of a new monster. Minions
// are not made here; MonsterRestoreMinion brings them back one by one.
Unit* MonsterRestoreUnique(SGAMEDATA* game, DungeonRoom* room, std::int32_t x, std::int32_t y,
                           std::int32_t monsterClass, std::uint32_t unitId, std::uint16_t nameId, int champion,
                           int superUnique, std::int32_t superUniqueRow, const std::uint8_t modifierIds[9])
{
    Unit* m =
        MonsterSpawnUniqueBase(game, room, nullptr, x, y, static_cast<std::int32_t>(unitId), monsterClass, 1);
    MonsterServerData* data = MonsterGetData(m);
    if (!data)
        return m;
    MonsterSetTypeFlag(m, MONTYPE_CHAMPION, champion);
    bool has30 = false;
    for (int i = 0; i < MONSTER_MODIFIER_IDS; ++i)
    {
        data->modifierIds[i] = modifierIds[i];
        has30 = has30 || modifierIds[i] == 30;
    }
    MonsterApplyModifiers(game, nullptr, m, 0, 0, 0);
    // Written after the set-ups, so the saved name stands over one they may have given.
    data->nameId = nameId;
    if (has30)
        MonsterRunModifierSetup(game, m, 30, 1);
    if (superUnique)
    {
        data->typeFlags |= MONTYPE_SUPERUNIQUE;
        data->superUniqueIndex = static_cast<std::uint16_t>(superUniqueRow);
    }
    return m;
}

// Widens its search like the re-created leader, but with rings out to 12 subtiles and no final
// free-spot search. Null when no try places the minion.
Unit* MonsterRestoreMinion(SGAMEDATA* game, DungeonRoom* room, std::int32_t x, std::int32_t y,
                           std::int32_t monsterClass, std::uint32_t unitId, const std::uint8_t modifierIds[9])
{
    const std::uint16_t flags = SPAWN_GIVEN_ID | SPAWN_NO_MINIONS | SPAWN_NO_SETUP;
    Unit* m = MonsterSpawnEx(game, room, x, y, monsterClass, MONMODE_NEUTRAL, unitId, -1, flags);
    if (!sPlaced(m))
        m = MonsterSpawnEx(game, room, x, y, monsterClass, MONMODE_NEUTRAL, unitId, 4, flags);
    std::int32_t fx = 0, fy = 0;
    if (!sPlaced(m) && MonsterFindSpawnPosition(game, room, nullptr, monsterClass, &fx, &fy, 1))
        m = MonsterSpawnEx(game, room, fx, fy, monsterClass, MONMODE_NEUTRAL, unitId, -1, flags);
    MonsterServerData* data = sPlaced(m) ? MonsterGetData(m) : nullptr;
    if (!data)
        return nullptr;
    std::copy_n(modifierIds, MONSTER_MODIFIER_IDS, data->modifierIds);
    data->typeFlags |= MONTYPE_MINION;
    for (std::int32_t id = 1; id <= 4; ++id)
        MonsterRunModifierSetup(game, m, id, 0);
    for (int i = 0; i < MONSTER_MODIFIER_IDS; ++i)
        MonsterRunModifierSetup(game, m, modifierIds[i], 0);
    return m;
}
