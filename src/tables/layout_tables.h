// Four small tables: the arena scores ("arena"), ready-made characters by class and level
// ("chartemplate"), belt layouts per belt type and screen mode ("belts") and the screen
// layout of every inventory panel ("inventory"). The records are the compiled files' layouts.
#pragma once

#include <cstddef>
#include <cstdint>

#include "base/archive/archive.h"
#include "util/excel_index.h"

inline constexpr std::uint32_t ARENA_RECORD_SIZE = 28;
inline constexpr std::uint32_t CHAR_TEMPLATE_RECORD_SIZE = 240;
inline constexpr std::uint32_t BELTS_RECORD_SIZE = 264;
inline constexpr std::uint32_t INVENTORY_RECORD_SIZE = 240;
inline constexpr int CHAR_TEMPLATE_SKILLS = 9;
inline constexpr int CHAR_TEMPLATE_ITEMS = 15;
// Templates are indexed by level through a table of this many levels.
inline constexpr int CHAR_TEMPLATE_LEVELS = 64;
inline constexpr int BELT_BOXES = 16;
inline constexpr int BELT_TYPES = 7;
inline constexpr int INVENTORY_KINDS = 16;
inline constexpr int INVENTORY_ROWS = 32;
inline constexpr int INVENTORY_BODY_SLOTS = 10;

struct ArenaRecord
{
    std::int32_t nSuicide;
    std::int32_t nPlayerKill;
    std::int32_t nPlayerKillPercent;
    std::int32_t nMonsterKill;
    std::int32_t nPlayerDeath;
    std::int32_t nPlayerDeathPercent;
    std::int32_t nMonsterDeath;
};
static_assert(sizeof(ArenaRecord) == ARENA_RECORD_SIZE);

struct CharTemplateItem
{
    std::uint32_t dwCode; // raw four-character item code
    std::uint8_t nLoc;
    std::uint8_t nCount;
    std::uint8_t pad[2];
};
static_assert(sizeof(CharTemplateItem) == 8);

struct CharTemplateRecord
{
    char szName[30];
    std::uint8_t nClass; // playerclass row
    std::uint8_t nLevel;
    std::uint8_t nAct;
    std::uint8_t nStr;
    std::uint8_t nDex;
    std::uint8_t nInt;
    std::uint8_t nVit;
    std::uint8_t nMana;
    std::uint8_t nHitpoints;
    std::uint8_t nManaRegenBonus;
    std::uint8_t nVelocity;
    std::uint8_t nAttackRate;
    std::uint8_t nOtherRate;
    std::uint8_t pad43;
    std::int32_t nRightSkill;
    std::int32_t nSkill[CHAR_TEMPLATE_SKILLS];
    std::int32_t nSkillLevel[CHAR_TEMPLATE_SKILLS];
    CharTemplateItem items[CHAR_TEMPLATE_ITEMS];
};
static_assert(sizeof(CharTemplateRecord) == CHAR_TEMPLATE_RECORD_SIZE);
static_assert(offsetof(CharTemplateRecord, nClass) == 30);
static_assert(offsetof(CharTemplateRecord, nOtherRate) == 42);
static_assert(offsetof(CharTemplateRecord, nRightSkill) == 44);
static_assert(offsetof(CharTemplateRecord, nSkill) == 48);
static_assert(offsetof(CharTemplateRecord, nSkillLevel) == 84);
static_assert(offsetof(CharTemplateRecord, items) == 120);

struct BeltBox
{
    std::int32_t nLeft;
    std::int32_t nRight;
    std::int32_t nTop;
    std::int32_t nBottom;
};
static_assert(sizeof(BeltBox) == 16);

struct BeltsRecord
{
    std::uint8_t pad0[4];
    std::uint8_t nNumBoxes;
    std::uint8_t pad5[3];
    BeltBox boxes[BELT_BOXES];
};
static_assert(sizeof(BeltsRecord) == BELTS_RECORD_SIZE);
static_assert(offsetof(BeltsRecord, boxes) == 8);

struct InventoryRect
{
    std::int32_t nLeft;
    std::int32_t nRight;
    std::int32_t nTop;
    std::int32_t nBottom;
};
static_assert(sizeof(InventoryRect) == 16);

struct InventoryGrid
{
    std::uint8_t nGridX;
    std::uint8_t nGridY;
    std::uint8_t pad2[2];
    InventoryRect rect;
    std::uint8_t nGridBoxWidth;
    std::uint8_t nGridBoxHeight;
    std::uint8_t pad22[2];
};
static_assert(sizeof(InventoryGrid) == 24);

struct InventoryBodySlot
{
    InventoryRect rect;
    std::uint8_t nWidth;
    std::uint8_t nHeight;
    std::uint8_t pad[2];
};
static_assert(sizeof(InventoryBodySlot) == 20);

// Slots in record order.
enum InventoryBodySlotIndex : int
{
    INVENTORY_SLOT_RARM = 0,
    INVENTORY_SLOT_TORSO = 1,
    INVENTORY_SLOT_LARM = 2,
    INVENTORY_SLOT_HEAD = 3,
    INVENTORY_SLOT_NECK = 4,
    INVENTORY_SLOT_RHAND = 5,
    INVENTORY_SLOT_LHAND = 6,
    INVENTORY_SLOT_BELT = 7,
    INVENTORY_SLOT_FEET = 8,
    INVENTORY_SLOT_GLOVES = 9,
};

struct InventoryRecord
{
    InventoryRect panel;
    InventoryGrid grid;
    InventoryBodySlot slots[INVENTORY_BODY_SLOTS];
};
static_assert(sizeof(InventoryRecord) == INVENTORY_RECORD_SIZE);
static_assert(offsetof(InventoryRecord, grid) == 16);
static_assert(offsetof(InventoryRecord, slots) == 40);

// Loads refuse (0, logged) what the accessors could not serve: templates out of level
// order or at level 64 and above, belts other than 14 or 15 rows, inventories other than 32.
// The playerclass index links template classes while a text table is compiled.
void DataTblsSetCharTemplateLinks(ExcelIndex* playerClass);
int DataTblsLoadArena(HZARCHIVE archive);
int DataTblsLoadCharTemplates(HZARCHIVE archive);
int DataTblsLoadBelts(HZARCHIVE archive);
int DataTblsLoadInventory(HZARCHIVE archive);
void DataTblsFreeArena();
void DataTblsFreeCharTemplates();
void DataTblsFreeBelts();
void DataTblsFreeInventory();

// Lookups outside the tables are refused with a log line: null, -1 or false, and a
// copying accessor then leaves the buffer zeroed.
const ArenaRecord* DataTblsGetArenaRecord(std::int32_t index);
// The n-th (from 1) template of a level.
const CharTemplateRecord* DataTblsGetCharTemplateRecord(std::int32_t n, std::int32_t level);
std::int32_t DataTblsGetCharTemplateValue(std::int32_t n, std::int32_t level);
std::int32_t DataTblsGetCharTemplateCount();
bool DataTblsGetBeltRecord(std::int32_t beltType, std::int32_t screenMode, BeltsRecord* out);
bool DataTblsGetBeltBox(std::int32_t beltType, std::int32_t screenMode, BeltBox* out, std::int32_t box);
const InventoryRecord* DataTblsGetInventoryRecord(std::int32_t index);
bool DataTblsGetInventoryLayout(std::int32_t kind, std::int32_t screenMode, InventoryRect* out);
bool DataTblsGetInventoryGrid(std::int32_t kind, std::int32_t screenMode, InventoryGrid* out);
bool DataTblsGetInventoryBodyLocRect(std::int32_t kind, std::int32_t screenMode, InventoryBodySlot* out,
                                     std::int32_t slot);
