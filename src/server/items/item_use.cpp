/*
 * Carries out what a player does with held items: using them from the grid or belt, applying one
 * to another, identifying, transmogrifying, refilling charges and adding scrolls to a tome. A use
 * runs SkillItemUseItem first and takes its cost afterwards; an inventory item which that call
 * does not take goes on to sUseByCode. Books and scrolls also feed a quantity in the player's
 * skill record, kept apart from the item's own quantity stat, so a change to a tome's count has to
 * be matched by one to the skill. Whatever is needed from an item must be read before the call
 * that destroys it.
 */
#include "server/items/item_use.h"

#include <algorithm>

#include "levels/dungeon.h"
#include "model/items/inventory.h"
#include "model/items/item_data.h"
#include "model/items/item_props.h"
#include "model/items/item_queries.h"
#include "model/items/item_requirements.h"
#include "model/items/item_sockets.h"
#include "model/players/player_data.h"
#include "model/skills/skill_list.h"
#include "model/stats/stat_ids.h"
#include "model/stats/stat_list.h"
#include "model/units/unit.h"
#include "model/units/unit_position.h"
#include "model/units/unit_states.h"
#include "model/paths/line_trace.h"
#include "model/items/inventory_fit.h"
#include "model/units/unit_static_position.h"
#include "platform/byte_order.h"
#include "server/combat/combat_hooks.h"
#include "server/game_table.h"
#include "server/items/belt.h"
#include "server/items/floor_items.h"
#include "server/items/item_create.h"
#include "server/items/item_effects.h"
#include "server/item_messages.h"
#include "server/items/item_ops_common.h"
#include "server/items/item_placement.h"
#include "server/items/item_use_table.h"
#include "proto/ui_fields.h"
#include "server/message_blocks.h"
#include "server/server_units.h"
#include "server/stat_messages.h"
#include "tables/items/item_lists.h"
#include "tables/items/item_stats.h"
#include "tables/items/items.h"
#include "tables/quest_record.h"
#include "tables/skills.h"
#include "util/excel_index.h"
#include "util/log_thread.h"

namespace
{
constexpr std::int32_t kTypeKey = 41;
constexpr std::int32_t kDeadState = 7;
constexpr std::uint16_t kSoundRefused = 19, kSoundIdentified = 6;
constexpr std::uint32_t kPendingStreamed = 0x100000;

void sReason(int* out, int value)
{
    if (out)
        *out = value;
}

std::int32_t sQuantity(Unit* item) { return StatsGetUnitStat(item, ITEM_STAT_QUANTITY, 0); }

GameClient* sClient(Unit* unit) { return unit ? SUnitGetPlayerClient(unit->game, unit) : nullptr; }

// Reads the quantity at the moment of sending, so it must be called after the stat has been set.
void sSendQuantity(Unit* item, Unit* owner)
{
    if (GameClient* client = sClient(owner))
        SCmdSendUpdateItemStat(client, item, 0, ITEM_STAT_QUANTITY, static_cast<std::uint32_t>(sQuantity(item)),
                               0);
}

void sSendConsumed(Unit* player, Unit* item)
{
    if (GameClient* client = sClient(player))
        SCmdSendItemConsumed(client, item);
}

bool sCode(Unit* item, const char* code) { return ItemsGetCode(item) == ExcelMakeCode(code); }

bool sTome(Unit* item) { return ItemsCheckItemType(item, ITEM_TYPE_BOOK) != 0; }

// The unit's record of a skill, and the message that carries its quantity.
void sSendSkillQuantity(Unit* unit, std::int32_t skillId, Skill* skill)
{
    GameClient* client = sClient(unit);
    if (!client)
        return;
    // The message carries the quantity in one byte. A count of 300 is shown as 255 while the skill
    // record keeps 300.
    const std::int32_t q = std::clamp(SkillsGetQuantity(skill), 0, 255);
    SCmdSendSetSkillQuantity(client, static_cast<std::uint8_t>(unit->unitType), unit->unitId,
                             static_cast<std::uint16_t>(skillId), static_cast<std::uint8_t>(q),
                             StatesHasState(unit, kDeadState) ? 1 : 0);
}

// A skill whose last use went leaves the hands that held it.
void sResetHands(Unit* unit, std::int32_t skillId, bool left)
{
    if (!unit->skills)
        return;
    // Skill 0 takes the place of the lost skill. The right hand is always checked; the left one
    // only when the caller asks, which ItemModeChangeItemSkillQuantity does and
    // ItemModeDecrementSkillQuantity does not.
    if (Skill* right = SkillsListGetRight(unit->skills); right && SkillsGetSkillId(right) == skillId)
        SkillsSetRightSkill(unit, 0, UNIT_NO_ID);
    if (left)
        if (Skill* l = SkillsListGetLeft(unit->skills); l && SkillsGetSkillId(l) == skillId)
            SkillsSetLeftSkill(unit, 0, UNIT_NO_ID);
}

// The use skill drops by one when the player has it (used-up items of every kind).
void sUseSkillQuantity(Unit* player, Unit* item)
{
    // The skill is found from the item, so this has to run before the item is destroyed. Items
    // that are neither books nor scrolls give -1 and change nothing.
    const std::int32_t skill = ItemModeGetUseSkill(item);
    if (skill >= 0 && SkillsGetSkillById(player, skill))
        ItemModeDecrementSkillQuantity(player, skill);
}

// One use of a tome: its count drops (never below 0) and the client is told.
void sTakeTomeUse(Unit* player, Unit* tome)
{
    StatsSetUnitStat(tome, ITEM_STAT_QUANTITY, std::max(0, sQuantity(tome) - 1), 0);
    sSendQuantity(tome, player);
}

const QuestRecord* sQuests(SGAMEDATA* game, Unit* player)
{
    PlayerData* data = UnitsGetTypeData(player);
    // The difficulty is checked before it is used as an index; a value out of range gives null, as
    // missing player data does.
    return data && game->difficulty < PLAYER_DIFFICULTIES ? data->quests[game->difficulty] : nullptr;
}

void sSendQuestState(Unit* player, std::uint8_t quest)
{
    GameClient* client = sClient(player);
    if (!client)
        return;
    SCmdQueueFields(client, ProtoQuestState{quest, 2, 0, 0});
}

// The quest items that raise a stat once their quest flag allows it; the item stays when
// the flag is not set.
int sQuestStatItem(SGAMEDATA* game, Unit* player, Unit* item, unsigned quest, std::int32_t stat,
                   std::int32_t amount, std::uint8_t message)
{
    // Gives 1 for a refusal as well as for a reward, because 0 would tell the caller that the item
    // was not handled.
    ItemModeClearRequestFlags(player);
    PlayerData* data = UnitsGetTypeData(player);
    QuestRecord* q = data && game->difficulty < PLAYER_DIFFICULTIES ? data->quests[game->difficulty] : nullptr;
    if (!q || !QuestRecordTestFlag(q, quest, 5))
    {
        ItemOpsQueueSound(game, player, kSoundRefused);
        return 1;
    }
    // Clearing the flag uses up the permission, so a second item of the same kind is refused until
    // the flag is set again.
    QuestRecordClearFlag(q, quest, 5);
    StatsAddUnitStat(player, stat, amount, 0);
    sSendQuestState(player, message);
    ItemModeConsumeInventoryItem(game, player, item);
    return 1;
}

// What an item that the item-use table does not take does by its code. The stat and skill
// reset and the third quest reward need the skills and quests of the server: until then
// they are not used.
int sUseByCode(SGAMEDATA* game, Unit* player, Unit* item)
{
    if (sCode(item, "xyz "))
        return sQuestStatItem(game, player, item, 20, kStatMaxLife, 5120, 18);
    if (sCode(item, "ass "))
        return sQuestStatItem(game, player, item, 9, kStatSkillPoints, 1, 8);
    if (sCode(item, "tr2 "))
    {
        const QuestRecord* q = sQuests(game, player);
        // Flag 8 set with flag 7 clear gives 0, the same answer as for an unknown item. Every
        // other state is a refusal with a sound, and in neither case is the item used up.
        if (q && QuestRecordTestFlag(q, 37, 8) && !QuestRecordTestFlag(q, 37, 7))
            return 0;
        ItemModeClearRequestFlags(player);
        ItemOpsQueueSound(game, player, kSoundRefused);
        return 1;
    }
    return 0;
}

// Removes a used-up belt item and closes its column.
void sConsumeBelt(SGAMEDATA* game, Unit* player, Unit* item)
{
    // The slot is stored in the item's x position and must be read before the item is destroyed,
    // since closing the column needs it afterwards.
    const std::int32_t slot = static_cast<std::int32_t>(UnitsGetStaticX(item));
    ItemModeConsumeBeltItem(game, player, item);
    ItemModeCompactBeltColumn(game, player, slot);
}

// The mode alone is not enough: the slot the item names must also hold this very item in this
// player's belt.
bool sInBelt(Unit* player, Unit* item)
{
    return item->mode == ITEM_MODE_BELT &&
           InventoryGetBeltItem(player->inventory, static_cast<std::int32_t>(UnitsGetStaticX(item))) == item;
}
// The item the player uses by itself: held, no cursor item, usable, in the grid or the
// belt as asked. Null when refused.
Unit* sUsable(SGAMEDATA* game, Unit* player, std::uint32_t itemId, int* outReason, bool belt)
{
    // The reason starts at 0 and becomes 1 when the item is not held, is in the wrong place or
    // cannot be used. An occupied cursor refuses with the reason still 0.
    sReason(outReason, 0);
    if (!game || !player || !player->inventory)
        return nullptr;
    ItemModeClearRequestFlags(player);
    Unit* item = ItemOpsHeldItem(game, player, itemId);
    if (!item)
    {
        sReason(outReason, 1);
        return nullptr;
    }
    if (ItemOpsCursorItem(player))
        return nullptr;
    if (!(belt ? sInBelt(player, item) : item->mode == ITEM_MODE_STORED) || !ItemsIsUseable(item))
    {
        sReason(outReason, 1);
        return nullptr;
    }
    return item;
}
} // namespace

// A book and a scroll find their books row by suffix, and the row names one skill for each of the
// two. The result is -1 for any other item, a missing row or a skill outside the skills table, so
// callers need only test for a negative value.
std::int32_t ItemModeGetUseSkill(Unit* item)
{
    if (!ItemsGetBaseRecord(item))
        return -1;
    const bool tome = sTome(item);
    if (!tome && !ItemsCheckItemType(item, ITEM_TYPE_SCROLL))
        return -1;
    const BooksRecord* book = DataTblsGetBookRecord(ItemsGetSuffix(item, 0));
    if (!book)
        return -1;
    const std::int32_t skill = tome ? book->nBookSkill : book->nScrollSkill;
    return skill >= 0 && skill < DataTblsGetSkillsCount() ? skill : -1;
}

std::int32_t ItemModeGetQuantitySkill(Unit* item) { return ItemModeGetUseSkill(item); }

void ItemModeConsumeInventoryItem(SGAMEDATA* game, Unit* player, Unit* item)
{
    if (!game || !player || !item)
        return;
    // The client is told while the item still exists, and tellOwner is 0 below so that it does not
    // hear of the removal twice.
    if (GameClient* client = sClient(player))
        SCmdSendItemActionOwned(client, player, item, ITEM_ACTION_TAKEN, ITEM_EXTRA_LEAVING);
    ItemModeDestroyInventoryItem(game, player, item, 0);
}

int ItemModeUseInventoryItem(SGAMEDATA* game, Unit* player, std::uint32_t itemId, std::int32_t x, std::int32_t y,
                             int* outReason)
{
    Unit* item = sUsable(game, player, itemId, outReason, false);
    // An empty tome is refused before its skill runs. A tome with one use left passes, drops to 0
    // and stays in the grid, and the next request stops here.
    if (!item || (sTome(item) && sQuantity(item) < 1) || SUnitIsEngagedWithPlayer(game, player))
        return 0;
    if (!SkillItemUseItem(game, player, item, item, x, y))
        return sUseByCode(game, player, item);
    if (sTome(item))
    {
        // A use is paid for even by a tome whose books row names no skill.
        if (sQuantity(item) < 1)
            return 1;
        sTakeTomeUse(player, item);
        sSendConsumed(player, item);
        sUseSkillQuantity(player, item);
        return 1;
    }
    // The skill's count drops first, because it is looked up through the item that the last step
    // destroys.
    sUseSkillQuantity(player, item);
    ItemModeClearRequestFlags(player);
    ItemModeConsumeInventoryItem(game, player, item);
    return 1;
}

int ItemModeUseBeltItem(SGAMEDATA* game, Unit* player, std::uint32_t itemId, std::int32_t x, std::int32_t y,
                        int* outReason, int onHireling)
{
    Unit* item = sUsable(game, player, itemId, outReason, true);
    if (!item || SUnitIsEngagedWithPlayer(game, player))
        return 0;
    // A hireling may receive the effect, but the item and the skill count are the player's in
    // either case. Without the hook or a hireling, the player stays the user.
    Unit* user = player;
    if (onHireling && game->expansion)
    {
        if (!ItemsCheckItemType(item, 76) && !ItemsCheckItemType(item, 81) && !ItemsCheckItemType(item, 80))
            return 0;
        if (auto find = CombatGetHooks().findPet)
            if (Unit* hireling = find(game, player, 7))
                user = hireling;
    }
    if (!SkillItemUseItem(game, user, item, item, x, y))
        return 0;
    sUseSkillQuantity(player, item);
    ItemModeClearRequestFlags(player);
    sConsumeBelt(game, player, item);
    return 1;
}

int ItemModeApplyItemToItem(SGAMEDATA* game, Unit* player, std::uint32_t targetId, std::uint32_t usedId,
                            int* outReason)
{
    sReason(outReason, 0);
    if (!game || !player || !player->inventory)
        return 0;
    Unit* used = ItemOpsHeldItem(game, player, usedId);
    if (!used)
    {
        sReason(outReason, 1);
        return 0;
    }
    Unit* target = ItemOpsHeldItem(game, player, targetId);
    if (!target || target == used)
    {
        ItemModeClearRequestFlags(player);
        return 0;
    }
    const bool belt = used->mode == ITEM_MODE_BELT;
    // A used item comes from the grid, or from the belt if it is a scroll. Other belt items go
    // through ItemModeUseBeltItem.
    if ((belt && !ItemsCheckItemType(used, ITEM_TYPE_SCROLL)) || (!belt && used->mode != ITEM_MODE_STORED))
    {
        sReason(outReason, 1);
        return 0;
    }
    if (SUnitIsEngagedWithPlayer(game, player) || ItemOpsCursorItem(player))
        return 0;
    // Only items in the grid or worn are targets; anything else uses nothing up.
    if (target->mode != ITEM_MODE_STORED && target->mode != ITEM_MODE_WORN)
    {
        ItemModeClearRequestFlags(player);
        return 0;
    }
    // An empty tome has no effect, yet the client is still told that the use is over.
    if (sTome(used) && sQuantity(used) < 1)
    {
        ItemModeClearRequestFlags(player);
        sSendConsumed(player, used);
        return 0;
    }
    // A use that fails takes no cost, but the request counts as handled and gives 1.
    if (!SkillItemUseItem(game, player, used, target, 0, 0))
        return 1;
    const bool validSkill = ItemModeGetUseSkill(used) >= 0;
    // The belt case comes first because removing a belt item must also close its column, which the
    // general removal at the end does not do.
    if (belt)
    {
        sUseSkillQuantity(player, used);
        sConsumeBelt(game, player, used);
    }
    else if (sTome(used) && validSkill)
    {
        sTakeTomeUse(player, used);
        sUseSkillQuantity(player, used);
        sSendConsumed(player, used);
    }
    else
    {
        sUseSkillQuantity(player, used);
        ItemModeConsumeInventoryItem(game, player, used);
    }
    ItemModeClearRequestFlags(player);
    return 1;
}

void ItemModeSetIdentified(SGAMEDATA* game, Unit* item, Unit* unit)
{
    if (!item)
        return;
    ItemsSetFlag(item, ITEMFLAG_IDENTIFIED, 1);
    // Only a stored item that passes this test has its effects applied at once. In other cases,
    // and with a null unit, just the flag is set.
    if (unit && item->mode == ITEM_MODE_STORED && ItemsIsUsableType13(item, unit))
    {
        ItemModeApplyItemEffects(game, item, unit, 0);
        ItemModeRefreshItems(game, unit, 1);
        UnitsSetInventoryChanged(unit, 1);
    }
}

void ItemModeIdentifyItem(SGAMEDATA* game, Unit* unit, Unit* item)
{
    // An item that is already identified is left alone, so a repeated request causes neither
    // another message nor another sound.
    if (!unit || !item || !unit->inventory || ItemsTestFlag(item, ITEMFLAG_IDENTIFIED))
        return;
    if (ItemsTestActionFlag(item, kPendingStreamed))
    {
        LogMessage("Items: item %u is not identified while it is being sent", item->unitId);
        return;
    }
    ItemModeSetIdentified(game, item, unit);
    // The changed flag and the list entry work together: the sender reaches the item through the
    // list, and when no pending mark applies, the flag makes it send a refresh.
    ItemsSetFlag(item, ITEMFLAG_CHANGED, 1);
    ItemsSetFlag(item, ITEMFLAG_REQS_UNMET, 0);
    InventoryAddChangedItem(unit->inventory, item);
    UnitsSetInventoryChanged(unit, 1);
    ItemOpsQueueSound(game, unit, kSoundIdentified);
}

int ItemModeUseKey(SGAMEDATA* game, Unit* unit)
{
    if (!game || !unit || !unit->inventory)
        return 0;
    ItemModeClearRequestFlags(unit);
    Unit* key = nullptr;
    // Takes the first stored key on page 0; keys on other pages or on the cursor do not count.
    for (Unit* it = InventoryGetFirstItem(unit->inventory); it && !key; it = InventoryGetNextItem(it))
        if (ItemsCheckItemType(it, kTypeKey) && it->mode == ITEM_MODE_STORED && ItemsGetInvPage(it) == 0)
            key = it;
    if (!key)
        return 0;
    // A stack of 12 drops to 11 and the client gets the new count. A count of 1 or less removes
    // the whole item, so no key is left with quantity 0.
    if (sQuantity(key) - 1 < 1)
        ItemModeConsumeInventoryItem(game, unit, key);
    else
    {
        StatsSetUnitStat(key, ITEM_STAT_QUANTITY, sQuantity(key) - 1, 0);
        sSendQuantity(key, unit);
    }
    return 1;
}

int ItemModeRefillItemCharges(SGAMEDATA* game, Unit* owner, Unit* item)
{
    if (!game || !item || item->unitType != UNIT_ITEM)
        return 0;
    StatEntry entries[64];
    const std::int32_t n = StatsGetUnitStatLayers(item, ITEM_STAT_CHARGED_SKILL, entries, 64);
    const int bits = DataTblsGetStatParamBits();
    const std::uint32_t mask = DataTblsGetStatParamMask();
    GameClient* client = owner && owner->unitType == UNIT_PLAYER ? sClient(owner) : nullptr;
    int refilled = 0;
    for (std::int32_t i = 0; i < n; ++i)
    {
        // The low byte holds the charges left and the next byte the maximum. A value of 0x0A03
        // means 3 of 10, so the entry needs refilling; 0x0A0A is full and is skipped. The entries
        // are copies, so the item's stats may change during the loop.
        const std::int32_t value = entries[i].value, maximum = (value >> 8) & 0xFF;
        if ((value & 0xFF) >= maximum)
            continue;
        // The layer packs two numbers, split by the table's bit count. With 6 bits and a mask of
        // 63, layer 2500 gives 39 above and 4 below.
        const std::uint32_t layer = entries[i].key & 0xFFFF;
        if (!ItemModsSetSkillStat(item, static_cast<std::int32_t>(layer >> bits),
                                  static_cast<std::int32_t>(layer & mask), maximum))
            continue;
        refilled = 1;
        if (client)
            SCmdSendUpdateItemStat(client, item, 0, ITEM_STAT_CHARGED_SKILL,
                                   static_cast<std::uint32_t>((value & ~0xFF) | maximum), layer);
    }
    return refilled;
}

int ItemModeTransmogrifyItem(SGAMEDATA* game, Unit* player, Unit* item)
{
    if (!game || !player || !player->inventory || !item || item->unitType != UNIT_ITEM)
        return 0;
    const ItemsRecord* record = ItemsGetBaseRecord(item);
    // The record must allow the change, and the item must lie stored in this player's own
    // inventory; worn, belt and cursor items give 0.
    if (!record || !record->nTransmogrify || item->mode != ITEM_MODE_STORED ||
        !InventoryContainsItem(player->inventory, item))
        return 0;
    const std::int32_t newClass = DataTblsGetItemIndexFromCode(record->dwTMogType);
    if (newClass < 0)
    {
        LogMessage("Items: item %u transmogrifies into an unknown item", item->unitId);
        return 0;
    }
    // Read before the item is unlinked. The new item tries x and y first, and the old one returns
    // to them on its page if the change fails.
    const std::int32_t x = static_cast<std::int32_t>(UnitsGetStaticX(item));
    const std::int32_t y = static_cast<std::int32_t>(UnitsGetStaticY(item));
    const std::uint8_t page = ItemsGetInvPage(item);
    ItemCreateParams params{};
    params.game = game;
    // This points into the old item, so that item has to stay alive until the new one has been
    // created.
    params.seed = &item->seed;
    params.itemLevel = std::max<std::int32_t>(1, static_cast<std::int32_t>(ItemsGetItemLevel(item)));
    params.itemClass = newClass;
    // ItemModePlaceInInventory accepts only items in cursor mode, so the new one is created in it
    // although it never becomes the cursor item.
    params.mode = ITEM_MODE_CURSOR;
    params.x = static_cast<std::uint32_t>(x);
    params.y = static_cast<std::uint32_t>(y);
    params.createFlag = 1;
    params.itemVersion = game->itemVersion;
    params.quality = ITEM_QUALITY_NORMAL;
    params.unitSeed = item->initSeed;
    params.itemSeed = ItemsGetInitSeed(item);
    Unit* made = ItemsCreateItem(game, &params, 1);
    if (!made)
    {
        LogMessage("Items: item %u could not be transmogrified", item->unitId);
        return 0;
    }
    std::int32_t quantity = 0;
    if (record->nTMogMin > 0 && record->nTMogMax > 0)
    {
        // Bounds of 5 and 10 give a span of 5, and a remainder of 3 then gives a quantity of 8.
        // Equal bounds give the minimum without a draw from the player's seed. If either bound is
        // not positive, the quantity stays 0.
        const std::int32_t span = record->nTMogMax - record->nTMogMin;
        quantity = record->nTMogMin + (span > 0 ? static_cast<std::int32_t>(SeedStep(&player->seed) % span) : 0);
    }
    StatsSetUnitStat(made, ITEM_STAT_QUANTITY, quantity, 0);
    // The placement below reads its target page from the item, so the page is set first.
    ItemsSetInvPage(made, 0);
    // The old item gives up its cells for the new one and returns to them when the new one
    // finds no place at all.
    InventoryUnlinkItem(item);
    const std::uint32_t id = made->unitId;
    // The old cells are tried first, then any free spot on the page. The second call is made only
    // when the first one fails, for instance because the new item is larger.
    bool placed = ItemModePlaceInInventory(__FILE__, __LINE__, game, player, id, x, y, 0, 1, nullptr) == 1 ||
                  ItemModePlaceInInventory(__FILE__, __LINE__, game, player, id, 0, 0, 1, 1, nullptr) == 1;
    if (!placed)
        if (DungeonRoom* room = UnitsGetRoom(player))
        {
            const CollisnPoint at{UnitsGetX(player), UnitsGetY(player)};
            CollisnPoint spot{};
            // The floor is the last choice. An item that ends up in floor mode counts as placed
            // whatever the call returned, so it is not removed below while it lies there.
            if (DungeonRoom* spotRoom = ItemsFindFloorPosition(room, &at, &spot, 1, 0))
                placed = ItemsPlaceItemOnFloor(game, player, made, spotRoom, spot.x, spot.y) != 0 ||
                         made->mode == ITEM_MODE_FLOOR;
        }
    if (!placed)
    {
        const std::int32_t layout = UnitsGetInventoryRecordIndex(player, page, game->expansion != 0);
        InventoryPlaceItemAt(player->inventory, item, x, y, layout, 0, page);
        ItemsRemoveItem(game, made);
        LogMessage("Items: the transmogrified item %u found no place; the old one stays", id);
        return 0;
    }
    // The old item is destroyed only now that the new one has a place, so up to here a failure can
    // still bring it back.
    ItemModeConsumeInventoryItem(game, player, item);
    return 1;
}

// There is no upper limit here, so a caller has to compare with the tome's maximum first, as
// ItemModeAddScrollToTome does. The skill's count grows by the same amount to stay in step with
// the tome.
void ItemModeAddToTome(SGAMEDATA*, Unit* player, Unit* tome, std::int32_t amount)
{
    if (!tome)
        return;
    StatsSetUnitStat(tome, ITEM_STAT_QUANTITY, sQuantity(tome) + amount, 0);
    sSendQuantity(tome, player);
    ItemModeAddSkillQuantity(player, tome, amount);
}

int ItemModeAddScrollToTome(SGAMEDATA* game, Unit* player, std::uint32_t scrollId, std::uint32_t tomeId,
                            int* outReason)
{
    sReason(outReason, 0);
    if (!game || !player || !player->inventory)
        return 0;
    ItemModeClearRequestFlags(player);
    Unit* scroll = SUnitFindUnit(game, UNIT_ITEM, scrollId);
    if (!scroll || !ItemsData(scroll))
    {
        sReason(outReason, 1);
        return 0;
    }
    // The scroll is the player's cursor item or lies on the floor; the tome is in its grid.
    const bool onCursor = scroll->mode == ITEM_MODE_CURSOR && scroll == ItemOpsCursorItem(player);
    // A floor item must be in a room and have no holder, which keeps out a scroll that some
    // inventory still claims.
    const bool onFloor = scroll->mode == ITEM_MODE_FLOOR && UnitsGetRoom(scroll) && !ItemsData(scroll)->holder;
    Unit* tome = ItemOpsHeldItem(game, player, tomeId);
    if ((!onCursor && !onFloor) || !ItemsCheckItemType(scroll, ITEM_TYPE_SCROLL) || !tome ||
        tome->mode != ITEM_MODE_STORED || !sTome(tome))
    {
        sReason(outReason, 1);
        return 0;
    }
    // The suffix selects the books row, so only a scroll of the tome's own kind fits. A tome at 19
    // of 20 takes one more; at 20 it refuses, with the reason left at 0 and the scroll untouched.
    if (ItemsGetSuffix(scroll, 0) != ItemsGetSuffix(tome, 0) || sQuantity(tome) >= ItemsGetMaxStack(tome))
        return 0;
    ItemModeAddToTome(game, player, tome, 1);
    if (onCursor)
        ItemModeDestroyCursorItem(game, player, scroll);
    else
    {
        // The room is taken from the scroll, so this step must come before the scroll is removed.
        DungeonAddRoomUnitRef(UnitsGetRoom(scroll), UNIT_ITEM, scroll->unitId);
        scroll->flags &= ~ITEM_UNITFLAG_ON_FLOOR;
        ItemsRemoveItem(game, scroll);
    }
    return 1;
}

void ItemModeDecrementSkillQuantity(Unit* unit, std::int32_t skillId)
{
    Skill* skill = unit ? SkillsGetSkillById(unit, skillId) : nullptr;
    if (!skill)
        return;
    // The count stops at 0. The skill record stays even then; the skill only leaves the right
    // hand.
    const std::int32_t q = std::max(0, SkillsGetQuantity(skill) - 1);
    SkillsSetQuantity(skill, q);
    if (q == 0)
        sResetHands(unit, skillId, false);
    sSendSkillQuantity(unit, skillId, skill);
}

void ItemModeChangeItemSkillQuantity(Unit* unit, Unit* item, int add)
{
    if (!unit || !item)
        return;
    const std::int32_t skillId = ItemModeGetQuantitySkill(item);
    if (skillId < 0)
        return;
    std::int32_t amount = sQuantity(item);
    // A tome without uses adds nothing, while a scroll with no quantity stat counts as one.
    if (amount <= 0)
    {
        if (sTome(item))
            return;
        amount = 1;
    }
    Skill* skill = SkillsGetSkillById(unit, skillId);
    std::int32_t q = 0;
    if (add)
    {
        // Learning the skill's point cost belongs to the skills of the server; a book
        // skill is granted by its items alone.
        if (!skill)
            skill = SkillsAddSkillRecord(unit, skillId);
        else
            q = SkillsGetQuantity(skill);
        // A skill record that was just added starts from 0, so its count becomes exactly the
        // item's amount; an existing one keeps its count and grows by it.
        q += amount;
    }
    else if (skill)
        q = std::max(0, SkillsGetQuantity(skill) - amount);
    // Null here means that there was nothing to take from, or that no record could be added.
    if (!skill)
        return;
    SkillsSetQuantity(skill, q);
    sSendSkillQuantity(unit, skillId, skill);
    if (q == 0)
        sResetHands(unit, skillId, true);
}

void ItemModeAddItemSkillQuantity(Unit* unit, Unit* item)
{
    if (unit && unit->unitType == UNIT_PLAYER)
        ItemModeChangeItemSkillQuantity(unit, item, 1);
}

void ItemModeRemoveItemSkillQuantity(Unit* unit, Unit* item)
{
    if (unit && unit->unitType == UNIT_PLAYER)
        ItemModeChangeItemSkillQuantity(unit, item, 0);
}

// A negative amount lowers the count, but not below 0. A skill the unit does not have is not added
// here, unlike in ItemModeChangeItemSkillQuantity.
void ItemModeAddSkillQuantity(Unit* unit, Unit* item, std::int32_t amount)
{
    const std::int32_t skillId = ItemModeGetQuantitySkill(item);
    Skill* skill = unit && skillId >= 0 ? SkillsGetSkillById(unit, skillId) : nullptr;
    if (!skill)
        return;
    SkillsSetQuantity(skill, std::max(0, SkillsGetQuantity(skill) + amount));
    sSendSkillQuantity(unit, skillId, skill);
}

// The hands are left alone even though the count is 0, because ItemModeRecountItemSkillQuantities
// adds the counts up again right after; a reset here would take a skill still in use out of the
// hand.
void ItemModeResetItemSkillQuantity(Unit* unit, Unit* item)
{
    const std::int32_t skillId = ItemModeGetQuantitySkill(item);
    Skill* skill = unit && skillId >= 0 ? SkillsGetSkillById(unit, skillId) : nullptr;
    if (!skill)
        return;
    SkillsSetQuantity(skill, 0);
    sSendSkillQuantity(unit, skillId, skill);
}

void ItemModeRecountItemSkillQuantities(SGAMEDATA*, Unit* unit)
{
    if (!unit || !unit->inventory)
        return;
    // Resetting and adding need separate passes. Two tomes of one skill with 12 and 5 uses add up
    // to 17, but in a single pass the second reset would wipe out the first 12 and leave 5. The
    // reset covers every page and the adding only page 0, so items on other pages do not count.
    for (Unit* it = InventoryGetFirstItem(unit->inventory); it; it = InventoryGetNextItem(it))
        if (it->mode == ITEM_MODE_STORED)
            ItemModeResetItemSkillQuantity(unit, it);
    for (Unit* it = InventoryGetFirstItem(unit->inventory); it; it = InventoryGetNextItem(it))
        if (it->mode == ITEM_MODE_STORED && ItemsGetInvPage(it) == 0)
            ItemModeAddItemSkillQuantity(unit, it);
}
