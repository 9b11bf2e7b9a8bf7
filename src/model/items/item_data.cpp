// The item data record and its accessors. Accessors given no item return the record's
// neutral value; the few whose callers must never pass a non-item stop the program.
#include "model/items/item_data.h"

#include <cstring>

#include "model/items/inventory.h"
#include "model/units/unit.h"
#include "platform/fatal.h"
#include "util/mem.h"

// Every accessor reaches the record through this check or its const twin, because typeData is read
// as ItemData only for units of type item. The result is also null for an item whose record is not
// allocated or already freed, so callers must test it.
ItemData* ItemsData(Unit* item)
{
    if (!item || item->unitType != UNIT_ITEM)
        return nullptr;
    return static_cast<ItemData*>(item->typeData);
}

const ItemData* ItemsData(const Unit* item)
{
    if (!item || item->unitType != UNIT_ITEM)
        return nullptr;
    return static_cast<const ItemData*>(item->typeData);
}

namespace
{
// For accessors that have no neutral value to give: a missing record stops the program here
// instead of returning something the caller might take for real data.
ItemData* sRequired(Unit* item)
{
    ItemData* data = ItemsData(item);
    MX_CHECK(data != nullptr);
    return data;
}
const ItemData* sRequired(const Unit* item)
{
    const ItemData* data = ItemsData(item);
    MX_CHECK(data != nullptr);
    return data;
}
} // namespace

// Gives an item unit a zeroed record from the pool; other units are left alone. The pointer in
// typeData is replaced without a look at the old one, so a unit that already has a record must go
// through ItemsFreeData first.
void ItemsAllocData(std::uint32_t pool, Unit* unit)
{
    if (!unit || unit->unitType != UNIT_ITEM)
        return;
    auto* data = static_cast<ItemData*>(PoolAlloc(pool, sizeof(ItemData), __FILE__, __LINE__, 0));
    MX_CHECK(data != nullptr);
    std::memset(data, 0, sizeof(ItemData));
    // This must follow the memset, which would wipe it.
    data->ownerId = UNIT_NO_ID;
    unit->typeData = data;
}

// The item is unlinked from its inventory while its record still exists, and only then is the
// memory returned. Pass the pool that the record was allocated from.
void ItemsFreeData(std::uint32_t pool, Unit* unit)
{
    ItemData* data = ItemsData(unit);
    if (!data)
        return;
    InventoryUnlinkItem(unit);
    PoolFree(pool, data, __FILE__, __LINE__, 0);
    // With the pointer cleared, a second call returns early and the accessors see an item without
    // a record.
    unit->typeData = nullptr;
}

std::uint32_t ItemsGetQuality(const Unit* item)
{
    const ItemData* d = ItemsData(item);
    return d ? d->quality : ITEM_QUALITY_NORMAL;
}
void ItemsSetQuality(Unit* item, std::uint32_t quality)
{
    if (ItemData* d = ItemsData(item))
        d->quality = quality;
}
// The range test relies on the order of the quality constants, so a new quality placed between
// magic and tempered would count as well.
bool ItemsIsMagicOrBetter(const Unit* item)
{
    const ItemData* d = ItemsData(item);
    return d && d->quality >= ITEM_QUALITY_MAGIC && d->quality <= ITEM_QUALITY_TEMPERED;
}
// Returns the live seed inside the record, not a copy, so stepping it changes what the item rolls
// next. The pointer is no longer valid after ItemsFreeData.
Seed* ItemsGetSeed(Unit* item)
{
    ItemData* d = ItemsData(item);
    return d ? &d->seed : nullptr;
}
void ItemsInitSeed(Unit* item)
{
    if (ItemData* d = ItemsData(item))
        SeedInit(&d->seed);
}
// Reading gives 0 without a record, while the matching setter stops the program.
std::uint32_t ItemsGetInitSeed(const Unit* item)
{
    const ItemData* d = ItemsData(item);
    return d ? d->initSeed : 0;
}
void ItemsSetInitSeed(Unit* item, std::uint32_t seed) { sRequired(item)->initSeed = seed; }
std::uint32_t ItemsGetOwnerId(const Unit* item) { return sRequired(item)->ownerId; }
void ItemsSetOwnerId(Unit* item, std::uint32_t id) { sRequired(item)->ownerId = id; }
// Either output may be null when the caller wants only one word. Without a record the words are 0.
void ItemsGetSaveWords(const Unit* item, std::uint32_t* first, std::uint32_t* second)
{
    const ItemData* d = ItemsData(item);
    if (first)
        *first = d ? d->saveWords[0] : 0;
    if (second)
        *second = d ? d->saveWords[1] : 0;
}
// The result is the matching bits and not 0 or 1, so compare it with zero. With several bits in
// the mask, a non-zero result means at least one is set: flags 0x10 tested with 0x30 give 0x10.
std::uint32_t ItemsTestFlag(const Unit* item, std::uint32_t mask)
{
    const ItemData* d = ItemsData(item);
    return d ? d->itemFlags & mask : 0;
}
void ItemsSetFlag(Unit* item, std::uint32_t mask, int on)
{
    if (ItemData* d = ItemsData(item))
        ItemsFlagsSet(&d->itemFlags, mask, on);
}
std::uint32_t ItemsGetFlags(const Unit* item)
{
    const ItemData* d = ItemsData(item);
    return d ? d->itemFlags : 0;
}
std::uint32_t ItemsTestActionFlag(const Unit* item, std::uint32_t mask)
{
    const ItemData* d = ItemsData(item);
    return d ? d->actionFlags & mask : 0;
}
// The action flags are a separate word from the item flags, so a mask meant for one must not be
// used with the other.
void ItemsSetActionFlag(Unit* item, std::uint32_t mask, int on)
{
    if (ItemData* d = ItemsData(item))
        ItemsFlagsSet(&d->actionFlags, mask, on);
}
std::uint32_t ItemsIsEthereal(const Unit* item) { return ItemsTestFlag(item, ITEMFLAG_ETHEREAL); }
std::uint32_t ItemsGetQualityIndex(const Unit* item) { return sRequired(item)->qualityIndex; }
void ItemsSetQualityIndex(Unit* item, std::uint32_t index) { sRequired(item)->qualityIndex = index; }
// This getter can write: a stored level that is below 1 when read as signed is corrected to 1 in
// the record, which is why the item is not const.
std::uint32_t ItemsGetItemLevel(Unit* item)
{
    ItemData* d = ItemsData(item);
    if (!d)
        return 1;
    if (static_cast<std::int32_t>(d->itemLevel) < 1)
        d->itemLevel = 1;
    return d->itemLevel;
}
void ItemsSetItemLevel(Unit* item, std::int32_t level)
{
    if (ItemData* d = ItemsData(item))
        d->itemLevel = static_cast<std::uint32_t>(level < 1 ? 1 : level);
}
// Callers that may hold something other than an item must test ItemsData first, because version 0
// is a real version and cannot also mean none.
std::uint16_t ItemsGetVersion(const Unit* item) { return sRequired(item)->version; }
void ItemsSetVersion(Unit* item, std::uint16_t version) { sRequired(item)->version = version; }
std::uint16_t ItemsGetRarePrefix(const Unit* item)
{
    const ItemData* d = ItemsData(item);
    return d ? d->rarePrefix : 0;
}
void ItemsSetRarePrefix(Unit* item, std::uint16_t id)
{
    if (ItemData* d = ItemsData(item))
        d->rarePrefix = id;
}
std::uint16_t ItemsGetRareSuffix(const Unit* item)
{
    const ItemData* d = ItemsData(item);
    return d ? d->rareSuffix : 0;
}
void ItemsSetRareSuffix(Unit* item, std::uint16_t id)
{
    if (ItemData* d = ItemsData(item))
        d->rareSuffix = id;
}
std::uint16_t ItemsGetAutoAffix(const Unit* item)
{
    const ItemData* d = ItemsData(item);
    return d ? d->autoAffix : 0;
}
void ItemsSetAutoAffix(Unit* item, std::uint16_t id)
{
    if (ItemData* d = ItemsData(item))
        d->autoAffix = id;
}
// A slot out of range gives 0, the same answer as an empty slot, so loops over slots need no
// separate check.
std::uint16_t ItemsGetPrefix(const Unit* item, int slot)
{
    const ItemData* d = ItemsData(item);
    return d && slot >= 0 && slot < ITEM_AFFIX_SLOTS ? d->prefixes[slot] : 0;
}
// The id comes before the slot. Both are integers, so swapped arguments would still compile.
void ItemsSetPrefix(Unit* item, std::uint16_t id, int slot)
{
    ItemData* d = ItemsData(item);
    if (d && slot >= 0 && slot < ITEM_AFFIX_SLOTS)
        d->prefixes[slot] = id;
}
std::uint16_t ItemsGetSuffix(const Unit* item, int slot)
{
    const ItemData* d = ItemsData(item);
    return d && slot >= 0 && slot < ITEM_AFFIX_SLOTS ? d->suffixes[slot] : 0;
}
void ItemsSetSuffix(Unit* item, std::uint16_t id, int slot)
{
    ItemData* d = ItemsData(item);
    if (d && slot >= 0 && slot < ITEM_AFFIX_SLOTS)
        d->suffixes[slot] = id;
}
std::uint32_t ItemsGetBodyLoc(const Unit* item)
{
    const ItemData* d = ItemsData(item);
    return d ? d->bodyLoc : 0;
}
void ItemsSetBodyLoc(Unit* item, std::uint32_t bodyLoc)
{
    // The location is cut to 8 bits, so 256 would be stored as 0.
    if (ItemData* d = ItemsData(item))
        d->bodyLoc = static_cast<std::uint8_t>(bodyLoc);
}
std::uint8_t ItemsGetInvPage(const Unit* item)
{
    const ItemData* d = ItemsData(item);
    return d ? d->invPage : ITEM_NO_PAGE;
}
void ItemsSetInvPage(Unit* item, std::uint8_t page)
{
    if (ItemData* d = ItemsData(item))
        d->invPage = page;
}
// Writes a second page field and leaves invPage as it is, so ItemsGetInvPage does not show this
// value.
void ItemsSetInvPage2(Unit* item, std::uint8_t page)
{
    if (ItemData* d = ItemsData(item))
        d->invPage2 = page;
}
std::uint8_t ItemsGetSavedPage(const Unit* item)
{
    const ItemData* d = ItemsData(item);
    return d ? d->savedPage : ITEM_NO_PAGE;
}
void ItemsSetSavedPage(Unit* item, std::uint8_t page)
{
    if (ItemData* d = ItemsData(item))
        d->savedPage = page;
}
std::uint8_t ItemsGetNameLevel(const Unit* item)
{
    const ItemData* d = ItemsData(item);
    return d ? d->nameLevel : 1;
}
// The level is stored as given, without the lower limit of 1 that ItemsSetItemLevel applies.
void ItemsSetNameLevel(Unit* item, std::uint8_t level)
{
    if (ItemData* d = ItemsData(item))
        d->nameLevel = level;
}
std::uint8_t ItemsGetInvGfxIndex(const Unit* item)
{
    const ItemData* d = ItemsData(item);
    return d ? d->gfxVariant : 0;
}
void ItemsSetInvGfxIndex(Unit* item, std::uint8_t variant)
{
    if (ItemData* d = ItemsData(item))
        d->gfxVariant = variant;
}
// The caller gets the record's own buffer of ITEM_NAME_SIZE bytes, which must not be used once the
// record is freed.
char* ItemsGetName(Unit* item)
{
    ItemData* d = ItemsData(item);
    return d ? d->name : nullptr;
}
void ItemsSetName(Unit* item, const char* name)
{
    ItemData* d = ItemsData(item);
    if (!d)
        return;
    int i = 0;
    // At most ITEM_NAME_SIZE - 1 characters are copied, so longer names are cut and one byte is
    // left for the terminator. A null name copies nothing and so clears the field.
    for (; name && name[i] && i < ITEM_NAME_SIZE - 1; ++i)
        d->name[i] = name[i];
    // Zeroes the whole rest of the buffer, which ends the string and removes what remains of a
    // longer earlier name. For "Axe" it clears from index 3 on.
    std::memset(d->name + i, 0, ITEM_NAME_SIZE - i);
}

std::uint32_t ItemsFlagsTest(std::uint32_t value, std::uint32_t mask) { return value & mask; }
// Sets or clears all bits of the mask together and keeps the others: 6 with mask 2 switched off
// becomes 4. A null word is ignored.
void ItemsFlagsSet(std::uint32_t* word, std::uint32_t mask, int on)
{
    if (!word)
        return;
    if (on)
        *word |= mask;
    else
        *word &= ~mask;
}
int ItemsStubReturnZero() { return 0; }
