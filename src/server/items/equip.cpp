/*
 * Moves items between a unit's cursor, grid and body cells and keeps their effects, modes and the
 * unit's hand skills in step with the move. The cursor operations look up the held item, ask
 * InventoryCanEquipAt what the cell needs, and go on only for the answer they handle. Effects of
 * items being replaced come off before the new item's requirements are tested, and go back on
 * after a refusal. sPutOn does the placing, sExchangeOnBody adds the way back, and sFinish closes
 * most successful changes. The weapon switch has its own path, which trades the two hand cells
 * with the alternate pair.
 */
#include "server/items/equip.h"

#include "model/items/equipment_rules.h"
#include "model/items/inventory.h"
#include "model/items/inventory_fit.h"
#include "model/items/inventory_weapons.h"
#include "model/items/item_data.h"
#include "model/items/item_queries.h"
#include "model/players/player_data.h"
#include "model/skills/skill_list.h"
#include "model/skills/skill_usable.h"
#include "model/items/item_requirements.h"
#include "model/stats/stat_ids.h"
#include "model/stats/stat_list.h"
#include "model/units/unit.h"
#include "server/clients.h"
#include "server/game_table.h"
#include "server/items/belt.h"
#include "server/items/item_create.h"
#include "server/items/item_effects.h"
#include "server/items/item_ops_common.h"
#include "server/items/item_placement.h"
#include "server/message_blocks.h"
#include "server/unit_messages.h"
#include "tables/items/items.h"
#include "tables/items/item_types.h"
#include "tables/skills.h"
#include "server/server_units.h"
#include "util/log_thread.h"

namespace
{
constexpr std::int32_t kBeltType = 19;
constexpr std::int32_t kTypeNeverWorn = 38, kTypePairable = 10, kTypeThrowing = 48, kTypeThrowingMain = 46;
constexpr std::int32_t kThrowSkillLeft = 2, kThrowSkillRight = 4;
constexpr std::int32_t kRangeThrow = 2;
constexpr std::uint16_t kSoundCannotWear = 20;
// Ends below the alternate hand cells 11 and 12 used by the weapon switch, so the functions
// bounded by it fill the active set only.
constexpr std::int32_t kLastBodyLoc = 10;

bool sAltLoc(std::int32_t loc) { return loc == BODYLOC_ALT_RIGHT || loc == BODYLOC_ALT_LEFT; }
bool sValidLoc(std::int32_t loc) { return loc >= BODYLOC_FIRST && loc <= BODYLOC_LAST; }

// Callers may pass null when they do not want the reason.
void sReason(int* out, int value)
{
    if (out)
        *out = value;
}

// A nonzero ignore skips the test entirely. Otherwise the answer depends on the effects active at
// that moment, which is why the exchanges strip the leaving item first.
bool sMeets(Unit* unit, Unit* item, int ignore) { return ignore || ItemModeMeetsRequirements(unit, item); }

// Must run before the new item is placed, since it records the weapon active until then. An
// alternate cell does not change the active weapon, so nothing is recorded for it.
void sRememberSkillItem(Unit* unit, std::int32_t loc)
{
    if (unit->unitType != UNIT_PLAYER || sAltLoc(loc))
        return;
    if (Unit* weapon = InventoryGetActiveWeapon(unit->inventory))
        UnitsSetSkillItemId(unit, weapon);
}

// Puts the item on at the location; 0, and the item where it was, when the cell is taken.
bool sPutOn(SGAMEDATA* game, Unit* unit, Unit* item, std::int32_t loc)
{
    // Placing comes first because it is the step that can fail; until it succeeds, the item's
    // mode, page and flags are untouched.
    if (InventoryPlaceAtBodyLoc(unit->inventory, item, loc) != 1)
        return false;
    ItemsSetBodyLoc(item, static_cast<std::uint32_t>(loc));
    // Items in the alternate cells are worn but inactive: they get no effects until a weapon
    // switch brings them into the hands.
    if (!sAltLoc(loc))
    {
        InventoryOnWeaponEquipped(unit->inventory, item);
        ItemModeApplyItemEffects(game, item, unit, 0);
    }
    item->flags &= ~ITEM_UNITFLAG_FLOOR_MARK;
    item->mode = ITEM_MODE_WORN;
    ItemsSetInvPage(item, ITEM_NO_PAGE);
    return true;
}

// Moves a worn item onto the cursor. The cursor must be empty: setting it drops any other.
void sToCursor(Unit* unit, Unit* item)
{
    // The inventory is told of the removal while the item is still in its body cell. Effects are
    // not handled here, so the caller must have taken them off.
    InventoryOnWeaponRemoved(unit->inventory, item);
    InventorySetCursorItem(unit->inventory, item);
    item->flags &= ~ITEM_UNITFLAG_ON_FLOOR;
    item->mode = ITEM_MODE_CURSOR;
    ItemsSetInvPage(item, ITEM_NO_PAGE);
}

// The throw skills are checked against the hands as they now are, so this must come after the
// items have reached their final places.
void sFinish(SGAMEDATA* game, Unit* unit)
{
    UnitsSetInventoryChanged(unit, 1);
    ItemModeCheckThrowSkills(unit);
    ItemModeRefreshItems(game, unit, 1);
}

// The item a request at the location takes: the one there, or the two-handed item of the
// other hand that blocks it.
Unit* sWornAt(Unit* unit, std::int32_t loc, std::int32_t answer)
{
    Unit* item = InventoryGetItemAtBodyLoc(unit->inventory, loc);
    // The empty cell alone would suggest there is nothing to take, but a two-handed item in the
    // other hand occupies it too.
    if (!item && answer == EQUIP_OTHER_HAND_TWO_HANDED)
    {
        Unit* pair = nullptr;
        InventoryGetWieldedPair(unit, unit->inventory, &pair, loc);
        item = pair;
    }
    return item;
}

// Takes `off` out of its body cell so that `item` can go on at the location; when it cannot,
// `off` goes back to its cell with its effects and the reason is 1.
bool sExchangeOnBody(SGAMEDATA* game, Unit* unit, Unit* item, std::int32_t location, Unit* off,
                     std::int32_t offLoc, int* outReason)
{
    // The caller must already have removed the effects of `off`, as the way back applies them
    // again. After a success `off` is linked nowhere, and the caller has to put it on the cursor.
    InventoryOnWeaponRemoved(unit->inventory, off);
    InventoryUnlinkItem(off);
    if (sPutOn(game, unit, item, location))
        return true;
    // The item goes back to offLoc, not to the requested location, because the two differ when it
    // was worn in the other hand.
    InventoryPlaceAtBodyLoc(unit->inventory, off, offLoc);
    InventoryOnWeaponEquipped(unit->inventory, off);
    ItemModeApplyItemEffects(game, off, unit, 0);
    sReason(outReason, 1);
    return false;
}

// The cursor item named by the request, or null.
Unit* sCursorItem(SGAMEDATA* game, Unit* unit, std::uint32_t itemId)
{
    Unit* item = ItemOpsHeldItem(game, unit, itemId);
    // The id must name an item the unit holds, in cursor mode, and the very one on its cursor; an
    // id from the grid or the body gives null.
    return item && item->mode == ITEM_MODE_CURSOR && ItemOpsCursorItem(unit) == item ? item : nullptr;
}
} // namespace

// Handles the plain case of an empty, unblocked cell. It takes the alternate cells too, where the
// item is placed without effects.
int ItemModeEquipItem(SGAMEDATA* game, Unit* unit, std::uint32_t itemId, std::int32_t location,
                      int ignoreRequirements, int* outReason)
{
    sReason(outReason, 0);
    if (!game || !unit || !unit->inventory)
        return 0;
    ItemModeClearRequestFlags(unit);
    Unit* item = sCursorItem(game, unit, itemId);
    if (!item || !sValidLoc(location))
    {
        sReason(outReason, 1);
        return 0;
    }
    // An answer other than free is refused with the reason still 0, unlike a missing item or unmet
    // requirements, which set it to 1.
    if (InventoryCanEquipAt(unit, location, item, ignoreRequirements) != EQUIP_FREE)
        return 0;
    if (!sMeets(unit, item, ignoreRequirements))
    {
        sReason(outReason, 1);
        return 0;
    }
    // Still ahead of the placement, so the weapon recorded is the one from before this item.
    sRememberSkillItem(unit, location);
    if (!sPutOn(game, unit, item, location))
        return 0;
    ItemOpsMark(unit, item, ITEMPEND_EQUIPPED);
    ItemsSetFlag(item, ITEMFLAG_CHANGED, 1);
    sFinish(game, unit);
    return 1;
}

// Puts the cursor item into an empty hand whose use is blocked by the item in the other hand, and
// hands that other item to the cursor. The two trade roles, so the cursor is occupied before and
// after.
int ItemModeEquipItemB(SGAMEDATA* game, Unit* unit, std::uint32_t itemId, std::int32_t location,
                       int ignoreRequirements, int* outReason)
{
    sReason(outReason, 0);
    if (!game || !unit || !unit->inventory)
        return 0;
    ItemModeClearRequestFlags(unit);
    Unit* item = sCursorItem(game, unit, itemId);
    // A location that is neither hand also gets a value here, but the test below refuses it before
    // anything changes.
    const std::int32_t otherLoc = location == INVENTORY_RIGHT_HAND ? INVENTORY_LEFT_HAND : INVENTORY_RIGHT_HAND;
    Unit* other = InventoryGetItemAtBodyLoc(unit->inventory, otherLoc);
    if (!item || (location != INVENTORY_RIGHT_HAND && location != INVENTORY_LEFT_HAND) || !other ||
        other->mode != ITEM_MODE_WORN ||
        InventoryCanEquipAt(unit, location, item, ignoreRequirements) != EQUIP_OTHER_HAND_BLOCKS)
    {
        sReason(outReason, 1);
        return 0;
    }
    // The requirements must be met without the bonuses of the leaving item, so its effects come
    // off before the test and return if it fails.
    ItemModeRemoveItemEffects(game, other, unit, 0, 1);
    if (!sMeets(unit, item, ignoreRequirements))
    {
        ItemModeApplyItemEffects(game, other, unit, 0);
        return 0;
    }
    sRememberSkillItem(unit, location);
    // The other hand's item leaves first; the new item takes the hand, and only then does
    // the cursor take the other item, or the other item goes back.
    if (!sExchangeOnBody(game, unit, item, location, other, otherLoc, outReason))
        return 0;
    InventorySetCursorItem(unit->inventory, other);
    other->flags &= ~ITEM_UNITFLAG_ON_FLOOR;
    other->mode = ITEM_MODE_CURSOR;
    ItemsSetInvPage(other, ITEM_NO_PAGE);
    ItemOpsMark(unit, other, ITEMPEND_UNEQUIPPED);
    ItemOpsMark(unit, item, ITEMPEND_SWAPPED_ON);
    ItemsSetFlag(item, ITEMFLAG_CHANGED, 1);
    sFinish(game, unit);
    return 1;
}

// Takes off what is worn at the location, or the two-handed item of the other hand that covers it.
// An occupied cursor is refused at the start with the reason left at 0.
int ItemModeUnequipToCursor(SGAMEDATA* game, Unit* unit, std::int32_t location, int leaving, int* outReason)
{
    sReason(outReason, 0);
    if (!game || !unit || !unit->inventory || ItemOpsCursorItem(unit) || !sValidLoc(location))
        return 0;
    ItemModeClearRequestFlags(unit);
    // With a null item the question is only about the cell: whether it is taken or covered from
    // the other hand.
    const std::int32_t answer = InventoryCanEquipAt(unit, location, nullptr, 0);
    if (answer != EQUIP_TAKEN && answer != EQUIP_OTHER_HAND_TWO_HANDED)
    {
        sReason(outReason, 1);
        return 0;
    }
    Unit* item = sWornAt(unit, location, answer);
    if (!item || item->unitType != UNIT_ITEM || item->mode != ITEM_MODE_WORN)
    {
        sReason(outReason, 1);
        return 0;
    }
    // The item's own location decides, not the requested one, as they can differ for a two-handed
    // item. An alternate cell gave no effects, so there are none to remove.
    if (!sAltLoc(static_cast<std::int32_t>(ItemsGetBodyLoc(item))))
        ItemModeRemoveItemEffects(game, item, unit, 0, 1);
    sToCursor(unit, item);
    // The belt has already left its cell, so its contents are fitted with no new belt named.
    if (ItemsCheckItemType(item, kBeltType))
        ItemModeFitBeltContents(game, unit, nullptr);
    if (leaving)
        ItemsSetFlag(item, ITEMFLAG_ON_CURSOR, 1);
    ItemOpsMark(unit, item, ITEMPEND_UNEQUIPPED);
    sFinish(game, unit);
    return 1;
}

// Exchanges the cursor item with the worn one in a single request. Alternate cells are excluded by
// the range test, so the effects of the old item can be removed without asking where it is.
int ItemModeSwapEquippedItem(SGAMEDATA* game, Unit* unit, std::uint32_t itemId, std::int32_t location,
                             int ignoreRequirements, int* outReason)
{
    sReason(outReason, 0);
    if (!game || !unit || !unit->inventory || location < BODYLOC_FIRST || location >= BODYLOC_ALT_RIGHT)
        return 0;
    ItemModeClearRequestFlags(unit);
    Unit* item = sCursorItem(game, unit, itemId);
    if (!item || InventoryCanEquipAt(unit, location, item, ignoreRequirements) != EQUIP_SWAP)
        return 0;
    Unit* old = InventoryGetItemAtBodyLoc(unit->inventory, location);
    // The swap may concern an item held in the other hand; then its own cell differs from the
    // requested one.
    if (!old)
    {
        Unit* pair = nullptr;
        InventoryGetWieldedPair(unit, unit->inventory, &pair, location);
        old = pair;
    }
    if (!old || old->mode != ITEM_MODE_WORN)
    {
        sReason(outReason, 1);
        return 0;
    }
    sRememberSkillItem(unit, location);
    ItemModeRemoveItemEffects(game, old, unit, 0, 1);
    if (!sMeets(unit, item, ignoreRequirements))
    {
        // The old item's bonuses were what made the new one wearable.
        ItemModeApplyItemEffects(game, old, unit, 0);
        return 0;
    }
    if (ItemsCheckItemType(item, kBeltType))
        ItemModeFitBeltContents(game, unit, item);
    // Read before the exchange unlinks the item, as this is the cell it returns to if the new one
    // cannot be placed.
    const std::int32_t oldLoc = static_cast<std::int32_t>(ItemsGetBodyLoc(old));
    // The old item leaves its cell first so that the new one can take it; until the new
    // one is on, the old one is kept beside (neither on the cursor nor lost).
    if (!sExchangeOnBody(game, unit, item, location, old, oldLoc, outReason))
        return 0;
    // The new item left the cursor when it was placed, so the old one takes it alone.
    InventorySetCursorItem(unit->inventory, old);
    old->mode = ITEM_MODE_CURSOR;
    ItemsSetInvPage(old, ITEM_NO_PAGE);
    ItemsSetFlag(old, ITEMFLAG_SWAP_B | ITEMFLAG_CHANGED, 1);
    ItemOpsMark(unit, old, ITEMPEND_SWAPPED_OFF);
    ItemsSetFlag(item, ITEMFLAG_SWAP_A | ITEMFLAG_CHANGED, 1);
    ItemOpsMark(unit, item, ITEMPEND_SWAPPED_OFF);
    sFinish(game, unit);
    return 1;
}

// Serves a cursor item that displaces both hands: the item at the location goes to the cursor, and
// the other hand's item goes to the grid, since the cursor can take only one.
int ItemModeSwapEquippedItemB(SGAMEDATA* game, Unit* unit, std::uint32_t itemId, std::int32_t location,
                              int* outReason)
{
    sReason(outReason, 0);
    if (!game || !unit || !unit->inventory)
        return 0;
    Inventory* inv = unit->inventory;
    Unit* item = sCursorItem(game, unit, itemId);
    // Requirements are tested here with both worn items still active, and again below without
    // them. The first test refuses hopeless requests before effects are touched.
    if (!item || (location != INVENTORY_RIGHT_HAND && location != INVENTORY_LEFT_HAND) ||
        InventoryCanEquipAt(unit, location, item, 0) != EQUIP_SWAP_OTHER_TO_PAGE || !sMeets(unit, item, 0))
        return 0;
    ItemModeClearRequestFlags(unit);
    const std::int32_t otherLoc = location == INVENTORY_LEFT_HAND ? INVENTORY_RIGHT_HAND : INVENTORY_LEFT_HAND;
    Unit* other = InventoryGetItemAtBodyLoc(inv, otherLoc);
    Unit* old = InventoryGetItemAtBodyLoc(inv, location);
    // The layout describes the unit's grid and depends on the kind of game; a negative index is
    // refused below because no spot can be sought without it.
    const std::int32_t layout = UnitsGetInventoryRecordIndex(unit, 0, game->expansion != 0);
    // Every refusal comes before the first change, so a refused exchange moves nothing.
    if (!other || other->mode != ITEM_MODE_WORN || !old || old->mode != ITEM_MODE_WORN || layout < 0 ||
        !InventoryHasRoomForBodyItem(inv, unit, otherLoc, layout))
    {
        sReason(outReason, 1);
        return 0;
    }
    // Both items leave the body, so neither may help to meet the requirements of the new one.
    ItemModeRemoveItemEffects(game, other, unit, 0, 1);
    ItemModeRemoveItemEffects(game, old, unit, 0, 1);
    if (!sMeets(unit, item, 0))
    {
        // The bonuses of the items leaving were what made the new one wearable.
        ItemModeApplyItemEffects(game, other, unit, 0);
        ItemModeApplyItemEffects(game, old, unit, 0);
        ItemOpsQueueSound(game, unit, kSoundCannotWear);
        UnitsSetInventoryChanged(unit, 1);
        return 0;
    }
    // The other hand's item takes its grid spot first (placing moves it there at once),
    // then the hand's item makes way for the new one and only then takes the cursor.
    InventoryOnWeaponRemoved(inv, other);
    // The other item is still in its hand if no spot is found, so restoring the weapon state and
    // both sets of effects undoes everything.
    if (InventoryPlaceInFreeSpot(inv, other, layout, 0) != 1)
    {
        InventoryOnWeaponEquipped(inv, other);
        ItemModeApplyItemEffects(game, other, unit, 0);
        ItemModeApplyItemEffects(game, old, unit, 0);
        sReason(outReason, 1);
        return 0;
    }
    other->flags &= ~ITEM_UNITFLAG_ON_FLOOR;
    other->mode = ITEM_MODE_STORED;
    // Page 0 is the grid it was just placed in; a worn or cursor item carries ITEM_NO_PAGE
    // instead.
    ItemsSetInvPage(other, 0);
    ItemsSetFlag(other, ITEMFLAG_CHANGED, 1);
    ItemOpsMark(unit, other, ITEMPEND_REQS);
    if (!sExchangeOnBody(game, unit, item, location, old, location, outReason))
    {
        // The old item is back in its hand, but the other one stays in the grid. The inventory has
        // changed despite the refusal, so the finishing steps still run.
        sFinish(game, unit);
        return 0;
    }
    InventorySetCursorItem(inv, old);
    old->flags &= ~ITEM_UNITFLAG_ON_FLOOR;
    old->mode = ITEM_MODE_CURSOR;
    ItemsSetInvPage(old, ITEM_NO_PAGE);
    ItemsSetFlag(old, ITEMFLAG_CHANGED, 1);
    ItemOpsMark(unit, old, ITEMPEND_UNEQUIPPED);
    ItemsSetFlag(item, ITEMFLAG_STACKED_SWAP | ITEMFLAG_CHANGED, 1);
    ItemOpsMark(unit, item, ITEMPEND_EQUIPPED);
    sFinish(game, unit);
    return 1;
}

namespace
{
// Only wrong hands and a missing level rule a skill out. Other answers of SkillsCheckUsable leave
// it in the hand, even if it cannot be used right now.
bool sSkillAllowed(Unit* unit, Skill* skill)
{
    const std::int32_t answer = SkillsCheckUsable(unit, skill);
    return answer != SKILL_BAD_HANDS && answer != SKILL_NO_LEVEL;
}

// After a switch a hand takes the skill it had with the other set when the new weapons
// still allow it; the client is told the hand's skill either way.
void sTakeSwitchedSkill(Unit* player, bool left, std::int32_t id, std::uint32_t owner)
{
    if (!player->skills)
        return;
    // Id 0 means no skill was saved. A skill the player no longer has gives null and is treated
    // the same way.
    Skill* saved = id ? SkillsGetSkillByIdAndOwner(player, id, owner) : nullptr;
    if (saved && sSkillAllowed(player, saved))
    {
        if (left)
            SkillsSetLeftSkill(player, id, owner);
        else
            SkillsSetRightSkill(player, id, owner);
        SUnitMsgQueueSetActiveSkill(player, left ? 1 : 0, static_cast<std::uint16_t>(id), owner);
        return;
    }
    // The hand keeps its present skill; an empty hand is reported as skill 0 with UNIT_NO_ID as
    // owner.
    Skill* current = left ? UnitsGetLeftSkill(player) : UnitsGetRightSkill(player);
    SUnitMsgQueueSetActiveSkill(player, left ? 1 : 0,
                                static_cast<std::uint16_t>(current ? SkillsGetSkillId(current) : 0),
                                current ? SkillsGetOwnerIdChecked(current) : UNIT_NO_ID);
}
} // namespace

void SCmdSendWeaponSwitch(GameClient* client) { SCmdQueueByteMessage(client, SCMD_WEAPON_SWITCH); }

// Trades the two hand cells with the two alternate ones. Empty cells are simply skipped, so the
// switch also works with one set or both sets empty, and the client's state still flips.
int ItemModeSwitchWeapons(SGAMEDATA* game, Unit* player, int* outReason)
{
    sReason(outReason, 0);
    if (!game || !player || !player->inventory)
        return 0;
    ItemModeClearRequestFlags(player);
    Inventory* inv = player->inventory;
    // Indices 0 and 1 are the items leaving the hands, 2 and 3 those coming into them; the tests
    // for i < 2 below rely on this order.
    constexpr std::int32_t kFrom[4] = {4, 5, 11, 12};
    constexpr std::int32_t kTo[4] = {11, 12, 4, 5};
    Unit* items[4] = {};
    // All four cells are examined before the first change, so a refusal here leaves both sets as
    // they were.
    for (int i = 0; i < 4; ++i)
    {
        items[i] = InventoryGetItemAtBodyLoc(inv, kFrom[i]);
        if (items[i] && items[i]->mode != ITEM_MODE_WORN)
        {
            sReason(outReason, 1);
            return 0;
        }
    }
    // The hand skills of the other set come back; the current ones wait for the next switch.
    // Read only once the switch is sure to happen, so a refused one keeps both pairs.
    std::int32_t altLeft = 0, altRight = 0;
    std::uint32_t altLeftOwner = UNIT_NO_ID, altRightOwner = UNIT_NO_ID;
    if (player->unitType == UNIT_PLAYER)
    {
        // The saved pair must be taken out before the current one is stored, or the skills about
        // to return would be overwritten.
        UnitsTakeSavedLeftSkillAlt(player, &altLeft, &altLeftOwner);
        UnitsTakeSavedRightSkillAlt(player, &altRight, &altRightOwner);
        UnitsSaveLeftSkillAlt(player);
        UnitsSaveRightSkillAlt(player);
    }
    // Only the items in the hands have effects to lose; the alternate ones had none.
    for (int i = 0; i < 2; ++i)
        if (items[i])
            ItemModeRemoveItemEffects(game, items[i], player, 0, 1);
    // Unlinking all four before placing the first is what frees the target cells: with both sets
    // full, the item from cell 4 could not enter 11 while that was still occupied.
    for (int i = 0; i < 4; ++i)
        if (items[i])
        {
            if (i < 2)
                InventoryOnWeaponRemoved(inv, items[i]);
            InventoryUnlinkItem(items[i]);
        }
    // Every source cell is free now, so each target cell is too; the sets only trade places.
    for (int i = 0; i < 4; ++i)
    {
        Unit* item = items[i];
        if (!item)
            continue;
        std::int32_t at = kTo[i];
        if (InventoryPlaceAtBodyLoc(inv, item, at) != 1)
        {
            LogMessage("Items: weapon %u could not move to location %d", item->unitId, kTo[i]);
            at = kFrom[i];
            InventoryPlaceAtBodyLoc(inv, item, at);
            sReason(outReason, 1);
        }
        // The location that was really used is recorded, which is the source cell if the move
        // failed.
        ItemsSetBodyLoc(item, static_cast<std::uint32_t>(at));
        // Effects follow the new cell: items arriving in the hands gain them, while those now in
        // the alternate cells get only the flag of the other set.
        if (!sAltLoc(at))
        {
            InventoryOnWeaponEquipped(inv, item);
            ItemModeApplyItemEffects(game, item, player, 0);
            ItemsSetFlag(item, ITEMFLAG_SWAP_A, 1);
        }
        else
            ItemsSetFlag(item, ITEMFLAG_SWAP_B, 1);
        item->flags &= ~ITEM_UNITFLAG_ON_FLOOR;
        item->mode = ITEM_MODE_WORN;
        ItemsSetInvPage(item, ITEM_NO_PAGE);
        ItemsSetFlag(item, ITEMFLAG_CHANGED, 1);
        ItemOpsMark(player, item, ITEMPEND_MERCENARY);
        if (i < 2)
            ItemModeCheckThrowSkills(player);
    }
    ItemModeRefreshItems(game, player, 1);
    // The switch also works for a player without a client, and then nothing is toggled or sent.
    if (GameClient* client = SUnitGetPlayerClient(game, player))
    {
        client->weaponSwitch = client->weaponSwitch ? 0 : 1;
        SCmdSendWeaponSwitch(client);
    }
    // This waits until the new weapons are in place, because whether a saved skill may return is
    // judged by the hands as they are now.
    if (player->unitType == UNIT_PLAYER)
    {
        sTakeSwitchedSkill(player, true, altLeft, altLeftOwner);
        sTakeSwitchedSkill(player, false, altRight, altRightOwner);
    }
    return 1;
}

// Wears an item straight from the grid without using the cursor. The cell must be empty, as
// nothing is exchanged here, and requirements cannot be ignored.
int ItemModeEquipFromInventory(SGAMEDATA* game, Unit* player, std::uint32_t itemId, std::int32_t location)
{
    if (!game || !player || !player->inventory || location < BODYLOC_FIRST || location > kLastBodyLoc)
        return 0;
    ItemModeClearRequestFlags(player);
    Unit* item = ItemOpsHeldItem(game, player, itemId);
    // A charm acts from the grid and is never worn.
    if (!item || item->mode != ITEM_MODE_STORED || ItemsCheckItemType(item, ITEM_TYPE_CHARM) ||
        !ItemModeMeetsRequirements(player, item) || InventoryGetItemAtBodyLoc(player->inventory, location) ||
        !ItemsTypeFitsBodyLoc(item, location))
        return 0;
    // Placing moves the item out of its grid cells in one step; a refused placement leaves it.
    if (!sPutOn(game, player, item, location))
        return 0;
    ItemOpsMark(player, item, ITEMPEND_AUTO_EQUIP);
    sFinish(game, player);
    return 1;
}

// Gathers what the pair test needs about one item, so that ItemModeCanWearTogether can work from
// two such records without the unit. A null item gives traits that are all false.
ItemHandTraits ItemModeGetHandTraits(const Unit* unit, const Unit* item)
{
    ItemHandTraits t{};
    if (!item)
        return t;
    t.type27 = ItemsCheckItemType(item, 27);
    t.type35 = ItemsCheckItemType(item, 35);
    t.type5 = ItemsCheckItemType(item, 5);
    t.type6 = ItemsCheckItemType(item, 6);
    t.type51 = ItemsCheckItemType(item, 51);
    t.weapon = ItemsCheckItemType(item, ITEM_TYPE_WEAPON);
    t.twoHanded = ItemsIsTwoHanded(item) != 0;
    // Class 4 qualifies with whatever item it is, class 6 only with items of type 67, and other
    // classes or non-players not at all.
    t.dualWielder = unit && unit->unitType == UNIT_PLAYER &&
                    (unit->classId == 4 || (unit->classId == 6 && ItemsCheckItemType(item, 67)));
    t.throwable = ItemsIsThrowable(item) || StatsGetUnitStat(const_cast<Unit*>(item), kStatThrowable, 0) != 0;
    t.pairable = ItemsCheckItemType(item, kTypePairable);
    return t;
}

// The answer does not depend on the order of the two items, since every rule is tested both ways
// round or is symmetric in itself.
bool ItemModeCanWearTogether(const ItemHandTraits& a, const ItemHandTraits& b)
{
    if ((a.type27 && b.type5) || (a.type5 && b.type27))
        return true;
    if ((a.type35 && b.type6) || (a.type6 && b.type35))
        return true;
    // Here being two-handed matters: a one-handed weapon goes with a type 51 item, a two-handed
    // one does not under this rule.
    if ((a.weapon && !a.twoHanded && b.type51) || (b.weapon && !b.twoHanded && a.type51))
        return true;
    // Both items must carry the trait: for class 6, a type 67 weapon beside a weapon of another
    // type fails here.
    if (a.weapon && b.weapon && !a.twoHanded && !b.twoHanded && a.dualWielder && b.dualWielder)
        return true;
    // What remains is two items of the pairable type.
    return a.pairable && b.pairable;
}

// Looks for a free cell without changing the unit. The location is written only when the answer is
// 1, so on 0 the caller's value is unchanged.
int ItemModeFindFreeBodyLoc(Unit* unit, Unit* item, std::int32_t* location, int ignoreRequirements)
{
    if (!unit || !unit->inventory || !item || !ItemsData(item) || !location)
        return 0;
    if (!sMeets(unit, item, ignoreRequirements))
        return 0;
    // The item must have a body type, be identified and be usable as equipment; an unidentified
    // item is therefore left for the player to put on.
    if (!ItemsGetTypeBody(item) || !ItemsTestFlag(item, ITEMFLAG_IDENTIFIED) || !ItemsIsEquipmentUsable(item) ||
        ItemsCheckItemType(item, kTypeNeverWorn))
        return 0;
    Inventory* inv = unit->inventory;
    const std::int32_t quiver = ItemsGetQuiverType(item);
    // A quiver item is accepted only beside a weapon that shoots its type. The left hand is looked
    // at only when the right one is empty.
    if (quiver != 0)
    {
        Unit* weapon = InventoryGetItemAtBodyLoc(inv, INVENTORY_RIGHT_HAND);
        if (!weapon)
            weapon = InventoryGetItemAtBodyLoc(inv, INVENTORY_LEFT_HAND);
        const std::int32_t shoots = weapon ? ItemsGetShootsType(weapon) : 0;
        if (shoots == 0 || !ItemsCheckItemType(item, shoots))
            return 0;
    }
    std::int32_t one = 0, two = 0;
    ItemsGetTypeBodyLocs(item, &one, &two);
    // Only the active set's locations: the second set is filled by the player alone.
    auto usable = [](std::int32_t loc) { return loc >= BODYLOC_FIRST && loc <= kLastBodyLoc; };
    if (!usable(one))
        return 0;
    Unit* atOne = InventoryGetItemAtBodyLoc(inv, one);
    // With one possible cell there is no partner to compare, so it only has to be empty.
    if (one == two || !usable(two))
    {
        if (atOne)
            return 0;
        *location = one;
        return 1;
    }
    Unit* atTwo = InventoryGetItemAtBodyLoc(inv, two);
    // For a type with two cells the item already worn in one decides whether the other may be
    // filled; with both empty the first is chosen.
    const ItemHandTraits added = ItemModeGetHandTraits(unit, item);
    if (atOne && atTwo)
        return 0;
    if (atOne)
    {
        if (!ItemModeCanWearTogether(added, ItemModeGetHandTraits(unit, atOne)))
            return 0;
        *location = two;
        return 1;
    }
    // The first cell is empty at this point, but an item in the second must still tolerate the new
    // one.
    if (atTwo && !ItemModeCanWearTogether(added, ItemModeGetHandTraits(unit, atTwo)))
        return 0;
    *location = one;
    return 1;
}

// Puts an item on without a location from the caller, using the cell that ItemModeFindFreeBodyLoc
// picks. If none is found, nothing has changed.
int ItemModeAutoEquip(SGAMEDATA* game, Unit* player, Unit* item, int ignoreRequirements)
{
    std::int32_t location = 0;
    if (!game || !player || !ItemModeFindFreeBodyLoc(player, item, &location, ignoreRequirements))
        return 0;
    sRememberSkillItem(player, location);
    // Placing takes the item from the floor or the cursor in the same step.
    if (!sPutOn(game, player, item, location))
        return 0;
    // The item may come from the ground, and sPutOn clears only the floor mark, so the on-floor
    // flag has to go here as well.
    item->flags &= ~(ITEM_UNITFLAG_ON_FLOOR | ITEM_UNITFLAG_FLOOR_MARK);
    ItemOpsMark(player, item, ITEMPEND_EQUIPPED_B);
    sFinish(game, player);
    return 1;
}

namespace
{
Skill* sHandSkill(Unit* unit, bool left) { return left ? UnitsGetLeftSkill(unit) : UnitsGetRightSkill(unit); }

void sSetHandSkill(Unit* unit, bool left, std::int32_t id, std::uint32_t owner)
{
    if (left)
        SkillsSetLeftSkill(unit, id, owner);
    else
        SkillsSetRightSkill(unit, id, owner);
}

// True when the skill's first item type is the throwing one, its range is the throw range and the
// weapons allow it. An empty hand gives false.
bool sIsThrowSkillUsable(Unit* unit, Skill* skill)
{
    const SkillsRecord* row = skill ? SkillsGetSkillsRow(skill) : nullptr;
    return row && ItemsTypeIsEquivalent(row->wItypea[0], kTypeThrowing) && row->nRange == kRangeThrow &&
           sSkillAllowed(unit, skill);
}

// A throwing weapon in a hand whose skill cannot throw gets the hand's throw skill; a hand
// skill the weapons no longer allow gives way to the one saved before.
void sCheckHandThrowSkill(Unit* unit, Unit* weapon, bool left)
{
    if (weapon && ItemsCheckItemType(weapon, kTypeThrowing) && !ItemsCheckItemType(weapon, kTypeThrowingMain) &&
        !sIsThrowSkillUsable(unit, sHandSkill(unit, left)))
    {
        const std::int32_t throwSkill = left ? kThrowSkillLeft : kThrowSkillRight;
        // A unit that lacks the throw skill keeps what it has.
        if (SkillsGetSkillByIdAndOwner(unit, throwSkill, SKILLS_OWN))
        {
            // The present skill is saved before it is replaced, so the second half of this
            // function can bring it back once the throw skill no longer fits.
            if (left)
                UnitsSaveLeftSkill(unit);
            else
                UnitsSaveRightSkill(unit);
            sSetHandSkill(unit, left, throwSkill, SKILLS_OWN);
        }
    }
    // Read again because the step above may have set the throw skill. This part runs even with no
    // weapon given, and ends here if the hand's skill is allowed.
    Skill* current = sHandSkill(unit, left);
    if (!current || sSkillAllowed(unit, current))
        return;
    std::int32_t id = 0;
    std::uint32_t owner = UNIT_NO_ID;
    if (left)
        UnitsGetSavedLeftSkill(unit, &id, &owner);
    else
        UnitsGetSavedRightSkill(unit, &id, &owner);
    Skill* saved = id ? SkillsGetSkillByIdAndOwner(unit, id, owner) : nullptr;
    // If the saved skill is missing, the same as the current one or not allowed either, the hand
    // keeps the skill it has.
    if (saved && saved != current && sSkillAllowed(unit, saved))
        sSetHandSkill(unit, left, id, owner);
}
} // namespace

// The active weapon governs the left skill and the weapon in the opposite hand the right skill,
// whichever hand the active one is in. Without an active weapon the skills are left alone.
void ItemModeCheckThrowSkills(Unit* unit)
{
    if (!unit || unit->unitType != UNIT_PLAYER || !unit->inventory || !unit->skills)
        return;
    Unit* active = InventoryGetActiveWeapon(unit->inventory);
    if (!active)
        return;
    const std::int32_t otherLoc =
        ItemsGetBodyLoc(active) == INVENTORY_LEFT_HAND ? INVENTORY_RIGHT_HAND : INVENTORY_LEFT_HAND;
    Unit* other = InventoryGetItemAtBodyLoc(unit->inventory, otherLoc);
    // An item that is no weapon counts as an empty hand, so the right skill gets no throw skill
    // from it but is still checked for being allowed.
    if (other && !ItemsCheckItemType(other, ITEM_TYPE_WEAPON))
        other = nullptr;
    sCheckHandThrowSkill(unit, active, true);
    sCheckHandThrowSkill(unit, other, false);
}
