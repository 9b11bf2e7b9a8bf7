// Durability, sockets, runes words, set pieces and stacking of items.
#include "model/items/item_sockets.h"

#include <algorithm>
#include <initializer_list>

#include "model/items/inventory.h"
#include "model/items/item_data.h"
#include "model/items/item_queries.h"
#include "model/stats/stat_list.h"
#include "model/units/unit.h"
#include "platform/fatal.h"
#include "tables/items/item_affixes.h"
#include "tables/items/item_sets.h"
#include "tables/items/item_types.h"
#include "tables/items/items.h"
#include "util/excel_index.h"

namespace
{
bool sIsItem(const Unit* item) { return ItemsData(item) != nullptr; }

// Caps the socket count by the grid cells the item covers: a 1x3 item gives 3, a 2x4 item gives 8
// and is cut to 6. An item without a base record gives 0, which both setters take as "store
// nothing".
std::int32_t sArea(const Unit* item)
{
    const ItemsRecord* record = ItemsGetBaseRecord(item);
    if (!record)
        return 0;
    return std::min(record->nInvWidth * record->nInvHeight, ITEM_MAX_SOCKETS);
}

void sStoreSockets(Unit* item, std::int32_t count, std::int32_t cap)
{
    // The lower bound is applied before the cap, so a request of 0 under a cap of 3 stores 1,
    // while a cap of 0 still wins and leaves flag and stat untouched.
    const std::int32_t n = std::min(std::max(count, 1), cap);
    if (n <= 0)
        return;
    ItemsSetFlag(item, ITEMFLAG_SOCKETED, 1);
    StatsSetUnitStat(item, ITEM_STAT_SOCKETS, n, 0);
}

// The one quest base that ItemsCanBeMadeMagic and ItemsCanAddSockets let through their quest rule.
bool sIsLeg(const Unit* item)
{
    const ItemsRecord* record = ItemsGetBaseRecord(item);
    return record && record->dwCode == ExcelMakeCode("leg");
}
} // namespace

bool ItemsHasDurability(const Unit* item)
{
    // The base record must allow durability first; only then do the item's own stats count, where
    // a maximum of 0 or any positive indestructible value turns it off.
    const ItemsRecord* record = ItemsGetBaseRecord(item);
    if (!record || record->nDurability == 0 || record->nNoDurability != 0)
        return false;
    return StatsGetUnitStat(item, ITEM_STAT_MAX_DURABILITY, 0) != 0 &&
           StatsGetUnitStat(item, ITEM_STAT_INDESTRUCTIBLE, 0) < 1;
}

bool ItemsHasChargedSkills(const Unit* item, int* allFull)
{
    // Set before the null test, so a null item or one without charged skills reports full and
    // ItemsCanBeRepaired doesn't take it for one with spent charges.
    if (allFull)
        *allFull = 1;
    if (!item)
        return false;
    StatEntry entries[64];
    const std::int32_t n = StatsGetUnitStatLayers(item, ITEM_STAT_CHARGED_SKILL, entries, 64);
    // Each value holds the current charges in its low byte and the maximum above it. 2565 is 10 *
    // 256 + 5, so 5 of 10 are left and allFull drops to 0.
    for (std::int32_t i = 0; i < n; ++i)
        if ((entries[i].value & 0xFF) < entries[i].value / 256 && allFull)
            *allFull = 0;
    return n > 0;
}

bool ItemsCanRefillQuantity(const Unit* item)
{
    const ItemTypesRecord* type = ItemsGetTypeRecord(item);
    return type && type->nRepair && ItemsIsThrowable(item) && ItemsIsStackable(item) && !ItemsIsEthereal(item);
}

bool ItemsCanBeRepaired(const Unit* item)
{
    if (!ItemsTestFlag(item, ITEMFLAG_IDENTIFIED) || ItemsIsEthereal(item))
        return false;
    int allFull = 1;
    // Spent charges are tested before the type's nRepair, so such an item can be repaired even
    // when its type otherwise forbids it.
    if (ItemsHasChargedSkills(item, &allFull) && !allFull)
        return true;
    const ItemTypesRecord* type = ItemsGetTypeRecord(item);
    if (!type || !type->nRepair)
        return false;
    return ItemsCanRefillQuantity(item) || ItemsHasDurability(item);
}

std::int32_t ItemsGetSocketCount(const Unit* item)
{
    MX_CHECK(sIsItem(item));
    return StatsGetUnitStat(item, ITEM_STAT_SOCKETS, 0) & 0xFF;
}

std::int32_t ItemsGetMaxSockets(Unit* item)
{
    const ItemsRecord* record = ItemsGetBaseRecord(item);
    const ItemTypesRecord* type = ItemsGetTypeRecord(item);
    if (!record || !type)
        return 0;
    const std::uint32_t level = ItemsGetItemLevel(item);
    // Level 25 still uses nMaxSock1, 26 to 40 use nMaxSock25 and 41 upward nMaxSock40. The base's
    // own nGemSockets then limits the result.
    const std::int32_t byLevel = level < 26 ? type->nMaxSock1 : level <= 40 ? type->nMaxSock25 : type->nMaxSock40;
    return std::min<std::int32_t>(record->nGemSockets, byLevel);
}

// Narrows the request by area, then quality, then ItemsGetMaxSockets. A magic 2x4 item asked for 6
// starts at 6, drops to 4, and ends at 3 if its level bracket allows 3. Level, quality and class
// must be set beforehand.
void ItemsSetSocketCount(Unit* item, std::int32_t count)
{
    std::int32_t cap = sArea(item);
    if (cap == 0)
        return;
    switch (ItemsGetQuality(item))
    {
    case ITEM_QUALITY_MAGIC:
        cap = std::min(cap, 4);
        break;
    case ITEM_QUALITY_RARE:
        cap = std::min(cap, 2);
        break;
    case ITEM_QUALITY_CRAFTED:
    case ITEM_QUALITY_TEMPERED:
        cap = std::min(cap, 3);
        break;
    case ITEM_QUALITY_SET:
    case ITEM_QUALITY_UNIQUE:
        // A set or unique item that already has sockets keeps its number whatever the caller asked
        // for; one without gets a single socket.
        if (ItemsTestFlag(item, ITEMFLAG_SOCKETED) && ItemsGetSocketCount(item) > 0)
            count = ItemsGetSocketCount(item);
        else
            cap = 1;
        break;
    default:
        break;
    }
    sStoreSockets(item, count, std::min(cap, ItemsGetMaxSockets(item)));
}

// Leaves out the quality caps, so the stream reader can restore a rare item with 3 sockets that
// ItemsSetSocketCount would cut to 2. Area and level limits still apply, and 0 still becomes 1.
void ItemsSetSocketCountRaw(Unit* item, std::int32_t count)
{
    const std::int32_t area = sArea(item);
    if (area == 0)
        return;
    sStoreSockets(item, count, std::min(area, ItemsGetMaxSockets(item)));
}

const RunesRecord* ItemsFindRunesRow(Unit* item)
{
    if (!item || ItemsIsMagicOrBetter(item))
        return nullptr;
    const ItemsRecord* record = ItemsGetBaseRecord(item);
    if (!record || record->nQuest || !item->inventory)
        return nullptr;
    std::int32_t runes[ITEM_MAX_SOCKETS];
    std::int32_t count = 0;
    for (Unit* inner = InventoryGetFirstItem(item->inventory); inner; inner = InventoryGetNextItem(inner))
    {
        // Refuses a seventh inner item before it could be written past the end of runes.
        if (count == ITEM_MAX_SOCKETS)
            return nullptr;
        runes[count++] = static_cast<std::int32_t>(inner->classId);
    }
    // A word needs every socket filled, so three runes in a four-socket item match nothing.
    if (count == 0 || count != ItemsGetSocketCount(item))
        return nullptr;
    const RunesTable* table = DataTblsGetRunesTable();
    if (!table)
        return nullptr;
    for (std::int32_t r = 0; r < table->count; ++r)
    {
        const RunesRecord& row = table->rows[r];
        if (!row.nComplete)
            continue;
        // A row's length is its run of leading ids of 1 or more. It must equal the item's count
        // before the runes are compared, in socket order, so a three-rune row can't match the
        // start of a four-rune item.
        std::int32_t n = 0;
        while (n < RUNES_RUNE_COUNT && row.nRune[n] >= 1)
            ++n;
        if (n != count || !std::equal(runes, runes + count, row.nRune))
            continue;
        // An excluded type beats an allowed one, and both lists end at their first 0. A row that
        // lists no allowed type never matches; among matching rows the first in the table wins.
        bool excluded = false;
        for (int e = 0; e < RUNES_ETYPE_COUNT && row.wEType[e]; ++e)
            excluded = excluded || ItemsCheckItemType(item, row.wEType[e]);
        if (excluded)
            continue;
        for (int t = 0; t < RUNES_ITYPE_COUNT && row.wIType[t]; ++t)
            if (ItemsCheckItemType(item, row.wIType[t]))
                return &row;
    }
    return nullptr;
}

const SetItemsRecord* ItemsGetSetItemRow(const Unit* item)
{
    // The quality index is a set item row for set quality alone, so quality is checked before it
    // is used as one.
    if (ItemsGetQuality(item) != ITEM_QUALITY_SET || !ItemsData(item))
        return nullptr;
    return DataTblsGetSetItemsRecord(static_cast<std::int32_t>(ItemsGetQualityIndex(item)));
}

// Returns a bit mask of members, not a count: worn members 0 and 2 give 5. Two copies of one piece
// set the same bit and count once. With countItself at 0, setItem itself is passed over, but
// another worn copy of it still sets the bit.
std::uint32_t ItemsCountEquippedSetItems(Unit* unit, Unit* setItem, int countItself)
{
    const SetItemsRecord* row = ItemsGetSetItemRow(setItem);
    if (!row || !unit || !unit->inventory || !DataTblsGetSetsRecord(row->wSet))
        return 0;
    std::uint32_t mask = 0;
    for (Unit* item = InventoryGetFirstItem(unit->inventory); item; item = InventoryGetNextItem(item))
    {
        if (InventoryGetItemNodeKind(item) != INVNODE_BODY || (item == setItem && !countItself))
            continue;
        if (ItemsTestFlag(item, ITEMFLAG_REQS_UNMET | ITEMFLAG_BROKEN))
            continue;
        const SetItemsRecord* other = ItemsGetSetItemRow(item);
        // Members from 32 up are dropped, since shifting a 32-bit value that far is undefined.
        if (other && other->wSet == row->wSet && other->wMember < 32)
            mask |= 1u << other->wMember;
    }
    return mask;
}

std::int32_t ItemsGetMaxStack(const Unit* item)
{
    MX_CHECK(sIsItem(item));
    const ItemsRecord* record = ItemsGetBaseRecord(item);
    const std::int32_t base = record ? record->nMaxStack : 0;
    // 511 is the largest number that fits the 9 bits sPutFull gives the quantity.
    return std::min(base + StatsGetUnitStat(item, ITEM_STAT_MAX_STACK_BONUS, 0), 511);
}

// Not a pure query: when the quantity isn't positive but the test stat is set, it stores a
// quantity of 0 and answers true. An item that can't stack also answers true, so false means a
// stackable item that has run out.
bool ItemsHasQuantity(Unit* item)
{
    if (!item)
        return false;
    if (StatsGetUnitStat(item, ITEM_STAT_QUANTITY, 0) > 0)
        return true;
    if (StatsGetUnitStat(item, ITEM_STAT_QUANTITY_TEST, 0) != 0)
    {
        StatsSetUnitStat(item, ITEM_STAT_QUANTITY, 0, 0);
        return true;
    }
    return ItemsGetMaxStack(item) < 1;
}

bool ItemsCanStackTogether(const Unit* a, const Unit* b)
{
    if (!sIsItem(a) || !sIsItem(b) || a->classId != b->classId)
        return false;
    const std::uint32_t quality = ItemsGetQuality(a);
    if (quality != ItemsGetQuality(b) || quality < ITEM_QUALITY_LOW || quality > ITEM_QUALITY_SUPERIOR)
        return false;
    if (ItemsGetQualityIndex(a) != ItemsGetQualityIndex(b) || !ItemsIsStackable(a))
        return false;
    // Both results are reduced to 0 or 1 first, so two different nonzero values still count as
    // equal.
    if ((ItemsIsEthereal(a) != 0) != (ItemsIsEthereal(b) != 0))
        return false;
    // These are the damage stats that sSetWeaponBase fills. Items that differ in one can't merge,
    // as a single stack keeps a single set of values.
    for (std::int32_t stat : {21, 22, 23, 24, 159, 160})
        if (StatsGetUnitStat(a, stat, 0) != StatsGetUnitStat(b, stat, 0))
            return false;
    return !ItemsTestFlag(a, ITEMFLAG_SOCKETED) && !ItemsTestFlag(b, ITEMFLAG_SOCKETED);
}

bool ItemsHasInnerItems(const Unit* item)
{
    return item && item->inventory && InventoryGetFirstItem(item->inventory) != nullptr;
}

bool ItemsCanBeMadeMagic(const Unit* item)
{
    const ItemsRecord* record = ItemsGetBaseRecord(item);
    if (!record || ItemsCheckItemType(item, ITEM_TYPE_GOLD) || ItemsTestFlag(item, ITEMFLAG_MONSTER_GEAR))
        return false;
    if ((record->nBitField1 & 1) == 0)
        return false;
    if (ItemsIsThrowable(item) && !(item->flagsEx & UNITFLAGEX_EXPANSION))
        return false;
    // Quest items are refused except the one sIsLeg knows. Inner items or a socketed flag also
    // rule the item out.
    if (record->nQuest && !sIsLeg(item))
        return false;
    if (ItemsHasInnerItems(item) || ItemsTestFlag(item, ITEMFLAG_SOCKETED))
        return false;
    return !ItemsIsMagicOrBetter(item);
}

bool ItemsCanBeNamed(const Unit* item)
{
    const ItemsRecord* record = ItemsGetBaseRecord(item);
    if (!record)
        return false;
    for (std::int32_t type : {4, 5, 6, 7})
        if (ItemsCheckItemType(item, type))
            return false;
    if (ItemsTestFlag(item, ITEMFLAG_MONSTER_GEAR | ITEMFLAG_BROKEN | ITEMFLAG_PERSONALIZED))
        return false;
    // The compact stream form writes a name for ears alone, so a name given to another compact
    // item would be lost on saving.
    if (record->nCompactSave)
        return false;
    return record->nNameable != 0;
}

bool ItemsCanAddSockets(Unit* item)
{
    const ItemsRecord* record = ItemsGetBaseRecord(item);
    if (!record || ItemsCheckItemType(item, ITEM_TYPE_GOLD))
        return false;
    if (ItemsTestFlag(item, ITEMFLAG_MONSTER_GEAR | ITEMFLAG_BROKEN | ITEMFLAG_SOCKETED))
        return false;
    if (record->nQuest && !sIsLeg(item))
        return false;
    if (ItemsHasInnerItems(item))
        return false;
    // A level bracket that allows no sockets refuses the item here, before a setter could silently
    // store nothing.
    return ItemsGetMaxSockets(item) != 0 && ItemsGetSocketCount(item) <= 0;
}

std::int32_t ItemsCountUnidentified(const Unit* unit)
{
    if (!unit || !unit->inventory)
        return 0;
    std::int32_t count = 0;
    for (Unit* item = InventoryGetFirstItem(unit->inventory); item; item = InventoryGetNextItem(item))
    {
        if (ItemsTestFlag(item, ITEMFLAG_IDENTIFIED))
            continue;
        const std::uint8_t kind = InventoryGetItemNodeKind(item);
        const std::uint8_t page = ItemsGetInvPage(item);
        // Worn items count, and so do those on pages 0 and 3; unidentified items on other pages or
        // node kinds are left out.
        if (kind == INVNODE_BODY || (kind == INVNODE_PAGE && (page == 0 || page == 3)))
            ++count;
    }
    return count;
}
