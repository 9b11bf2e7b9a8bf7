// Sets and set items: column lists, the loads and the member links.
#include "tables/items/item_sets.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "lang/string_table.h"
#include "platform/win32/kernel_object.h"
#include "platform/win32/win32_types.h"
#include "tables/items/item_columns.h"
#include "tables/table_slot.h"
#include "util/log_thread.h"

namespace
{
// Loads the sets and set items tables, links each set item to its set, and answers lookups by row,
// member number and name. The column lists are built once and hold addresses of the index pointers
// in sState, so each load can replace the indexes without rebuilding the lists. A load works on
// local blocks: sets first, then set items, then the member links, and sState takes the blocks
// over when all three are done. DataTblsFreeSets releases the blocks and both indexes, so row
// pointers handed out earlier end with it or with the next load.
struct ItemSetsState
{
    SetsRecord* sets; // loaded block
    std::int32_t setCount;
    ExcelIndex* setIndex;
    SetItemsRecord* items; // loaded block
    std::int32_t itemCount;
    ExcelIndex* itemIndex;
};

ItemSetsState sState{};

// Without string tables (a tool compiling tables alone) every key is missing.
std::uint16_t sSetName(const char* key)
{
    return StringTableIsLoaded() ? DataTblsGetStringIndex(key) : DATA_TBLS_STRING_MISSING;
}

ColumnList sBuildSetsColumns()
{
    ColumnList c;
    c.add("index", FIELD_NAME_ADD_WORD, FIELD_AT(SetsRecord, wIndex), &sState.setIndex);
    // The captureless lambda converts to a plain function pointer and widens the 16-bit string
    // index to the 32-bit return type.
    c.add("name", FIELD_FUNC_WORD, FIELD_AT(SetsRecord, wName),
          ExcelLink(static_cast<ExcelFuncWord>([](const char* key) -> std::int32_t { return sSetName(key); })));
    c.add("version", FIELD_WORD, FIELD_AT(SetsRecord, wVersion));
    // Slot 5 gives 2 + 5 / 2 = 4 and, being odd, "b": columns pcode4b to pmax4b fill
    // partialProps[5].
    for (int i = 0; i < SETS_PARTIAL_PROP_COUNT; ++i)
    {
        // 2a, 2b, 3a, 3b, 4a, 4b, 5a, 5b: bonuses for two to five members worn.
        const std::string tag = std::to_string(2 + i / 2) + (i % 2 ? "b" : "a");
        ItemColumnsAddSlot(c, "pcode" + tag, "pparam" + tag, "pmin" + tag, "pmax" + tag,
                           FIELD_AT_N(SetsRecord, partialProps, i));
    }
    for (int i = 0; i < SETS_FULL_PROP_COUNT; ++i)
    {
        const std::string tag = std::to_string(i + 1);
        ItemColumnsAddSlot(c, "fcode" + tag, "fparam" + tag, "fmin" + tag, "fmax" + tag,
                           FIELD_AT_N(SetsRecord, fullProps, i));
    }
    c.finish();
    return c;
}

ColumnList sBuildSetItemsColumns()
{
    // Bound by reference because the addresses of its fields go into a list that outlives this
    // call; a local copy would leave them dangling.
    ItemAffixesLinks& links = ItemAffixesLinkStore();
    ColumnList c;
    c.text("index", ITEM_AFFIX_NAME_SIZE, FIELD_AT(SetItemsRecord, szIndex));
    c.add("item", FIELD_RAWCODE, FIELD_AT(SetItemsRecord, dwItem));
    c.add("set", FIELD_NAME_WORD, FIELD_AT(SetItemsRecord, wSet), &sState.setIndex);
    c.add("lvl", FIELD_WORD, FIELD_AT(SetItemsRecord, wLvl));
    c.add("lvl req", FIELD_WORD, FIELD_AT(SetItemsRecord, wLvlReq));
    c.add("rarity", FIELD_DWORD, FIELD_AT(SetItemsRecord, nRarity));
    c.add("cost mult", FIELD_DWORD, FIELD_AT(SetItemsRecord, nCostMult));
    c.add("cost add", FIELD_DWORD, FIELD_AT(SetItemsRecord, nCostAdd));
    c.add("chrtransform", FIELD_CODE_BYTE, FIELD_AT(SetItemsRecord, nChrTransform), &links.colors);
    c.add("invtransform", FIELD_CODE_BYTE, FIELD_AT(SetItemsRecord, nInvTransform), &links.colors);
    c.text("flippyfile", ITEM_AFFIX_NAME_SIZE, FIELD_AT(SetItemsRecord, szFlippyFile));
    c.text("invfile", ITEM_AFFIX_NAME_SIZE, FIELD_AT(SetItemsRecord, szInvFile));
    c.add("dropsound", FIELD_NAME_WORD, FIELD_AT(SetItemsRecord, wDropSound), &links.sounds);
    c.add("usesound", FIELD_NAME_WORD, FIELD_AT(SetItemsRecord, wUseSound), &links.sounds);
    c.add("dropsfxframe", FIELD_BYTE, FIELD_AT(SetItemsRecord, nDropSfxFrame));
    c.add("add func", FIELD_BYTE, FIELD_AT(SetItemsRecord, nAddFunc));
    for (int i = 0; i < SET_ITEMS_PROP_COUNT; ++i)
    {
        const std::string tag = std::to_string(i + 1);
        ItemColumnsAddSlot(c, "prop" + tag, "par" + tag, "min" + tag, "max" + tag,
                           FIELD_AT_N(SetItemsRecord, props, i));
    }
    // Slot 9 gives 1 + 9 / 2 = 5 and "b", so aprop5b to amax5b fill addProps[9].
    for (int i = 0; i < SET_ITEMS_ADD_PROP_COUNT; ++i)
    {
        // 1a, 1b ... 5a, 5b
        const std::string tag = std::to_string(1 + i / 2) + (i % 2 ? "b" : "a");
        ItemColumnsAddSlot(c, "aprop" + tag, "apar" + tag, "amin" + tag, "amax" + tag,
                           FIELD_AT_N(SetItemsRecord, addProps, i));
    }
    c.finish();
    return c;
}

const ColumnDef* sSetsColumns()
{
    // Built on the first call and kept for the whole run, so the returned definitions stay valid
    // across loads and frees.
    static const ColumnList list = sBuildSetsColumns();
    return list.defs();
}

const ColumnDef* sSetItemsColumns()
{
    static const ColumnList list = sBuildSetItemsColumns();
    return list.defs();
}
} // namespace

const ColumnDef* DataTblsGetSetsColumnDefs() { return sSetsColumns(); }

const ColumnDef* DataTblsGetSetItemsColumnDefs() { return sSetItemsColumns(); }

ExcelIndex* DataTblsGetSetsIndex()
{
    // DataTblsFreeSets drops the index, so a pointer kept from an earlier call goes stale and the
    // next call creates a new one.
    if (!sState.setIndex)
        sState.setIndex = ExcelCreateIndex(__FILE__, __LINE__);
    return sState.setIndex;
}

ExcelIndex* DataTblsGetSetItemsIndex()
{
    if (!sState.itemIndex)
        sState.itemIndex = ExcelCreateIndex(__FILE__, __LINE__);
    return sState.itemIndex;
}

// One pass in row order. If rows 4, 7 and 9 name set 2, they become members 0, 1 and 2, and
// dwMembers of that set starts 4, 7, 9. An unlinked item keeps wMember 0, the same value as a
// first member, so wMember alone does not show that an item is linked.
void DataTblsLinkSetItems(SetsRecord* sets, std::int32_t setCount, SetItemsRecord* items, std::int32_t itemCount)
{
    // The derived fields start from zero whatever the file held.
    for (std::int32_t s = 0; s < setCount; ++s)
    {
        sets[s].nMembers = 0;
        std::memset(sets[s].dwMembers, 0, sizeof sets[s].dwMembers);
    }
    for (std::int32_t i = 0; i < itemCount; ++i)
    {
        SetItemsRecord& item = items[i];
        item.wSetVersion = 0;
        item.wMember = 0;
        // wSet is unsigned and widens to int, so SET_ITEMS_NO_SET compares as 65535 and is skipped
        // here too.
        if (item.wSet >= setCount)
            continue;
        SetsRecord& set = sets[item.wSet];
        if (set.nMembers >= SETS_MEMBER_MAX)
            continue;
        item.wSetVersion = set.wVersion;
        // nMembers is both the count so far and the next free slot, so it is raised after the item
        // and the slot have used it.
        item.wMember = static_cast<std::uint16_t>(set.nMembers);
        set.dwMembers[set.nMembers] = static_cast<std::uint32_t>(i);
        ++set.nMembers;
    }
}

int DataTblsLoadSets(HZARCHIVE archive)
{
    DataTblsFreeSets();
    // Called for its side effect: the sets column list refers to sState.setIndex, which the free
    // above has just cleared.
    DataTblsGetSetsIndex();
    std::int32_t setCount = 0;
    auto* sets = static_cast<SetsRecord*>(
        ItemAffixesLoadLimited(archive, "sets", sSetsColumns(), SETS_RECORD_SIZE, &setCount));
    ExcelIndex* itemIndex = DataTblsGetSetItemsIndex();
    std::int32_t itemCount = 0;
    // Set items are not tried when the sets failed, so the single null test below covers both
    // failures.
    auto* items = sets ? static_cast<SetItemsRecord*>(ItemAffixesLoadLimited(
                             archive, "setitems", sSetItemsColumns(), SET_ITEMS_RECORD_SIZE, &itemCount))
                       : nullptr;
    if (!items)
    {
        // Saved first because the frees may change the last error that the caller is to see.
        const DWORD error = GetLastError();
        // The block is still held by the local alone, so DataTblsFreeSets would not release it.
        DataTblsFreeTable(sets);
        DataTblsFreeSets();
        SetLastError(error);
        return 0;
    }
    for (std::int32_t i = 0; i < itemCount; ++i)
    {
        SetItemsRecord& item = items[i];
        item.wRow = static_cast<std::uint16_t>(i);
        // A text that fills its whole array has no terminator. The last byte is forced to zero
        // before the name is used as a key below.
        item.szIndex[sizeof item.szIndex - 1] = 0;
        item.szFlippyFile[sizeof item.szFlippyFile - 1] = 0;
        item.szInvFile[sizeof item.szInvFile - 1] = 0;
        ExcelCodeIndexAdd(itemIndex, item.szIndex);
        item.wStringIndex = ItemAffixesKeyStringIndex(item.szIndex);
    }
    // Done on the locals, before the getters can see either table.
    DataTblsLinkSetItems(sets, setCount, items, itemCount);
    sState.sets = sets;
    sState.setCount = setCount;
    sState.items = items;
    sState.itemCount = itemCount;
    return 1;
}

void DataTblsFreeSets()
{
    DataTblsFreeTable(sState.sets);
    DataTblsFreeTable(sState.items);
    // Walks the addresses of the two pointers, so the null is written into sState and not into a
    // copy.
    for (ExcelIndex** index : {&sState.setIndex, &sState.itemIndex})
    {
        if (*index)
            ExcelFreeIndex(*index);
        *index = nullptr;
    }
    sState = {};
}

const SetsRecord* DataTblsGetSetsRows() { return sState.sets; }

std::int32_t DataTblsGetSetsCount() { return sState.setCount; }

const SetsRecord* DataTblsGetSetsRecord(std::int32_t row)
{
    // The count is 0 while nothing is loaded, so this test also keeps the null block from being
    // indexed.
    if (row < 0 || row >= sState.setCount)
        return nullptr;
    return &sState.sets[row];
}

const SetItemsRecord* DataTblsGetSetItemsRows() { return sState.items; }

std::int32_t DataTblsGetSetItemsCount() { return sState.itemCount; }

const SetItemsRecord* DataTblsGetSetItemsRecord(std::int32_t row)
{
    if (row < 0 || row >= sState.itemCount)
        return nullptr;
    return &sState.items[row];
}

const SetItemsRecord* DataTblsGetSetMember(std::int32_t set, std::int32_t member)
{
    const SetsRecord* record = DataTblsGetSetsRecord(set);
    // The second upper bound keeps the read inside dwMembers whatever nMembers holds.
    if (!record || member < 0 || member >= record->nMembers || member >= SETS_MEMBER_MAX)
        return nullptr;
    return DataTblsGetSetItemsRecord(static_cast<std::int32_t>(record->dwMembers[member]));
}

std::int32_t DataTblsFindSet(const char* name)
{
    // There is no index before the first load or after a free, and every name then counts as
    // absent.
    if (!name || !sState.setIndex)
        return -1;
    return ExcelCodeIndexFind(sState.setIndex, name);
}

std::int32_t DataTblsFindSetItem(const char* name)
{
    if (!name || !sState.itemIndex)
        return -1;
    return ExcelCodeIndexFind(sState.itemIndex, name);
}
