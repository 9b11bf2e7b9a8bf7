// Item effects on the owner: an item's stat list linked into its owner's while it is worn
// (or, for a usable charm, carried in a grid), the re-check of every worn item after a
// change of stats, and disabling and enabling exhausted items. The hand skills are kept
// across a re-check, so a bonus that comes and goes does not lose the player's choice.
#include "server/items/item_effects.h"

#include "model/items/inventory.h"
#include "model/items/inventory_weapons.h"
#include "model/items/item_data.h"
#include "model/items/item_queries.h"
#include "model/items/item_requirements.h"
#include "model/items/item_sets.h"
#include "model/skills/skill_list.h"
#include "model/stats/stat_chains.h"
#include "model/stats/stat_ids.h"
#include "model/stats/stat_list.h"
#include "model/units/unit.h"
#include "model/units/unit_anim_rate.h"
#include "model/units/unit_states.h"
#include "platform/fatal.h"
#include "server/items/item_events.h"
#include "server/item_messages.h"
#include "server/server_units.h"
#include "server/timed_events.h"
#include "tables/items/items.h"

namespace
{
// Links an item's stat list into its owner's and takes it out again. ItemModeAttachItem and
// ItemModeDetachItem decide by location and mode whether an item counts, tell the inventory about
// it, then hand over to ItemModeApplyItemEffects and ItemModeRemoveItemEffects for the linking.
// ItemModeRefreshItems drives all of these over the charms and body locations until the worn set
// agrees with the requirements. The steps share the broken and requirements-unmet flags on the
// item and the owner recorded in its stat list, so a flag has to be set or cleared before the call
// that reads it.
constexpr std::uint32_t kAuraEventType = 9;
constexpr std::int32_t kTypeRune = 74;
constexpr std::int32_t kBodyLocFirst = 1, kBodyLocLast = 10;
constexpr std::int32_t kRightHand = 4, kLeftHand = 5;
constexpr std::uint32_t kWornMode = 1, kStoredMode = 0;
// Every bit set, so the test against it is true when an item has any action flag at all.
constexpr std::uint32_t kAnyPending = 0xFFFFFFFFu;

bool sIsCorpse(Unit* unit)
{
    return unit->unitType == UNIT_PLAYER && StatesHasState(unit, ITEM_EFFECT_CORPSE_STATE);
}

// Whether an item acts on a unit is read from its stat list, not from its place in the inventory:
// a worn item whose requirements are unmet is in the inventory but not linked.
bool sLinkedTo(Unit* item, Unit* owner) { return StatsGetOwnerUnitOfList(item, nullptr) == owner; }
bool sLinked(Unit* item) { return StatsGetOwnerUnitOfList(item, nullptr) != nullptr; }
bool sDisabled(Unit* item) { return ItemsTestFlag(item, ITEMFLAG_BROKEN) != 0; }
bool sReqsUnmet(Unit* item) { return ItemsTestFlag(item, ITEMFLAG_REQS_UNMET) != 0; }

// The inventory keeps only the weapon's id, so the item is looked up in the chain; an id that no
// item in the chain has gives null.
Unit* sActiveWeapon(Unit* owner)
{
    if (!owner->inventory || owner->inventory->weaponId == UNIT_NO_ID)
        return nullptr;
    for (Unit* item = InventoryGetFirstItem(owner->inventory); item; item = InventoryGetNextItem(item))
        if (item->unitId == owner->inventory->weaponId)
            return item;
    return nullptr;
}

// A dual wielder fights with one weapon at a time: the other's list is linked disabled.
int sEnableState(Unit* owner, Unit* item)
{
    // With no active weapon the comparison fails for both weapons, so each is linked disabled
    // until one becomes active.
    if (UnitsIsDualWieldClass(owner) && ItemsCheckItemType(item, ITEM_TYPE_WEAPON) && sActiveWeapon(owner) != item)
        return 0;
    return 1;
}

bool sUsableCharm(Unit* unit, Unit* item)
{
    return InventoryGetItemNodeKind(item) == INVNODE_PAGE && ItemsIsUsableType13(item, unit);
}

// A re-check that changes an item's "requirements unmet" mark sends the item to its owner again
// (its flags with it). An item an operation moved this frame goes out with that move's message;
// one that moved nowhere is refreshed, and the client keeps what its cursor holds.
void sSetReqsUnmet(Unit* unit, Unit* item, bool unmet)
{
    // An unchanged mark ends here, so a re-check that alters nothing queues no item message.
    if (sReqsUnmet(item) == unmet)
        return;
    ItemsSetFlag(item, ITEMFLAG_REQS_UNMET, unmet ? 1 : 0);
    if (!ItemsTestActionFlag(item, kAnyPending))
        ItemsSetFlag(item, ITEMFLAG_CHANGED | ITEMFLAG_STACKED_SWAP, 1);
    InventoryAddChangedItem(unit->inventory, item);
}
} // namespace

// Without force a broken item is not linked, though its set bonuses and the owner's animation
// speed are still brought up to date. Requirements are not looked at here; ItemModeRefreshItems
// does that.
void ItemModeApplyItemEffects(SGAMEDATA* game, Unit* item, Unit* owner, int force)
{
    (void)game;
    if (!owner || !item || item->unitType != UNIT_ITEM || !ItemsData(item) || sIsCorpse(owner))
        return;
    // Gems and runes act only from inside another item; their table rows' properties are
    // the item's own once the affix code applies them.
    if (ItemsCheckItemType(item, ITEM_TYPE_GEM) || ItemsCheckItemType(item, kTypeRune))
    {
        if (owner->unitType != UNIT_ITEM)
            return;
    }
    else if (ItemsGetQuality(item) == ITEM_QUALITY_SET)
        ItemsUpdateSetBonuses(owner, item, 0, 0);
    const int enable = sEnableState(owner, item);
    if (!sDisabled(item) || force)
        StatsSetItemListEnabled(owner, item, enable);
    // Comes after the linking so that the speed is worked out from the new stats; an owner without
    // a position is left out.
    if (owner->position)
        UnitsSetupAnimSpeed(owner);
}

void ItemModeApplyItemEffectsB(SGAMEDATA* game, Unit* item, Unit* owner, int force)
{
    ItemModeApplyItemEffects(game, item, owner, force);
}

void ItemModeApplyItemEffectsC(SGAMEDATA* game, Unit* item, Unit* owner)
{
    ItemModeApplyItemEffects(game, item, owner, 0);
}

// Undoes ItemModeApplyItemEffects. Without force a broken item's list stays where it is; clamp
// brings current values down to maximums that may have dropped with the item.
void ItemModeRemoveItemEffects(SGAMEDATA* game, Unit* item, Unit* owner, int force, int clamp)
{
    if (!owner || !item || sIsCorpse(owner))
        return;
    // Stands before the link test, so the item's aura events on the owner go even when its list is
    // no longer linked.
    EventRemoveUnitEvents(game, owner, kAuraEventType, item->unitId);
    if (!sLinkedTo(item, owner))
        return;
    if (ItemsGetQuality(item) == ITEM_QUALITY_SET)
        ItemsUpdateSetBonuses(owner, item, 1, 0);
    if (!sDisabled(item) || force)
        StatsDetachUnitList(owner, item);
    // Losing one weapon may leave the other as the active one while its list is still linked
    // disabled, so it is enabled here. Only a weapon already linked to this owner is touched; this
    // never links a new one.
    if (UnitsIsDualWieldClass(owner) && ItemsCheckItemType(item, ITEM_TYPE_WEAPON))
        if (Unit* active = sActiveWeapon(owner);
            active && active != item && (!sDisabled(active) || force) && sLinkedTo(active, owner))
            StatsSetItemListEnabled(owner, active, 1);
    if (clamp)
        StatsClampToMaximums(owner);
}

// An item that names a quiver type also needs an item of that type in the other hand: one in
// location 4 looks in 5, and one anywhere else looks in 4. An empty hand or the wrong type fails.
int ItemModeMeetsRequirements(Unit* unit, Unit* item)
{
    if (!unit || !item || !ItemsCheckRequirements(item, unit, 0, nullptr, nullptr, nullptr))
        return 0;
    const std::int32_t quiver = ItemsGetQuiverType(item);
    if (quiver == 0)
        return 1;
    const std::int32_t other = ItemsGetBodyLoc(item) == kRightHand ? kLeftHand : kRightHand;
    Unit* ammo = unit->inventory ? InventoryGetItemAtBodyLoc(unit->inventory, other) : nullptr;
    return ammo && ItemsCheckItemType(ammo, quiver);
}

void ItemModeAttachItem(SGAMEDATA* game, Unit* unit, Unit* item)
{
    if (!unit || !item)
        return;
    // Items in the two swap locations are held but not in use: they are neither reported to the
    // inventory as weapons nor linked.
    const std::uint32_t loc = ItemsGetBodyLoc(item);
    if (loc == STATS_SWAP_BODYLOC_FIRST || loc == STATS_SWAP_BODYLOC_LAST)
        return;
    // The inventory has to hear of the weapon first, because sEnableState reads the active weapon
    // from it when the list is linked.
    if (unit->inventory)
        InventoryOnWeaponEquipped(unit->inventory, item);
    // Stored items have no effect unless they are usable charms. Force is 0, so a broken item
    // stays unlinked.
    if (item->mode == kWornMode || (item->mode == kStoredMode && sUsableCharm(unit, item)))
        ItemModeApplyItemEffects(game, item, unit, 0);
}

void ItemModeDetachItem(SGAMEDATA* game, Unit* unit, Unit* item)
{
    if (!unit || !item)
        return;
    if (unit->inventory)
        InventoryOnWeaponRemoved(unit->inventory, item);
    // Force is 1 because ItemModeDisableItem marks the item broken before it comes here, and an
    // unforced removal would leave the list linked. Only worn items are unlinked; a stored charm
    // is not.
    if (item->mode == kWornMode)
        ItemModeRemoveItemEffects(game, item, unit, 1, 1);
}

// Null is an ordinary answer, for a hireling as much as for a unit outside a game, and callers
// then send nothing.
GameClient* ItemModeGetOwnerClient(Unit* unit)
{
    if (!unit || !unit->game)
        return nullptr;
    if (unit->unitType == UNIT_PLAYER)
        return SUnitGetPlayerClient(unit->game, unit);
    // Another unit's news goes to the player its AI follows, once monsters keep one.
    return nullptr;
}

// The snapshot is filled with "none" values first, so a null unit or an empty hand leaves
// something ItemModeRestoreActiveSkills can read and pass over.
void ItemModeSaveActiveSkills(Unit* unit, ItemModeSkillSnapshot* snapshot)
{
    *snapshot = {0, UNIT_NO_ID, 0, UNIT_NO_ID, 0, 0, 0};
    if (!unit)
        return;
    if (Skill* left = UnitsGetLeftSkill(unit))
    {
        snapshot->leftSkill = SkillsGetSkillId(left);
        snapshot->leftOwner = SkillsGetOwnerIdChecked(left);
    }
    if (Skill* right = UnitsGetRightSkill(unit))
    {
        snapshot->rightSkill = SkillsGetSkillId(right);
        snapshot->rightOwner = SkillsGetOwnerIdChecked(right);
    }
    snapshot->life = StatsGetUnitStat(unit, kStatLife, 0);
    snapshot->mana = StatsGetUnitStat(unit, kStatMana, 0);
    snapshot->stamina = StatsGetUnitStat(unit, kStatStamina, 0);
}

// A skill is looked up by id and owner together, so one that came from an item is taken up again
// only if that same item still grants it. Id 0 means nothing was saved, and a skill already in the
// hand is not set a second time.
void ItemModeRestoreActiveSkills(Unit* unit, const ItemModeSkillSnapshot* snapshot)
{
    if (!unit || !snapshot || !unit->skills)
        return;
    // The equipment check of hand skills belongs to the skills of the server; until it
    // exists a skill the unit still has may be taken again.
    if (Skill* left = SkillsGetSkillByIdAndOwner(unit, snapshot->leftSkill, snapshot->leftOwner);
        snapshot->leftSkill && left && left != UnitsGetLeftSkill(unit))
        SkillsSetLeftSkill(unit, snapshot->leftSkill, snapshot->leftOwner);
    if (Skill* right = SkillsGetSkillByIdAndOwner(unit, snapshot->rightSkill, snapshot->rightOwner);
        snapshot->rightSkill && right && right != UnitsGetRightSkill(unit))
        SkillsSetRightSkill(unit, snapshot->rightSkill, snapshot->rightOwner);
}

// Works in four passes: link usable charms, take off worn items that fail, put on those that now
// pass, then relink set items. Units other than players and hirelings are ignored.
void ItemModeRefreshItems(SGAMEDATA* game, Unit* unit, int notify)
{
    if (!unit || (unit->unitType != UNIT_PLAYER && !(unit->flags & UNITFLAG_HIRED)) || !unit->inventory)
        return;
    ItemModeSkillSnapshot snapshot;
    // Has to come before any item is taken off, since losing an item's skill can empty the hand
    // that held it.
    ItemModeSaveActiveSkills(unit, &snapshot);
    Inventory* inventory = unit->inventory;

    // Charms go first so that their bonuses already count when the worn items' requirements are
    // checked.
    for (Unit* item = InventoryGetFirstItem(inventory); item; item = InventoryGetNextItem(item))
        if (sUsableCharm(unit, item) && !sLinked(item) && ItemModeMeetsRequirements(unit, item))
        {
            sSetReqsUnmet(unit, item, false);
            ItemModeAttachItem(game, unit, item);
        }

    for (std::int32_t loc = kBodyLocFirst; loc <= kBodyLocLast; ++loc)
    {
        Unit* item = InventoryGetItemAtBodyLoc(inventory, loc);
        // An item that is broken or already marked is checked only while it is still linked;
        // otherwise there is nothing to take off.
        if (item && (!sDisabled(item) || sLinked(item)) && (!sReqsUnmet(item) || sLinked(item)) &&
            !ItemModeMeetsRequirements(unit, item))
        {
            sSetReqsUnmet(unit, item, true);
            ItemModeDetachItem(game, unit, item);
        }
    }

    // One item's bonuses may meet another's requirements, so passes repeat; each item is
    // attached at most once, which bounds them however the items behave.
    std::uint32_t attached = 0;
    // For example, the item at location 6 gives the strength that the one at 3 needs. The first
    // pass refuses 3 and attaches 6, the second attaches 3, and the third changes nothing and ends
    // the loop. Ten locations allow eleven passes at most.
    for (bool changed = true; changed;)
    {
        changed = false;
        for (std::int32_t loc = kBodyLocFirst; loc <= kBodyLocLast; ++loc)
        {
            Unit* item = InventoryGetItemAtBodyLoc(inventory, loc);
            // Candidates are items marked unmet or not linked. Broken ones stay off whatever their
            // requirements say, until ItemModeEnableItem clears the flag.
            if (!item || (attached & (1u << loc)) || sDisabled(item) || !(sReqsUnmet(item) || !sLinked(item)) ||
                !ItemModeMeetsRequirements(unit, item))
                continue;
            sSetReqsUnmet(unit, item, false);
            ItemModeAttachItem(game, unit, item);
            attached |= 1u << loc;
            changed = true;
        }
    }

    // Set bonuses were worked out while other pieces could still come or go, so each usable set
    // item is taken off and put back once the worn items are settled.
    for (std::int32_t loc = kBodyLocFirst; loc <= kBodyLocLast; ++loc)
    {
        Unit* item = InventoryGetItemAtBodyLoc(inventory, loc);
        if (item && item->mode == kWornMode && ItemsGetQuality(item) == ITEM_QUALITY_SET && !sDisabled(item) &&
            !sReqsUnmet(item))
        {
            ItemModeRemoveItemEffects(game, item, unit, 1, 1);
            ItemModeApplyItemEffects(game, item, unit, 1);
        }
    }

    // Waits until all links are final, because a skill granted by an item can be found again only
    // after that item is back.
    ItemModeRestoreActiveSkills(unit, &snapshot);
    UnitsSetInventoryChanged(unit, 1);
    if (GameClient* client = notify ? ItemModeGetOwnerClient(unit) : nullptr)
        SCmdSendUnitRefreshB(client, unit, 0);
}

void ItemModeRefreshUnitItems(SGAMEDATA* game, Unit* unit, int notify)
{
    ItemModeRefreshItems(game, unit, notify);
}

void ItemModeRefreshUnitItemsDone() {}

void ItemModeNoOp() {}

void ItemModeUpdateInventory(SGAMEDATA* game, Unit* unit, int mark)
{
    ItemModeRefreshItems(game, unit, 0);
    // The re-check marks only players and hirelings that have an inventory; this marks any unit
    // the caller asks for.
    if (mark && unit)
        UnitsSetInventoryChanged(unit, 1);
}

// Rebuilds the owner's totals by unlinking and relinking each item that is linked now. It checks
// no requirements and adds no items.
void ItemModeMergeAllItemStats(SGAMEDATA* game, Unit* unit)
{
    (void)game;
    if (!unit || !unit->inventory)
        return;
    ItemModeSkillSnapshot snapshot;
    ItemModeSaveActiveSkills(unit, &snapshot);
    for (Unit* item = InventoryGetFirstItem(unit->inventory); item; item = InventoryGetNextItem(item))
    {
        // The enabled state is read before the detach and given back afterwards, so the inactive
        // weapon of a dual wielder stays disabled.
        int enabled = 0;
        if (StatsGetOwnerUnitOfList(item, &enabled) != unit)
            continue;
        StatsDetachUnitList(unit, item);
        StatsSetItemListEnabled(unit, item, enabled);
    }
    ItemModeRestoreActiveSkills(unit, &snapshot);
}

// The broken flag is set first so that the re-check below does not attach the item again. The
// re-check is still needed, as other items may have relied on this one's bonuses.
void ItemModeDisableItem(SGAMEDATA* game, Unit* unit, Unit* item)
{
    if (!unit || !ItemsData(item))
        return;
    ItemsSetFlag(item, ITEMFLAG_BROKEN, 1);
    ItemModeDetachItem(game, unit, item);
    ItemModeRefreshItems(game, unit, 0);
    if (unit->inventory)
        InventoryAddChangedItem(unit->inventory, item);
    UnitsSetInventoryChanged(unit, 1);
    StatsSetUnitStat(item, kStatDurability, 0, 0);
    ItemModeSendItemStat(game, unit, item, kStatDurability);
    ItemsUpdateSetBonuses(unit, item, 1, 1);
}

// The unit may be null; then only the flags and the durability change.
void ItemModeEnableItem(SGAMEDATA* game, Unit* unit, Unit* item)
{
    if (!ItemsData(item))
        return;
    ItemsSetFlag(item, ITEMFLAG_REPAIRED, 1);
    // Cleared before the attach, which passes over broken items.
    ItemsSetFlag(item, ITEMFLAG_BROKEN, 0);
    if (unit)
    {
        // The attach does not ask for requirements; the re-check after it takes a worn item off
        // again when they are not met.
        ItemModeAttachItem(game, unit, item);
        ItemModeRefreshItems(game, unit, 0);
        if (unit->inventory)
            InventoryAddChangedItem(unit->inventory, item);
        UnitsSetInventoryChanged(unit, 1);
    }
    // Durability is filled, not raised by a point: a maximum of 40 gives 40. An item with no
    // maximum durability keeps what it has.
    if (const std::int32_t most = StatsGetUnitStat(item, kStatMaxDurability, 0); most >= 1)
    {
        StatsSetUnitStat(item, kStatDurability, most, 0);
        if (unit)
            ItemModeSendItemStat(game, unit, item, kStatDurability);
    }
    if (unit)
        ItemsUpdateSetBonuses(unit, item, 0, 0);
}

void SUnitFreeInventoryItems(SGAMEDATA* game, Unit* unit)
{
    Inventory* inventory = unit ? unit->inventory : nullptr;
    if (!game || !inventory)
        return;
    // Takes the first item anew each time, since the one just handled is gone from the chain.
    // Effects come off first, while the item's stats and id can still be read, and its unit is
    // removed last.
    while (Unit* item = InventoryGetFirstItem(inventory))
    {
        ItemModeRemoveItemEffects(game, item, unit, 1, 0);
        // The chain is ours: an item it holds that will not come out is our bug.
        MX_CHECK(InventoryRemoveItem(inventory, item));
        SUnitRemoveUnit(game, item);
    }
    if (Unit* cursor = InventoryGetCursorItem(inventory))
    {
        // The slot is emptied before the unit is removed, so the inventory never points at a
        // removed item.
        InventorySetCursorItem(inventory, nullptr);
        SUnitRemoveUnit(game, cursor);
    }
}
