// Token tables and component-file names. A unit is drawn from a component file named by
// its type token, its mode token and its weapon class ("AMNUhth"); that name without a
// path is also the key of the animation data. The token tables give the tokens of
// player classes and modes, monster modes, object classes and modes, and the component
// and armour-type names.
#pragma once

#include <cstddef>
#include <cstdint>

#include "base/archive/archive.h"
#include "util/text_table.h"

inline constexpr std::uint32_t TOKEN_RECORD_SIZE = 52;
inline constexpr std::uint32_t TOKEN_NAME_SIZE = 32;
inline constexpr std::size_t COMPOSIT_PATH_SIZE = 260;

// "plrtype", "plrmode", "objtype", "objmode", "composit", "armtype".
struct NameTokenRecord
{
    char szName[TOKEN_NAME_SIZE];
    std::uint32_t dwToken; // four characters, blank-padded
    std::uint8_t unused36[16];
};
static_assert(sizeof(NameTokenRecord) == TOKEN_RECORD_SIZE);
static_assert(offsetof(NameTokenRecord, dwToken) == 32);

// "monmode": the token and the direction count of each mode's graphics.
enum MonModeDir
{
    MONMODE_DIR_DT,
    MONMODE_DIR_NU,
    MONMODE_DIR_WL,
    MONMODE_DIR_GH,
    MONMODE_DIR_A1,
    MONMODE_DIR_A2,
    MONMODE_DIR_BL,
    MONMODE_DIR_SC,
    MONMODE_DIR_S1,
    MONMODE_DIR_S2,
    MONMODE_DIR_S3,
    MONMODE_DIR_S4,
    MONMODE_DIR_DD,
    MONMODE_DIR_KB,
    MONMODE_DIR_SQ,
    MONMODE_DIR_RN,
    MONMODE_DIR_COUNT
};
struct MonModeRecord
{
    char szName[TOKEN_NAME_SIZE];
    std::uint32_t dwToken;
    std::uint8_t nDir[MONMODE_DIR_COUNT]; // DT_Dir to RN_Dir
};
static_assert(sizeof(MonModeRecord) == TOKEN_RECORD_SIZE);
static_assert(offsetof(MonModeRecord, dwToken) == 32);
static_assert(offsetof(MonModeRecord, nDir) == 36);

enum TokenKind
{
    TOKEN_KIND_TYPE = 0, // plrtype / objtype
    TOKEN_KIND_MODE = 1, // plrmode / objmode
};

enum CompositUnitType
{
    COMPOSIT_UNIT_PLAYER = 0,
    COMPOSIT_UNIT_MONSTER = 1,
    COMPOSIT_UNIT_OBJECT = 2,
};

// Weapon classes: a four-character code (as a little-endian word) and a number 0 to 13.
inline constexpr std::int32_t COMPOSIT_WEAPON_CLASSES = 14;
constexpr std::uint32_t CompositCode(const char (&text)[5])
{
    return static_cast<std::uint32_t>(static_cast<unsigned char>(text[0])) |
           static_cast<std::uint32_t>(static_cast<unsigned char>(text[1])) << 8 |
           static_cast<std::uint32_t>(static_cast<unsigned char>(text[2])) << 16 |
           static_cast<std::uint32_t>(static_cast<unsigned char>(text[3])) << 24;
}
inline constexpr std::uint32_t COMPOSIT_WEAPON_HTH = CompositCode("hth ");
inline constexpr std::uint32_t COMPOSIT_MODE_GH = CompositCode("gh  ");

// The number of a weapon-class code; 0 for a code that is none of the thirteen.
std::int32_t CompositGetWeaponClassNumber(std::uint32_t code);
// The code of a number 0 to 13; "hth " for any other.
std::uint32_t CompositGetWeaponClassCode(std::int32_t number);
// A code's name part: its first three bytes with blanks turned into zeros, ended by a zero.
void CompositGetNamePart(std::uint32_t code, char part[4]);

// Column definitions of the two kinds of record.
const ColumnDef* DataTblsGetNameTokenColumnDefs();
const ColumnDef* DataTblsGetMonModeColumnDefs();

// Loaders: 1 on success; 0 when a table is refused (logged, last error set), nothing of
// that call left installed. Each replaces what it loaded before.
int DataTblsLoadPlayerTokens(HZARCHIVE archive);  // "plrtype" then "plrmode"
int DataTblsLoadMonsterTokens(HZARCHIVE archive); // "monmode"
int DataTblsLoadObjectTokens(HZARCHIVE archive);  // "objtype" then "objmode"
int DataTblsLoadComposit(HZARCHIVE archive);      // "composit"
int DataTblsLoadArmTypes(HZARCHIVE archive);      // "armtype"
// Frees both token blocks, the monmode rows, "composit" and "armtype".
void DataTblsFreeTokens();

// Null for a kind other than 0 or 1 or an index not below that table's count.
const NameTokenRecord* DataTblsGetPlayerTokenRecord(std::int32_t index, std::int32_t kind);
const MonModeRecord* DataTblsGetMonsterTokenRecord(std::int32_t index, std::int32_t kind);
const NameTokenRecord* DataTblsGetObjectTokenRecord(std::int32_t index, std::int32_t kind);
// Null for an index not below the count.
const NameTokenRecord* DataTblsGetCompositRecord(std::int32_t index);
const NameTokenRecord* DataTblsGetArmTypeRecord(std::int32_t index);
std::int32_t DataTblsGetPlayerTokenCount(std::int32_t kind);
std::int32_t DataTblsGetMonsterTokenCount();
std::int32_t DataTblsGetObjectTokenCount(std::int32_t kind);
std::int32_t DataTblsGetCompositCount();
std::int32_t DataTblsGetArmTypeCount();

// The component-file name of a type token, a mode and a weapon code, worked out without a
// unit: the mode part from the unit type's mode table ("gh" for player modes 18 and 19 and
// monster mode 13), player mode 11 keeping only the one-handed weapon codes (the code used
// goes through usedWeaponCode when given). With the path flag the name becomes
// "<root>\<type>\COF\<type><mode><weapon>.COF". False, buffer unchanged, for an unknown
// unit type or mode, or a buffer too small.
bool CompositComposeCofName(std::int32_t unitType, std::uint32_t typeToken, std::int32_t mode,
                            std::uint32_t weaponCode, bool pathFlag, char* buffer, std::size_t bufferSize,
                            std::uint32_t* usedWeaponCode);

// What the unit-based operations need from the game object model and from the tables of
// other units, installed by their owners. A null hook means that fact is unknown: the
// operations needing it give no code and write nothing rather than guess.
struct CompositUnitHooks
{
    // Unit fields: type (a CompositUnitType or another value), class id, inventory.
    std::int32_t (*getUnitType)(void* unit);
    std::int32_t (*getUnitClass)(void* unit);
    void* (*getInventory)(void* unit);
    bool (*isItem)(void* unit);
    std::int32_t (*UnitsGetShownMode)(void* unit);
    // May replace type, class and mode by an active state's graphics; optional.
    void (*SkillsGetStateGfxOverride)(void* unit, std::int32_t* unitType, std::int32_t* classId,
                                      std::int32_t* mode);
    void* (*InventoryGetItemAtBodyLoc)(void* inventory, std::int32_t bodyLoc);
    void* (*InventoryGetActiveWeapon)(void* inventory);
    void (*InventoryOnWeaponEquipped)(void* inventory, void* item);
    std::int32_t (*InventoryGetTwoHandMode)(void* unit, void* inventory);
    bool (*ItemsIsEquipmentUsable)(void* unit);
    std::int32_t (*ItemsGetComponent)(void* item);
    bool (*ItemsCheckItemType)(void* item, std::int32_t itemType);
    std::int32_t (*ItemsGetWeaponClass)(void* item);
    std::uint32_t (*ItemsGetWeaponClassCode)(void* item);
    std::uint32_t (*ItemsGetTwoHandWeaponClassCode)(void* item);
    // The charstats `basewclass` of a player class; false when the class is not a row.
    bool (*getBaseWeaponClass)(std::int32_t classId, std::uint32_t* code);
    // The monstats `Code` of a class; false when the class is not a monstats row.
    bool (*getMonsterCode)(std::int32_t classId, std::uint32_t* code);
    // The monstats2 row of a class: its `BaseW` and whether bit 0 of its byte 6 is set;
    // false when the class names no monstats2 row.
    bool (*getMonsterWeapon)(std::int32_t classId, std::uint32_t* baseWeapon, bool* neutralWeapon);
};
void CompositSetUnitHooks(const CompositUnitHooks* hooks);
// The hooks installed now, so that one side can add its own beside another's.
const CompositUnitHooks& CompositGetUnitHooks();

// The weapon-class code, its number through number when given. 0 when the code cannot be
// known (a hook missing, no charstats row) or, for a player, when the right hand holds a
// usable unit that is not an item.
std::uint32_t CompositGetWeaponCode(void* unit, std::int32_t unitType, std::int32_t classId, std::int32_t mode,
                                    void* inventory, std::int32_t* number);
// Writes the unit's component-file name (with pathFlag its path) into buffer. With
// weaponFlag the weapon code is worked out and stored through weaponCode; without it the
// code already there is used. False, buffer unchanged, when nothing was written.
bool CompositBuildCofPath(void* unit, std::int32_t classId, std::int32_t mode, std::int32_t unitType,
                          void* inventory, char* buffer, std::size_t bufferSize, std::uint32_t* weaponCode,
                          bool pathFlag, bool weaponFlag);
// CompositBuildCofPath for the unit's own type and class in its shown mode after the state
// override (or the mode given when not -1). A null unit is refused (logged, false).
bool CompositGetUnitCofPath(void* unit, char* buffer, std::size_t bufferSize, std::uint32_t* weaponCode,
                            bool pathFlag, bool weaponFlag, void* inventory, std::int32_t mode);
// The unit's weapon-class code in a mode (-1: its shown mode); "hth " for a null unit.
std::uint32_t CompositGetWeaponClass(void* unit, void* inventory, std::int32_t* number, std::int32_t mode,
                                     bool override);
// True when the unit's weapon class is "bow " or "xbw ".
bool CompositTestWeaponClass1Or7(void* unit);

// Components 1, 2, 3, 4, 8 and 9 have an armour tier.
bool CompositIsArmorTierComponent(std::int32_t component);
// The tier of a component from a 6-byte tier record; -1 (logged) for any other component.
std::int32_t CompositGetComponentArmorTier(std::int32_t component, const std::uint8_t tiers[6]);

void CompositAttachStub();
// Closes the common log.
void CompositDetach();
