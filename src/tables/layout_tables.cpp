/*
 * Keeps the arena, character template, belt and inventory layout rows in one static state and
 * answers lookups into them. A loader first frees what it replaces, has TableLoadRows read the
 * rows through a column list that maps column names to record offsets, and, for the tables other
 * than the arena, checks them before they are installed. Those checks give the lookups their
 * guarantees: levels fit the first-row index, and belts and inventories have a row for each kind
 * in two screen modes. Lookups check their arguments against the loaded counts and log what they
 * refuse.
 */
#include "tables/layout_tables.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "platform/win32/kernel_object.h"
#include "tables/column_list.h"
#include "tables/data_tbls.h"
#include "tables/table_slot.h"
#include "util/log_thread.h"
#include "util/text_table.h"

namespace
{
// Static storage, so before a load the pointers are null and the counts 0, which is what the
// lookups test. The row blocks belong to this state and go back through the free functions below.
struct LayoutState
{
    ArenaRecord* arena;
    std::int32_t arenaCount;
    CharTemplateRecord* templates;
    std::int32_t templateCount;
    // Row of the first template of a level, filled while the templates are checked. Level 0 needs
    // no entry of its own: rows go by level, so its templates can only start at row 0.
    std::int32_t firstOfLevel[CHAR_TEMPLATE_LEVELS];
    // The "class" column holds the address of this member, not its value, so the index may be set
    // after the column list has been built.
    ExcelIndex* playerClass;
    BeltsRecord* belts;
    std::int32_t beltCount;
    InventoryRecord* inventory;
    std::int32_t inventoryCount;
};
LayoutState sLayoutState;

const ColumnDef sArenaColumns[] = {
    {"Suicide", FIELD_DWORD, 0, FIELD_AT(ArenaRecord, nSuicide), nullptr},
    {"PlayerKill", FIELD_DWORD, 0, FIELD_AT(ArenaRecord, nPlayerKill), nullptr},
    {"PlayerKillPercent", FIELD_DWORD, 0, FIELD_AT(ArenaRecord, nPlayerKillPercent), nullptr},
    {"MonsterKill", FIELD_DWORD, 0, FIELD_AT(ArenaRecord, nMonsterKill), nullptr},
    {"PlayerDeath", FIELD_DWORD, 0, FIELD_AT(ArenaRecord, nPlayerDeath), nullptr},
    {"PlayerDeathPercent", FIELD_DWORD, 0, FIELD_AT(ArenaRecord, nPlayerDeathPercent), nullptr},
    {"MonsterDeath", FIELD_DWORD, 0, FIELD_AT(ArenaRecord, nMonsterDeath), nullptr},
    {EXCEL_COLUMN_DEFS_END, FIELD_END, 0, 0, nullptr},
};

// Built once, on the first call, and kept for the life of the program. The offsets come from
// CharTemplateRecord, so a changed field order needs no change here unless it touches the item
// entries.
const ColumnDef* sCharTemplateColumns()
{
    static ColumnList list = []
    {
        ColumnList l;
        // A length of 29 leaves the last of the 30 bytes of szName free.
        l.add("Name", FIELD_ASCII, FIELD_AT(CharTemplateRecord, szName), nullptr, 29);
        l.add("class", FIELD_CODE_BYTE, FIELD_AT(CharTemplateRecord, nClass), &sLayoutState.playerClass);
        const std::pair<const char*, std::uint32_t> bytes[] = {
            {"level", FIELD_AT(CharTemplateRecord, nLevel)},
            {"act", FIELD_AT(CharTemplateRecord, nAct)},
            {"str", FIELD_AT(CharTemplateRecord, nStr)},
            {"dex", FIELD_AT(CharTemplateRecord, nDex)},
            {"int", FIELD_AT(CharTemplateRecord, nInt)},
            {"vit", FIELD_AT(CharTemplateRecord, nVit)},
            {"Mana", FIELD_AT(CharTemplateRecord, nMana)},
            {"Hitpoints", FIELD_AT(CharTemplateRecord, nHitpoints)},
            {"ManaRegenBonus", FIELD_AT(CharTemplateRecord, nManaRegenBonus)},
            {"Velocity", FIELD_AT(CharTemplateRecord, nVelocity)},
            {"AttackRate", FIELD_AT(CharTemplateRecord, nAttackRate)},
            {"OtherRate", FIELD_AT(CharTemplateRecord, nOtherRate)},
        };
        for (const auto& [name, offset] : bytes)
            l.add(name, FIELD_BYTE, offset);
        l.add("RightSkill", FIELD_DWORD, FIELD_AT(CharTemplateRecord, nRightSkill));
        // Nine consecutive values, 4 bytes apart: Skill1 lies at offset 48 and Skill9 at 80,
        // directly before SkillLevel1 at 84.
        l.addSeries("Skill%d", 1, CHAR_TEMPLATE_SKILLS, FIELD_DWORD, FIELD_AT(CharTemplateRecord, nSkill), 4);
        l.addSeries("SkillLevel%d", 1, CHAR_TEMPLATE_SKILLS, FIELD_DWORD,
                    FIELD_AT(CharTemplateRecord, nSkillLevel), 4);
        for (int i = 0; i < CHAR_TEMPLATE_ITEMS; ++i)
        {
            // Each item entry takes 8 bytes from offset 120 on. For i = 2 the code "item3" lies at
            // 136, "item3loc" at 140 and "item3count" at 141.
            const std::uint32_t at = FIELD_AT(CharTemplateRecord, items) + 8 * i;
            l.add(ColumnName("item%d", i + 1), FIELD_RAWCODE, at);
            l.add(ColumnName("item%dloc", i + 1), FIELD_BYTE, at + 4);
            l.add(ColumnName("item%dcount", i + 1), FIELD_BYTE, at + 5);
        }
        l.finish();
        return l;
    }();
    return list.defs();
}

const ColumnDef* sBeltsColumns()
{
    static ColumnList list = []
    {
        ColumnList l;
        l.add("numboxes", FIELD_BYTE, FIELD_AT(BeltsRecord, nNumBoxes));
        for (int i = 0; i < BELT_BOXES; ++i)
        {
            // Boxes are 16 bytes apart from offset 8 on, so "box2left" lies at 24 and "box2bottom"
            // at 36. The order left, right, top, bottom is that of BeltBox.
            const std::uint32_t at = FIELD_AT(BeltsRecord, boxes) + 16 * i;
            l.add(ColumnName("box%dleft", i + 1), FIELD_DWORD, at);
            l.add(ColumnName("box%dright", i + 1), FIELD_DWORD, at + 4);
            l.add(ColumnName("box%dtop", i + 1), FIELD_DWORD, at + 8);
            l.add(ColumnName("box%dbottom", i + 1), FIELD_DWORD, at + 12);
        }
        l.finish();
        return l;
    }();
    return list.defs();
}

const ColumnDef* sInventoryColumns()
{
    static ColumnList list = []
    {
        ColumnList l;
        // Literal offsets into InventoryRecord: the panel rectangle fills 0 to 15, and the grid
        // starts at 16 with its two byte counts, so the grid rectangle begins at 20 after two
        // padding bytes. They must move with the structs.
        const std::pair<const char*, std::uint32_t> words[] = {
            {"invLeft", 0},   {"invRight", 4},   {"invTop", 8},   {"invBottom", 12},
            {"gridLeft", 20}, {"gridRight", 24}, {"gridTop", 28}, {"gridBottom", 32},
        };
        for (const auto& [name, offset] : words)
            l.add(name, FIELD_DWORD, offset);
        const std::pair<const char*, std::uint32_t> bytes[] = {
            {"gridX", 16}, {"gridY", 17}, {"gridBoxWidth", 36}, {"gridBoxHeight", 37}};
        for (const auto& [name, offset] : bytes)
            l.add(name, FIELD_BYTE, offset);
        // The order must stay that of InventoryBodySlotIndex, since the position here decides
        // which record slot a column fills and callers pick slots by that enum.
        static constexpr const char* kSlots[INVENTORY_BODY_SLOTS] = {"rArm",  "torso", "lArm", "head", "neck",
                                                                     "rHand", "lHand", "belt", "feet", "gloves"};
        for (int k = 0; k < INVENTORY_BODY_SLOTS; ++k)
        {
            // Slots are 20 bytes apart from offset 40 on. "belt" is slot 7, so "beltLeft" lies at
            // 180, "beltWidth" at 196 and "beltHeight" at 197.
            const std::uint32_t at = FIELD_AT(InventoryRecord, slots) + 20 * k;
            const std::string prefix = kSlots[k];
            l.add(prefix + "Left", FIELD_DWORD, at);
            l.add(prefix + "Right", FIELD_DWORD, at + 4);
            l.add(prefix + "Top", FIELD_DWORD, at + 8);
            l.add(prefix + "Bottom", FIELD_DWORD, at + 12);
            l.add(prefix + "Width", FIELD_BYTE, at + 16);
            l.add(prefix + "Height", FIELD_BYTE, at + 17);
        }
        l.finish();
        return l;
    }();
    return list.defs();
}

// Returns false so that a copying accessor can return the call itself; the accessors that return
// pointers discard it with a comma and give null.
bool sRefuseLookup(const char* what, std::int32_t a, std::int32_t b)
{
    LogMessage("%s %d, %d is outside its table", what, a, b);
    return false;
}

// The row of a layout table for a kind and screen mode, or null.
template <typename Record>
const Record* sRow(Record* rows, std::int32_t count, std::int32_t kinds, std::int32_t kind,
                   std::int32_t screenMode)
{
    // A screen mode has no upper limit here; the row count below sets it.
    if (!rows || kind < 0 || kind >= kinds || screenMode < 0)
        return nullptr;
    // Rows are grouped by screen mode, with the kinds in order inside a mode: belt type 3 in mode
    // 1 is row 1 * 7 + 3 = 10. The product is taken in 64 bits so that a huge mode cannot wrap
    // round into the table.
    const std::int64_t row = std::int64_t{screenMode} * kinds + kind;
    return row < count ? &rows[row] : nullptr;
}
} // namespace

void DataTblsSetCharTemplateLinks(ExcelIndex* playerClass) { sLayoutState.playerClass = playerClass; }

int DataTblsLoadArena(HZARCHIVE archive)
{
    // The old rows go first, so a failed load leaves no arena rather than the former one.
    DataTblsFreeArena();
    sLayoutState.arena = TableLoadRows<ArenaRecord>(archive, "arena", sArenaColumns, &sLayoutState.arenaCount);
    return sLayoutState.arena != nullptr;
}

// Rows are checked while still held in a local pointer and installed only when every one has
// passed. The first-row index is the exception: it is written during the check and has to be
// cleared on refusal.
int DataTblsLoadCharTemplates(HZARCHIVE archive)
{
    DataTblsFreeCharTemplates();
    std::int32_t count = 0;
    auto* rows = TableLoadRows<CharTemplateRecord>(archive, "chartemplate", sCharTemplateColumns(), &count);
    if (!rows)
        return 0;
    std::int32_t highest = 0;
    for (std::int32_t row = 0; row < count; ++row)
    {
        const std::int32_t level = rows[row].nLevel;
        // The level comes from a byte, so it cannot be negative; the upper limit keeps it inside
        // firstOfLevel. Falling levels are refused because a level's templates are found by
        // counting on from its first row.
        if (level < highest || level >= CHAR_TEMPLATE_LEVELS)
        {
            DataTblsNoteRefusal("data table \"chartemplate\" refused: row %d has level %d (%s)", row, level,
                                level < highest ? "rows go by level" : "levels stay below 64");
            DataTblsFreeTable(rows);
            std::memset(sLayoutState.firstOfLevel, 0, sizeof sLayoutState.firstOfLevel);
            // Set after the clean-up, so that none of those calls can replace the code the caller
            // reads.
            SetLastError(ERROR_INVALID_DATA);
            return 0;
        }
        // Only a rise in level marks a first row: levels 1, 1, 2, 2 give firstOfLevel[1] = 0 and
        // firstOfLevel[2] = 2.
        if (level > highest)
            sLayoutState.firstOfLevel[level] = row;
        highest = level;
    }
    sLayoutState.templates = rows;
    sLayoutState.templateCount = count;
    return 1;
}

int DataTblsLoadBelts(HZARCHIVE archive)
{
    DataTblsFreeBelts();
    std::int32_t count = 0;
    auto* rows = TableLoadRows<BeltsRecord>(archive, "belts", sBeltsColumns(), &count);
    if (!rows)
        return 0;
    // Fourteen rows are seven belt types in two screen modes. A fifteenth is accepted, and sRow
    // reaches it as type 0 in mode 2, row 2 * 7 + 0 = 14.
    if (count != 2 * BELT_TYPES && count != 2 * BELT_TYPES + 1)
    {
        DataTblsNoteRefusal("data table \"belts\" refused: %d rows, not 14 or 15", count);
        DataTblsFreeTable(rows);
        SetLastError(ERROR_INVALID_DATA);
        return 0;
    }
    sLayoutState.belts = rows;
    sLayoutState.beltCount = count;
    return 1;
}

int DataTblsLoadInventory(HZARCHIVE archive)
{
    DataTblsFreeInventory();
    std::int32_t count = 0;
    auto* rows = TableLoadRows<InventoryRecord>(archive, "inventory", sInventoryColumns(), &count);
    if (!rows)
        return 0;
    // Exactly 16 kinds in two screen modes, so sRow finds a row for any valid kind in modes 0 and
    // 1.
    if (count != INVENTORY_ROWS)
    {
        DataTblsNoteRefusal("data table \"inventory\" refused: %d rows, not 32", count);
        DataTblsFreeTable(rows);
        SetLastError(ERROR_INVALID_DATA);
        return 0;
    }
    sLayoutState.inventory = rows;
    sLayoutState.inventoryCount = count;
    return 1;
}

void DataTblsFreeArena() { TableFreeRows(sLayoutState.arena, sLayoutState.arenaCount); }

// The first-row index is cleared together with the rows it points into.
void DataTblsFreeCharTemplates()
{
    TableFreeRows(sLayoutState.templates, sLayoutState.templateCount);
    std::memset(sLayoutState.firstOfLevel, 0, sizeof sLayoutState.firstOfLevel);
}

void DataTblsFreeBelts() { TableFreeRows(sLayoutState.belts, sLayoutState.beltCount); }

void DataTblsFreeInventory() { TableFreeRows(sLayoutState.inventory, sLayoutState.inventoryCount); }

// Only row 0 is served, however many rows the table has.
const ArenaRecord* DataTblsGetArenaRecord(std::int32_t index)
{
    if (index != 0 || sLayoutState.arenaCount < 1)
        return sRefuseLookup("arena row", index, 0), nullptr;
    return &sLayoutState.arena[0];
}

const CharTemplateRecord* DataTblsGetCharTemplateRecord(std::int32_t n, std::int32_t level)
{
    if (n < 1 || level < 0 || level >= CHAR_TEMPLATE_LEVELS)
        return sRefuseLookup("character template", n, level), nullptr;
    // n counts from 1: with the level's first row at 2, n = 3 gives row 4. The sum is 64-bit, so a
    // very large n is refused below instead of overflowing. Before a load the count is 0, which
    // refuses every row.
    const std::int64_t row = std::int64_t{sLayoutState.firstOfLevel[level]} + n - 1;
    if (row >= sLayoutState.templateCount)
        return sRefuseLookup("character template", n, level), nullptr;
    return &sLayoutState.templates[row];
}

// The value is the template's class; -1 stands for a refused lookup, which the byte field cannot
// hold.
std::int32_t DataTblsGetCharTemplateValue(std::int32_t n, std::int32_t level)
{
    const CharTemplateRecord* record = DataTblsGetCharTemplateRecord(n, level);
    return record ? record->nClass : -1;
}

std::int32_t DataTblsGetCharTemplateCount() { return sLayoutState.templateCount; }

// The buffer is zeroed before the lookup, so out must not be null and holds no stale data after a
// refusal.
bool DataTblsGetBeltRecord(std::int32_t beltType, std::int32_t screenMode, BeltsRecord* out)
{
    *out = {};
    const BeltsRecord* row = sRow(sLayoutState.belts, sLayoutState.beltCount, BELT_TYPES, beltType, screenMode);
    if (!row)
        return sRefuseLookup("belt", beltType, screenMode);
    *out = *row;
    return true;
}

bool DataTblsGetBeltBox(std::int32_t beltType, std::int32_t screenMode, BeltBox* out, std::int32_t box)
{
    *out = {};
    const BeltsRecord* row = sRow(sLayoutState.belts, sLayoutState.beltCount, BELT_TYPES, beltType, screenMode);
    // A missing belt row and a bad box number share one refusal, whose log line gives the belt
    // type and the box but not the screen mode.
    if (!row || box < 0 || box >= BELT_BOXES)
        return sRefuseLookup("belt box", beltType, box);
    *out = row->boxes[box];
    return true;
}

// Takes the plain row number, not a kind and mode: kind 0 of screen mode 1 is index 16.
const InventoryRecord* DataTblsGetInventoryRecord(std::int32_t index)
{
    if (!sLayoutState.inventory || index < 0 || index >= sLayoutState.inventoryCount)
        return sRefuseLookup("inventory row", index, 0), nullptr;
    return &sLayoutState.inventory[index];
}

bool DataTblsGetInventoryLayout(std::int32_t kind, std::int32_t screenMode, InventoryRect* out)
{
    *out = {};
    const InventoryRecord* row =
        sRow(sLayoutState.inventory, sLayoutState.inventoryCount, INVENTORY_KINDS, kind, screenMode);
    if (!row)
        return sRefuseLookup("inventory", kind, screenMode);
    *out = row->panel;
    return true;
}

bool DataTblsGetInventoryGrid(std::int32_t kind, std::int32_t screenMode, InventoryGrid* out)
{
    *out = {};
    const InventoryRecord* row =
        sRow(sLayoutState.inventory, sLayoutState.inventoryCount, INVENTORY_KINDS, kind, screenMode);
    if (!row)
        return sRefuseLookup("inventory grid", kind, screenMode);
    *out = row->grid;
    return true;
}

// The slot is an InventoryBodySlotIndex value and is checked together with the row, so either
// failure leaves the zeroed buffer.
bool DataTblsGetInventoryBodyLocRect(std::int32_t kind, std::int32_t screenMode, InventoryBodySlot* out,
                                     std::int32_t slot)
{
    *out = {};
    const InventoryRecord* row =
        sRow(sLayoutState.inventory, sLayoutState.inventoryCount, INVENTORY_KINDS, kind, screenMode);
    if (!row || slot < 0 || slot >= INVENTORY_BODY_SLOTS)
        return sRefuseLookup("inventory body slot", kind, slot);
    *out = row->slots[slot];
    return true;
}
