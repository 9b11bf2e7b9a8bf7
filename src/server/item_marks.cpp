/*
 * Ends a frame's item changes for one holder. InvModeResetChangedItems walks the inventory's
 * changed list, settles body locations while the marks can still be read, clears the marks, does
 * the same clearing for items inside an item, and last takes out the items marked for removal. The
 * list itself is freed after the walk.
 */
#include "server/item_marks.h"

#include "model/items/inventory.h"
#include "model/items/item_data.h"
#include "model/units/unit.h"
#include "server/server_units.h"

namespace
{
// Covers bits 1 to 21. ITEMPEND_REMOVE is bit 0 and survives the clearing, because
// InvModeResetChangedItems tests it afterwards.
constexpr std::uint32_t kPendingMarks = 0x003FFFFE; // every mark but removal
constexpr std::uint32_t kClearedItemFlags = ITEMFLAG_CHANGED | ITEMFLAG_BOUGHT | ITEMFLAG_STACKED_SWAP |
                                            ITEMFLAG_ON_CURSOR | ITEMFLAG_SWAP_A | ITEMFLAG_SWAP_B |
                                            ITEMFLAG_REPAIRED | 0x00040000;

bool sPending(const Unit* item, std::uint32_t mask) { return ItemsTestActionFlag(item, mask) != 0; }

Unit* sItem(SGAMEDATA* game, std::uint32_t id) { return game ? SUnitFindUnit(game, UNIT_ITEM, id) : nullptr; }
} // namespace

void InvModeClearItemFlags(Unit* item)
{
    if (!item)
        return;
    item->flagsEx &= ~(ITEM_UNITFLAGEX_STORE | ITEM_UNITFLAGEX_STORE_PAGE);
    ItemsSetActionFlag(item, kPendingMarks, 0);
    ItemsSetFlag(item, kClearedItemFlags, 0);
}

void InvModeResetChangedItems(SGAMEDATA* game, Unit* unit)
{
    if (!game || !unit || !unit->inventory)
        return;
    UnitsSetInventoryChanged(unit, 0);
    Inventory* inv = unit->inventory;
    for (ChangedItemNode* node = InventoryGetFirstChangedNode(inv); node; node = InventoryChangedNodeNext(node))
    {
        // The nodes hold ids, so an item that has left the game is looked up as null and skipped.
        Unit* item = sItem(game, InventoryChangedNodeGetId(node));
        if (!item)
            continue;
        // An item taken off and worn again within one frame keeps its location.
        const std::uint8_t kind = InventoryGetItemNodeKind(item);
        const bool worn = InventoryContainsItem(inv, item) && (kind == INVNODE_BODY || kind == INVNODE_BODY_ALT);
        // Must run before InvModeClearItemFlags, which wipes both the pending marks and
        // ITEMFLAG_SWAP_B read here.
        if (!worn && (sPending(item, ITEMPEND_UNEQUIPPED | ITEMPEND_REQS) ||
                      (sPending(item, ITEMPEND_SWAPPED_OFF) && ItemsTestFlag(item, ITEMFLAG_SWAP_B))))
            ItemsSetBodyLoc(item, 0);
        InvModeClearItemFlags(item);
        if ((item->flagsEx & ITEM_UNITFLAGEX_OWN_CHANGED) && item->inventory)
        {
            item->flagsEx &= ~ITEM_UNITFLAGEX_OWN_CHANGED;
            // An id that finds no item passes null, which InvModeClearItemFlags ignores.
            for (ChangedItemNode* inner = InventoryGetFirstChangedNode(item->inventory); inner;
                 inner = InventoryChangedNodeNext(inner))
                InvModeClearItemFlags(sItem(game, InventoryChangedNodeGetId(inner)));
            InventoryFreeChangedList(item->inventory);
        }
        if (sPending(item, ITEMPEND_REMOVE))
        {
            // Unlinked first, so the inventory no longer holds the item when it leaves the game.
            InventoryUnlinkItem(item);
            SUnitRemoveUnit(game, item);
        }
    }
    InventoryFreeChangedList(inv);
}
