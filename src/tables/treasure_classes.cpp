/*
 * Builds the treasure classes in memory from two sources: classes generated for item types and
 * level bands out of the linked item tables, then one class for each named row of treasureclassex.
 * All of them sit in one growing array with one name index beside it, and a class's number is its
 * place in both. The entries of a class carry running start values, kept separately for classic
 * and expansion, and the distance between two starts is an entry's chance. Links must be set
 * before a load, which replaces the classes of the load before. The monitempercent table is loaded
 * and freed independently of the classes.
 */
#include "tables/treasure_classes.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/fatal.h"
#include "platform/win32/kernel_object.h"
#include "tables/column_list.h"
#include "tables/data_tbls.h"
#include "tables/table_slot.h"
#include "util/mem.h"
#include "util/text_table.h"

namespace
{
constexpr std::int32_t kClassGrowth = 16;
constexpr int kDifficulties = 3;
constexpr int kActs = 5;
constexpr int kChestKinds = 3;

struct TreasureClassState
{
    TreasureClass* classes; // MemAlloc'd, grown kClassGrowth at a time
    std::int32_t count;
    std::int32_t capacity;
    // Counts the item types marked as having treasure classes. The group numbers of table rows are
    // shifted up by it.
    std::int32_t itemTypeGroups;
    ExcelIndex* index;
    // Points into classes, so it is valid only while that array neither moves nor is freed.
    const TreasureClass* chests[kDifficulties][kActs][kChestKinds];
    MonItemPercentRecord* monItemPercent;
    std::int32_t monItemPercentCount;
    TreasureClassLinks links;
};
TreasureClassState sTcState;

const ColumnDef* sTreasureClassExColumns()
{
    // Built on the first call and kept for the life of the program, so the returned definitions
    // stay valid for every later load.
    static ColumnList list = []
    {
        ColumnList l;
        // Names run one byte into picks, which is written after them: names keep 31 characters.
        l.add("treasure class", FIELD_ASCII, FIELD_AT(TreasureClassExRecord, szTreasureClass), nullptr, 32);
        l.add("picks", FIELD_DWORD, FIELD_AT(TreasureClassExRecord, dwPicks));
        l.add("group", FIELD_WORD, FIELD_AT(TreasureClassExRecord, wGroup));
        l.add("level", FIELD_WORD, FIELD_AT(TreasureClassExRecord, wLevel));
        l.add("magic", FIELD_WORD, FIELD_AT(TreasureClassExRecord, wMagic));
        l.add("rare", FIELD_WORD, FIELD_AT(TreasureClassExRecord, wRare));
        l.add("set", FIELD_WORD, FIELD_AT(TreasureClassExRecord, wSet));
        l.add("unique", FIELD_WORD, FIELD_AT(TreasureClassExRecord, wUnique));
        l.add("nodrop", FIELD_DWORD, FIELD_AT(TreasureClassExRecord, dwNoDrop));
        // Item cells lie 64 bytes apart, so item3 is read to szItem + 128. The probabilities that
        // follow are 4 bytes apart.
        for (int i = 0; i < TREASURE_CLASS_EX_ITEMS; ++i)
            l.add(ColumnName("item%d", i + 1), FIELD_ASCII,
                  FIELD_AT(TreasureClassExRecord, szItem) + 64 * static_cast<std::uint32_t>(i), nullptr, 64);
        l.addSeries("prob%d", 1, TREASURE_CLASS_EX_ITEMS, FIELD_DWORD, FIELD_AT(TreasureClassExRecord, dwProb), 4);
        l.finish();
        return l;
    }();
    return list.defs();
}

const ColumnDef sMonItemPercentColumns[] = {
    {"HeartPercent", FIELD_BYTE, 0, 0, nullptr},         {"BodyPartPercent", FIELD_BYTE, 0, 1, nullptr},
    {"TreasureClassPercent", FIELD_BYTE, 0, 2, nullptr}, {"ComponentPercent", FIELD_BYTE, 0, 3, nullptr},
    {EXCEL_COLUMN_DEFS_END, FIELD_END, 0, 0, nullptr},
};

// A text field read within its bytes: the next field may begin in its last byte.
std::string sField(const char* field, std::size_t size) { return std::string(field, strnlen(field, size)); }

// Grows the class by one entry of zero width, then gives that entry its chance. Growing may move
// the entries, so pointers to older ones don't survive this call.
void sAddEntry(TreasureClass* tc, std::uint16_t item, std::uint8_t flags, std::int32_t chance)
{
    const std::uint32_t at = tc->dwEntryCount;
    DataTblsSetTreasureClassEntryCount(tc, at + 1);
    tc->entries[at].wItem = item;
    tc->entries[at].nFlags = flags;
    DataTblsSetTreasureClassEntryChance(tc, at, static_cast<std::uint32_t>(chance),
                                        (flags & TREASURE_CLASS_EXPANSION_ONLY) != 0);
}

// One generated class per item type and level band, holding the spawnable base items of it.
void sBuildItemTypeClasses()
{
    // Without these three links no class is generated, and itemTypeGroups stays 0.
    const TreasureClassLinks& links = sTcState.links;
    if (!links.itemType || !links.baseItem || !links.itemIsOfType)
        return;
    // The spawnable base items with their level, flags and rarity, read once: each
    // type's classes then look only at these, not at every item for every band.
    struct Candidate
    {
        std::uint16_t item;
        std::int32_t level;
        std::uint8_t flags;
        int rarity;
        bool excluded;
    };
    std::vector<Candidate> candidates;
    for (std::int32_t item = 0; item < links.itemCount; ++item)
    {
        TreasureClassBaseItem base{};
        if (!links.baseItem(item, &base) || base.quest != 0 || base.spawnable == 0 || base.type < 0 ||
            base.type >= links.itemTypeCount)
            continue;
        TreasureClassItemType own{};
        // An item type that is unknown or has rarity 0 counts as 1, so its items don't end up with
        // a chance of zero. The rarity comes from the item's own base type, whichever type's class
        // it is listed in later.
        const int rarity = links.itemType(base.type, &own) && own.rarity ? own.rarity : 1;
        candidates.push_back({static_cast<std::uint16_t>(item), base.level,
                              static_cast<std::uint8_t>(base.version >= 100 ? TREASURE_CLASS_EXPANSION_ONLY : 0),
                              rarity, links.itemIsOfType(item, TREASURE_CLASS_ITEM_TYPE_EXCLUDED) != 0});
    }
    // Holds pointers into candidates, which is sound because that vector no longer grows from here
    // on.
    std::vector<const Candidate*> ofType;
    for (std::int32_t type = 0; type < links.itemTypeCount; ++type)
    {
        TreasureClassItemType info{};
        if (!links.itemType(type, &info) || info.treasureClass == 0)
            continue;
        ++sTcState.itemTypeGroups;
        ofType.clear();
        // Items of the excluded type enter only the classes of that very type, even when they also
        // belong to others.
        for (const Candidate& c : candidates)
            if ((type == TREASURE_CLASS_ITEM_TYPE_EXCLUDED || !c.excluded) && links.itemIsOfType(c.item, type))
                ofType.push_back(&c);
        char code[EXCEL_CODE_LENGTH + 1];
        if (!ExcelGetCodeText(links.itemTypes, type, code))
            continue;
        for (int band = 1; band <= TREASURE_CLASS_LEVEL_BANDS; ++band)
        {
            // Each band takes the levels above the previous band's top, up to and including its
            // own. If the step were 3, band 2 would be named for level 6 and hold items of level 4
            // to 6. An item of level 0 or below falls in no band.
            const int level = band * TREASURE_CLASS_LEVEL_STEP;
            char name[EXCEL_CODE_LENGTH + 8];
            std::snprintf(name, sizeof name, "%s%d", code, level);
            // The pointer is good until the next class is added. The loop below grows only the
            // entries of this class, so it may keep using it.
            TreasureClass* tc = DataTblsAddTreasureClass(name);
            tc->dwPicks = 1;
            // The class records the lower edge of its band, while its name carries the upper one.
            tc->wLevel = static_cast<std::uint16_t>(level - TREASURE_CLASS_LEVEL_STEP);
            for (const Candidate* c : ofType)
                if (c->level > level - TREASURE_CLASS_LEVEL_STEP && c->level <= level)
                    sAddEntry(tc, c->item, c->flags, c->rarity);
        }
    }
}

// The entry a cell names: a base item code, a class, a unique or a set item. False: none.
bool sResolve(const std::string& name, std::uint16_t* item, std::uint16_t* extra, std::uint8_t* flags)
{
    const TreasureClassLinks& links = sTcState.links;
    *extra = 0;
    // Only names of up to four characters are tried as item codes, and a match here wins over a
    // class of the same name. A short name that is no code goes on to the lookups below.
    if (name.size() < 5)
    {
        const std::int32_t row = ExcelIndexFind(links.itemCodes, ExcelMakeCode(name.c_str()));
        if (row >= 0)
        {
            TreasureClassBaseItem base{};
            *item = static_cast<std::uint16_t>(row);
            *flags = links.baseItem && links.baseItem(row, &base) && base.version >= 100
                         ? TREASURE_CLASS_EXPANSION_ONLY
                         : 0;
            return true;
        }
    }
    const std::int32_t number = ExcelCodeIndexFind(sTcState.index, name.c_str());
    // Number 0 is the unnamed class that the loader adds first, so it doesn't count as a match.
    // Classes enter the index as they are added, so a name whose row comes later isn't found here.
    if (number >= 1 && number < sTcState.count)
    {
        *item = static_cast<std::uint16_t>(number);
        *flags = TREASURE_CLASS_CLASS;
        // A class with a classic total of 0 has nothing to give in classic, so an entry leading to
        // it counts for expansion alone. This reads the total as it stands now, which is why the
        // order of rows matters.
        if (sTcState.classes[number].dwClassicTotal == 0)
            *flags |= TREASURE_CLASS_EXPANSION_ONLY;
        return true;
    }
    const std::int32_t unique = ExcelCodeIndexFind(links.uniqueNames, name.c_str());
    if (unique > 0)
    {
        std::int32_t base = -1, level = 0;
        // If the base item can't be determined, the entry is kept with item 0, and its row number
        // still goes out through extra.
        if (!links.uniqueItem || !links.uniqueItem(unique, &base, &level))
            base = -1;
        *item = static_cast<std::uint16_t>(base < 0 ? 0 : base);
        *extra = static_cast<std::uint16_t>(unique);
        *flags = TREASURE_CLASS_UNIQUE | TREASURE_CLASS_EXPANSION_ONLY;
        return true;
    }
    const std::int32_t set = ExcelCodeIndexFind(links.setItemNames, name.c_str());
    if (set >= 0)
    {
        std::int32_t base = -1, level = 0;
        if (!links.setItem || !links.setItem(set, &base, &level))
            base = -1;
        *item = static_cast<std::uint16_t>(base < 0 ? 0 : base);
        *extra = static_cast<std::uint16_t>(set);
        *flags = TREASURE_CLASS_SET | TREASURE_CLASS_EXPANSION_ONLY;
        return true;
    }
    return false;
}

// "key=value,key=value": mul, ma and mg set extra; cm to cg their fields; anything else ends it.
void sReadModifiers(const std::string& list, TreasureClassItem* entry)
{
    // For "cu=800,cr=700" the first pass sets wCu to 800 and moves past the comma, and the second
    // sets wCr to 700 and ends for lack of another comma. Values set before the reading stops are
    // kept.
    std::size_t at = 0;
    while (at < list.size())
    {
        const std::size_t equals = list.find('=', at);
        if (equals == std::string::npos)
            return;
        const std::string key = list.substr(at, equals - at);
        const std::size_t comma = list.find(',', equals + 1);
        const std::string text =
            list.substr(equals + 1, comma == std::string::npos ? std::string::npos : comma - equals - 1);
        // Text without a leading number reads as 0, and larger values are cut to 16 bits.
        const auto value = static_cast<std::uint16_t>(std::strtol(text.c_str(), nullptr, 10));
        if (key == "mul" || key == "ma" || key == "mg")
            entry->wExtra = value;
        else if (key == "cm")
            entry->wCm = value;
        else if (key == "cr")
            entry->wCr = value;
        else if (key == "cs")
            entry->wCs = value;
        else if (key == "cu")
            entry->wCu = value;
        else if (key == "ce")
            entry->wCe = value;
        else if (key == "cg")
            entry->wCg = value;
        else
            return;
        if (comma == std::string::npos)
            return;
        at = comma + 1;
    }
}

void sAddTableClass(const TreasureClassExRecord& row)
{
    // The name is bounded by the field's size, since it may fill its bytes without a closing zero.
    // The class is in the index before its cells are resolved.
    TreasureClass* tc = DataTblsAddTreasureClass(sField(row.szTreasureClass, sizeof row.szTreasureClass).c_str());
    // With 20 item-type groups, group 3 of the table becomes 23. Group 0 stays 0, which
    // DataTblsGetTreasureClassForLevel takes as having no group.
    tc->wGroup = row.wGroup ? static_cast<std::uint16_t>(row.wGroup + sTcState.itemTypeGroups) : 0;
    tc->wLevel = row.wLevel;
    // A row that leaves picks at 0 gets one pick.
    tc->dwPicks = row.dwPicks ? row.dwPicks : 1;
    tc->dwNoDrop = row.dwNoDrop;
    tc->wQuality[0] = row.wMagic;
    tc->wQuality[1] = row.wRare;
    tc->wQuality[2] = row.wSet;
    tc->wQuality[3] = row.wUnique;
    for (int slot = 0; slot < TREASURE_CLASS_EX_ITEMS; ++slot)
    {
        std::string cell = sField(row.szItem[slot], sizeof row.szItem[slot]);
        // The first empty cell ends the row, so items after a gap are ignored. A probability of 0
        // or less skips just its own cell.
        if (cell.empty())
            break;
        if (row.dwProb[slot] <= 0)
            continue;
        // A cell may be quoted because it contains commas. Dropping the opening quote and cutting
        // at the next one leaves gld,mul=1280 from a quoted cell; without quotes the whole cell is
        // kept.
        if (cell[0] == '"')
            cell.erase(0, 1);
        cell = cell.substr(0, cell.find('"'));
        const std::size_t comma = cell.find(',');
        const std::string name = cell.substr(0, comma);
        std::uint16_t item = 0, extra = 0;
        std::uint8_t flags = 0;
        if (!sResolve(name, &item, &extra, &flags))
            continue;
        sAddEntry(tc, item, flags, row.dwProb[slot]);
        // Taken after sAddEntry, which may have moved the entries.
        TreasureClassItem& entry = tc->entries[tc->dwEntryCount - 1];
        // Must come before the modifiers, since mul, ma or mg then replace this value.
        entry.wExtra = extra;
        if (comma != std::string::npos)
            sReadModifiers(cell.substr(comma + 1), &entry);
    }
}
} // namespace

void DataTblsSetTreasureClassLinks(const TreasureClassLinks* links)
{
    // The links are copied and outlast DataTblsFreeTreasureClasses, so one call serves several
    // loads; null clears them.
    sTcState.links = links ? *links : TreasureClassLinks{};
}

// Adds a name and an array element in step, which is what makes the number found in the index
// usable as an array position. The returned pointer holds only until the next call, because
// growing may move the whole array.
TreasureClass* DataTblsAddTreasureClass(const char* name)
{
    if (!sTcState.index)
        sTcState.index = ExcelCreateIndex(__FILE__, __LINE__);
    ExcelCodeIndexAdd(sTcState.index, name);
    if (sTcState.count == sTcState.capacity)
    {
        // Growing by 16 means that the array is reallocated for the 1st, 17th and 33rd class and
        // so on.
        const std::int32_t capacity = sTcState.capacity + kClassGrowth;
        sTcState.classes = static_cast<TreasureClass*>(
            MemRealloc(0, sTcState.classes, static_cast<std::uint32_t>(capacity * sizeof(TreasureClass)), __FILE__,
                       __LINE__, 0));
        MX_CHECK(sTcState.classes != nullptr);
        sTcState.capacity = capacity;
    }
    // The element must be cleared, as the entries pointer has to be null for its first
    // reallocation and for the test when freeing.
    TreasureClass* tc = &sTcState.classes[sTcState.count++];
    *tc = {};
    return tc;
}

// Grows only; a smaller or equal count changes nothing. New entries start at the current totals,
// so they have no chance yet: with a total of 30 the new start is 30 and the width 0.
void DataTblsSetTreasureClassEntryCount(TreasureClass* tc, std::uint32_t count)
{
    if (count <= tc->dwEntryCount)
        return;
    tc->entries = static_cast<TreasureClassItem*>(MemRealloc(
        0, tc->entries, static_cast<std::uint32_t>(count * sizeof(TreasureClassItem)), __FILE__, __LINE__, 0));
    MX_CHECK(tc->entries != nullptr);
    for (std::uint32_t i = tc->dwEntryCount; i < count; ++i)
    {
        tc->entries[i] = {};
        tc->entries[i].dwClassicStart = tc->dwClassicTotal;
        tc->entries[i].dwExpansionStart = tc->dwExpansionTotal;
    }
    // Updated last, because the loop above needs the old count to find the new entries.
    tc->dwEntryCount = count;
}

// An entry's chance is the distance from its start to the next start, or to the total for the last
// entry. With chances 10, 20, 30 the starts are 0, 10, 30 and the total 60. Setting entry 1 to 5
// changes its width from 20 by -15, so entry 2 then starts at 15 and the total is 45.
void DataTblsSetTreasureClassEntryChance(TreasureClass* tc, std::uint32_t entry, std::uint32_t chance,
                                         bool expansionOnly)
{
    if (entry >= tc->dwEntryCount)
        return;
    auto adjust = [tc, entry, chance](std::uint32_t TreasureClassItem::*start, std::uint32_t TreasureClass::*total)
    {
        const std::uint32_t end = entry + 1 < tc->dwEntryCount ? tc->entries[entry + 1].*start : tc->*total;
        const std::uint32_t width = end - tc->entries[entry].*start;
        if (chance == width)
            return;
        const std::uint32_t delta = chance - width; // wraps for a smaller chance, as the totals do
        tc->*total += delta;
        for (std::uint32_t i = entry + 1; i < tc->dwEntryCount; ++i)
            tc->entries[i].*start += delta;
    };
    adjust(&TreasureClassItem::dwExpansionStart, &TreasureClass::dwExpansionTotal);
    // An expansion-only entry keeps its zero width in the classic sums, so it takes up no part of
    // the classic range.
    if (!expansionOnly)
        adjust(&TreasureClassItem::dwClassicStart, &TreasureClass::dwClassicTotal);
}

int DataTblsLoadTreasureClasses(HZARCHIVE archive)
{
    DataTblsFreeTreasureClasses();
    // Takes number 0, so that 0 can stand for no class in later lookups.
    DataTblsAddTreasureClass("");
    // Runs before the table is read, because rows may name the generated classes and their groups
    // are shifted by the number of item types counted here.
    sBuildItemTypeClasses();
    std::int32_t count = 0;
    auto* rows = static_cast<TreasureClassExRecord*>(DataTblsLoadTable(
        archive, "treasureclassex", sTreasureClassExColumns(), &count, TREASURE_CLASS_EX_RECORD_SIZE));
    if (!rows)
    {
        // Also removes the unnamed class and the generated ones, so a refused table leaves nothing
        // half built.
        DataTblsFreeTreasureClasses();
        return 0;
    }
    // A row with an empty name ends the table, even if more rows follow.
    for (std::int32_t i = 0; i < count && rows[i].szTreasureClass[0]; ++i)
    {
        sAddTableClass(rows[i]);
        // The count includes the unnamed class and the generated ones. Stopping here avoids
        // building the rest of a table that is refused below anyway.
        if (sTcState.count >= TREASURE_CLASS_COUNT_LIMIT)
            break;
    }
    // The classes hold copies of the values they need, so the rows can go.
    DataTblsFreeTable(rows);
    if (sTcState.count >= TREASURE_CLASS_COUNT_LIMIT)
    {
        DataTblsNoteRefusal("data table \"treasureclassex\" refused: %d treasure classes or more",
                            TREASURE_CLASS_COUNT_LIMIT);
        DataTblsFreeTreasureClasses();
        // Comes after the frees, which could otherwise overwrite the error code.
        SetLastError(ERROR_INVALID_DATA);
        return 0;
    }
    static constexpr const char* kSuffix[kDifficulties] = {"", " (N)", " (H)"};
    static constexpr const char* kKind[kChestKinds] = {"A", "B", "C"};
    for (int d = 0; d < kDifficulties; ++d)
        for (int a = 0; a < kActs; ++a)
            for (int k = 0; k < kChestKinds; ++k)
            {
                char name[64];
                // Difficulty 1, act index 2 and kind 0 give "Act 3 (N) Chest A".
                std::snprintf(name, sizeof name, "Act %d%s Chest %s", a + 1, kSuffix[d], kKind[k]);
                const std::int32_t number = ExcelCodeIndexFind(sTcState.index, name);
                // Pointers are taken only now that loading adds no more classes, since growth
                // could move the array. A name that isn't in the table leaves null.
                sTcState.chests[d][a][k] =
                    number >= 0 && number < sTcState.count ? &sTcState.classes[number] : nullptr;
            }
    return 1;
}

void DataTblsFreeTreasureClasses()
{
    // Each class owns its entries, so they have to be freed before the array that holds their
    // pointers.
    for (std::int32_t i = 0; i < sTcState.count; ++i)
        if (sTcState.classes[i].entries)
            MEM_FREE(sTcState.classes[i].entries);
    if (sTcState.classes)
        MEM_FREE(sTcState.classes);
    if (sTcState.index)
        ExcelFreeIndex(sTcState.index);
    sTcState.classes = nullptr;
    sTcState.count = sTcState.capacity = sTcState.itemTypeGroups = 0;
    sTcState.index = nullptr;
    // These pointed into the freed array. The links and the monitempercent rows are left alone.
    std::memset(sTcState.chests, 0, sizeof sTcState.chests);
}

std::int32_t DataTblsGetTreasureClassCount() { return sTcState.count; }

std::int32_t DataTblsGetItemTypeTreasureClassGroups() { return sTcState.itemTypeGroups; }

ExcelIndex* DataTblsGetTreasureClassIndex() { return sTcState.index; }

const TreasureClass* DataTblsGetTreasureClass(std::int32_t number)
{
    return number >= 0 && number < sTcState.count ? &sTcState.classes[number] : nullptr;
}

// Steps forward from the given class while the next one has the same group and a level that still
// fits. With neighbours of levels 10, 20 and 30, starting at the first with level 25 gives the
// second. It relies on a group's classes being adjacent with rising levels, and it never steps
// back, even if the starting class is above the level.
const TreasureClass* DataTblsGetTreasureClassForLevel(std::uint16_t number, std::int32_t level)
{
    if (number == 0 || number >= sTcState.count)
        return nullptr;
    std::int32_t at = number;
    const TreasureClass* tc = &sTcState.classes[at];
    if (level < 1 || tc->wGroup == 0)
        return tc;
    while (at + 1 < sTcState.count && sTcState.classes[at + 1].wGroup == tc->wGroup &&
           sTcState.classes[at + 1].wLevel <= level)
        ++at;
    return &sTcState.classes[at];
}

const TreasureClass* DataTblsGetActChestTreasureClass(std::int32_t difficulty, std::int32_t act, std::int32_t kind)
{
    // Out-of-range arguments go to the nearest valid index: difficulty 7 reads as 2 and -1 as 0.
    // The result can still be null when the table has no class of that name.
    auto clamp = [](std::int32_t v, std::int32_t high) { return v < 0 ? 0 : v > high ? high : v; };
    return sTcState
        .chests[clamp(difficulty, kDifficulties - 1)][clamp(act, kActs - 1)][clamp(kind, kChestKinds - 1)];
}

int DataTblsLoadMonItemPercent(HZARCHIVE archive)
{
    // Releases the earlier rows first, since the assignment below would lose the pointer to them.
    DataTblsFreeMonItemPercent();
    sTcState.monItemPercent = static_cast<MonItemPercentRecord*>(
        DataTblsLoadTable(archive, "monitempercent", sMonItemPercentColumns, &sTcState.monItemPercentCount,
                          MON_ITEM_PERCENT_RECORD_SIZE));
    return sTcState.monItemPercent != nullptr;
}

void DataTblsFreeMonItemPercent()
{
    DataTblsFreeTable(sTcState.monItemPercent);
    sTcState.monItemPercent = nullptr;
    sTcState.monItemPercentCount = 0;
}

const MonItemPercentRecord* DataTblsGetMonItemPercentRecord(std::int32_t row)
{
    // Before a load and after a free the count is 0, so every row gives null.
    return row >= 0 && row < sTcState.monItemPercentCount ? &sTcState.monItemPercent[row] : nullptr;
}

std::int32_t DataTblsGetMonItemPercentCount() { return sTcState.monItemPercentCount; }
