// Questions about an item answered by its base record (the item table row at its class id)
// or its item type (the itemtypes row of that record), with the item-type equivalence rule.
// Queries that say "fatal" stop the program for a non-item or a missing base record: their
// callers hold items they made from a known record.
#pragma once

#include <cstdint>

struct Unit;
struct ItemsRecord;
struct ItemTypesRecord;

// Item types with fixed meanings.
inline constexpr std::int32_t ITEM_TYPE_GOLD = 4;
inline constexpr std::int32_t ITEM_TYPE_EAR = 7;
inline constexpr std::int32_t ITEM_TYPE_CHARM = 13;
inline constexpr std::int32_t ITEM_TYPE_BOOK = 18;
inline constexpr std::int32_t ITEM_TYPE_GEM = 20;
inline constexpr std::int32_t ITEM_TYPE_SCROLL = 22;
inline constexpr std::int32_t ITEM_TYPE_QUEST_BODY = 40;
inline constexpr std::int32_t ITEM_TYPE_SOCKET_FILLER = 53;

// Null for a non-item or a class id beyond the table.
const ItemsRecord* ItemsGetBaseRecord(const Unit* item);
const ItemTypesRecord* ItemsGetTypeRecord(const Unit* item);

int ItemsCheckItemType(const Unit* item, std::int32_t type);
int ItemsTypeIsEquivalent(std::int32_t a, std::int32_t b);
int ItemsIsSocketFiller(const Unit* item);
std::int32_t ItemsGetItemType(const Unit* item);         // fatal for null
std::int32_t ItemsRecordGetItemType(std::int32_t index); // fatal beyond the table

std::int32_t ItemsGetShootsType(const Unit* item);
std::int32_t ItemsGetQuiverType(const Unit* item);
std::int32_t ItemsTypeGetQuiver(std::int32_t type);
std::int32_t ItemsIsThrowable(const Unit* item);
std::int32_t ItemsTypeIsThrowable(std::int32_t type);
std::int32_t ItemsGetTypeReload(const Unit* item);
std::int32_t ItemsGetTypeReequip(const Unit* item);
std::int32_t ItemsIsAutoStack(const Unit* item);
std::int32_t ItemsTypeIsMagic(const Unit* item);
std::int32_t ItemsTypeAllowsRare(const Unit* item);
std::int32_t ItemsTypeAllowsNormal(const Unit* item);
std::int32_t ItemsIsBeltable(const Unit* item);
std::int32_t ItemsGetStorePage(const Unit* item);
std::int32_t ItemsGetVarInvGfx(const Unit* item);
std::int32_t ItemsGetTypeClass(const Unit* item);
bool ItemsTypeHasClass(const Unit* item);
std::int32_t ItemsGetStaffModsClass(const Unit* item);
std::int32_t ItemsGetTypeBody(const Unit* item);
void ItemsGetTypeBodyLocs(const Unit* item, std::int32_t* loc1, std::int32_t* loc2);
bool ItemsTypeFitsBodyLoc(const Unit* item, std::int32_t location);
const char* ItemsGetInvGfxFile(const Unit* item, std::int32_t variant);

std::uint32_t ItemsGetCode(const Unit* item);       // fatal
std::uint32_t ItemsGetGfxCode(const Unit* item);    // fatal
std::uint32_t ItemsGetNormalCode(const Unit* item); // fatal
std::uint32_t ItemsGetWclass(const Unit* item);
// The one- and two-handed weapon-class codes of the base record; 0 without one.
std::uint32_t ItemsGetWeaponClassCode(const Unit* item);
std::uint32_t ItemsGetTwoHandWeaponClassCode(const Unit* item);
std::uint32_t ItemsGetTwoHandWclass(const Unit* item); // fatal
std::int32_t ItemsGetWeaponClass(const Unit* item);    // fatal
std::int32_t ItemsGetComponent(const Unit* item);      // fatal
void ItemsGetInvSize(const Unit* item, std::int32_t* width, std::int32_t* height);
std::int32_t ItemsGetBaseLevel(const Unit* item); // fatal
std::int32_t ItemsGetMissileType(const Unit* item);
std::int32_t ItemsGetRangeAdder(const Unit* item);
std::int32_t ItemsIsTwoHanded(const Unit* item);
std::int32_t ItemsRecordIsTwoHanded(std::int32_t index); // fatal
bool ItemsIsOneOrTwoHandedFor(const Unit* unit, const Unit* item);
std::int32_t ItemsIsStackable(const Unit* item);
std::int32_t ItemsGetMinStack(const Unit* item);           // fatal
std::int32_t ItemsRecordGetMinStack(std::int32_t index);   // fatal
std::int32_t ItemsGetSpawnStack(const Unit* item);         // fatal
std::int32_t ItemsRecordGetSpawnStack(std::int32_t index); // fatal
std::int32_t ItemsRecordGetMaxStack(std::int32_t index);   // fatal
std::int32_t ItemsIsUseable(const Unit* item);
std::int32_t ItemsGetUniqueColumn(const Unit* item); // fatal
std::int32_t ItemsIsQuestItem(const Unit* item);     // fatal
std::int32_t ItemsGetSpellIcon(const Unit* item);    // fatal
std::int32_t ItemsGetQntWarning(const Unit* item);   // fatal
std::int32_t ItemsGetStrBonus(const Unit* item);
std::int32_t ItemsGetDexBonus(const Unit* item);
std::int32_t ItemsHasInventory(const Unit* item);
std::int32_t ItemsGetGemApplyType(const Unit* item);           // fatal
std::int32_t ItemsRecordGetGemApplyType(std::int32_t index);   // fatal
std::int32_t ItemsCanTransmogrify(const Unit* item);           // fatal
std::int32_t ItemsRecordCanTransmogrify(std::int32_t index);   // fatal
std::int32_t ItemsGetHitClass(const Unit* item);               // fatal
std::int32_t ItemsGetCompactSave(const Unit* item);            // fatal on a missing record
std::int32_t ItemsRecordTestBitfield1Bit0(std::int32_t index); // fatal
std::int32_t ItemsRecordTestBitfield1(std::int32_t index);     // fatal
bool ItemsRecordIsSellable(std::int32_t index);                // fatal
bool ItemsIsSellable(const Unit* item);

bool ItemsArePotionsOfSameKind(const Unit* a, const Unit* b);
std::int32_t ItemsClassScaleA(const Unit* unit, std::int32_t value);
std::int32_t ItemsClassScaleB(const Unit* unit, std::int32_t value);
