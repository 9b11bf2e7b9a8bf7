// The unit-state table: column definitions, the loader with its row limit, and the flag
// sets and state lists derived from the flag bits once the rows are in.
#include "tables/states.h"

#include "base/memory.h"
#include "platform/win32/kernel_object.h"
#include "platform/win32/win32_types.h"
#include "tables/data_tbls.h"
#include "tables/overlay.h"
#include "tables/table_slot.h"
#include "util/mem.h"

namespace
{
// Freeing the table resets every member except links, so link indexes handed in once also serve
// later loads.
struct StatesState
{
    StatesRecord* rows; // records of a DataTblsLoadTable block
    std::int32_t count;
    ExcelIndex* index;
    ExcelIndex* overlays;     // the overlay table's index, taken at load
    std::uint32_t* flagBlock; // STATES_FLAG_BITS sets of flagWords words each
    // Each pointer aims into flagBlock and owns nothing, so freeing the block ends all of them
    // together.
    std::uint32_t* flagSets[STATES_FLAG_BITS];
    std::int32_t flagWords;
    // Unlike the flag sets, each list is an allocation of its own, with room for every row;
    // listCounts tells how many entries are in use.
    std::uint16_t* lists[STATES_LIST_COUNT];
    std::uint16_t listCounts[STATES_LIST_COUNT];
    StatesLinks links;
};

StatesState sStatesState{};

// The column definitions hold the addresses of these members, so the constant array can exist
// before any index does. A compile sees whatever pointer the state holds at that moment.
ExcelIndex** const sIndex = &sStatesState.index;
ExcelIndex** const sOverlays = &sStatesState.overlays;
ExcelIndex** const sItemStatCost = &sStatesState.links.itemStatCost;
ExcelIndex** const sSounds = &sStatesState.links.sounds;
ExcelIndex** const sItemTypes = &sStatesState.links.itemTypes;
ExcelIndex** const sColors = &sStatesState.links.colors;
ExcelIndex** const sEvents = &sStatesState.links.events;
ExcelIndex** const sSkillNames = &sStatesState.links.skillNames;
ExcelIndex** const sMissiles = &sStatesState.links.missiles;

// Each line ties a column name to a field type, a parameter, a byte offset and the slot of a link
// index. All flag columns share the offset of nFlags, and their parameter picks the bit within the
// five bytes: disguise, bit 16, is the lowest bit of the third byte. The state column adds its
// names to the table's own index, while the other linked columns look theirs up.
const ColumnDef sStatesColumns[] = {
    {"state", FIELD_NAME_ADD_WORD, 0, FIELD_AT(StatesRecord, wState), sIndex},
    {"overlay1", FIELD_NAME_WORD, 0, FIELD_AT_N(StatesRecord, wOverlay, 0), sOverlays},
    {"overlay2", FIELD_NAME_WORD, 0, FIELD_AT_N(StatesRecord, wOverlay, 1), sOverlays},
    {"overlay3", FIELD_NAME_WORD, 0, FIELD_AT_N(StatesRecord, wOverlay, 2), sOverlays},
    {"overlay4", FIELD_NAME_WORD, 0, FIELD_AT_N(StatesRecord, wOverlay, 3), sOverlays},
    {"castoverlay", FIELD_NAME_WORD, 0, FIELD_AT(StatesRecord, wCastOverlay), sOverlays},
    {"removerlay", FIELD_NAME_WORD, 0, FIELD_AT(StatesRecord, wRemOverlay), sOverlays},
    {"pgsvoverlay", FIELD_NAME_WORD, 0, FIELD_AT(StatesRecord, wPgsvOverlay), sOverlays},
    {"nosend", FIELD_BIT, STATES_FLAG_NOSEND, FIELD_AT(StatesRecord, nFlags), nullptr},
    {"aura", FIELD_BIT, STATES_FLAG_AURA, FIELD_AT(StatesRecord, nFlags), nullptr},
    {"hide", FIELD_BIT, STATES_FLAG_HIDE, FIELD_AT(StatesRecord, nFlags), nullptr},
    {"transform", FIELD_BIT, STATES_FLAG_TRANSFORM, FIELD_AT(StatesRecord, nFlags), nullptr},
    {"pgsv", FIELD_BIT, STATES_FLAG_PGSV, FIELD_AT(StatesRecord, nFlags), nullptr},
    {"active", FIELD_BIT, STATES_FLAG_ACTIVE, FIELD_AT(StatesRecord, nFlags), nullptr},
    {"remhit", FIELD_BIT, STATES_FLAG_REMHIT, FIELD_AT(StatesRecord, nFlags), nullptr},
    {"damblue", FIELD_BIT, STATES_FLAG_DAMBLUE, FIELD_AT(StatesRecord, nFlags), nullptr},
    {"damred", FIELD_BIT, STATES_FLAG_DAMRED, FIELD_AT(StatesRecord, nFlags), nullptr},
    {"attblue", FIELD_BIT, STATES_FLAG_ATTBLUE, FIELD_AT(StatesRecord, nFlags), nullptr},
    {"attred", FIELD_BIT, STATES_FLAG_ATTRED, FIELD_AT(StatesRecord, nFlags), nullptr},
    {"curse", FIELD_BIT, STATES_FLAG_CURSE, FIELD_AT(StatesRecord, nFlags), nullptr},
    {"curable", FIELD_BIT, STATES_FLAG_CURABLE, FIELD_AT(StatesRecord, nFlags), nullptr},
    {"plrstaydeath", FIELD_BIT, STATES_FLAG_PLRSTAYDEATH, FIELD_AT(StatesRecord, nFlags), nullptr},
    {"monstaydeath", FIELD_BIT, STATES_FLAG_MONSTAYDEATH, FIELD_AT(StatesRecord, nFlags), nullptr},
    {"bossstaydeath", FIELD_BIT, STATES_FLAG_BOSSSTAYDEATH, FIELD_AT(StatesRecord, nFlags), nullptr},
    {"disguise", FIELD_BIT, STATES_FLAG_DISGUISE, FIELD_AT(StatesRecord, nFlags), nullptr},
    {"restrict", FIELD_BIT, STATES_FLAG_RESTRICT, FIELD_AT(StatesRecord, nFlags), nullptr},
    {"blue", FIELD_BIT, STATES_FLAG_BLUE, FIELD_AT(StatesRecord, nFlags), nullptr},
    {"armblue", FIELD_BIT, STATES_FLAG_ARMBLUE, FIELD_AT(StatesRecord, nFlags), nullptr},
    {"rfblue", FIELD_BIT, STATES_FLAG_RFBLUE, FIELD_AT(StatesRecord, nFlags), nullptr},
    {"rcblue", FIELD_BIT, STATES_FLAG_RCBLUE, FIELD_AT(StatesRecord, nFlags), nullptr},
    {"rlblue", FIELD_BIT, STATES_FLAG_RLBLUE, FIELD_AT(StatesRecord, nFlags), nullptr},
    {"rpblue", FIELD_BIT, STATES_FLAG_RPBLUE, FIELD_AT(StatesRecord, nFlags), nullptr},
    {"stambarblue", FIELD_BIT, STATES_FLAG_STAMBARBLUE, FIELD_AT(StatesRecord, nFlags), nullptr},
    {"armred", FIELD_BIT, STATES_FLAG_ARMRED, FIELD_AT(StatesRecord, nFlags), nullptr},
    {"rfred", FIELD_BIT, STATES_FLAG_RFRED, FIELD_AT(StatesRecord, nFlags), nullptr},
    {"rcred", FIELD_BIT, STATES_FLAG_RCRED, FIELD_AT(StatesRecord, nFlags), nullptr},
    {"rlred", FIELD_BIT, STATES_FLAG_RLRED, FIELD_AT(StatesRecord, nFlags), nullptr},
    {"rpred", FIELD_BIT, STATES_FLAG_RPRED, FIELD_AT(StatesRecord, nFlags), nullptr},
    {"exp", FIELD_BIT, STATES_FLAG_EXP, FIELD_AT(StatesRecord, nFlags), nullptr},
    {"shatter", FIELD_BIT, STATES_FLAG_SHATTER, FIELD_AT(StatesRecord, nFlags), nullptr},
    {"life", FIELD_BIT, STATES_FLAG_LIFE, FIELD_AT(StatesRecord, nFlags), nullptr},
    {"udead", FIELD_BIT, STATES_FLAG_UDEAD, FIELD_AT(StatesRecord, nFlags), nullptr},
    {"green", FIELD_BIT, STATES_FLAG_GREEN, FIELD_AT(StatesRecord, nFlags), nullptr},
    {"nooverlays", FIELD_BIT, STATES_FLAG_NOOVERLAYS, FIELD_AT(StatesRecord, nFlags), nullptr},
    {"noclear", FIELD_BIT, STATES_FLAG_NOCLEAR, FIELD_AT(StatesRecord, nFlags), nullptr},
    {"bossinv", FIELD_BIT, STATES_FLAG_BOSSINV, FIELD_AT(StatesRecord, nFlags), nullptr},
    {"meleeonly", FIELD_BIT, STATES_FLAG_MELEEONLY, FIELD_AT(StatesRecord, nFlags), nullptr},
    {"notondead", FIELD_BIT, STATES_FLAG_NOTONDEAD, FIELD_AT(StatesRecord, nFlags), nullptr},
    {"stat", FIELD_NAME_WORD, 0, FIELD_AT(StatesRecord, wStat), sItemStatCost},
    {"setfunc", FIELD_WORD, 0, FIELD_AT(StatesRecord, wSetFunc), nullptr},
    {"remfunc", FIELD_WORD, 0, FIELD_AT(StatesRecord, wRemFunc), nullptr},
    {"group", FIELD_WORD, 0, FIELD_AT(StatesRecord, wGroup), nullptr},
    {"colorpri", FIELD_BYTE, 0, FIELD_AT(StatesRecord, nColorPri), nullptr},
    {"colorshift", FIELD_BYTE, 0, FIELD_AT(StatesRecord, nColorShift), nullptr},
    {"light-r", FIELD_BYTE, 0, FIELD_AT(StatesRecord, nLightR), nullptr},
    {"light-g", FIELD_BYTE, 0, FIELD_AT(StatesRecord, nLightG), nullptr},
    {"light-b", FIELD_BYTE, 0, FIELD_AT(StatesRecord, nLightB), nullptr},
    {"onsound", FIELD_NAME_WORD, 0, FIELD_AT(StatesRecord, wOnSound), sSounds},
    {"offsound", FIELD_NAME_WORD, 0, FIELD_AT(StatesRecord, wOffSound), sSounds},
    {"itemtype", FIELD_CODE_WORD, 0, FIELD_AT(StatesRecord, wItemType), sItemTypes},
    {"itemtrans", FIELD_CODE_BYTE, 0, FIELD_AT(StatesRecord, nItemTrans), sColors},
    {"gfxtype", FIELD_BYTE, 0, FIELD_AT(StatesRecord, nGfxType), nullptr},
    {"gfxclass", FIELD_WORD, 0, FIELD_AT(StatesRecord, wGfxClass), nullptr},
    {"cltevent", FIELD_NAME_WORD, 0, FIELD_AT(StatesRecord, wCltEvent), sEvents},
    {"clteventfunc", FIELD_WORD, 0, FIELD_AT(StatesRecord, wCltEventFunc), nullptr},
    {"cltactivefunc", FIELD_WORD, 0, FIELD_AT(StatesRecord, wCltActiveFunc), nullptr},
    {"srvactivefunc", FIELD_WORD, 0, FIELD_AT(StatesRecord, wSrvActiveFunc), nullptr},
    {"skill", FIELD_NAME_WORD, 0, FIELD_AT(StatesRecord, wSkill), sSkillNames},
    {"missile", FIELD_NAME_WORD, 0, FIELD_AT(StatesRecord, wMissile), sMissiles},
    {EXCEL_COLUMN_DEFS_END, FIELD_END, 0, 0, nullptr},
};

// The flag bit of each list, in build order; the item-type list has no bit.
constexpr int sListBits[STATES_LIST_ITEMTYPE] = {STATES_FLAG_PGSV, STATES_FLAG_CURSE, STATES_FLAG_DISGUISE,
                                                 STATES_FLAG_ACTIVE};

// Bit 11 is read from byte 1 with mask 8, since 11 / 8 is 1 and 11 % 8 is 3. The bit isn't checked
// here, so callers must stay below STATES_FLAG_BITS, which the five flag bytes cover exactly.
bool sHasBit(const StatesRecord& record, int bit) { return (record.nFlags[bit / 8] & (1u << (bit % 8))) != 0; }

// Brings the derived data back to empty from any state, complete or not: null pointers are
// skipped, and each pointer and count is reset so that a second call finds nothing to free. Rows
// and count stay, which lets DataTblsBuildStatesDerived call this before it rebuilds.
void sFreeDerived()
{
    if (sStatesState.flagBlock)
        MEM_FREE(sStatesState.flagBlock);
    sStatesState.flagBlock = nullptr;
    // These pointed into the block just freed. Left in place, they would pass the null test in
    // DataTblsStateHasFlag and lead it into freed memory.
    for (std::uint32_t*& set : sStatesState.flagSets)
        set = nullptr;
    sStatesState.flagWords = 0;
    for (int i = 0; i < STATES_LIST_COUNT; ++i)
    {
        if (sStatesState.lists[i])
            MEM_FREE(sStatesState.lists[i]);
        sStatesState.lists[i] = nullptr;
        sStatesState.listCounts[i] = 0;
    }
}

// Every state with the property, in row order, in a list of count entries.
template <typename Has>
void sBuildList(int list, Has has)
{
    const std::int32_t count = sStatesState.count;
    if (count <= 0)
        return;
    // The number of matches isn't known before the walk, so there is room for every row. A list
    // without matches still gets its block, with count 0.
    auto* entries = static_cast<std::uint16_t*>(MEM_ALLOC(sizeof(std::uint16_t) * count, ZMEM_ZERO));
    // Sixteen bits are enough for row numbers and the count, because the loader admits at most
    // STATES_MAX_ROWS rows.
    std::uint16_t n = 0;
    for (std::int32_t s = 0; s < count; ++s)
        if (has(sStatesState.rows[s]))
            entries[n++] = static_cast<std::uint16_t>(s);
    // The slot must be empty by now, as storing over a live list would leak it; sFreeDerived sees
    // to that at the start of a build.
    sStatesState.lists[list] = entries;
    sStatesState.listCounts[list] = n;
}
} // namespace

// The struct is copied, so the caller's may go away, but the indexes it points to must still exist
// when a load uses them. Null clears all links.
void DataTblsSetStatesLinks(const StatesLinks* links) { sStatesState.links = links ? *links : StatesLinks{}; }

const ColumnDef* DataTblsGetStatesColumnDefs() { return sStatesColumns; }

// The new rows and their count enter the shared state only after the row limit has been checked,
// so the getters don't expose a refused table.
int DataTblsLoadStates(HZARCHIVE archive)
{
    // Clearing first gives the load a fresh index; names of the old rows would otherwise still be
    // found.
    DataTblsFreeStates();
    // The index has to exist before the table is read, because the state column fills it through
    // sIndex.
    sStatesState.index = ExcelCreateIndex(__FILE__, __LINE__);
    sStatesState.overlays = DataTblsGetOverlayIndex();
    std::int32_t count = 0;
    auto* rows = static_cast<StatesRecord*>(
        DataTblsLoadTable(archive, "states", sStatesColumns, &count, STATES_RECORD_SIZE));
    if (!rows)
    {
        // The rows never arrived, but the index created above did and has to be released.
        DataTblsFreeStates();
        return 0;
    }
    // The overlay index is only read while compiling; the overlay table may be freed first.
    sStatesState.overlays = nullptr;
    // With 255 rows the highest state number is 254, which leaves 255 free as the end mark; a
    // table of 256 rows is refused.
    if (count > STATES_MAX_ROWS)
    {
        DataTblsNoteRefusal("data table \"states\" refused: %d rows, at most %d", count, STATES_MAX_ROWS);
        // The rows aren't in sStatesState yet, so DataTblsFreeStates can't reach them and they
        // need a free of their own.
        DataTblsFreeTable(rows);
        DataTblsFreeStates();
        // Set after the frees, since calls made in between could replace the thread's last error.
        SetLastError(ERROR_INVALID_DATA);
        return 0;
    }
    // Both members must be in place before the build below, which takes its rows and count from
    // the state.
    sStatesState.rows = rows;
    sStatesState.count = count;
    DataTblsBuildStatesDerived();
    return 1;
}

// Turns the table on its side: a record holds all flags of one state, while a flag set holds all
// states of one flag. It can run again after the rows change, and without rows it leaves the
// derived data empty.
void DataTblsBuildStatesDerived()
{
    sFreeDerived();
    const std::int32_t count = sStatesState.count;
    if (!sStatesState.rows || count <= 0)
        return;
    // Rounds up to whole words: 32 states fit in 1 word, 33 need 2, and a full table of 255 needs
    // 8.
    const std::int32_t words = (count + 31) / 32;
    sStatesState.flagWords = words;
    // One allocation serves all the sets, 40 times 8 words for a full table. It must start zeroed,
    // because the loop below only ever turns bits on.
    sStatesState.flagBlock =
        static_cast<std::uint32_t*>(MEM_ALLOC(sizeof(std::uint32_t) * STATES_FLAG_BITS * words, ZMEM_ZERO));
    for (int bit = 0; bit < STATES_FLAG_BITS; ++bit)
    {
        std::uint32_t* set = sStatesState.flagBlock + static_cast<std::size_t>(bit) * words;
        sStatesState.flagSets[bit] = set;
        // State 37 lands in word 1 at bit 5, the same split that DataTblsStateHasFlag uses to read
        // it back.
        for (std::int32_t s = 0; s < count; ++s)
            if (sHasBit(sStatesState.rows[s], bit))
                set[s / 32] |= 1u << (s % 32);
    }
    // The list number indexes sListBits, so that array has to keep the order of the StatesList
    // enum.
    for (int list = 0; list < STATES_LIST_ITEMTYPE; ++list)
        sBuildList(list, [bit = sListBits[list]](const StatesRecord& r) { return sHasBit(r, bit); });
    // Read as signed, the not-found value 0xFFFF becomes -1 and drops out together with row 0.
    sBuildList(STATES_LIST_ITEMTYPE,
               [](const StatesRecord& r) { return static_cast<std::int16_t>(r.wItemType) > 0; });
}

// Works on an empty or half-loaded table too, which the loader relies on at its start and on both
// of its failure paths.
void DataTblsFreeStates()
{
    sFreeDerived();
    DataTblsFreeTable(sStatesState.rows);
    sStatesState.rows = nullptr;
    sStatesState.count = 0;
    if (sStatesState.index)
        ExcelFreeIndex(sStatesState.index);
    sStatesState.index = nullptr;
    // The overlay index belongs to the overlay table, so it is forgotten here and not freed.
    sStatesState.overlays = nullptr;
}

// The pointer holds until the next load or free. It is null when nothing is loaded.
const StatesRecord* DataTblsGetStatesRows() { return sStatesState.rows; }

std::int32_t DataTblsGetStatesCount() { return sStatesState.count; }

// An empty table has count 0, so the range test turns away every state before rows is touched.
const StatesRecord* DataTblsGetStatesRecord(std::int32_t state)
{
    if (state < 0 || state >= sStatesState.count)
        return nullptr;
    return &sStatesState.rows[state];
}

ExcelIndex* DataTblsGetStatesIndex() { return sStatesState.index; }

std::int32_t DataTblsFindState(const char* name)
{
    // The index is null before the first load and after a free, so a lookup then answers -1.
    if (!name || !sStatesState.index)
        return -1;
    return ExcelCodeIndexFind(sStatesState.index, name);
}

// The set stays owned by this table, and the next build or free invalidates the pointer.
const std::uint32_t* DataTblsGetStatesFlagSet(int bit)
{
    if (bit < 0 || bit >= STATES_FLAG_BITS)
        return nullptr;
    return sStatesState.flagSets[bit];
}

// All sets share this length; it is 0 when nothing is loaded.
std::int32_t DataTblsGetStatesFlagSetWords() { return sStatesState.flagWords; }

int DataTblsStateHasFlag(std::int32_t state, int bit)
{
    // A null set covers both a bit out of range and an empty table. The state still needs its own
    // test, or the word index could run past the set.
    const std::uint32_t* set = DataTblsGetStatesFlagSet(bit);
    if (!set || state < 0 || state >= sStatesState.count)
        return 0;
    // Shifting the state's bit down to bit 0 makes the answer exactly 0 or 1.
    return (set[state / 32] >> (state % 32)) & 1u;
}

// The count pointer is optional; when given, it is written on every path. The list remains the
// table's own and ends with the next build or free.
const std::uint16_t* DataTblsGetStatesList(int list, std::uint16_t* count)
{
    if (list < 0 || list >= STATES_LIST_COUNT)
    {
        if (count)
            *count = 0;
        return nullptr;
    }
    if (count)
        *count = sStatesState.listCounts[list];
    return sStatesState.lists[list];
}
