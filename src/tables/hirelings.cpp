#include "tables/hirelings.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "lang/string_table.h"
#include "platform/kernel_object.h"
#include "tables/data_tbls.h"
#include "util/folders.h"
#include "util/mem.h"
#include "util/text_table.h"

namespace
{
struct HirelingState
{
    HirelingRecord* rows; // copied out of the loaded block, which is not aligned for them
    std::int32_t count;
    std::int32_t firstRow[2][HIRELING_IDS]; // classic, expansion
    HirelingLinks links;
};
HirelingState sHirelingState;

#define HIRELING_AT(field) static_cast<std::uint32_t>(offsetof(HirelingRecord, field))

const ColumnDef* sColumns()
{
    static const std::vector<ColumnDef> defs = [] {
        std::vector<ColumnDef> d = {
            {"version", FIELD_WORD, 0, HIRELING_AT(wVersion), nullptr},
            {"id", FIELD_DWORD, 0, HIRELING_AT(dwId), nullptr},
            {"class", FIELD_DWORD, 0, HIRELING_AT(dwClass), nullptr},
            {"act", FIELD_DWORD, 0, HIRELING_AT(dwAct), nullptr},
            {"difficulty", FIELD_DWORD, 0, HIRELING_AT(dwDifficulty), nullptr},
            {"seller", FIELD_DWORD, 0, HIRELING_AT(dwSeller), nullptr},
            {"gold", FIELD_DWORD, 0, HIRELING_AT(dwGold), nullptr},
            {"level", FIELD_DWORD, 0, HIRELING_AT(dwLevel), nullptr},
            {"exp/lvl", FIELD_DWORD, 0, HIRELING_AT(dwExpPerLvl), nullptr},
            {"hp", FIELD_DWORD, 0, HIRELING_AT(dwHp), nullptr},
            {"hp/lvl", FIELD_DWORD, 0, HIRELING_AT(dwHpPerLvl), nullptr},
            {"defense", FIELD_DWORD, 0, HIRELING_AT(dwDefense), nullptr},
            {"def/lvl", FIELD_DWORD, 0, HIRELING_AT(dwDefPerLvl), nullptr},
            {"str", FIELD_DWORD, 0, HIRELING_AT(dwStr), nullptr},
            {"str/lvl", FIELD_DWORD, 0, HIRELING_AT(dwStrPerLvl), nullptr},
            {"dex", FIELD_DWORD, 0, HIRELING_AT(dwDex), nullptr},
            {"dex/lvl", FIELD_DWORD, 0, HIRELING_AT(dwDexPerLvl), nullptr},
            {"ar", FIELD_DWORD, 0, HIRELING_AT(dwAr), nullptr},
            {"ar/lvl", FIELD_DWORD, 0, HIRELING_AT(dwArPerLvl), nullptr},
            {"share", FIELD_DWORD, 0, HIRELING_AT(dwShare), nullptr},
            {"dmg-min", FIELD_DWORD, 0, HIRELING_AT(dwDmgMin), nullptr},
            {"dmg-max", FIELD_DWORD, 0, HIRELING_AT(dwDmgMax), nullptr},
            {"dmg/lvl", FIELD_DWORD, 0, HIRELING_AT(dwDmgPerLvl), nullptr},
            {"resist", FIELD_DWORD, 0, HIRELING_AT(dwResist), nullptr},
            {"resist/lvl", FIELD_DWORD, 0, HIRELING_AT(dwResistPerLvl), nullptr},
            {"defaultchance", FIELD_DWORD, 0, HIRELING_AT(dwDefaultChance), nullptr},
            {"head", FIELD_DWORD, 0, HIRELING_AT(dwHead), nullptr},
            {"torso", FIELD_DWORD, 0, HIRELING_AT(dwTorso), nullptr},
            {"weapon", FIELD_DWORD, 0, HIRELING_AT(dwWeapon), nullptr},
            {"shield", FIELD_DWORD, 0, HIRELING_AT(dwShield), nullptr},
        };
        static const char* const kSkill[] = {"skill1", "skill2", "skill3", "skill4", "skill5", "skill6"};
        static const char* const kChance[] = {"chance1", "chance2", "chance3", "chance4", "chance5", "chance6"};
        static const char* const kPerLvl[] = {"chanceperlvl1", "chanceperlvl2", "chanceperlvl3",
                                              "chanceperlvl4", "chanceperlvl5", "chanceperlvl6"};
        static const char* const kMode[] = {"mode1", "mode2", "mode3", "mode4", "mode5", "mode6"};
        static const char* const kLevel[] = {"level1", "level2", "level3", "level4", "level5", "level6"};
        static const char* const kLvlPerLvl[] = {"lvlperlvl1", "lvlperlvl2", "lvlperlvl3",
                                                 "lvlperlvl4", "lvlperlvl5", "lvlperlvl6"};
        for (int i = 0; i < HIRELING_SKILLS; ++i)
            d.push_back({kSkill[i], FIELD_NAME_DWORD, 0, HIRELING_AT(dwSkill) + 4 * i, &sHirelingState.links.skills});
        for (int i = 0; i < HIRELING_SKILLS; ++i)
            d.push_back({kChance[i], FIELD_DWORD, 0, HIRELING_AT(dwChance) + 4 * i, nullptr});
        for (int i = 0; i < HIRELING_SKILLS; ++i)
            d.push_back({kPerLvl[i], FIELD_DWORD, 0, HIRELING_AT(dwChancePerLvl) + 4 * i, nullptr});
        for (int i = 0; i < HIRELING_SKILLS; ++i)
            d.push_back({kMode[i], FIELD_BYTE, 0, HIRELING_AT(nMode) + i, nullptr});
        for (int i = 0; i < HIRELING_SKILLS; ++i)
            d.push_back({kLevel[i], FIELD_BYTE, 0, HIRELING_AT(nLevel) + i, nullptr});
        for (int i = 0; i < HIRELING_SKILLS; ++i)
            d.push_back({kLvlPerLvl[i], FIELD_BYTE, 0, HIRELING_AT(nLvlPerLvl) + i, nullptr});
        d.push_back({"hiredesc", FIELD_CODE_BYTE, 0, HIRELING_AT(nHireDesc), &sHirelingState.links.hireDesc});
        // The first name's field runs one byte into the second's, which is written after it.
        d.push_back({"namefirst", FIELD_ASCII, HIRELING_NAME_FIELD - 1, HIRELING_AT(szNameFirst), nullptr});
        d.push_back({"namelast", FIELD_ASCII, HIRELING_NAME_FIELD - 1, HIRELING_AT(szNameLast), nullptr});
        d.push_back({EXCEL_COLUMN_DEFS_END, FIELD_END, 0, 0, nullptr});
        return d;
    }();
    return defs.data();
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
    char key[HIRELING_NAME_FIELD + 1] = {};
    std::memcpy(key, field, size);
    const UChar* text = nullptr;
    return StringTableIsLoaded() ? StringTableLookupKey(key, &text) : 0;
}

bool sKind(const HirelingRecord& row, int expansion)
{
    return row.wVersion == (expansion ? HIRELING_VERSION_EXPANSION : 0);
}

// The row after a previous answer, or 0 to start.
std::int32_t sStart(const HirelingRecord* after)
{
    if (!after || !sHirelingState.rows)
        return 0;
    const std::ptrdiff_t at = after - sHirelingState.rows;
    return at >= 0 && at < sHirelingState.count ? static_cast<std::int32_t>(at + 1) : sHirelingState.count;
}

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
    std::vector<HirelingRecord> rows(static_cast<std::size_t>(count));
    if (count)
        std::memcpy(rows.data(), loaded, static_cast<std::size_t>(count) * HIRELING_RECORD_SIZE);
    DataTblsFreeTable(loaded);
    const bool expansion = IsExpansionInstalled();
    std::int32_t firstRow[2][HIRELING_IDS];
    for (auto& table : firstRow)
        for (std::int32_t& row : table)
            row = -1;
    for (std::int32_t i = 0; i < count; ++i)
    {
        HirelingRecord& row = rows[static_cast<std::size_t>(i)];
        row.wNameFirst = sNameIndex(row.szNameFirst, sizeof row.szNameFirst);
        row.wNameLast = sNameIndex(row.szNameLast, sizeof row.szNameLast);
        if (expansion && (row.wNameFirst == 0 || row.wNameLast <= row.wNameFirst || row.dwId >= HIRELING_IDS))
        {
            DataTblsNoteRefusal("data table \"hireling\" refused: row %d %s", i,
                                row.dwId >= HIRELING_IDS ? "has an id above 255"
                                : row.wNameFirst == 0    ? "names a first name no string table holds"
                                                         : "has an empty name range");
            SetLastError(ERROR_INVALID_DATA);
            return 0;
        }
        if (row.dwId < 0 || row.dwId >= HIRELING_IDS)
            continue;
        std::int32_t& first = firstRow[row.wVersion > 99 ? 1 : 0][row.dwId];
        if (first < 0)
            first = i;
    }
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

std::int32_t DataTblsGetHirelingCount()
{
    return sHirelingState.count;
}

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
        if (answer && row.dwLevel > level)
            break;
        answer = &row;
    }
    return answer;
}

const HirelingRecord* DataTblsFindHirelingValue(int expansion, std::uint16_t stringIndex, const HirelingRecord* after)
{
    return sFind(expansion, after, [stringIndex](const HirelingRecord& row) {
        return stringIndex >= row.wNameFirst && stringIndex <= row.wNameLast;
    });
}

const HirelingRecord* DataTblsFindHirelingEntry(int expansion, std::int32_t monsterClass, const HirelingRecord* after)
{
    return sFind(expansion, after, [monsterClass](const HirelingRecord& row) { return row.dwClass == monsterClass; });
}

const HirelingRecord* DataTblsFindHirelingRecordEx(int expansion, std::int32_t seller, std::int32_t difficulty,
                                                   const HirelingRecord* after)
{
    return sFind(expansion, after, [seller, difficulty](const HirelingRecord& row) {
        return row.dwSeller == seller && row.dwDifficulty == std::int64_t{difficulty} + 1;
    });
}

const HirelingRecord* DataTblsFindHirelingRecord(int expansion, std::int32_t act, std::int32_t difficulty,
                                                 const HirelingRecord* after)
{
    const std::int32_t level = after ? after->dwLevel : 0;
    return sFind(expansion, after, [act, difficulty, level](const HirelingRecord& row) {
        return row.dwAct == std::int64_t{act} + 1 && row.dwDifficulty == std::int64_t{difficulty} + 1 &&
               (level == 0 || row.dwLevel == level);
    });
}
