/*
 * Supplies the functions by which monsters are put away and brought back. Saving copies what makes
 * a monster special into a record; restoring uses its type flags to choose between the unique,
 * minion and plain routes, so the flags must be saved faithfully. A third function passes a
 * monster's move on to the game's region table. All three are reached through one constant table.
 */
#include "monsters/monster_idle.h"

#include <algorithm>
#include <cstdlib>

#include "levels/drlg/drlg_types.h"
#include "levels/dungeon.h"
#include "model/units/unit.h"
#include "monsters/ai/ai_control.h"

#include "monsters/monster_data.h"
#include "monsters/monster_hooks.h"
#include "monsters/monster_region.h"
#include "monsters/monster_spawn.h"
#include "monsters/monster_unique.h"
#include "server/game_table.h"
#include "server/idle_monsters.h"
#include "server/server_units.h"
#include "tables/monsters/monster_looks.h"
#include "tables/monsters/monsters.h"
#include "util/transport/net_log.h"

namespace
{
// Leaves the record untouched when the unit has no monster data. The quest hook runs first, before
// anything is copied.
void sSave(Unit* monster, InactiveMonsterExtra* out)
{
    MonsterServerData* data = MonsterGetData(monster);
    if (!data)
        return;
    if (const auto stored = MonstersGetQuestHooks().monsterStored; stored && monster->game)
        stored(monster->game, monster);
    out->nameId = data->nameId;
    out->typeFlags = data->typeFlags;
    std::copy_n(data->modifierIds, MONSTER_MODIFIER_IDS, out->modifierIds);
    // The index counts only with the super-unique flag; -1 tells sRestore that there is no such
    // row.
    out->superUnique = (data->typeFlags & MONTYPE_SUPERUNIQUE) ? data->superUniqueIndex : -1;
    out->level = static_cast<std::int32_t>(data->spawnLevel);
}

// A townsman placed by a preset with a path strolls its points; the record that held them is
// gone with the stored unit, so they are taken again from the preset of its class whose spot is
// nearest, in its room or a near one (it may have strolled across).
void sRestorePresetPath(Unit* monster, DungeonRoom* room, std::int32_t x, std::int32_t y)
{
    const PresetUnit* best = nullptr;
    const DungeonRoom* bestRoom = nullptr;
    std::int32_t bestDistance = 0;
    auto look = [&](const DungeonRoom* r)
    {
        for (const PresetUnit* u = r && r->drlgRoom ? r->drlgRoom->presetUnits : nullptr; u; u = u->next)
        {
            if (u->unitType != UNIT_MONSTER || !u->path ||
                u->classId != static_cast<std::int32_t>(monster->classId))
                continue;
            // Preset positions are relative to their room, and distance is the larger of the two
            // axis gaps. A room at (100, 200) with a preset at (5, 7) gives (105, 207); from (110,
            // 208) that is 5. On a tie the first found stays, which favours the monster's own
            // room.
            const std::int32_t d =
                std::max(std::abs(r->subtileRect.x + u->x - x), std::abs(r->subtileRect.y + u->y - y));
            if (!best || d < bestDistance)
                best = u, bestRoom = r, bestDistance = d;
        }
    };
    look(room);
    DungeonRoom** near = nullptr;
    std::uint32_t count = 0;
    DungeonGetNearRooms(room, &near, &count);
    // The own room was searched already, so it is passed over if the near list holds it too.
    for (std::uint32_t i = 0; i < count; ++i)
        if (near[i] != room)
            look(near[i]);
    // The path's points need the origin of the room that owns the preset, which may not be the
    // room the monster stands in now.
    if (best)
        AiGeneralSetScriptPoints(monster, best->path, bestRoom->subtileRect.x, bestRoom->subtileRect.y);
}

// The class must still be in range, enabled and have a valid second row. The comparison is
// unsigned, so a negative id stored as a large number fails as well.
bool sFits(std::uint32_t cls)
{
    const MonStatsRecord* row = cls < static_cast<std::uint32_t>(DataTblsGetMonStatsCount())
                                    ? DataTblsGetMonStatsRecord(static_cast<std::int32_t>(cls))
                                    : nullptr;
    return row && (row->dwFlags & MONSTATS_FLAG_ENABLED) && row->wMonStatsEx != MONSTERS_NO_ROW &&
           DataTblsGetMonStats2Record(row->wMonStatsEx);
}

// Returns null when the class no longer fits or no place is found. The stored mode is used only on
// the plain route.
Unit* sRestore(SGAMEDATA* game, DungeonRoom* room, std::int32_t x, std::int32_t y, std::uint32_t classId,
               std::uint32_t unitId, std::uint32_t mode, const InactiveMonsterExtra& e)
{
    if (!sFits(classId))
    {
        NetLogLine("stored monster %u of class %u no longer fits the tables: dropped", unitId, classId);
        return nullptr;
    }
    // An id another monster took meanwhile: the stored one takes a new one.
    if (unitId == 0)
        unitId = SUnitNewUnitId(game, UNIT_MONSTER);
    const auto cls = static_cast<std::int32_t>(classId);
    // A super-unique index outside the table becomes -1, and the monster then comes back as an
    // ordinary unique with its saved name and modifiers.
    const std::int32_t superRow =
        e.superUnique >= 0 && e.superUnique < DataTblsGetSuperUniqueCount() ? e.superUnique : -1;
    // A minion can carry the unique flag too, so it is excluded here and handled by the minion
    // route below.
    if ((e.typeFlags & MONTYPE_UNIQUE) && !(e.typeFlags & MONTYPE_MINION))
        return MonsterRestoreUnique(game, room, x, y, cls, unitId, e.nameId,
                                    (e.typeFlags & MONTYPE_CHAMPION) ? 1 : 0, superRow >= 0 ? 1 : 0, superRow,
                                    e.modifierIds);
    if (e.typeFlags & MONTYPE_MINION)
        return MonsterRestoreMinion(game, room, x, y, cls, unitId, e.modifierIds);
    // A plain one: its class set-up again, but never a second party (its minions are stored too).
    const std::uint16_t flags = SPAWN_GIVEN_ID | SPAWN_NO_MINIONS;
    Unit* m = MonsterSpawnEx(game, room, x, y, cls, static_cast<std::int32_t>(mode), unitId, -1, flags);
    // If the first try with radius -1 places nothing, a second one searches with radius 4, so a
    // spot taken meanwhile need not lose the monster.
    if (!m)
        m = MonsterSpawnEx(game, room, x, y, cls, static_cast<std::int32_t>(mode), unitId, 4, flags);
    if (m)
        sRestorePresetPath(m, room, x, y);
    return m;
}

void sMoved(SGAMEDATA* game, std::int32_t storedLevel, std::int32_t currentLevel, std::uint32_t side, int dead,
            Unit* monster)
{
    MonsterRegionMoveUnit(MonsterRegionTableOf(game), storedLevel, currentLevel, side, dead, 0, monster);
}

// The entries are matched by position, so their order must follow the struct's fields. The table
// has static lifetime, so the pointer handed out below stays valid.
const InactiveMonsterHooks kHooks{sSave, sRestore, sMoved};
} // namespace

const InactiveMonsterHooks* MonstersGetIdleHooks() { return &kHooks; }
