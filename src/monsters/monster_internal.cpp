/*
 * Holds the server-records flag and the library's own copies of the skill and quest hooks, and
 * resolves a monster unit to its table rows. MonsterRowOf is the root of the lookups: base class,
 * base row and looks all start from it and turn a missing row into -1 or null. Setting null hooks
 * resets them to an empty set.
 */
#include "monsters/monster_internal.h"

#include <algorithm>

#include "monsters/ai/ai_control.h"
#include "monsters/monster_data.h"
#include "monsters/monster_events.h"
#include "monsters/monster_hooks.h"
#include "server/game_table.h"
#include "server/timed_events.h"
#include "server/combat/damage.h"
#include "tables/monsters/monster_looks.h"
#include "tables/monsters/monsters.h"

namespace
{
bool sServerRecords = false;
MonsterSkillHooks sSkillHooks{};
MonsterQuestHooks sQuestHooks{};
} // namespace

bool MonstersServerRecordsOn() { return sServerRecords; }
void MonstersSetServerRecordsOn(bool on) { sServerRecords = on; }

void MonstersSetSkillHooks(const MonsterSkillHooks* hooks) { sSkillHooks = hooks ? *hooks : MonsterSkillHooks{}; }
const MonsterSkillHooks& MonstersGetSkillHooks() { return sSkillHooks; }
void MonstersSetQuestHooks(const MonsterQuestHooks* hooks) { sQuestHooks = hooks ? *hooks : MonsterQuestHooks{}; }
const MonsterQuestHooks& MonstersGetQuestHooks() { return sQuestHooks; }

const MonStatsRecord* MonsterRowOf(Unit* unit)
{
    // Server data decides first, even over classId; the table lookup by class is for units without
    // it.
    if (MonsterServerData* data = MonsterGetData(unit))
        return data->monStats;
    if (!unit || unit->unitType != UNIT_MONSTER ||
        static_cast<std::int32_t>(unit->classId) >= DataTblsGetMonStatsCount())
        return nullptr;
    return DataTblsGetMonStatsRecord(static_cast<std::int32_t>(unit->classId));
}

std::int32_t MonsterBaseClassOf(Unit* unit)
{
    const MonStatsRecord* row = MonsterRowOf(unit);
    return row ? row->nBaseId : -1;
}

const MonStatsRecord* MonsterBaseRowOf(Unit* unit)
{
    const std::int32_t base = MonsterBaseClassOf(unit);
    return base >= 0 && base < DataTblsGetMonStatsCount() ? DataTblsGetMonStatsRecord(base) : nullptr;
}

const MonStats2Record* MonsterLooksOf(Unit* unit)
{
    const MonStatsRecord* row = MonsterRowOf(unit);
    // MONSTERS_NO_ROW marks a monster without looks, so callers must expect null.
    return row && row->wMonStatsEx != MONSTERS_NO_ROW ? DataTblsGetMonStats2Record(row->wMonStatsEx) : nullptr;
}

std::int32_t MonsterDifficultyColumn(const SGAMEDATA* game)
{
    // Difficulty is capped at the last column: 3 would read column 2.
    return MonsterUsesDifficultyColumns(game) ? std::min<std::int32_t>(game->difficulty, 2) : 0;
}

void MonsterQueueAi(SGAMEDATA* game, Unit* unit, std::uint32_t frames)
{
    if (!game || !unit)
        return;
    // Dormancy is lifted before the event is queued; frames 0 means the current frame.
    AiSetDormant(unit, 0);
    SUnitQueueAiEvent(game, unit, game->frameCount + frames, 0, 0);
}
