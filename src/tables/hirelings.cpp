/*
 * Loads the hireling table into one process-wide block, derives string indexes and first rows from
 * it, and answers lookups over it. A load first empties the shared state, then checks and
 * completes a private copy, and publishes that copy once the rows have passed, so a refused table
 * leaves nothing loaded. The lookup by id jumps in through the first-row index, while the find
 * functions scan in row order through one shared template and resume after the row passed to them.
 * Row pointers handed out go stale at the next load or free.
 */
#include "tables/hirelings.h"

#include <cstdio>
#include <cstring>
#include <iterator>
#include <string>
#include <vector>

#include "lang/string_table.h"
#include "platform/win32/kernel_object.h"
#include "tables/column_list.h"
#include "tables/data_tbls.h"
#include "tables/table_slot.h"
#include "util/folders.h"
#include "util/mem.h"
#include "util/text_table.h"

namespace
{
struct HirelingState
{
    HirelingRecord* rows; // copied out of the loaded block, which is not aligned for them
    std::int32_t count;
    // The number of the first row of an id, or -1 when the id has none, so that a lookup by id
    // need not scan the rows before it.
    std::int32_t firstRow[2][HIRELING_IDS]; // classic, expansion
    HirelingLinks links;
};
// Zeroed until the first load or free. firstRow then holds 0, not -1, and it is the zero count
// that makes lookups come back empty.
HirelingState sHirelingState;

const ColumnDef* sColumns()
{
    // Built on the first call and kept for the rest of the run, so the definitions handed out stay
    // valid between loads.
    static ColumnList list = []
    {
        ColumnList l;
        l.add("version", FIELD_WORD, FIELD_AT(HirelingRecord, wVersion));
        // id to shield: consecutive 32-bit columns.
        static constexpr const char* kWords[] = {"id",      "class",   "act",     "difficulty", "seller",
                                                 "gold",    "level",   "exp/lvl", "hp",         "hp/lvl",
                                                 "defense", "def/lvl", "str",     "str/lvl",    "dex",
                                                 "dex/lvl", "ar",      "ar/lvl",  "share",      "dmg-min",
                                                 "dmg-max", "dmg/lvl", "resist",  "resist/lvl", "defaultchance",
                                                 "head",    "torso",   "weapon",  "shield"};
        // (116 - 4) / 4 + 1 gives 29 columns, one per name. This catches a missing or extra name
        // but not two swapped ones, which would fill each other's fields.
        static_assert(std::size(kWords) ==
                      (offsetof(HirelingRecord, dwShield) - offsetof(HirelingRecord, dwId)) / 4 + 1);
        // Name i lands 4 * i bytes after dwId: "shield" is i = 28, so 4 + 112 = 116, the offset of
        // dwShield.
        for (std::size_t i = 0; i < std::size(kWords); ++i)
            l.add(kWords[i], FIELD_DWORD, FIELD_AT(HirelingRecord, dwId) + static_cast<std::uint32_t>(4 * i));
        // The link goes in by address because this list is built once, while
        // DataTblsSetHirelingLinks may replace the index later.
        l.addSeries("skill%d", 1, HIRELING_SKILLS, FIELD_NAME_DWORD, FIELD_AT(HirelingRecord, dwSkill), 4,
                    &sHirelingState.links.skills);
        l.addSeries("chance%d", 1, HIRELING_SKILLS, FIELD_DWORD, FIELD_AT(HirelingRecord, dwChance), 4);
        l.addSeries("chanceperlvl%d", 1, HIRELING_SKILLS, FIELD_DWORD, FIELD_AT(HirelingRecord, dwChancePerLvl),
                    4);
        l.addSeries("mode%d", 1, HIRELING_SKILLS, FIELD_BYTE, FIELD_AT(HirelingRecord, nMode), 1);
        l.addSeries("level%d", 1, HIRELING_SKILLS, FIELD_BYTE, FIELD_AT(HirelingRecord, nLevel), 1);
        l.addSeries("lvlperlvl%d", 1, HIRELING_SKILLS, FIELD_BYTE, FIELD_AT(HirelingRecord, nLvlPerLvl), 1);
        l.add("hiredesc", FIELD_CODE_BYTE, FIELD_AT(HirelingRecord, nHireDesc), &sHirelingState.links.hireDesc);
        // The first name's field runs one byte into the second's, which is written after it.
        l.add("namefirst", FIELD_ASCII, FIELD_AT(HirelingRecord, szNameFirst), nullptr, HIRELING_NAME_FIELD - 1);
        // Has to stay after "namefirst": both fields cover byte 243 of the record, and the first
        // character of this name must be what remains there.
        l.add("namelast", FIELD_ASCII, FIELD_AT(HirelingRecord, szNameLast), nullptr, HIRELING_NAME_FIELD - 1);
        l.finish();
        return l;
    }();
    return list.defs();
}

void sClearFirstRows()
{
    for (auto& table : sHirelingState.firstRow)
        for (std::int32_t& row : table)
            row = -1;
}

// A name key read within its own bytes: the first name's last byte belongs to the second.
std::uint16_t sNameIndex(const char* field, std::size_t size)
{
    // Zeroed and one byte longer than the larger field, so the key ends in a null even when all 32
    // or 33 field bytes hold text.
    char key[HIRELING_NAME_FIELD + 1] = {};
    std::memcpy(key, field, size);
    const UChar* text = nullptr;
    return StringTableIsLoaded() ? StringTableLookupKey(key, &text) : 0;
}

bool sKind(const HirelingRecord& row, int expansion)
{
    // The match is exact: a row whose version is neither 0 nor 100 belongs to neither kind, and
    // the lookups pass over it.
    return row.wVersion == (expansion ? HIRELING_VERSION_EXPANSION : 0);
}

// The row after a previous answer, or 0 to start.
std::int32_t sStart(const HirelingRecord* after)
{
    if (!after || !sHirelingState.rows)
        return 0;
    // With 10 rows, a previous answer at row 4 resumes at 5 and one at row 9 gives 10, which ends
    // the search. A pointer outside the block also gives the count, so it finds nothing instead of
    // starting over.
    const std::ptrdiff_t at = after - sHirelingState.rows;
    return at >= 0 && at < sHirelingState.count ? static_cast<std::int32_t>(at + 1) : sHirelingState.count;
}

// To visit the matches one by one, a caller passes null first and then the row returned last,
// until null comes back.
template <typename Match>
const HirelingRecord* sFind(int expansion, const HirelingRecord* after, Match match)
{
    for (std::int32_t i = sStart(after); i < sHirelingState.count; ++i)
        if (sKind(sHirelingState.rows[i], expansion) && match(sHirelingState.rows[i]))
            return &sHirelingState.rows[i];
    return nullptr;
}
} // namespace

void DataTblsSetHirelingLinks(const HirelingLinks* links)
{
    sHirelingState.links = links ? *links : HirelingLinks{};
}

int DataTblsLoadHirelings(HZARCHIVE archive)
{
    DataTblsFreeHirelings();
    std::int32_t count = 0;
    void* loaded = DataTblsLoadTable(archive, "hireling", sColumns(), &count, HIRELING_RECORD_SIZE);
    if (!loaded)
        return 0;
    // Owns the working copy, so the refusal inside the loop can return without freeing anything.
    std::vector<HirelingRecord> rows(static_cast<std::size_t>(count));
    if (count)
        std::memcpy(rows.data(), loaded, static_cast<std::size_t>(count) * HIRELING_RECORD_SIZE);
    DataTblsFreeTable(loaded);
    const bool expansion = IsExpansionInstalled();
    // The names are checked against the string tables a program has loaded; a tool that loads
    // the tables alone (a checker) takes the rows with their names unresolved.
    const bool namesChecked = expansion && StringTableIsLoaded();
    std::int32_t firstRow[2][HIRELING_IDS];
    for (auto& table : firstRow)
        for (std::int32_t& row : table)
            row = -1;
    for (std::int32_t i = 0; i < count; ++i)
    {
        HirelingRecord& row = rows[static_cast<std::size_t>(i)];
        row.wNameFirst = sNameIndex(row.szNameFirst, sizeof row.szNameFirst);
        row.wNameLast = sNameIndex(row.szNameLast, sizeof row.szNameLast);
        // Equal indexes count as an empty range: 500 and 500 is refused, 500 and 501 passes.
        // Without the expansion no row is refused.
        if (expansion && (row.dwId >= HIRELING_IDS ||
                          (namesChecked && (row.wNameFirst == 0 || row.wNameLast <= row.wNameFirst))))
        {
            DataTblsNoteRefusal("data table \"hireling\" refused: row %d %s", i,
                                row.dwId >= HIRELING_IDS ? "has an id above 255"
                                : row.wNameFirst == 0    ? "names a first name no string table holds"
                                                         : "has an empty name range");
            SetLastError(ERROR_INVALID_DATA);
            return 0;
        }
        // Negative ids reach this point in both modes, large ones when the expansion is absent.
        // Such rows stay in the table for the find functions but must not index firstRow.
        if (row.dwId < 0 || row.dwId >= HIRELING_IDS)
            continue;
        // Versions 1 to 99 share the classic slot, so the row recorded may be one that sKind
        // rejects; the lookup by id steps over it.
        std::int32_t& first = firstRow[row.wVersion > 99 ? 1 : 0][row.dwId];
        if (first < 0)
            first = i;
    }
    // An empty table is a successful load that leaves rows null.
    if (count)
    {
        sHirelingState.rows = static_cast<HirelingRecord*>(MEM_ALLOC(rows.size() * sizeof(HirelingRecord), 0));
        std::memcpy(sHirelingState.rows, rows.data(), rows.size() * sizeof(HirelingRecord));
    }
    sHirelingState.count = count;
    std::memcpy(sHirelingState.firstRow, firstRow, sizeof firstRow);
    return 1;
}

void DataTblsFreeHirelings()
{
    if (sHirelingState.rows)
        MEM_FREE(sHirelingState.rows);
    sHirelingState.rows = nullptr;
    sHirelingState.count = 0;
    sClearFirstRows();
}

std::int32_t DataTblsGetHirelingCount() { return sHirelingState.count; }

// Depends on row order: the walk stops at a larger id, and at a level above the one asked, so rows
// must ascend by id and, within an id and kind, by level.
const HirelingRecord* DataTblsGetHirelingRecord(int expansion, std::int32_t id, std::int32_t level)
{
    if (id < 0 || id >= HIRELING_IDS)
        return nullptr;
    const std::int32_t first = sHirelingState.firstRow[expansion ? 1 : 0][id];
    if (first < 0 || first >= sHirelingState.count)
        return nullptr;
    const HirelingRecord* answer = nullptr;
    for (std::int32_t i = first; i < sHirelingState.count; ++i)
    {
        const HirelingRecord& row = sHirelingState.rows[i];
        if (row.dwId > id)
            break;
        if (row.dwId != id || !sKind(row, expansion))
            continue;
        // The first matching row is taken whatever its level. With levels 3, 36 and 67, level 40
        // gives the row of 36, and level 1 still gives the row of 3.
        if (answer && row.dwLevel > level)
            break;
        answer = &row;
    }
    return answer;
}

const HirelingRecord* DataTblsFindHirelingValue(int expansion, std::uint16_t stringIndex,
                                                const HirelingRecord* after)
{
    // Both ends belong to the range: 1000 to 1003 covers four names.
    return sFind(expansion, after,
                 [stringIndex](const HirelingRecord& row)
                 { return stringIndex >= row.wNameFirst && stringIndex <= row.wNameLast; });
}

const HirelingRecord* DataTblsFindHirelingEntry(int expansion, std::int32_t monsterClass,
                                                const HirelingRecord* after)
{
    return sFind(expansion, after,
                 [monsterClass](const HirelingRecord& row) { return row.dwClass == monsterClass; });
}

const HirelingRecord* DataTblsFindHirelingRecordEx(int expansion, std::int32_t seller, std::int32_t difficulty,
                                                   const HirelingRecord* after)
{
    // The column counts difficulties from 1 and the argument from 0. Adding in 64 bits keeps an
    // argument of INT32_MAX from overflowing.
    return sFind(expansion, after,
                 [seller, difficulty](const HirelingRecord& row)
                 { return row.dwSeller == seller && row.dwDifficulty == std::int64_t{difficulty} + 1; });
}

const HirelingRecord* DataTblsFindHirelingRecord(int expansion, std::int32_t act, std::int32_t difficulty,
                                                 const HirelingRecord* after)
{
    // Taken from the previous answer, so a continued search stays on that row's level; 0 accepts
    // rows of whatever level.
    const std::int32_t level = after ? after->dwLevel : 0;
    return sFind(expansion, after,
                 [act, difficulty, level](const HirelingRecord& row)
                 {
        return row.dwAct == std::int64_t{act} + 1 && row.dwDifficulty == std::int64_t{difficulty} + 1 &&
               (level == 0 || row.dwLevel == level);
    });
}
