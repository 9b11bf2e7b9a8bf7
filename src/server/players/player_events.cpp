/*
 * Runs the timed events of player units. An event that comes due enters through sRunEvent, which
 * lets only players pass, and PlrModesRunEvent picks its handler by type, from the fixed table
 * first and from the installed handlers where the table has none. Regeneration and the periodic
 * update stay alive by queueing their own next event on each run, so PlrModesQueueFirstEvents has
 * to start them for a new player. Between runs regeneration keeps its state in the unit's stats,
 * while the installed handlers are shared by all games in the process.
 */
#include "server/players/player_events.h"

#include <algorithm>

#include "model/stats/stat_chains.h"
#include "model/skills/skill_list.h"
#include "model/stats/stat_ids.h"
#include "model/stats/stat_list.h"
#include "model/units/unit_states.h"
#include "tables/general_tables.h"
#include "tables/skills.h"
#include "model/units/unit.h"
#include "model/units/unit_position.h"
#include "server/game_table.h"
#include "server/players/hand_items.h"
#include "server/player_modes.h"
#include "server/server_units.h"
#include "server/social/party.h"
#include "server/timed_events.h"
#include "server/trade/player_trade.h"
#include "server/unit_messages.h"
#include "server/pets/pets.h"

namespace
{
constexpr std::uint32_t kModeThrow = 11;
constexpr std::int32_t kLifePerFrame = 74;
constexpr std::int32_t kStaminaRegen = 28;
// Holds the life value last queued for sending, so that small changes can add up before the next
// message.
constexpr std::int32_t kLifeSent = 352;
// Life loss per frame stops at this value, so regeneration with a negative rate cannot kill.
constexpr std::int32_t kMinLife = 256;
constexpr std::uint32_t kStateHealing = 100;  // a running heal's list
constexpr std::uint32_t kStateManaFill = 106; // a running mana recovery's list
constexpr std::int32_t kStateNoManaRegen = 85;
constexpr std::int32_t kManaPerFrame = 26, kManaRegenPercent = 27;
constexpr std::int64_t kDefaultManaPeriod = 7500; // frames to refill a class without its own period

// A running potion is over once its stat is full.
void sEndRunningList(Unit* unit, std::uint32_t state)
{
    if (StatList* list = StatsGetModifierList(unit, state))
    {
        // Unlinked before it is freed, so the unit's chain does not keep a pointer to freed
        // memory.
        StatsUnlinkList(list);
        StatsFreeList(list);
    }
}

std::uint32_t sModeEvent(SGAMEDATA* g, Unit* u, std::uint32_t a, std::uint32_t b)
{
    return PlrModesModeEvent(g, u, a, b);
}
std::uint32_t sEndMode(SGAMEDATA* g, Unit* u, std::uint32_t, std::uint32_t) { return PlrModesEndMode(g, u); }
std::uint32_t sPeriodic(SGAMEDATA* g, Unit* u, std::uint32_t a, std::uint32_t b)
{
    PartySendMemberUpdates(g, u);
    PlayerPetsPeriodicCheck(g, u);
    // Queues the next run itself, 30 frames on, and hands the same two values along; without this
    // line the update would run once.
    EventAddUnitEvent(g, u, PLREVENT_PERIODIC, g->frameCount + PLREVENT_PERIODIC_FRAMES, a, b);
    return 1;
}

// The rate may be negative and then drains life. A rate of 0 returns at once, so in that case
// neither the limits nor the message below are looked at.
void sRegenerateLife(Unit* unit)
{
    const std::int32_t add = StatsGetUnitStat(unit, kLifePerFrame, 0);
    if (add == 0)
        return;
    const std::int64_t max = StatsGetUnitStat7(unit);
    // Summed in 64 bits, so a large life and rate cannot overflow before the limits are applied.
    std::int64_t life = std::int64_t{StatsGetUnitStat(unit, PLRSTAT_LIFE, 0)} + add;
    // Only a sum above the maximum ends the heal; life that lands exactly on it keeps the list for
    // another frame.
    if (life > max)
    {
        sEndRunningList(unit, kStateHealing);
        life = max;
    }
    life = std::max<std::int64_t>(life, kMinLife);
    StatsSetUnitStat(unit, PLRSTAT_LIFE, static_cast<std::int32_t>(life), 0);
    const std::uint8_t now = PlrModesGetLifeIn128ths(unit);
    const int sent = StatsGetUnitStat(unit, kLifeSent, 0) & 0xFF;
    // With 100 sent last, 104 sends nothing and 105 is queued. The stored value changes only when
    // a message is queued, so slow regeneration is still reported in the end.
    if (std::abs(int{now} - sent) >= 5)
    {
        SUnitMsgQueueUnitLife(unit, now);
        StatsSetUnitStat(unit, kLifeSent, now, 0);
    }
}

void sRegenerateStamina(Unit* unit)
{
    // The shift sets the share of the maximum gained per frame: 8 gives 1/256, and 9, used for
    // walking, half of that. A maximum of 25600 gives 100 standing and 50 walking.
    int shift = 8;
    bool regen;
    const std::int32_t stamina = StatsGetUnitStat(unit, PLRSTAT_STAMINA, 0);
    const std::int32_t bonus = StatsGetUnitStat(unit, kStaminaRegen, 0);
    switch (unit->mode)
    {
    case PLRMODE_STAND:
    case PLRMODE_TOWN_STAND:
        regen = true;
        break;
    case PLRMODE_WALK:
        shift = 9;
        // Outside town a walking player must have more than 255 stamina left to regain any; in
        // town this limit does not apply.
        regen = stamina > 255;
        break;
    case PLRMODE_TOWN_WALK:
        shift = 9;
        regen = true;
        break;
    default:
        // In the other modes stamina comes back only with a bonus of at least 1000 percent.
        regen = bonus >= 1000;
        break;
    }
    const std::int32_t max = StatsGetUnitStat(unit, PLRSTAT_STAMINA_MAX, 0);
    if (!regen || stamina >= max)
        return;
    std::int64_t amount = max >> shift;
    // The bonus is a percentage on top: an amount of 100 with a bonus of 50 becomes 150.
    if (bonus)
        amount += amount * bonus / 100;
    StatsSetUnitStat(unit, PLRSTAT_STAMINA,
                     static_cast<std::int32_t>(std::min<std::int64_t>(stamina + amount, max)), 0);
}

// Base mana per frame: the class refills its maximum over its period, scaled by the
// regeneration percent without overflowing.
std::int64_t sManaAmount(Unit* unit)
{
    if (StatesHasState(unit, kStateNoManaRegen))
        return 0;
    const CharStatsRecord* row = DataTblsGetCharStatsRecord(static_cast<std::int32_t>(unit->classId));
    // -1 tells the caller to leave mana alone, unlike the 0 above, after which the flat mana per
    // frame is still added.
    if (!row)
        return -1;
    // A row value of 120 gives 120 * 25 = 3000 frames; with a maximum of 30000 the base is then 10
    // per frame. The lower limit of 1 below keeps a small maximum from giving no mana at all.
    const std::int64_t period = row->nManaRegen ? std::int64_t{row->nManaRegen} * 25 : kDefaultManaPeriod;
    const std::int64_t base = std::max<std::int64_t>(StatsGetUnitStat9(unit) / period, 1);
    const std::int64_t percent = std::int64_t{StatsGetUnitStat(unit, kManaRegenPercent, 0)} + 100;
    // Large factors are divided by 100 before the multiplication to keep the product small, at the
    // cost of the remainder. In the ordinary case a base of 10 at 150 percent gives 15.
    if (base >= 1048577 && base / 16 > 99)
        return base / 100 * percent;
    if (percent >= 65537 && percent / 16 > 99)
        return percent / 100 * base;
    return base * percent / 100;
}

void sRegenerateMana(Unit* unit)
{
    std::int64_t amount = sManaAmount(unit);
    if (amount < 0)
        return; // a class outside the table
    amount += StatsGetUnitStat(unit, kManaPerFrame, 0);
    const std::int64_t mana = StatsGetUnitStat(unit, kStatMana, 0);
    const std::int64_t max = StatsGetUnitStat9(unit);
    // Tests the mana from before this step, so the recovery ends on the first frame that starts
    // with full mana.
    if (mana >= max && amount > 0)
        sEndRunningList(unit, kStateManaFill);
    // Keeps the result between 0 and the maximum. Mana 90 of 100 with 15 to add gains 10; mana 120
    // of 100 gets an upper bound of -20 and falls to 100. The inner max keeps the upper bound from
    // dropping below the lower one, which std::clamp requires.
    amount = std::clamp(amount, -mana, std::max<std::int64_t>(max - mana, -mana));
    if (amount != 0)
        StatsSetUnitStat(unit, kStatMana, static_cast<std::int32_t>(mana + amount), 0);
}

void sRunEvent(SGAMEDATA* game, Unit* unit, std::uint32_t type, std::uint32_t a, std::uint32_t b)
{
    if (unit && unit->unitType == UNIT_PLAYER)
        PlrModesRunEvent(game, unit, type, a, b);
}
std::uint32_t sTradeStep(SGAMEDATA* g, Unit* u, std::uint32_t, std::uint32_t)
{
    PlrTradeStep(g, u);
    return 1;
}
} // namespace

// Skill, aura, state-skill, overhead-text and trade events join with their subsystems.
const PlayerEventFn PlayerEventTable[15] = {
    sModeEvent, sEndMode, nullptr, PlrModesRegenerate, nullptr, nullptr,    nullptr, nullptr,
    nullptr,    nullptr,  nullptr, sPeriodic,          nullptr, sTradeStep, nullptr,
};

namespace
{
PlayerEventFn sInstalled[15] = {};
}

int PlrModesSetEventHandler(std::uint32_t type, PlayerEventFn handler)
{
    if (type >= 15 || PlayerEventTable[type])
        return 0;
    // A later call for the same type replaces the earlier handler.
    sInstalled[type] = handler;
    return 1;
}

void PlrModesRunEvent(SGAMEDATA* game, Unit* unit, std::uint32_t type, std::uint32_t value1, std::uint32_t value2)
{
    if (type >= 15)
        return;
    // An event with no handler in either table is dropped silently.
    if (PlayerEventFn fn = PlayerEventTable[type] ? PlayerEventTable[type] : sInstalled[type])
        fn(game, unit, value1, value2);
}

std::uint32_t PlrModesModeEvent(SGAMEDATA* game, Unit* unit, std::uint32_t value1, std::uint32_t value2)
{
    // A mode outside the table uses entry 0 instead of reading past its end.
    const std::uint32_t mode = unit && unit->mode < PLRMODE_COUNT ? unit->mode : 0;
    const std::uint32_t result = PlrModeEventTable[mode](game, unit, value1, value2);
    // A result of 2 means that the mode is over, so it is ended in this same event.
    return result == 2 ? PlrModesEndMode(game, unit) : result;
}

std::uint32_t PlrModesEndMode(SGAMEDATA* game, Unit* unit)
{
    // An attack may have emptied a stack or worn a weapon out; so may a skill that wears.
    const SkillsRecord* used = SkillsGetSkillsRow(UnitsGetUsedSkill(unit));
    // Tested while unit->mode still names the mode that has just ended; the switch below starts
    // another one.
    if (unit->mode == PLRMODE_ATTACK1 || unit->mode == PLRMODE_ATTACK2 || unit->mode == kModeThrow ||
        (used && DataTblsSkillHasFlag(used, SKILLS_FLAG_DURABILITY)))
    {
        PlrModesValidateSelectedSkills(game, unit);
        PlrModesDisableExhaustedItems(game, unit);
    }
    switch (unit->mode)
    {
    case PLRMODE_DYING:
        // The end of the death animation leaves the corpse.
        UnitsSetUsedSkill(unit, nullptr);
        PlrModesStartModeXY(game, unit, nullptr, PLRMODE_DEAD, UnitsGetX(unit), UnitsGetY(unit), 1);
        // Set again after the start call, so the unit is dead whatever that call returned.
        unit->mode = PLRMODE_DEAD;
        return 1;
    case PLRMODE_KNOCKBACK:
        // A knockback passes into the get-hit mode before the player becomes neutral.
        return PlrModesStartModeXY(game, unit, nullptr, PLRMODE_GET_HIT, -1, 0, 0);
    default:
        return PlrModesSetNeutral(game, unit, PLRMODE_STAND);
    }
}

std::uint32_t PlrModesRegenerate(SGAMEDATA* game, Unit* unit, std::uint32_t value1, std::uint32_t value2)
{
    // Queued before the death test, so the event goes on for a dead player and regeneration
    // resumes once the unit lives again.
    EventAddUnitEvent(game, unit, PLREVENT_REGENERATE, game->frameCount + 1, value1, value2);
    if (SUnitIsDead(unit))
        return 1;
    sRegenerateLife(unit);
    sRegenerateStamina(unit);
    sRegenerateMana(unit);
    return 1;
}

void PlrModesQueueFirstEvents(SGAMEDATA* game, Unit* unit)
{
    EventAddUnitEvent(game, unit, PLREVENT_REGENERATE, game->frameCount + 1, 0, 0);
    EventAddUnitEvent(game, unit, PLREVENT_PERIODIC, game->frameCount + PLREVENT_FIRST_PERIODIC, 0, 0);
}

void PlrModesInstallEvents() { EventSetClassHandler(EVENT_CLASS_PLAYERS, sRunEvent); }
