#include "monsters/monster_mods.h"

#include <algorithm>
#include <limits>

#include "model/stats/stat_list.h"
#include "monsters/monster_data.h"
#include "monsters/monster_internal.h"
#include "monsters/monster_modes.h"
#include "monsters/monster_region.h"
#include "tables/monsters/monster_looks.h"
#include "tables/monsters/monsters.h"

namespace
{
std::int32_t sCap(std::int64_t v)
{
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(v, std::numeric_limits<std::int32_t>::min(),
                                                              std::numeric_limits<std::int32_t>::max()));
}
} // namespace

std::int32_t MonsterModConstant(std::int32_t row)
{
    const MonUModRecord* r = row >= 0 && row < DataTblsGetMonUModCount() ? DataTblsGetMonUModRecord(row) : nullptr;
    return r ? r->nConstants : 0;
}

int MonsterFirstFreeModSlot(Unit* monster)
{
    MonsterServerData* data = MonsterGetData(monster);
    if (!data)
        return MONSTER_MODIFIER_IDS;
    int f = 0;
    while (f < MONSTER_MODIFIER_IDS && data->modifierIds[f])
        ++f;
    return f;
}

void MonsterRunModifierSetup(SGAMEDATA*, Unit* monster, std::int32_t modifierId, int leader)
{
    MonsterServerData* data = MonsterGetData(monster);
    if (!data)
        return;
    // A leader's own name; the stat set-ups of the other modifiers follow in their own change.
    if (modifierId == 1 && leader)
        data->nameId = static_cast<std::uint16_t>(SeedStep(&monster->seed) & 0xFFFF);
}

void MonsterAddModifier(SGAMEDATA* game, Unit* monster, std::int32_t modifierId, int counted)
{
    MonsterServerData* data = MonsterGetData(monster);
    if (!data)
        return;
    if (counted)
        MonsterCountUnique(game, monster);
    const int f = MonsterFirstFreeModSlot(monster);
    if (f >= MONSTER_MODIFIER_IDS)
        return;
    data->modifierIds[f] = static_cast<std::uint8_t>(modifierId);
    MonsterRunModifierSetup(game, monster, modifierId, counted);
}

int MonsterModAllowed(Unit* monster, const MonUModRecord* row, int expansion)
{
    if (!row || !row->nEnabled || (!expansion && row->wVersion > 99))
        return 0;
    const MonStatsRecord* stats = MonsterRowOf(monster);
    if (!stats)
        return 0;
    for (std::uint16_t exclude : row->wExclude)
    {
        const auto type = static_cast<std::int16_t>(exclude);
        if (type < 1)
            break;
        if (stats->nMonType >= 0 && stats->nMonType < DataTblsGetMonTypeCount() &&
            DataTblsMonTypeMatrixTest(stats->nMonType, type))
            return 0;
    }
    const MonStats2Record* looks = MonsterLooksOf(monster);
    const std::uint32_t modes = looks ? looks->dwModeFlags : 0;
    switch (row->nFPick)
    {
    case 1:
        return (modes & (1u << MONMODE_ATTACK1)) ? 1 : 0;
    case 3:
        return (modes & (1u << MONMODE_WALK)) ? 1 : 0;
    case 2:
        return (stats->dwFlags & (MONSTATS_FLAG_ISMELEE | MONSTATS_FLAG_NOMULTISHOT)) ? 0 : 1;
    default:
        return 1;
    }
}

std::uint8_t* MonsterGetModifierIds(Unit* unit)
{
    MonsterServerData* data = MonsterGetData(unit);
    return data ? data->modifierIds : nullptr;
}

int MonsterHasModifiers(Unit* unit)
{
    const std::uint8_t* ids = MonsterGetModifierIds(unit);
    return ids && ids[0] ? 1 : 0;
}

int MonsterHasTypeFlag(Unit* unit, std::uint32_t mask)
{
    MonsterServerData* data = MonsterGetData(unit);
    return data && (data->typeFlags & mask) ? 1 : 0;
}

void MonsterSetTypeFlag(Unit* unit, std::uint32_t mask, int on)
{
    if (MonsterServerData* data = MonsterGetData(unit))
        data->typeFlags = on ? (data->typeFlags | mask) : (data->typeFlags & ~mask);
}

std::uint16_t MonsterGetNameStringId(Unit* unit)
{
    MonsterServerData* data = MonsterGetData(unit);
    return data ? data->nameId : MONSTER_NAME_NONE;
}

std::int32_t MonsterGetNamedIndex(Unit* unit)
{
    MonsterServerData* data = MonsterGetData(unit);
    return data && data->superUniqueIndex != 0xFFFF ? data->superUniqueIndex : -1;
}

std::int32_t MonsterGetSuperUniqueIndex(Unit* unit)
{
    MonsterServerData* data = MonsterGetData(unit);
    return data && (data->typeFlags & MONTYPE_SUPERUNIQUE) ? data->superUniqueIndex : -1;
}

void MonsterAddLifePercent(Unit* monster, std::int32_t percent)
{
    if (!monster)
        return;
    const std::int64_t max = StatsGetUnitStat(monster, MSTAT_MAX_LIFE, 0);
    const std::int32_t value = sCap(max + max * percent / 100);
    StatsSetUnitStat(monster, MSTAT_MAX_LIFE, value, 0);
    StatsSetUnitStat(monster, MSTAT_LIFE, value, 0);
}
