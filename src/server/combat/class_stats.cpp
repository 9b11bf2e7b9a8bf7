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

// Units other than players, and a null unit, give null, and callers that need class factors then
// return early. This check comes first because classId is used as a row number of the class table
// only for players.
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
    // The maximum is written first because the cap two lines down reads it back. With current
    // 5000, maximum 10000 and delta -6000, both end at 4000; with delta 512 and raiseCurrent they
    // become 5512 and 10512.
    sSet(unit, maximum, sBase(unit, maximum) + delta);
    std::int32_t value = sBase(unit, current) + (raiseCurrent ? delta : 0);
    sSet(unit, current, std::min(value, sBase(unit, maximum)));
}

// n points from the unspent ones (stat 4) to the attribute's stat; n may be negative.
void sMoveAttributePoints(Unit* unit, std::int32_t stat, std::int32_t n)
{
    // The two writes cancel out, so unspent points plus attribute points keep their sum. With n =
    // -3 an attribute of 20 drops to 17 and three points become unspent again.
    sSet(unit, kStatStatPoints, sBase(unit, kStatStatPoints) - n);
    sSet(unit, stat, sBase(unit, stat) + n);
    UnitsMarkUpdated(unit);
}

constexpr std::uint16_t kLevelUpSound = 2;

// Every player hears the new level with its own relation words about this one.
void sTellLevel(SGAMEDATA* game, Unit* unit)
{
    // A null game skips the loop, and clients that have no player unit yet are passed over.
    for (GameClient* c = game ? game->clientList : nullptr; c; c = c->nextInGame)
        if (c->playerUnit)
            SCmdSendRelationRoster(game, c->playerUnit, unit);
}
} // namespace

// Writes the level 1 state outright, then lets the ordinary level-up path add whatever a later
// starting act grants. The level 1 values must be in place before that, since PlayerUpdateLevel
// counts gained levels from the stored level: act 1 starts at level 15 and so receives 14 levels
// of points.
void PlayerInitClassStats(SGAMEDATA* game, Unit* unit, std::uint32_t act)
{
    const CharStatsRecord* row = sClassRow(unit);
    if (!row)
        return;
    sSet(unit, kStatStrength, row->nStr);
    sSet(unit, kStatEnergy, row->nInt);
    sSet(unit, kStatDexterity, row->nDex);
    sSet(unit, kStatVitality, row->nVit);
    sSet(unit, kStatAttackRating, 0);
    sSet(unit, kStatBlock, 0);
    // Whole points become 1/256 units: vitality 20 with an nHpAdd of 30 gives 50 << 8 = 12800.
    const std::int32_t life = (row->nVit + row->nHpAdd) << 8;
    sSet(unit, kStatMaxLife, life);
    sSet(unit, kStatLife, life);
    sSet(unit, kStatMaxMana, row->nInt << 8);
    sSet(unit, kStatMana, row->nInt << 8);
    sSet(unit, kStatMaxStamina, row->nStamina << 8);
    sSet(unit, kStatStamina, row->nStamina << 8);
    sSet(unit, kStatLevel, 1);
    sSet(unit, kStatNextLevelExperience,
         static_cast<std::int32_t>(DataTblsGetLevelExperience(static_cast<std::int32_t>(unit->classId), 1)));
    for (std::int32_t stat : {kStatVelocityPercent, kStatAttackRate, kStatOtherRate})
        sSet(unit, stat, 100);
    // An act past the table uses its last entry, so act 7 starts at level 32. Act 0 needs no raise
    // because its level is 1.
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
    // Compared unsigned, so experience above the signed 32-bit range still counts as large. The
    // update below runs even when nothing was added, which lets a level that lags behind its
    // experience catch up.
    if (needed > static_cast<std::uint32_t>(sBase(unit, kStatExperience)))
        sSet(unit, kStatExperience, static_cast<std::int32_t>(needed));
    PlayerUpdateLevel(game, unit);
}

void PlayerUpdateLevel(SGAMEDATA* game, Unit* unit)
{
    const CharStatsRecord* row = sClassRow(unit);
    if (!row)
        return;
    const auto playerClass = static_cast<std::int32_t>(unit->classId);
    const std::int32_t old = sBase(unit, kStatLevel);
    const std::int32_t level =
        DataTblsGetLevelFromExperience(playerClass, static_cast<std::uint32_t>(sBase(unit, kStatExperience)));
    // Level and threshold are stored even when no level was gained; the return below only holds
    // back the rewards.
    sSet(unit, kStatLevel, level);
    sSet(unit, kStatNextLevelExperience,
         static_cast<std::int32_t>(DataTblsGetLevelExperience(playerClass, level)));
    if (level <= old)
        return;
    const std::int32_t gained = level - old;
    // Quarter-point factors scaled for all gained levels at once: three levels give g = 192, and a
    // life factor of 8 then adds 1536, which is 6 points.
    const std::int32_t g = gained * kPoint;
    sSet(unit, kStatMaxLife, sBase(unit, kStatMaxLife) + row->nLifePerLevel * g);
    if (sBase(unit, kStatLife) > 0) // a dead player stays dead
        sSet(unit, kStatLife, StatsGetUnitStat7(unit));
    sSet(unit, kStatMaxMana, sBase(unit, kStatMaxMana) + row->nManaPerLevel * g);
    sSet(unit, kStatMana, StatsGetUnitStat9(unit));
    sSet(unit, kStatMaxStamina, sBase(unit, kStatMaxStamina) + row->nStaminaPerLevel * g);
    sSet(unit, kStatStamina, StatsGetUnitStat11(unit));
    // The per-level count is read as a signed byte; 5 a level over three levels adds 15.
    sSet(unit, kStatStatPoints,
         sBase(unit, kStatStatPoints) + static_cast<std::int8_t>(row->nStatPerLevel) * gained);
    sSet(unit, kStatSkillPoints, sBase(unit, kStatSkillPoints) + gained);
    SUnitQueueSound(unit, kLevelUpSound, nullptr);
    sTellLevel(game, unit);
}

int PlayerSpendStatPoint(Unit* unit, std::uint32_t attribute)
{
    // The upper bound on attribute also protects the index into the four-entry table below.
    if (!unit || sBase(unit, kStatStatPoints) == 0 || attribute > 3)
        return 0;
    // The order must match the attribute codes 0 to 3. The unspent point is deducted inside the
    // called function, not here.
    constexpr void (*kAdd[4])(Unit*, std::int32_t) = {PlayerAddStrength, PlayerAddEnergy, PlayerAddDexterity,
                                                      PlayerAddVitality};
    kAdd[attribute](unit, 1);
    return 1;
}

void PlayerAddStrength(Unit* unit, std::int32_t n)
{
    // No maximum depends on strength, so unlike energy and vitality this needs no class row.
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
    // A factor of 8 and one point add 8 x 64 = 512, or 2 mana. Points given back lower only the
    // maximum, and current mana drops only if it would exceed it.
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
    // Each difference is the class's starting value minus the present one, so spent points come
    // out negative and return to the unspent pool: strength 35 with a start of 20 gives n = -15.
    // Going through the add functions also takes back the life, mana and stamina those points had
    // added to the maxima.
    PlayerAddStrength(unit, row->nStr - sBase(unit, kStatStrength));
    PlayerAddEnergy(unit, row->nInt - sBase(unit, kStatEnergy));
    PlayerAddDexterity(unit, row->nDex - sBase(unit, kStatDexterity));
    PlayerAddVitality(unit, row->nVit - sBase(unit, kStatVitality));
}
