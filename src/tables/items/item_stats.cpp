// The item stat cost and properties tables: column definitions, the loads, and the links
// between stats derived after every stat load.
#include "tables/items/item_stats.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <iterator>

#include "platform/win32/kernel_object.h"
#include "platform/win32/win32_types.h"
#include "tables/data_tbls.h"
#include "tables/column_list.h"
#include "tables/table_slot.h"
#include "util/log_thread.h"
#include "util/mem.h"

namespace
{
// Loads the item stat cost and properties tables and derives from the stats their op links, the
// parameter width and the description order. All of it lives in one sState, and gItemStatCostView
// repeats the stat rows and count for outside readers. A stat load frees the old data, creates the
// name index, reads the rows, then sets the width, links the rows and sorts the described stats; a
// failure at any step that can fail leaves the stat part empty. The stat columns of properties
// look names up in the stat index, so a compile of properties needs the stats loaded first.
struct ItemStatsState
{
    ItemStatCostRecord* stats; // inside the loaded block
    std::int32_t statCount;
    ExcelIndex* statIndex;
    std::int32_t paramBits;
    std::uint32_t paramMask;
    std::uint16_t* descOrder; // MemAlloc'd
    std::int32_t descOrderCount;
    PropertiesRecord* properties; // inside the loaded block
    std::int32_t propertyCount;
    ExcelIndex* propertyIndex;
    ItemStatsLinks links;
};

// The values follow the member order of the struct, so moving a member means moving its value
// here. Width and mask start as a matching pair, so their getters agree before any load.
ItemStatsState sState{nullptr,
                      0,
                      nullptr,
                      ITEM_STAT_PARAM_BITS_DEFAULT,
                      (1u << ITEM_STAT_PARAM_BITS_DEFAULT) - 1,
                      nullptr,
                      0,
                      nullptr,
                      0,
                      nullptr,
                      {}};

// These are addresses of the pointers, not the pointers themselves. The column lists are built
// once while loads free and recreate the indexes, so a stored index pointer would go stale.
ExcelIndex** const sStatIndex = &sState.statIndex;
ExcelIndex** const sPropertyIndex = &sState.propertyIndex;
// Stays valid when DataTblsSetItemStatsLinks assigns new links, because the assignment is made in
// place.
ExcelIndex** const sEvents = &sState.links.events;
// Gives the string lookup the 32-bit return type used for the link.
std::int32_t sStringIndex(const char* key) { return DataTblsGetStringIndex(key); }
constexpr ExcelLink sString{sStringIndex};

const ColumnDef* sItemStatCostColumns()
{
    static ColumnList list = []
    {
        ColumnList l;
        // For FIELD_BIT rows the third value is the bit number in dwFlags: "signed" is bit 1, mask
        // 0x2. Bits 5 to 8 have no column.
        l.add({
            {"stat", FIELD_NAME_ADD_WORD, 0, FIELD_AT(ItemStatCostRecord, wStat), sStatIndex},
            {"send other", FIELD_BIT, 0, FIELD_AT(ItemStatCostRecord, dwFlags), nullptr},
            {"signed", FIELD_BIT, 1, FIELD_AT(ItemStatCostRecord, dwFlags), nullptr},
            {"damagerelated", FIELD_BIT, 2, FIELD_AT(ItemStatCostRecord, dwFlags), nullptr},
            {"itemspecific", FIELD_BIT, 3, FIELD_AT(ItemStatCostRecord, dwFlags), nullptr},
            {"direct", FIELD_BIT, 4, FIELD_AT(ItemStatCostRecord, dwFlags), nullptr},
            {"updateanimrate", FIELD_BIT, 9, FIELD_AT(ItemStatCostRecord, dwFlags), nullptr},
            {"fmin", FIELD_BIT, 10, FIELD_AT(ItemStatCostRecord, dwFlags), nullptr},
            {"fcallback", FIELD_BIT, 11, FIELD_AT(ItemStatCostRecord, dwFlags), nullptr},
            {"saved", FIELD_BIT, 12, FIELD_AT(ItemStatCostRecord, dwFlags), nullptr},
            {"csvsigned", FIELD_BIT, 13, FIELD_AT(ItemStatCostRecord, dwFlags), nullptr},
            {"send bits", FIELD_BYTE, 0, FIELD_AT(ItemStatCostRecord, nSendBits), nullptr},
            {"send param bits", FIELD_BYTE, 0, FIELD_AT(ItemStatCostRecord, nSendParamBits), nullptr},
            {"csvbits", FIELD_BYTE, 0, FIELD_AT(ItemStatCostRecord, nCsvBits), nullptr},
            {"csvparam", FIELD_BYTE, 0, FIELD_AT(ItemStatCostRecord, nCsvParam), nullptr},
            {"divide", FIELD_DWORD, 0, FIELD_AT(ItemStatCostRecord, nDivide), nullptr},
            {"multiply", FIELD_DWORD, 0, FIELD_AT(ItemStatCostRecord, nMultiply), nullptr},
            {"add", FIELD_DWORD, 0, FIELD_AT(ItemStatCostRecord, nAdd), nullptr},
            {"valshift", FIELD_BYTE, 0, FIELD_AT(ItemStatCostRecord, nValShift), nullptr},
            {"save bits", FIELD_BYTE, 0, FIELD_AT(ItemStatCostRecord, nSaveBits), nullptr},
            {"1.09-save bits", FIELD_BYTE, 0, FIELD_AT(ItemStatCostRecord, nSaveBits109), nullptr},
            {"save add", FIELD_DWORD, 0, FIELD_AT(ItemStatCostRecord, nSaveAdd), nullptr},
            {"1.09-save add", FIELD_DWORD, 0, FIELD_AT(ItemStatCostRecord, nSaveAdd109), nullptr},
            {"save param bits", FIELD_DWORD, 0, FIELD_AT(ItemStatCostRecord, dwSaveParamBits), nullptr},
            {"minaccr", FIELD_DWORD, 0, FIELD_AT(ItemStatCostRecord, dwMinAccr), nullptr},
            {"encode", FIELD_BYTE, 0, FIELD_AT(ItemStatCostRecord, nEncode), nullptr},
            {"maxstat", FIELD_NAME_WORD, 0, FIELD_AT(ItemStatCostRecord, wMaxStat), sStatIndex},
            {"descpriority", FIELD_WORD, 0, FIELD_AT(ItemStatCostRecord, nDescPriority), nullptr},
            {"descfunc", FIELD_BYTE, 0, FIELD_AT(ItemStatCostRecord, nDescFunc), nullptr},
            {"descval", FIELD_BYTE, 0, FIELD_AT(ItemStatCostRecord, nDescVal), nullptr},
            {"descstrpos", FIELD_FUNC_WORD, 0, FIELD_AT(ItemStatCostRecord, wDescStrPos), sString},
            {"descstrneg", FIELD_FUNC_WORD, 0, FIELD_AT(ItemStatCostRecord, wDescStrNeg), sString},
            {"descstr2", FIELD_FUNC_WORD, 0, FIELD_AT(ItemStatCostRecord, wDescStr2), sString},
            {"dgrp", FIELD_WORD, 0, FIELD_AT(ItemStatCostRecord, wDGrp), nullptr},
            {"dgrpfunc", FIELD_BYTE, 0, FIELD_AT(ItemStatCostRecord, nDGrpFunc), nullptr},
            {"dgrpval", FIELD_BYTE, 0, FIELD_AT(ItemStatCostRecord, nDGrpVal), nullptr},
            {"dgrpstrpos", FIELD_FUNC_WORD, 0, FIELD_AT(ItemStatCostRecord, wDGrpStrPos), sString},
            {"dgrpstrneg", FIELD_FUNC_WORD, 0, FIELD_AT(ItemStatCostRecord, wDGrpStrNeg), sString},
            {"dgrpstr2", FIELD_FUNC_WORD, 0, FIELD_AT(ItemStatCostRecord, wDGrpStr2), sString},
        });
        // Expands to itemevent1 and itemevent2; the element size is the step, so the second name
        // lands in wItemEvent[1].
        l.addSeries("itemevent%d", 1, 2, FIELD_NAME_WORD, FIELD_AT(ItemStatCostRecord, wItemEvent),
                    sizeof ItemStatCostRecord::wItemEvent[0], sEvents);
        l.addSeries("itemeventfunc%d", 1, 2, FIELD_WORD, FIELD_AT(ItemStatCostRecord, wItemEventFunc),
                    sizeof ItemStatCostRecord::wItemEventFunc[0]);
        l.add({
            {"keepzero", FIELD_BYTE, 0, FIELD_AT(ItemStatCostRecord, nKeepZero), nullptr},
            {"op", FIELD_BYTE, 0, FIELD_AT(ItemStatCostRecord, nOp), nullptr},
            {"op param", FIELD_BYTE, 0, FIELD_AT(ItemStatCostRecord, nOpParam), nullptr},
            {"op base", FIELD_NAME_WORD, 0, FIELD_AT(ItemStatCostRecord, wOpBase), sStatIndex},
        });
        // Three targets, op stat1 to op stat3. Their order matters, since DataTblsLinkItemStats
        // stops at the first one that names no row.
        l.addSeries("op stat%d", 1, 3, FIELD_NAME_WORD, FIELD_AT(ItemStatCostRecord, wOpStat),
                    sizeof ItemStatCostRecord::wOpStat[0], sStatIndex);
        l.add({
            {"stuff", FIELD_DWORD, 0, FIELD_AT(ItemStatCostRecord, dwStuff), nullptr},
        });
        return l;
    }();
    // Names are pointed at once the list has its final home.
    static const ColumnDef* const defs = list.finish();
    return defs;
}

const ColumnDef* sPropertiesColumns()
{
    static ColumnList list = []
    {
        ColumnList l;
        // Offset 0 is the start of the record, where the row's own number in the property index is
        // written.
        l.add({
            {"code", FIELD_NAME_ADD_WORD, 0, 0, sPropertyIndex},
        });
        l.addSeries("set%d", 1, 7, FIELD_BYTE, FIELD_AT(PropertiesRecord, nSet), sizeof PropertiesRecord::nSet[0]);
        l.addSeries("val%d", 1, 7, FIELD_WORD, FIELD_AT(PropertiesRecord, nVal), sizeof PropertiesRecord::nVal[0]);
        l.addSeries("func%d", 1, 7, FIELD_BYTE, FIELD_AT(PropertiesRecord, nFunc),
                    sizeof PropertiesRecord::nFunc[0]);
        // Uses the stat index rather than the property index: these names are stats, and stat1 to
        // stat7 run parallel to set, val and func.
        l.addSeries("stat%d", 1, 7, FIELD_NAME_WORD, FIELD_AT(PropertiesRecord, wStat),
                    sizeof PropertiesRecord::wStat[0], sStatIndex);
        return l;
    }();
    // Names are pointed at once the list has its final home.
    static const ColumnDef* const defs = list.finish();
    return defs;
}

// Width and mask are changed together here so they cannot disagree: 6 bits give (1 << 6) - 1 = 63.
// The width must stay below 32 for the shift to be defined.
void sSetParamBits(std::int32_t bits)
{
    sState.paramBits = bits;
    sState.paramMask = (1u << bits) - 1;
}

// Description order: the stats with a description function, by priority. A stable sort
// keeps equal priorities in row order so the order does not depend on the sort used.
bool sBuildDescOrder()
{
    // The first pass counts, so that both arrays can be allocated at their exact size.
    std::int32_t described = 0;
    for (std::int32_t i = 0; i < sState.statCount; ++i)
        described += sState.stats[i].nDescFunc != 0;
    // No described stat is a success, not a failure: the order stays null with a count of 0.
    if (described == 0)
        return true;
    auto* entries = static_cast<ItemStatDescEntry*>(MEM_ALLOC(sizeof(ItemStatDescEntry) * described, 0));
    auto* order = static_cast<std::uint16_t*>(MEM_ALLOC(sizeof(std::uint16_t) * described, 0));
    // One of the two allocations may have succeeded, so each is tested and released by itself.
    // sState has not been touched yet.
    if (!entries || !order)
    {
        if (entries)
            MEM_FREE(entries);
        if (order)
            MEM_FREE(order);
        return false;
    }
    std::int32_t n = 0;
    // The test must match the one in the counting pass, or this would write past the end of
    // entries.
    for (std::int32_t i = 0; i < sState.statCount; ++i)
        if (sState.stats[i].nDescFunc != 0)
            entries[n++] = {static_cast<std::uint16_t>(i), sState.stats[i].nDescPriority};
    // The three-way result is turned into the strict "less than" the sort needs. Rows 0, 3 and 5
    // with priorities 20, 10 and 20 come out as 3, 0, 5.
    std::stable_sort(entries, entries + n,
                     [](const ItemStatDescEntry& a, const ItemStatDescEntry& b)
                     { return DataTblsDescPriorityOrder(&a, &b) < 0; });
    for (std::int32_t i = 0; i < n; ++i)
        order[i] = entries[i].wStat;
    MEM_FREE(entries);
    // Ownership passes to sState, and DataTblsFreeItemStatCost releases it. The load has already
    // freed any earlier order, so nothing is overwritten here.
    sState.descOrder = order;
    sState.descOrderCount = n;
    return true;
}

} // namespace

// A second copy of sState.stats and sState.statCount. Code that changes those must change this
// too, or readers keep a pointer to released rows.
ItemStatCostView gItemStatCostView{nullptr, 0};

// The struct is copied, so the caller need not keep it, and null resets the links to their
// defaults. Set them before a compile that has to resolve the itemevent columns.
void DataTblsSetItemStatsLinks(const ItemStatsLinks* links) { sState.links = links ? *links : ItemStatsLinks{}; }

const ColumnDef* DataTblsGetItemStatCostColumnDefs() { return sItemStatCostColumns(); }

const ColumnDef* DataTblsGetPropertiesColumnDefs() { return sPropertiesColumns(); }

ExcelIndex* DataTblsGetItemStatCostIndex()
{
    // Freeing the stat table drops this index, so callers should ask again after a load rather
    // than keep the pointer.
    if (!sState.statIndex)
        sState.statIndex = ExcelCreateIndex(__FILE__, __LINE__);
    return sState.statIndex;
}

ExcelIndex* DataTblsGetPropertiesIndex()
{
    if (!sState.propertyIndex)
        sState.propertyIndex = ExcelCreateIndex(__FILE__, __LINE__);
    return sState.propertyIndex;
}

// Accepts 1 to ITEM_STAT_PARAM_BITS_MAX. 0 falls back to the default, and so does a -1 in the
// data, which reads as 4294967295 in the unsigned value.
std::int32_t DataTblsStatParamBitsFromStuff(std::uint32_t stuff)
{
    if (stuff >= 1 && stuff <= static_cast<std::uint32_t>(ITEM_STAT_PARAM_BITS_MAX))
        return static_cast<std::int32_t>(stuff);
    return ITEM_STAT_PARAM_BITS_DEFAULT;
}

// Records each op from both ends. Say row 10 has op 4, op base 2 and a single op stat 7, with
// slots still free: row 2 lists 10 in wDependents, row 7 gets the op slot {2, 10, 4, param} and
// nIsOpStat, and row 10 gets nOpLinked and nOpBaseLinked.
void DataTblsLinkItemStats(ItemStatCostRecord* rows, std::int32_t count)
{
    if (!rows || count <= 0)
        return;
    // The compiled file holds zeros here; a file that does not must not seed false links.
    for (std::int32_t i = 0; i < count; ++i)
    {
        ItemStatCostRecord& row = rows[i];
        row.dwFlags &= ~ITEM_STAT_FLAGS_DERIVED;
        row.nOpLinked = row.nIsOpStat = row.nOpBaseLinked = 0;
        std::fill(std::begin(row.wDependents), std::end(row.wDependents), ITEM_STAT_NONE);
        std::memset(row.opSlots, 0, sizeof row.opSlots);
    }
    // One test for both a name that was not found and a number past the table. It also tells a
    // free wDependents entry from a used one, as that array starts filled with ITEM_STAT_NONE.
    const auto below = [count](std::uint16_t stat) { return static_cast<std::int32_t>(stat) < count; };
    for (std::int32_t i = 0; i < count; ++i)
    {
        ItemStatCostRecord& row = rows[i];
        const std::uint8_t op = row.nOp;
        // Ops outside the range are stored back as 0 so later readers see no op. Past this point
        // op is not 0, which matters because an op slot with nOp 0 counts as free.
        if (op == 0 || op >= ITEM_STAT_OP_LIMIT)
        {
            row.nOp = 0;
            continue;
        }
        // May name no row. The op slots below still receive it as read, so a slot's base has to be
        // checked before it is used as a row.
        const std::uint16_t base = row.wOpBase;
        if (below(base))
        {
            ItemStatCostRecord& baseRow = rows[base];
            baseRow.nOpLinked = 1;
            // Takes the first free entry. When all are taken the dependent is not listed, though
            // the base still counts as linked.
            for (std::uint16_t& slot : baseRow.wDependents)
                if (!below(slot))
                {
                    slot = static_cast<std::uint16_t>(i);
                    break;
                }
            if (op == 4 || op == 5)
                row.nOpBaseLinked = 1;
        }
        for (std::uint16_t s : row.wOpStat)
        {
            // The list ends at the first target that names no row: with 7, none, 9 the stat 9 is
            // not linked.
            if (!below(s))
                break;
            // Set before the slot search, so a row with a valid target counts as linked even when
            // that target has no slot left.
            row.nOpLinked = 1;
            ItemStatCostRecord& statRow = rows[s];
            ItemStatOpSlot* free = nullptr;
            for (ItemStatOpSlot& slot : statRow.opSlots)
                if (slot.nOp == 0)
                {
                    free = &slot;
                    break;
                }
            // A full target is passed over without the flags below, and the remaining targets are
            // still tried.
            if (!free)
                continue;
            *free = {base, static_cast<std::uint16_t>(i), op, row.nOpParam};
            statRow.nIsOpStat = 1;
            // The flags go on the row that holds the op, not on its target. They add up over the
            // targets: an ordinary stat that feeds both maximum life and maximum mana ends with
            // both flags and the pool flag.
            if (i == ITEM_STAT_MAX_LIFE || s == ITEM_STAT_MAX_LIFE)
                row.dwFlags |= ITEM_STAT_FLAG_MAX_LIFE | ITEM_STAT_FLAG_MAX_POOL;
            else if (i == ITEM_STAT_MAX_MANA || s == ITEM_STAT_MAX_MANA)
                row.dwFlags |= ITEM_STAT_FLAG_MAX_MANA | ITEM_STAT_FLAG_MAX_POOL;
            else if (i == ITEM_STAT_MAX_STAMINA || s == ITEM_STAT_MAX_STAMINA)
                row.dwFlags |= ITEM_STAT_FLAG_MAX_STAMINA | ITEM_STAT_FLAG_MAX_POOL;
        }
    }
}

// Lower priorities come first. Ties give 0 without looking at wStat, so their order is left to the
// sort that calls this.
int DataTblsDescPriorityOrder(const void* first, const void* second)
{
    const auto a = static_cast<const ItemStatDescEntry*>(first)->nPriority;
    const auto b = static_cast<const ItemStatDescEntry*>(second)->nPriority;
    return a < b ? -1 : a > b ? 1 : 0;
}

int DataTblsLoadItemStatCost(HZARCHIVE archive)
{
    // The old table goes first, so a failed reload leaves no stats rather than the earlier ones.
    DataTblsFreeItemStatCost();
    // The free has just cleared the index, and the stat, maxstat and op columns reach it through
    // sStatIndex.
    DataTblsGetItemStatCostIndex();
    std::int32_t count = 0;
    void* rows =
        DataTblsLoadTable(archive, "itemstatcost", sItemStatCostColumns(), &count, ITEM_STAT_COST_RECORD_SIZE);
    if (!rows)
    {
        // Kept across the cleanup, which may change the last error.
        const DWORD error = GetLastError();
        DataTblsFreeItemStatCost();
        SetLastError(error);
        return 0;
    }
    if (count >= ITEM_STAT_COST_ROW_LIMIT)
    {
        // sState does not own the block yet, so the free that follows would miss it.
        DataTblsFreeTable(rows);
        DataTblsFreeItemStatCost();
        LogMessage("data table \"itemstatcost\" has %d rows; stat ids stop below %d", count,
                   ITEM_STAT_COST_ROW_LIMIT);
        // Comes after the cleanup, so that the frees cannot replace the error set here.
        return DataTblsRefuse(ERROR_INVALID_DATA, "data table \"itemstatcost\" refused: too many rows");
    }
    // From here sState owns the rows, and the failure path below needs just the one free call.
    sState.stats = static_cast<ItemStatCostRecord*>(rows);
    sState.statCount = count;
    gItemStatCostView = {sState.stats, count};
    // The width for the whole table is read from row 0 alone. An empty table passes 0 and gets the
    // default.
    sSetParamBits(DataTblsStatParamBitsFromStuff(count > 0 ? sState.stats[0].dwStuff : 0));
    DataTblsLinkItemStats(sState.stats, sState.statCount);
    if (!sBuildDescOrder())
    {
        DataTblsFreeItemStatCost();
        return DataTblsRefuse(ERROR_NOT_ENOUGH_MEMORY,
                              "data table \"itemstatcost\" refused: no memory for the description order");
    }
    return 1;
}

void DataTblsFreeItemStatCost()
{
    // Cleared before the rows are released, so the view does not point at freed memory.
    gItemStatCostView = {nullptr, 0};
    DataTblsFreeTable(sState.stats);
    sState.stats = nullptr;
    sState.statCount = 0;
    if (sState.statIndex)
        ExcelFreeIndex(sState.statIndex);
    sState.statIndex = nullptr;
    if (sState.descOrder)
        MEM_FREE(sState.descOrder);
    sState.descOrder = nullptr;
    sState.descOrderCount = 0;
    // Returns the width and mask to their starting values, so a width from the old table does not
    // outlive it.
    sSetParamBits(ITEM_STAT_PARAM_BITS_DEFAULT);
}

int DataTblsLoadProperties(HZARCHIVE archive)
{
    // Touches the property part of sState alone; the stats and their index stay in place for the
    // stat columns.
    DataTblsFreeProperties();
    DataTblsGetPropertiesIndex();
    std::int32_t count = 0;
    void* rows = DataTblsLoadTable(archive, "properties", sPropertiesColumns(), &count, PROPERTIES_RECORD_SIZE);
    if (!rows)
    {
        const DWORD error = GetLastError();
        DataTblsFreeProperties();
        SetLastError(error);
        return 0;
    }
    // The rows are used as loaded: properties have no row limit here and no derived fields to
    // fill.
    sState.properties = static_cast<PropertiesRecord*>(rows);
    sState.propertyCount = count;
    return 1;
}

void DataTblsFreeProperties()
{
    DataTblsFreeTable(sState.properties);
    sState.properties = nullptr;
    sState.propertyCount = 0;
    if (sState.propertyIndex)
        ExcelFreeIndex(sState.propertyIndex);
    sState.propertyIndex = nullptr;
}

const ItemStatCostRecord* DataTblsGetItemStatCostRows() { return sState.stats; }

std::int32_t DataTblsGetItemStatCostCount() { return sState.statCount; }


std::int32_t DataTblsFindItemStat(const char* name)
{
    // The index exists from the start of a load until the free, so a lookup outside that time
    // answers -1.
    if (!name || !sState.statIndex)
        return -1;
    return ExcelCodeIndexFind(sState.statIndex, name);
}

std::int32_t DataTblsGetStatParamBits() { return sState.paramBits; }

std::uint32_t DataTblsGetStatParamMask() { return sState.paramMask; }

// Stat rows in ascending priority, owned by this table and replaced by the next stat load. Null
// when no stat has a description function, so read the count first.
const std::uint16_t* DataTblsGetStatDescOrder() { return sState.descOrder; }

std::int32_t DataTblsGetStatDescOrderCount() { return sState.descOrderCount; }

const PropertiesRecord* DataTblsGetPropertiesRows() { return sState.properties; }

std::int32_t DataTblsGetPropertiesCount() { return sState.propertyCount; }

const PropertiesRecord* DataTblsGetPropertiesRecord(std::int32_t property)
{
    // With nothing loaded the count is 0 and every number is refused before the null block is
    // indexed.
    if (property < 0 || property >= sState.propertyCount)
        return nullptr;
    return &sState.properties[property];
}

std::int32_t DataTblsFindProperty(const char* code)
{
    // Tests the property index, which comes and goes with the properties table and not with the
    // stats.
    if (!code || !sState.propertyIndex)
        return -1;
    return ExcelCodeIndexFind(sState.propertyIndex, code);
}
