// Class stats and levels; see class_stats.h. Every value comes from the class row and the
// experience table, so a class outside the table changes nothing.
#include "server/combat/class_stats.h"

#include "model/stats/stat_ids.h"
#include "server/social/relations.h"

#include <algorithm>

#include "model/stats/stat_list.h"
#include "model/units/unit.h"
#include "server/clients.h"
#include "server/game_flow_messages.h"
#include "server/game_table.h"
#include "server/server_units.h"
#include "server/social/party.h"
#include "tables/general_tables.h"

namespace
{
constexpr std::int32_t kPoint = 64; // a quarter-point factor in 1/256 units

const CharStatsRecord* sClassRow(const Unit* unit)
{
    if (!unit || unit->unitType != UNIT_PLAYER)
        return nullptr;
    return DataTblsGetCharStatsRecord(static_cast<std::int32_t>(unit->classId));
}

std::int32_t sBase(const Unit* unit, std::int32_t stat) { return StatsGetUnitBaseStat(unit, stat, 0); }
void sSet(Unit* unit, std::int32_t stat, std::int32_t value) { StatsSetUnitStat(unit, stat, value, 0); }

// Raising a maximum by `delta`, the current value by the same when `raiseCurrent`; the
// current value never passes the maximum.
void sMoveMaximum(Unit* unit, std::int32_t current, std::int32_t maximum, std::int32_t delta, bool raiseCurrent)
{
    sSet(unit, maximum, sBase(unit, maximum) + delta);
    std::int32_t value = sBase(unit, current) + (raiseCurrent ? delta : 0);
    sSet(unit, current, std::min(value, sBase(unit, maximum)));
}

// n points from the unspent ones (stat 4) to the attribute's stat; n may be negative.
void sMoveAttributePoints(Unit* unit, std::int32_t stat, std::int32_t n)
{
    sSet(unit, 4, sBase(unit, 4) - n);
    sSet(unit, stat, sBase(unit, stat) + n);
    UnitsMarkUpdated(unit);
}

constexpr std::uint16_t kLevelUpSound = 2;

// Every player hears the new level with its own relation words about this one.
void sTellLevel(SGAMEDATA* game, Unit* unit)
{
    for (GameClient* c = game ? game->clientList : nullptr; c; c = c->nextInGame)
        if (c->playerUnit)
            SCmdSendRelationRoster(game, c->playerUnit, unit);
}
} // namespace

void PlayerInitClassStats(SGAMEDATA* game, Unit* unit, std::uint32_t act)
{
    const CharStatsRecord* row = sClassRow(unit);
    if (!row)
        return;
    sSet(unit, 0, row->nStr);
    sSet(unit, 1, row->nInt);
    sSet(unit, 2, row->nDex);
    sSet(unit, 3, row->nVit);
    sSet(unit, 19, 0);
    sSet(unit, 20, 0);
    const std::int32_t life = (row->nVit + row->nHpAdd) << 8;
    sSet(unit, 7, life);
    sSet(unit, 6, life);
    sSet(unit, 9, row->nInt << 8);
    sSet(unit, 8, row->nInt << 8);
    sSet(unit, 11, row->nStamina << 8);
    sSet(unit, 10, row->nStamina << 8);
    sSet(unit, 12, 1);
    sSet(unit, 30,
         static_cast<std::int32_t>(DataTblsGetLevelExperience(static_cast<std::int32_t>(unit->classId), 1)));
    for (std::int32_t stat : {kStatVelocityPercent, kStatAttackRate, kStatOtherRate})
        sSet(unit, stat, 100);
    act = std::min<std::uint32_t>(act, PLAYER_START_ACTS - 1);
    if (act != 0)
        PlayerRaiseToLevel(game, unit, kPlayerStartLevels[act]);
}

void PlayerRaiseToLevel(SGAMEDATA* game, Unit* unit, std::int32_t level)
{
    if (!sClassRow(unit) || level < 2)
        return;
    // The experience table's row for level - 1 holds the experience at which level begins.
    const std::uint32_t needed = DataTblsGetLevelExperience(static_cast<std::int32_t>(unit->classId), level - 1);
    if (needed > static_cast<std::uint32_t>(sBase(unit, 13)))
        sSet(unit, 13, static_cast<std::int32_t>(needed));
    PlayerUpdateLevel(game, unit);
}

void PlayerUpdateLevel(SGAMEDATA* game, Unit* unit)
{
    const CharStatsRecord* row = sClassRow(unit);
    if (!row)
        return;
    const auto playerClass = static_cast<std::int32_t>(unit->classId);
    const std::int32_t old = sBase(unit, 12);
    const std::int32_t level =
        DataTblsGetLevelFromExperience(playerClass, static_cast<std::uint32_t>(sBase(unit, 13)));
    sSet(unit, 12, level);
    sSet(unit, 30, static_cast<std::int32_t>(DataTblsGetLevelExperience(playerClass, level)));
    if (level <= old)
        return;
    const std::int32_t gained = level - old;
    const std::int32_t g = gained * kPoint;
    sSet(unit, 7, sBase(unit, 7) + row->nLifePerLevel * g);
    if (sBase(unit, 6) > 0) // a dead player stays dead
        sSet(unit, 6, StatsGetUnitStat7(unit));
    sSet(unit, 9, sBase(unit, 9) + row->nManaPerLevel * g);
    sSet(unit, 8, StatsGetUnitStat9(unit));
    sSet(unit, 11, sBase(unit, 11) + row->nStaminaPerLevel * g);
    sSet(unit, 10, StatsGetUnitStat11(unit));
    sSet(unit, 4, sBase(unit, 4) + static_cast<std::int8_t>(row->nStatPerLevel) * gained);
    sSet(unit, 5, sBase(unit, 5) + gained);
    SUnitQueueSound(unit, kLevelUpSound, nullptr);
    sTellLevel(game, unit);
}

int PlayerSpendStatPoint(Unit* unit, std::uint32_t attribute)
{
    if (!unit || sBase(unit, 4) == 0 || attribute > 3)
        return 0;
    constexpr void (*kAdd[4])(Unit*, std::int32_t) = {PlayerAddStrength, PlayerAddEnergy, PlayerAddDexterity,
                                                      PlayerAddVitality};
    kAdd[attribute](unit, 1);
    return 1;
}

void PlayerAddStrength(Unit* unit, std::int32_t n)
{
    if (unit && n != 0)
        sMoveAttributePoints(unit, 0, n);
}

void PlayerAddDexterity(Unit* unit, std::int32_t n)
{
    if (unit && n != 0)
        sMoveAttributePoints(unit, 2, n);
}

void PlayerAddEnergy(Unit* unit, std::int32_t n)
{
    const CharStatsRecord* row = sClassRow(unit);
    if (!row || n == 0)
        return;
    sMoveAttributePoints(unit, 1, n);
    sMoveMaximum(unit, 8, 9, row->nManaPerMagic * n * kPoint, n > 0);
}

void PlayerAddVitality(Unit* unit, std::int32_t n)
{
    const CharStatsRecord* row = sClassRow(unit);
    if (!row || n == 0)
        return;
    sMoveAttributePoints(unit, 3, n);
    sMoveMaximum(unit, 6, 7, row->nLifePerVitality * n * kPoint, n > 0);
    sMoveMaximum(unit, 10, 11, row->nStaminaPerVitality * n * kPoint, n > 0);
}

void PlayerResetStatPoints(SGAMEDATA*, Unit* unit)
{
    const CharStatsRecord* row = sClassRow(unit);
    if (!row)
        return;
    PlayerAddStrength(unit, row->nStr - sBase(unit, 0));
    PlayerAddEnergy(unit, row->nInt - sBase(unit, 1));
    PlayerAddDexterity(unit, row->nDex - sBase(unit, 2));
    PlayerAddVitality(unit, row->nVit - sBase(unit, 3));
}
