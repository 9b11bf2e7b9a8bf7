// Item events on the timed-event wheel and the stat-change callback of players. The wheel's
// item class calls ItemModeRunEvent; the callback runs inside the stat code while an item
// operation changes stats, so nothing here assumes a stat change is silent.
#include "server/items/item_events.h"

#include <algorithm>

#include "model/items/item_data.h"
#include "model/items/item_queries.h"
#include "model/items/item_sockets.h"
#include "model/skills/skill_list.h"
#include "model/stats/stat_chains.h"
#include "model/stats/stat_ids.h"
#include "model/stats/stat_list.h"
#include "model/units/unit.h"
#include "model/units/unit_states.h"
#include "server/game_table.h"
#include "server/items/item_effects.h"
#include "server/item_messages.h"
#include "server/server_units.h"
#include "server/stat_messages.h"
#include "server/timed_events.h"
#include "server/unit_events.h"
#include "tables/items/item_stats.h"
#include "tables/monsters/monsters.h"
#include "tables/skills.h"
#include "tables/states.h"
#include "util/log_thread.h"

namespace
{
// Runs the timed events of items and carries a changed stat on to whatever depends on it. Wheel
// events come in through ItemModeRunEvent, once ItemModeInstallEvents has registered the handler,
// and a replenishing item queues its own next event. Stat changes come in through
// ItemModeStatChangeCallback, which needs the game as its argument; they first add or remove the
// stat's unit events, then adjust current values, skills, states or auras. Work that belongs to
// the skills goes through process-wide hooks, which do nothing while unset.
constexpr std::uint32_t kReplenishPeriod = 2500;
// Life, mana and stamina are kept in 256ths; a smaller old maximum scales from one point.
constexpr std::int32_t kScaleFloor = 256;
// Used when the stat's own row gives no shift: the low 6 bits of the layer are the skill level, 0
// to 63, and the bits above are the skill.
constexpr std::uint32_t kChargedLayerShift = 6;

// A stat's item events run through the skills' event functions, which the skills library
// installs; until then a registered event does nothing when it fires.
ItemStatEventFn sStatEventHook = nullptr;
// Each hook starts null and is tested before its call, so any of them may be left out.
ItemSkillHooks sSkillHooks{};

void sPassiveStates(Unit* unit)
{
    if (sSkillHooks.applyPassiveStates)
        sSkillHooks.applyPassiveStates(unit);
}
void sPetLimit(SGAMEDATA* game, Unit* unit, std::int32_t skill)
{
    if (sSkillHooks.updatePetLimit)
        sSkillHooks.updatePetLimit(game, unit, skill);
}
// Unit events are registered with this function and not with the hook itself, so a hook installed
// later also serves events that already exist.
std::int32_t sStatEvent(SGAMEDATA* game, std::uint8_t kind, Unit* unit, Unit* other, std::int32_t value,
                        std::uint32_t entry, std::uint32_t key)
{
    return sStatEventHook ? sStatEventHook(game, kind, unit, other, value, entry, key) : 0;
}

void sRunWheelEvent(SGAMEDATA* game, Unit* unit, std::uint32_t type, std::uint32_t, std::uint32_t)
{
    ItemModeRunEvent(game, unit, type);
}

// Durability has the first turn. If the item has a durability rate, quantity is not tried, even
// when durability is already full; a broken item skips straight to quantity.
void sReplenish(SGAMEDATA* game, Unit* item)
{
    if (!ItemsTestFlag(item, ITEMFLAG_BROKEN) && ItemsHasDurability(item) &&
        ItemModeReplenishStat(game, item, kStatRepairDurability, kStatDurability,
                              StatsGetUnitStat(item, kStatMaxDurability, 0)) == 1)
        return;
    if (ItemsIsStackable(item))
        ItemModeReplenishStat(game, item, kStatReplenishQuantity, kStatQuantity, ItemsGetMaxStack(item));
}

// Null when the item has no owner id or that player is not in the game.
Unit* sOwnerPlayer(SGAMEDATA* game, Unit* item)
{
    const ItemData* data = ItemsData(item);
    if (!data || data->ownerId == UNIT_NO_ID)
        return nullptr;
    return SUnitFindUnit(game, UNIT_PLAYER, data->ownerId);
}

// Maximum life, mana or stamina changed: the current value keeps its share. In 64-bit
// integers: a character image may hold any value, and the product of two of them does not fit
// an int (nor may a float beyond int's range be converted to one).
void sScaleCurrent(Unit* unit, std::int32_t current, std::int32_t oldMax, std::int32_t newMax)
{
    const std::int32_t value = StatsGetUnitStat(unit, current, 0);
    // A current value below 1 is left alone, so a higher maximum does not bring back a unit whose
    // life is 0.
    if (newMax == oldMax || oldMax < 1 || value < 1)
        return;
    // Life of 5120 out of 10240 with a new maximum of 15360 becomes 7680, still half. With an old
    // maximum of 100 the divisor is 256, so 100 with a new maximum of 512 becomes 200 and not 512.
    const std::int64_t divisor = std::max(oldMax, kScaleFloor);
    const std::int64_t share = std::int64_t{value} * newMax / divisor;
    // The lower bound keeps a shrinking maximum from taking the last point: 256 of 25600 scaled to
    // 50 divides to 0 and is stored as 1. The upper bound is at least 1 too, because std::clamp
    // needs its bounds in order.
    const auto scaled = static_cast<std::int32_t>(std::clamp<std::int64_t>(share, 1, std::max(newMax, 1)));
    StatsSetUnitStat(unit, current, scaled, 0);
}

// Gives the unit an entry for a skill that items grant, and removes the entry once nothing gives
// it a level any more.
void sOwnedSkillChanged(SGAMEDATA* game, Unit* unit, std::int32_t stat, std::int32_t skill, std::int32_t newValue)
{
    if (skill == 0 || !DataTblsGetSkillsRecord(skill) || !unit->skills)
        return;
    if (stat == kStatClassOnlySkill &&
        (unit->unitType != UNIT_PLAYER || static_cast<std::int32_t>(unit->classId) != SkillsGetCharClass(skill)))
        return;
    // A skill the unit never learned gets an entry with base level 0, so the levels from items
    // have something to add to, and the client is told of it.
    if (!SkillsGetSkillById(unit, skill))
    {
        SkillsSetBaseLevel(unit, skill, 0, 0);
        if (GameClient* client = SUnitGetPlayerClient(game, unit))
            SCmdSendSetUnitSkill(client, static_cast<std::uint8_t>(unit->unitType), unit->unitId,
                                 static_cast<std::uint16_t>(skill), 0, 0, 0);
    }
    SkillsApplyPassiveStats(unit, skill);
    sPetLimit(game, unit, skill);
    if (newValue > 0)
        return;
    Skill* record = SkillsGetSkillById(unit, skill);
    // The skill stays while it still has a level from another source, such as points of its own or
    // a second item.
    if (!record || SkillsGetSkillLevel(unit, record, 0) != 0)
        return;
    // Both hands let go of the skill before it is removed, or they would keep a record that is
    // gone.
    if (UnitsGetLeftSkill(unit) == record)
        SkillsSetLeftSkill(unit, 0, UNIT_NO_ID);
    if (UnitsGetRightSkill(unit) == record)
        SkillsSetRightSkill(unit, 0, UNIT_NO_ID);
    SkillsRemoveSkill(unit, skill);
}
} // namespace

void ItemModeInstallEvents() { EventSetClassHandler(EVENT_CLASS_ITEMS, sRunWheelEvent); }

// 1 when the event was handled, 0 when the game or item data is missing or the type is unknown.
int ItemModeRunEvent(SGAMEDATA* game, Unit* item, std::uint32_t eventType)
{
    if (!game || !ItemsData(item))
        return 0;
    switch (eventType)
    {
    case ITEM_EVENT_REPLENISH:
        sReplenish(game, item);
        return 1;
    case ITEM_EVENT_IDLE:
        return 1;
    case ITEM_EVENT_COUNT_DOWN:
        StatsCountDownLists(item, static_cast<std::int32_t>(game->frameCount));
        return 1;
    default:
        // An event of a type items have no handler for is skipped, not fatal.
        LogMessage("Item event of type %u skipped: items have no handler for it", eventType);
        return 0;
    }
}

// Adds one point and queues the next event. 0 means only that the item has no such rate, which
// lets sReplenish try the other stat; a full stat also gives 1.
int ItemModeReplenishStat(SGAMEDATA* game, Unit* item, std::int32_t rateStat, std::int32_t stat,
                          std::int32_t maximum)
{
    const std::int32_t rate = StatsGetUnitStat(item, rateStat, 0);
    if (rate == 0)
        return 0;
    const std::int32_t value = StatsGetUnitStat(item, stat, 0) + 1;
    // The chain of events ends here. With a maximum of 20, the step from 19 to 20 queues one more
    // event, which finds 21 and queues nothing.
    if (value > maximum)
        return 1;
    StatsSetUnitStat(item, stat, value, 0);
    if (Unit* owner = sOwnerPlayer(game, item); owner && SUnitGetPlayerClient(game, owner))
    {
        ItemModeSendItemStat(game, owner, item, stat);
        // A broken item that has something to use again is enabled, but only while its owner has a
        // client here.
        if (value > 0 && ItemsTestFlag(item, ITEMFLAG_BROKEN))
            ItemModeEnableItem(game, owner, item);
    }
    // A higher rate waits less: rate 10 gives 2500 / 10 + 1 = 251 frames, and a very high rate is
    // held to the minimum. A negative rate counts by its size.
    const std::uint32_t wait = std::max(kReplenishPeriod / static_cast<std::uint32_t>(rate < 0 ? -rate : rate) + 1,
                                        ITEM_REPLENISH_MIN_FRAMES);
    EventAddUnitEvent(game, item, ITEM_EVENT_REPLENISH, game->frameCount + wait, 0, 0);
    return 1;
}

void ItemModeSetStatEventHook(ItemStatEventFn fn) { sStatEventHook = fn; }
// The hooks are copied, so the caller's table need not live on; null clears them all.
void ItemModeSetSkillHooks(const ItemSkillHooks* hooks) { sSkillHooks = hooks ? *hooks : ItemSkillHooks{}; }

void ItemModeSendItemStat(SGAMEDATA* game, Unit* owner, Unit* item, std::int32_t stat)
{
    // Flag 1: the client takes the value (with 0 it only refreshes), so a worn, mended or
    // topped-up item shows what the server holds.
    if (GameClient* client = SUnitGetPlayerClient(game, owner); client && item)
        SCmdSendUpdateItemStat(client, item, 1, stat, static_cast<std::uint32_t>(StatsGetUnitStat(item, stat, 0)),
                               0);
}

// The key holds both the stat and its layer, and what the layer means depends on the stat: a
// skill, a state, a class or a packed pair. listOwner may be null.
void ItemModeOnPlayerStatChanged(SGAMEDATA* game, Unit* unit, Unit* listOwner, std::uint32_t key,
                                 std::int32_t oldValue, std::int32_t newValue)
{
    if (!game || !unit)
        return;
    const std::int32_t stat = StatsKeyStat(key);
    const ItemStatCostRecord* row = DataTblsGetItemStatCostRecord(stat);
    if (!row)
        return;
    const std::uint16_t layer = StatsKeyLayer(key);

    // The first event slot decides whether the stat has events at all. They are added once, when
    // none is found under this key, so going from one non-zero value to another adds no
    // duplicates; a value of 0 removes them.
    if (row->wItemEvent[0])
    {
        if (newValue == 0)
            SUnitEventRemove(game, unit, ITEM_STAT_EVENT_ID, key);
        else if (!SUnitEventFind(game, unit, ITEM_STAT_EVENT_ID, key, row->wItemEventFunc[0]))
            for (int i = 0; i < ITEM_STAT_EVENT_COUNT; ++i)
                if (row->wItemEvent[i])
                    SUnitEventAdd(game, unit, static_cast<std::uint8_t>(row->wItemEvent[i]),
                                  row->wItemEventFunc[i], key, sStatEvent, ITEM_STAT_EVENT_ID, key);
    }

    switch (stat)
    {
    case kStatMaxLife:
        sScaleCurrent(unit, kStatLife, oldValue, newValue);
        // Monsters regain life in proportion to the new maximum. 25600 is 100 whole points, and
        // with a regeneration value of 32 that gives 100 * 32 / 16 = 200.
        if (unit->unitType == UNIT_MONSTER)
            if (const MonStatsRecord* mon = DataTblsGetMonStatsRecord(static_cast<std::int32_t>(unit->classId));
                mon && mon->nDamageRegen != 0)
                StatsSetUnitStat(unit, kStatLifeRegen, ((newValue >> 8) * mon->nDamageRegen) >> 4, 0);
        break;
    case kStatMaxMana:
        sScaleCurrent(unit, kStatMana, oldValue, newValue);
        break;
    case kStatMaxStamina:
        sScaleCurrent(unit, kStatStamina, oldValue, newValue);
        break;
    case kStatOwnedSkill:
    case kStatClassOnlySkill:
        sOwnedSkillChanged(game, unit, stat, layer, newValue);
        break;
    case kStatGrantState:
        // The layer is the state's number and is checked against the table before use. The state
        // is switched only when it differs from what the value asks for, but it is marked as
        // changed either way.
        if (layer < DataTblsGetStatesCount())
        {
            const bool has = StatesHasState(unit, layer) != 0;
            if (newValue == 0 && has)
            {
                if (sSkillHooks.removeStateStats)
                    sSkillHooks.removeStateStats(unit, layer, 1);
                StatesSetUnitState(unit, layer, 0);
            }
            else if (newValue != 0 && !has)
            {
                if (sSkillHooks.removeStateStats)
                    sSkillHooks.removeStateStats(unit, layer, 0);
                StatesSetUnitState(unit, layer, 1);
            }
            StatesSetChanged(unit, layer, 1);
        }
        break;
    case kStatCharged:
        if (listOwner && listOwner->unitType == UNIT_ITEM)
        {
            const std::uint32_t shift = row->dwStuff ? row->dwStuff : kChargedLayerShift;
            // With a shift of 6, layer 2565 is skill 40 (2560 / 64) at level 5.
            const std::int32_t skill = layer >> shift;
            const std::int32_t level = layer & ((1 << shift) - 1);
            // Read from the item's own list and not from newValue; the low byte holds the charges
            // left.
            const std::int32_t charges = StatsGetUnitStat(listOwner, kStatCharged, layer) & 0xFF;
            const bool linked = StatsGetOwnerUnitOfList(listOwner, nullptr) == unit;
            // The last argument is true when the charges are used up or the item is no longer
            // linked to this unit.
            SkillsAddOwnedSkill(unit, listOwner->unitId, skill, level, charges, charges == 0 || !linked);
        }
        break;
    case kStatClassSkills:
    case kStatSkillTab:
    {
        // For a skill tab the class is in the bits above the lowest three: layer 17 is class 2.
        // Bonuses for another class change nothing on this player.
        const std::int32_t cls = stat == kStatClassSkills ? layer : layer >> 3;
        if (unit->unitType == UNIT_PLAYER && static_cast<std::int32_t>(unit->classId) == cls)
            sPassiveStates(unit);
        break;
    }
    case kStatElementalSkills:
    case kStatAllSkills:
        sPassiveStates(unit);
        break;
    case kStatItemAura:
        // Any non-zero value starts the aura, also when it only changes level; 0 stops it. The
        // item's id goes along so that auras from different items can be told apart.
        if (newValue != 0 && sSkillHooks.startItemAura)
            sSkillHooks.startItemAura(game, unit, listOwner ? listOwner->unitId : UNIT_NO_ID, layer, newValue);
        else if (newValue == 0 && sSkillHooks.stopItemAura)
            sSkillHooks.stopItemAura(game, unit, listOwner ? listOwner->unitId : UNIT_NO_ID, layer);
        break;
    default:
        break;
    }
}

void ItemModeStatChangeCallback(void* argument, Unit* owner, Unit* source, std::uint32_t key,
                                std::int32_t oldValue, std::int32_t newValue)
{
    ItemModeOnPlayerStatChanged(static_cast<SGAMEDATA*>(argument), owner, source, key, oldValue, newValue);
}
