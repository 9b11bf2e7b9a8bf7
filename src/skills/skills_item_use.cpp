/*
 * Applies what a used item does to its user: cures, timed states, permanent stats, the trade
 * panel, a fixed skill cast, or a scroll or tome spent for a skill. SkillsInstallItemUse hands
 * most of these handlers to the item-use table, and each takes what it needs from the item, its
 * base record or the unit. The cure handler ends by running the timed-state handler, so one item
 * can do both. Timed states share SkillsGetTimedStateList, which keeps a single stat list per
 * state and refreshes it. A handler that returns 0 leaves the item unspent.
 */
#include "skills/skills_item_use.h"

#include "model/paths/dynamic_path.h"
#include "model/units/unit_position.h"
#include "server/unit_messages.h"
#include "skills/skills_item_events.h"

#include <algorithm>

#include "model/items/inventory.h"
#include "model/items/item_calc.h"
#include "model/items/item_data.h"
#include "model/items/item_queries.h"
#include "model/stats/stat_chains.h"
#include "model/stats/stat_ids.h"
#include "model/stats/stat_list.h"
#include "model/units/unit.h"
#include "model/units/unit_position.h"
#include "model/units/unit_states.h"
#include "server/game_table.h"
#include "server/item_messages.h"
#include "server/items/item_use.h"
#include "server/items/item_use_table.h"
#include "proto/pet_trade_fields.h"
#include "server/message_blocks.h"
#include "server/server_units.h"
#include "skills/skills_portals.h"
#include "skills/skills_states.h"
#include "tables/items/item_lists.h"
#include "tables/items/item_stats.h"
#include "tables/items/items.h"
#include "tables/states.h"

namespace
{
// Marks an empty column of the item record, for states as well as stats.
constexpr std::uint16_t kNoStat = 0xFFFF;
constexpr std::uint32_t kPanelObjectClass = 267;
constexpr std::uint32_t kPanelOperateKind = 4;
constexpr std::uint8_t kTradePanelClosed = 17, kTradePanelOpen = 21;

// State 0 counts as none, so the valid range runs from 1 to the table count minus 1.
bool sValidState(std::int32_t state) { return state > 0 && state < DataTblsGetStatesCount(); }

// The callback is cleared first, so that neither unlinking nor freeing can run the state's end
// function. The state bit is cleared even when the unit has no list for it.
void sDropStateList(Unit* unit, std::int32_t state)
{
    if (StatList* list = StatsGetModifierList(unit, static_cast<std::uint32_t>(state)))
    {
        StatsSetCallback(list, nullptr);
        StatsUnlinkList(list);
        StatsFreeList(list);
    }
    StatesSetUnitState(unit, state, 0);
}

void sSendTradeAction(SGAMEDATA* game, Unit* player, std::uint8_t action)
{
    if (GameClient* client = SUnitGetPlayerClient(game, player))
    {
        SCmdQueueFields(client, ProtoTradeAction{action});
    }
}
} // namespace

// Returns null for a bad state, a unit without stats or a failed allocation. A list that already
// exists is returned with its stat values still in it, so a caller wanting fresh values must clear
// them first.
StatList* SkillsGetTimedStateList(SGAMEDATA* game, Unit* unit, std::int32_t state, std::uint32_t expiry)
{
    if (!game || !unit || !unit->stats || !sValidState(state))
        return nullptr;
    StatList* list = StatsGetModifierList(unit, static_cast<std::uint32_t>(state));
    if (!list)
    {
        list = StatsAllocList(unit->pool, SKILLS_LIST_TIMED, static_cast<std::int32_t>(expiry), unit->unitType,
                              unit->unitId);
        if (!list)
            return nullptr;
        StatsSetState(list, static_cast<std::uint32_t>(state));
        StatesSetUnitState(unit, state, 1);
        StatsAddListToUnit(unit, list, 1);
        StatsSetCallback(list, SkillsEndState);
    }
    // Runs for new and reused lists alike. The expire frame is replaced, not added to, so a caller
    // that wants to prolong a state must pass the summed frame.
    StatsSetExpireFrame(list, static_cast<std::int32_t>(expiry));
    SkillsQueueStateExpiry(game, unit, expiry);
    return list;
}

int SkillItemApplyTimedState(SGAMEDATA* game, Unit* unit, Unit* item, Unit*, std::int32_t, std::int32_t,
                             std::int32_t)
{
    const ItemsRecord* record = ItemsGetBaseRecord(item);
    if (!game || !unit || !record)
        return 0;
    // The empty marker becomes -1, which sValidState refuses below.
    const std::int32_t state = record->wState == kNoStat ? -1 : record->wState;
    const std::int32_t length = ItemsEvaluateCalc(unit, 0, record->nLen);
    if (!sValidState(state) || length < 1)
        return 0;
    // Stats of an earlier use go before the new ones are written. The old list is looked up only
    // after this call, so it lends its expire frame only if it is still there.
    SkillsRemoveStateStats(unit, state, 0);
    StatList* old = StatsGetModifierList(unit, static_cast<std::uint32_t>(state));
    // Repeated uses add up. With a list ending at frame 1000 and a length of 250, a use at frame
    // 900 ends at 1250; without a list it ends at 1150.
    const std::int64_t from = old ? std::int64_t{StatsGetExpireFrame(old)} : game->frameCount;
    // The sum is made in 64 bits and capped, because the list stores the frame as a signed 32-bit
    // number.
    const auto expiry = static_cast<std::uint32_t>(std::min<std::int64_t>(from + length, 0x7FFFFFFF));
    StatList* list = SkillsGetTimedStateList(game, unit, state, expiry);
    if (!list)
        return 0;
    for (int i = 0; i < ITEMS_STAT_COUNT; ++i)
    {
        const std::int32_t stat = record->wStat[i];
        // The first empty or out-of-range stat ends the columns, while a value of 0 skips just its
        // own column.
        if (stat == kNoStat || stat >= DataTblsGetItemStatCostCount())
            break;
        const std::int32_t value = ItemsEvaluateCalc(unit, 0, record->nCalc[i]);
        if (value == 0)
            continue;
        // Values go into the state's list, not onto the unit, so they last only as long as the
        // list does.
        StatsSetStatInList(list, stat, value, 0);
        // Filled to the maximum, not beyond it.
        if (stat == SKILLS_STAT_STAMINA_FILL && value > 0 &&
            StatsGetUnitStat(unit, SKILLS_STAT_STAMINA, 0) < StatsGetUnitStat(unit, SKILLS_STAT_STAMINA_MAX, 0))
            StatsSetUnitStat(unit, SKILLS_STAT_STAMINA, StatsGetUnitStat(unit, SKILLS_STAT_STAMINA_MAX, 0), 0);
    }
    return 1;
}

// Succeeds when the record names a valid state to cure, even if the unit was not in it, or when
// the timed state took hold.
int SkillItemCureStates(SGAMEDATA* game, Unit* unit, Unit* item, Unit* target, std::int32_t x, std::int32_t y,
                        std::int32_t skillId)
{
    const ItemsRecord* record = ItemsGetBaseRecord(item);
    if (!unit || !record)
        return 0;
    bool named = false;
    for (std::uint16_t state : {record->wCState1, record->wCState2})
        if (state != kNoStat && sValidState(state))
        {
            sDropStateList(unit, state);
            named = true;
        }
    // Comes after the cures: if the item also grants a state it has just cured, that state starts
    // from the current frame and does not extend the old one.
    const int timed = SkillItemApplyTimedState(game, unit, item, target, x, y, skillId);
    return timed || named ? 1 : 0;
}

int SkillItemOpenPanel(SGAMEDATA* game, Unit* unit, Unit* item, Unit*, std::int32_t, std::int32_t, std::int32_t)
{
    if (!game || !unit || unit->unitType != UNIT_PLAYER || !item)
        return 0;
    std::uint32_t type = 0, id = 0;
    if (SUnitGetOperateRequest(unit, &type, &id))
    {
        // A request already open is replaced only if its target is the panel object. Any other
        // target refuses the use and leaves the request as it was.
        Unit* object = SUnitGetOperateTarget(game, unit);
        if (!object || object->classId != kPanelObjectClass)
            return 0;
        SUnitClearOperateRequest(unit);
        ItemModeRecountItemSkillQuantities(game, unit);
        sSendTradeAction(game, unit, kTradePanelClosed);
    }
    // The new request carries the item's own id, and is set before the client is told to open the
    // panel.
    SUnitSetOperateRequest(unit, kPanelOperateKind, item->unitId);
    sSendTradeAction(game, unit, kTradePanelOpen);
    ItemModeRecountItemSkillQuantities(game, unit);
    // The item is not used up: the panel it opened does its work.
    return 0;
}

int SkillItemAddStatPermanently(SGAMEDATA*, Unit* unit, Unit* item, Unit*, std::int32_t, std::int32_t,
                                std::int32_t)
{
    if (!unit || !item || !ItemsData(item))
        return 0;
    // The item itself says which stat to raise, through its quality index, and by how much. Stat 0
    // is valid here, and a negative amount lowers the stat.
    const auto stat = static_cast<std::int32_t>(ItemsGetQualityIndex(item));
    const std::int32_t amount = StatsGetUnitStat(item, SKILLS_STAT_ITEM_AMOUNT, 0);
    if (stat < 0 || stat >= DataTblsGetItemStatCostCount() || amount == 0)
        return 0;
    StatsAddUnitStat(unit, stat, amount, 0);
    return 1;
}

// The first match in inventory order decides: if it lies neither in the belt nor in a stored
// place, the result is 0 and later items are not tried.
std::int32_t SkillItemUseSpellItem(SGAMEDATA* game, Unit* unit, std::int32_t skillId, std::int32_t)
{
    if (!game || !unit || !unit->inventory)
        return 0;
    for (Unit* item = InventoryGetFirstItem(unit->inventory); item; item = InventoryGetNextItem(item))
    {
        const BooksRecord* book = DataTblsGetBookRecord(ItemsGetSuffix(item, 0));
        if (!book)
            continue;
        // A tome needs at least one charge left, so an empty one is passed over and the search
        // goes on.
        const bool tome = ItemsCheckItemType(item, ITEM_TYPE_BOOK) && book->nBookSkill == skillId &&
                          StatsGetUnitStat(item, kStatQuantity, 0) > 0;
        const bool scroll = ItemsCheckItemType(item, ITEM_TYPE_SCROLL) && book->nScrollSkill == skillId;
        if (!tome && !scroll)
            continue;
        int reason = 0;
        const std::int32_t x = UnitsGetX(item), y = UnitsGetY(item);
        if (item->mode == ITEM_MODE_BELT)
            ItemModeUseBeltItem(game, unit, item->unitId, x, y, &reason, 0);
        else if (item->mode == ITEM_MODE_STORED)
            ItemModeUseInventoryItem(game, unit, item->unitId, x, y, &reason);
        else
            return 0;
        return 1;
    }
    return 0;
}

void SkillsFinishItemUse(SGAMEDATA* game, Unit* player, Unit* item)
{
    if (!game || !player)
        return;
    // The targeting flag is cleared and the cursor update sent even without an item, so the client
    // leaves targeting in either case.
    player->flagsEx &= ~SKILLS_ITEM_TARGETING;
    if (item && ItemModeTransmogrifyItem(game, player, item))
        SUnitQueueSound(player, SKILLS_SOUND_TRANSFORMED, player);
    if (GameClient* client = SUnitGetPlayerClient(game, player))
        SCmdSendItemCursorUpdate(client, nullptr, -1, 1, 0, -1);
}

int SkillItemCastOnTarget(SGAMEDATA* game, Unit* unit, Unit*, Unit*, std::int32_t, std::int32_t, std::int32_t)
{
    if (!game || !unit)
        return 0;
    // A target unit wins over a point. The path's target point is read only when there is no such
    // unit.
    if (Unit* target = SUnitGetActionTarget(game, unit))
        return SkillItemCastSkillOnUnit(unit, SKILLS_ITEM_CAST_SKILL, 1, target, 0) ? 1 : 0;
    const DynamicPath* path = UnitsGetPath(unit);
    if (!path)
        return 0;
    return SkillItemCastSkillAtXY(unit, SKILLS_ITEM_CAST_SKILL, 1, PathGetTargetX(path), PathGetTargetY(path), 0)
               ? 1
               : 0;
}

int SkillItemCastAtPoint(SGAMEDATA* game, Unit* unit, Unit*, Unit*, std::int32_t x, std::int32_t y, std::int32_t)
{
    if (!game || !unit)
        return 0;
    return SkillItemCastSkillAtXY(unit, SKILLS_ITEM_CAST_SKILL, 1, x, y, 0) ? 1 : 0;
}

void SkillsInstallItemUse(bool on)
{
    // Starts out empty, so rows not assigned below stay unset. Switching off passes null in place
    // of a table.
    ItemUseSkillHooks hooks{};
    if (on)
    {
        hooks.rows[ITEMUSE_TOWN_PORTAL] = SkillItemTownPortal;
        hooks.rows[ITEMUSE_CURE_STATES] = SkillItemCureStates;
        hooks.rows[ITEMUSE_OPEN_PANEL] = SkillItemOpenPanel;
        hooks.rows[ITEMUSE_ADD_STAT] = SkillItemAddStatPermanently;
        hooks.rows[ITEMUSE_TIMED_STATE] = SkillItemApplyTimedState;
        hooks.rows[ITEMUSE_CAST_ON_TARGET] = SkillItemCastOnTarget;
        hooks.rows[ITEMUSE_CAST_AT_POINT] = SkillItemCastAtPoint;
        hooks.timedStateList = SkillsGetTimedStateList;
    }
    ItemUseSetSkillHooks(on ? &hooks : nullptr);
}
