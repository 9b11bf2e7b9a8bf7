// Base-record and item-type queries of item units.
#include "model/items/item_queries.h"

#include <cstring>

#include "model/items/item_data.h"
#include "model/units/unit.h"
#include "platform/fatal.h"
#include "tables/items/item_lists.h"
#include "tables/items/item_types.h"
#include "tables/items/items.h"

namespace
{
// Answers questions about an item by turning its class id into a row of the item table and, where
// needed, that row's type into an item type row. Two shared getters do these lookups and yield
// null for bad input. The queries then either substitute a fallback value or go through the
// checking helpers, which stop the program. Variants that take an index skip the unit and start at
// the row. Nothing here changes an item or keeps state, so the queries can be called in any order.
constexpr std::uint32_t sCode(const char (&text)[5])
{
    // The first character lands in the lowest byte, so "bow " becomes 0x20776F62. The step through
    // an unsigned byte keeps a character above 127 from sign-extending into the higher bytes.
    return std::uint32_t(std::uint8_t(text[0])) | std::uint32_t(std::uint8_t(text[1])) << 8 |
           std::uint32_t(std::uint8_t(text[2])) << 16 | std::uint32_t(std::uint8_t(text[3])) << 24;
}

const ItemsRecord* sFatalRecord(const Unit* item)
{
    const ItemsRecord* record = ItemsGetBaseRecord(item);
    MX_CHECK(record != nullptr);
    return record;
}

// A negative index is caught before the cast, since -1 would turn into 4294967295 and reach the
// table lookup as a row number.
const ItemsRecord* sFatalIndex(std::int32_t index)
{
    const ItemsRecord* record = index >= 0 ? DataTblsGetItemRecord(static_cast<std::uint32_t>(index)) : nullptr;
    MX_CHECK(record != nullptr);
    return record;
}

// Pairs a weapon class code with the number ItemsGetWeaponClass returns for it. The code must
// equal the packed column of the base record exactly, including the space that pads it to four
// characters.
struct WeaponClass
{
    std::uint32_t code;
    std::int32_t number;
};
// The numbers can't be derived from the position: the eighth entry has number 12.
constexpr WeaponClass kWeaponClasses[] = {{sCode("bow "), 1}, {sCode("1hs "), 2}, {sCode("1ht "), 3},
                                          {sCode("stf "), 4}, {sCode("2hs "), 5}, {sCode("2ht "), 6},
                                          {sCode("xbw "), 7}, {sCode("ht1 "), 12}};
} // namespace

// The class id is the row number itself, so an id equal to the row count is already out of range.
// The pointer leads into the shared table; callers must not free it.
const ItemsRecord* ItemsGetBaseRecord(const Unit* item)
{
    if (!item || item->unitType != UNIT_ITEM)
        return nullptr;
    const ItemsTable* table = DataTblsGetItemsTable();
    if (!table || item->classId >= static_cast<std::uint32_t>(table->count))
        return nullptr;
    return &table->rows[item->classId];
}

// Goes from class id to base record and from its wType to the type row. A failure in the first
// step is passed on as null.
const ItemTypesRecord* ItemsGetTypeRecord(const Unit* item)
{
    const ItemsRecord* record = ItemsGetBaseRecord(item);
    return record ? DataTblsGetItemTypesRecord(record->wType) : nullptr;
}

int ItemsCheckItemType(const Unit* item, std::int32_t type)
{
    if (!item || item->unitType != UNIT_ITEM)
        return 0;
    return ItemsRecordCheckItemType(static_cast<std::int32_t>(item->classId), type) ? 1 : 0;
}

int ItemsTypeIsEquivalent(std::int32_t a, std::int32_t b) { return DataTblsItemTypeMatrixIsA(a, b) ? 1 : 0; }
int ItemsIsSocketFiller(const Unit* item) { return ItemsCheckItemType(item, ITEM_TYPE_SOCKET_FILLER); }

// Only null is fatal. A unit that is not an item, or an item without a record, gives type 0.
std::int32_t ItemsGetItemType(const Unit* item)
{
    MX_CHECK(item != nullptr);
    const ItemsRecord* record = ItemsGetBaseRecord(item);
    return record ? record->wType : 0;
}

std::int32_t ItemsRecordGetItemType(std::int32_t index) { return sFatalIndex(index)->wType; }

// Generates one getter per type column. The fallback stands in for a missing type row, so a caller
// can't tell it from the same value stored in the column.
#define MX_TYPE_COLUMN(name, column, fallback)                                                                    \
    std::int32_t name(const Unit* item)                                                                           \
    {                                                                                                             \
        const ItemTypesRecord* type = ItemsGetTypeRecord(item);                                                   \
        return type ? static_cast<std::int32_t>(type->column) : (fallback);                                       \
    }
// Three fallbacks differ from 0: an item with no type row counts as allowed to be normal (1), has
// store page 255, and has staff mods class 7, the number ItemsGetTypeClass uses for no class.
MX_TYPE_COLUMN(ItemsIsThrowable, nThrowable, 0)
MX_TYPE_COLUMN(ItemsGetTypeReload, nReload, 0)
MX_TYPE_COLUMN(ItemsGetTypeReequip, nReEquip, 0)
MX_TYPE_COLUMN(ItemsIsAutoStack, nAutoStack, 0)
MX_TYPE_COLUMN(ItemsTypeIsMagic, nMagic, 0)
MX_TYPE_COLUMN(ItemsTypeAllowsRare, nRare, 0)
MX_TYPE_COLUMN(ItemsTypeAllowsNormal, nNormal, 1)
MX_TYPE_COLUMN(ItemsIsBeltable, nBeltable, 0)
MX_TYPE_COLUMN(ItemsGetStorePage, nStorePage, 255)
MX_TYPE_COLUMN(ItemsGetVarInvGfx, nVarInvGfx, 0)
MX_TYPE_COLUMN(ItemsGetStaffModsClass, nStaffMods, 7)
#undef MX_TYPE_COLUMN

namespace
{
// An empty link cell reads 0xFFFF; any value that names no item type means none.
std::int32_t sTypeLink(std::uint16_t link)
{
    // A link of 0 and an unusable link both come out as 0, so the result can't tell them apart.
    return link < DataTblsGetItemTypesCount() ? static_cast<std::int32_t>(link) : 0;
}
} // namespace

std::int32_t ItemsGetShootsType(const Unit* item)
{
    const ItemTypesRecord* type = ItemsGetTypeRecord(item);
    return type ? sTypeLink(type->wShoots) : 0;
}

std::int32_t ItemsGetQuiverType(const Unit* item)
{
    const ItemTypesRecord* type = ItemsGetTypeRecord(item);
    return type ? sTypeLink(type->wQuiver) : 0;
}

std::int32_t ItemsTypeGetQuiver(std::int32_t type)
{
    const ItemTypesRecord* record = DataTblsGetItemTypesRecord(type);
    return record ? sTypeLink(record->wQuiver) : 0;
}

std::int32_t ItemsTypeIsThrowable(std::int32_t type)
{
    const ItemTypesRecord* record = DataTblsGetItemTypesRecord(type);
    return record ? record->nThrowable : 0;
}

// Values below 7 pass through; a higher one, like a missing type row, becomes 7, so that "no
// class" has a single number. ItemsTypeHasClass and ItemsCheckRequirements rely on it.
std::int32_t ItemsGetTypeClass(const Unit* item)
{
    const ItemTypesRecord* type = ItemsGetTypeRecord(item);
    return type && type->nClass < 7 ? type->nClass : 7;
}

bool ItemsTypeHasClass(const Unit* item) { return ItemsGetTypeClass(item) < 7; }

// The body column counts only when at least one body location is filled; with both at 0 the result
// is 0 even if nBody is set.
std::int32_t ItemsGetTypeBody(const Unit* item)
{
    const ItemTypesRecord* type = ItemsGetTypeRecord(item);
    if (!type || (type->nBodyLoc1 == 0 && type->nBodyLoc2 == 0))
        return 0;
    return type->nBody;
}

// Either pointer may be null. Without a type row the outputs are set to 0, whereas ItemsGetInvSize
// leaves its outputs alone.
void ItemsGetTypeBodyLocs(const Unit* item, std::int32_t* loc1, std::int32_t* loc2)
{
    const ItemTypesRecord* type = ItemsGetTypeRecord(item);
    if (loc1)
        *loc1 = type ? type->nBodyLoc1 : 0;
    if (loc2)
        *loc2 = type ? type->nBodyLoc2 : 0;
}

bool ItemsTypeFitsBodyLoc(const Unit* item, std::int32_t location)
{
    const ItemTypesRecord* type = ItemsGetTypeRecord(item);
    if (!type)
        return false;
    if (type->nBodyLoc1 == location || type->nBodyLoc2 == location)
        return true;
    // Locations 11 and 12 also take what fits 4 or 5. A type with nBodyLoc1 at 4 and nBodyLoc2 at
    // 0 fits both 11 and 12, though of 4 and 5 it fits only 4.
    if (location != 11 && location != 12)
        return false;
    return type->nBodyLoc1 == 4 || type->nBodyLoc1 == 5 || type->nBodyLoc2 == 4 || type->nBodyLoc2 == 5;
}

const char* ItemsGetInvGfxFile(const Unit* item, std::int32_t variant)
{
    const ItemTypesRecord* type = ItemsGetTypeRecord(item);
    if (!type || type->nVarInvGfx < 1)
        return "";
    // The table's count is cut to the array size first, then the variant is clamped to 0 through
    // limit - 1. With 3 variants, a request for 5 gives index 2 and -1 gives index 0.
    const std::int32_t limit =
        type->nVarInvGfx < ITEM_TYPES_INV_GFX_COUNT ? type->nVarInvGfx : ITEM_TYPES_INV_GFX_COUNT;
    if (variant < 0)
        variant = 0;
    if (variant >= limit)
        variant = limit - 1;
    return type->szInvGfx[variant];
}

std::uint32_t ItemsGetCode(const Unit* item) { return sFatalRecord(item)->dwCode; }
std::uint32_t ItemsGetGfxCode(const Unit* item)
{
    const ItemsRecord* r = sFatalRecord(item);
    // An alternate graphics code of 0 means the item is drawn under its own code.
    return r->dwAlternateGfx ? r->dwAlternateGfx : r->dwCode;
}
std::uint32_t ItemsGetNormalCode(const Unit* item)
{
    const ItemsRecord* r = sFatalRecord(item);
    // An empty code column reads as zero or as spaces.
    return r->dwNormCode && r->dwNormCode != sCode("    ") ? r->dwNormCode : r->dwCode;
}
std::uint32_t ItemsGetWclass(const Unit* item)
{
    const ItemsRecord* r = ItemsGetBaseRecord(item);
    return r ? r->dwWClass : 0;
}
std::uint32_t ItemsGetWeaponClassCode(const Unit* item) { return ItemsGetWclass(item); }
std::uint32_t ItemsGetTwoHandWeaponClassCode(const Unit* item)
{
    const ItemsRecord* r = ItemsGetBaseRecord(item);
    return r ? r->dw2HandedWClass : 0;
}
// Reads the same column as ItemsGetTwoHandWeaponClassCode, but stops on a missing record where
// that one returns 0.
std::uint32_t ItemsGetTwoHandWclass(const Unit* item) { return sFatalRecord(item)->dw2HandedWClass; }
std::int32_t ItemsGetWeaponClass(const Unit* item)
{
    const std::uint32_t wclass = sFatalRecord(item)->dwWClass;
    // A code that is not listed ends in 0, a number no entry uses.
    for (const WeaponClass& entry : kWeaponClasses)
        if (entry.code == wclass)
            return entry.number;
    return 0;
}
std::int32_t ItemsGetComponent(const Unit* item) { return sFatalRecord(item)->nComponent; }
// Without a base record both outputs stay as they were, so the caller must set them beforehand.
void ItemsGetInvSize(const Unit* item, std::int32_t* width, std::int32_t* height)
{
    const ItemsRecord* r = ItemsGetBaseRecord(item);
    if (!r)
        return;
    if (width)
        *width = r->nInvWidth;
    if (height)
        *height = r->nInvHeight;
}
std::int32_t ItemsGetBaseLevel(const Unit* item) { return sFatalRecord(item)->nLevel; }
std::int32_t ItemsGetMissileType(const Unit* item)
{
    const ItemsRecord* r = ItemsGetBaseRecord(item);
    // -1 marks a missing record, which keeps a stored 0 distinct from no answer.
    return r ? r->nMissileType : -1;
}
std::int32_t ItemsGetRangeAdder(const Unit* item)
{
    const ItemsRecord* r = ItemsGetBaseRecord(item);
    return r ? r->nRangeAdder : 0;
}
std::int32_t ItemsIsTwoHanded(const Unit* item)
{
    const ItemsRecord* r = ItemsGetBaseRecord(item);
    return r ? r->n2Handed : 0;
}
std::int32_t ItemsRecordIsTwoHanded(std::int32_t index) { return sFatalIndex(index)->n2Handed; }
// Depends on the unit as well as the item: only a player of class 4 can get true, and then only if
// the record allows it.
bool ItemsIsOneOrTwoHandedFor(const Unit* unit, const Unit* item)
{
    if (!unit || unit->unitType != UNIT_PLAYER || unit->classId != 4)
        return false;
    const ItemsRecord* r = ItemsGetBaseRecord(item);
    return r && r->n1or2Handed;
}
std::int32_t ItemsIsStackable(const Unit* item)
{
    const ItemsRecord* r = ItemsGetBaseRecord(item);
    return r ? r->nStackable : 0;
}
std::int32_t ItemsGetMinStack(const Unit* item) { return sFatalRecord(item)->nMinStack; }
std::int32_t ItemsRecordGetMinStack(std::int32_t index) { return sFatalIndex(index)->nMinStack; }
std::int32_t ItemsGetSpawnStack(const Unit* item) { return sFatalRecord(item)->nSpawnStack; }
std::int32_t ItemsRecordGetSpawnStack(std::int32_t index) { return sFatalIndex(index)->nSpawnStack; }
std::int32_t ItemsRecordGetMaxStack(std::int32_t index) { return sFatalIndex(index)->nMaxStack; }
std::int32_t ItemsIsUseable(const Unit* item)
{
    const ItemsRecord* r = ItemsGetBaseRecord(item);
    return r ? r->nUseable : 0;
}
std::int32_t ItemsGetUniqueColumn(const Unit* item) { return sFatalRecord(item)->nUnique; }
std::int32_t ItemsIsQuestItem(const Unit* item) { return sFatalRecord(item)->nQuest; }
std::int32_t ItemsGetSpellIcon(const Unit* item)
{
    // The record is fetched first, so a missing one is fatal even for a scroll or book, whose icon
    // comes from the book table. Their suffix slot 0 holds the book row number; a number without a
    // row gives -1.
    const ItemsRecord* r = sFatalRecord(item);
    if (ItemsCheckItemType(item, ITEM_TYPE_SCROLL) || ItemsCheckItemType(item, ITEM_TYPE_BOOK))
    {
        const BooksRecord* book = DataTblsGetBookRecord(ItemsGetSuffix(item, 0));
        return book ? book->nSpellIcon : -1;
    }
    return r->nSpellIcon;
}
std::int32_t ItemsGetQntWarning(const Unit* item) { return sFatalRecord(item)->nQntWarning; }
std::int32_t ItemsGetStrBonus(const Unit* item)
{
    const ItemsRecord* r = ItemsGetBaseRecord(item);
    // A stored 1 is read as 100, as is a missing record. Other values pass unchanged, so 75 stays
    // 75 and 0 stays 0.
    return !r || r->nStrBonus == 1 ? 100 : r->nStrBonus;
}
std::int32_t ItemsGetDexBonus(const Unit* item)
{
    const ItemsRecord* r = ItemsGetBaseRecord(item);
    return !r || r->nDexBonus == 1 ? 100 : r->nDexBonus;
}
std::int32_t ItemsHasInventory(const Unit* item)
{
    const ItemsRecord* r = ItemsGetBaseRecord(item);
    return r ? r->nHasInv : 0;
}
std::int32_t ItemsGetGemApplyType(const Unit* item) { return sFatalRecord(item)->nGemApplyType; }
std::int32_t ItemsRecordGetGemApplyType(std::int32_t index) { return sFatalIndex(index)->nGemApplyType; }
std::int32_t ItemsCanTransmogrify(const Unit* item) { return sFatalRecord(item)->nTransmogrify; }
std::int32_t ItemsRecordCanTransmogrify(std::int32_t index) { return sFatalIndex(index)->nTransmogrify; }
std::int32_t ItemsGetHitClass(const Unit* item) { return sFatalRecord(item)->nHitClass; }
std::int32_t ItemsGetCompactSave(const Unit* item) { return sFatalRecord(item)->nCompactSave; }
std::int32_t ItemsRecordTestBitfield1Bit0(std::int32_t index) { return sFatalIndex(index)->nBitField1 & 1; }
// The result is 2 when the bit is set, so test it for nonzero and not for 1.
std::int32_t ItemsRecordTestBitfield1(std::int32_t index) { return sFatalIndex(index)->nBitField1 & 2; }
bool ItemsRecordIsSellable(std::int32_t index)
{
    const ItemsRecord* r = sFatalIndex(index);
    return r->nQuest == 0 && !ItemsRecordCheckItemType(index, 39);
}
bool ItemsIsSellable(const Unit* item)
{
    // The flag belongs to the single item and the rest to its record, so two items with the same
    // class id can differ here.
    if (ItemsTestFlag(item, ITEMFLAG_MONSTER_GEAR))
        return false;
    return ItemsRecordIsSellable(static_cast<std::int32_t>(item->classId));
}

bool ItemsArePotionsOfSameKind(const Unit* a, const Unit* b)
{
    if (!a || !b)
        return false;
    const ItemsRecord* ra = ItemsGetBaseRecord(a);
    const ItemsRecord* rb = ItemsGetBaseRecord(b);
    if (!ra || !rb)
        return false;
    // Two items on the same row match before any code is examined, whether or not they are
    // potions.
    if (ra == rb)
        return true;
    auto kind = [](std::uint32_t code) -> int
    {
        const char c0 = static_cast<char>(code), c1 = static_cast<char>(code >> 8),
                   c2 = static_cast<char>(code >> 16), c3 = static_cast<char>(code >> 24);
        // The digit is checked but not kept: "hp1 " and "hp5 " are both kind 1 and match, while
        // "mp1 " is kind 2 and matches neither.
        if (c3 == ' ' && (c0 == 'h' || c0 == 'm') && c1 == 'p' && c2 >= '1' && c2 <= '5')
            return c0 == 'h' ? 1 : 2;
        if (code == sCode("rvl ") || code == sCode("rvs "))
            return 3;
        return 0;
    };
    const int ka = kind(ra->dwCode);
    // Kind 0 means the code is in no group. Without the test for it, two unrelated items would
    // match as 0 equals 0.
    return ka != 0 && ka == kind(rb->dwCode);
}

// The factor is 1, 1.5 or 2 by player class, and 2 for a null unit or a non-player. The half is a
// right shift, so 7 becomes 7 + 3 = 10.
std::int32_t ItemsClassScaleA(const Unit* unit, std::int32_t value)
{
    if (!unit || unit->unitType != UNIT_PLAYER)
        return value * 2;
    switch (unit->classId)
    {
    case 0:
    case 3:
    case 6:
        return value + (value >> 1);
    case 4:
        return value * 2;
    default:
        return value;
    }
}

// Classes 0, 3 and 6 keep the factor 1.5 of ItemsClassScaleA, but 1 and 2 change places for
// classes 1, 2, 4 and 5. A null unit or non-player gets the plain value: 10 gives 10 here and 20
// there.
std::int32_t ItemsClassScaleB(const Unit* unit, std::int32_t value)
{
    if (!unit || unit->unitType != UNIT_PLAYER)
        return value;
    switch (unit->classId)
    {
    case 0:
    case 3:
    case 6:
        return value + (value >> 1);
    case 1:
    case 2:
    case 5:
        return value * 2;
    default:
        return value;
    }
}
