// Monster level scaling: the "monlvl" table and the stats computed from it.
#include "tables/monsters/monster_level.h"

#include <cstddef>
#include <string>
#include <vector>

#include "tables/column_list.h"
#include "tables/data_tbls.h"
#include "tables/monsters/monsters.h"
#include "util/text_table.h"

namespace
{
// The file's one copy of the table. The loader's rows and their count change together, so freeing
// clears both and a null rows pointer goes with a count of 0.
struct MonLvlState
{
    MonLvlRecord* rows;
    std::int32_t count;
};
MonLvlState sMonLvlState{};

// Builds the column definitions on the first call and keeps them in a static list, because the
// pointer returned must outlive the call.
const ColumnDef* sMonLvlColumns()
{
    static ColumnList list = []
    {
        // The order must follow MonLvlGroup, since the stats code indexes the record by that enum
        // while the offsets come from the position here.
        static constexpr const char* kGroups[MONLVL_GROUPS] = {"AC", "TH", "HP", "DM", "XP"};
        static constexpr const char* kSets[MONLVL_SETS] = {"", "L-"};
        static constexpr const char* kSuffix[MONLVL_DIFFICULTIES] = {"", "(N)", "(H)"};
        ColumnList l;
        std::uint32_t offset = 0;
        // The nesting repeats the index order of nPercent, so a column lands at 4 * (g * 6 + s * 3
        // + d). "L-HP(N)" has g 2, s 1 and d 1, which gives 4 * 16 = 64. The 30 columns fill the
        // 120-byte record exactly.
        for (int g = 0; g < MONLVL_GROUPS; ++g)
            for (int s = 0; s < MONLVL_SETS; ++s)
                for (int d = 0; d < MONLVL_DIFFICULTIES; ++d, offset += 4)
                    l.add(std::string(kSets[s]) + kGroups[g] + kSuffix[d], FIELD_DWORD, offset);
        l.finish();
        return l;
    }();
    return list.defs();
}

// One base value of a class for a difficulty, scaled by its group's percentage.
std::int32_t sScaled(const std::int16_t (&column)[MONSTATS_DIFFICULTIES], int difficulty, bool raw,
                     std::int32_t percent)
{
    // The 16-bit base is widened before scaling. Division drops the fraction: a base of 35 at 150
    // percent gives 5250 / 100 = 52.
    const std::int32_t base = column[difficulty];
    return raw ? base : tables::PercentOf(base, percent);
}
} // namespace

int DataTblsLoadMonLvl(HZARCHIVE archive)
{
    // Rows held from an earlier load are released first, so record pointers handed out before this
    // call are no longer valid even if the new load fails.
    DataTblsFreeMonLvl();
    sMonLvlState.rows = static_cast<MonLvlRecord*>(
        DataTblsLoadTable(archive, "monlvl", sMonLvlColumns(), &sMonLvlState.count, MONLVL_RECORD_SIZE));
    return sMonLvlState.rows != nullptr;
}

void DataTblsFreeMonLvl()
{
    DataTblsFreeTable(sMonLvlState.rows);
    sMonLvlState.rows = nullptr;
    sMonLvlState.count = 0;
}

const MonLvlRecord* DataTblsGetMonLvlRecord(std::int32_t level)
{
    // Levels past the end give null here, unlike in DataTblsComputeMonsterStats, which falls back
    // to the last row.
    if (!sMonLvlState.rows || level < 0 || level >= sMonLvlState.count)
        return nullptr;
    return &sMonLvlState.rows[level];
}

std::int32_t DataTblsGetMonLvlCount() { return sMonLvlState.count; }

int DataTblsComputeMonsterStats(std::int32_t monClass, int ladder, std::int32_t difficulty, std::int32_t level,
                                std::uint32_t flags, std::int32_t result[MONSTER_STATS_VALUES])
{
    const MonStatsRecord* m = DataTblsGetMonStatsRecord(monClass);
    if (!m || !result || !sMonLvlState.rows || sMonLvlState.count < 1)
        return 0;
    // With 111 rows, level 150 reads row 110. A negative level is refused instead of being raised
    // to 0, and result is still untouched at that point.
    if (level >= sMonLvlState.count)
        level = sMonLvlState.count - 1;
    if (level < 0)
        return 0;
    const int d = difficulty < 0 ? 0 : difficulty > 2 ? 2 : difficulty;
    const int set = ladder ? 1 : 0;
    const MonLvlRecord& lvl = sMonLvlState.rows[level];
    // Level row, set and difficulty are fixed for the whole call, so a stat has to name just its
    // group.
    const auto pct = [&](MonLvlGroup group) { return lvl.nPercent[group][set][d]; };
    const bool raw = (m->dwFlags & MONSTATS_FLAG_NORATIO) != 0;

    if (flags & MONSTER_STATS_HP)
    {
        result[MONSTER_STAT_MIN_HP] = sScaled(m->nMinHP, d, raw, pct(MONLVL_HP));
        result[MONSTER_STAT_MAX_HP] = sScaled(m->nMaxHP, d, raw, pct(MONLVL_HP));
    }
    if (flags & MONSTER_STATS_AC)
        result[MONSTER_STAT_AC] = sScaled(m->nAC, d, raw, pct(MONLVL_AC));
    if (flags & MONSTER_STATS_EXP)
        result[MONSTER_STAT_EXP] = sScaled(m->nExp, d, raw, pct(MONLVL_XP));
    // Ties a request flag to the class columns it reads. The arrays are held by reference, and
    // minSlot relies on the maximum's index following the minimum's directly, as with 5 and 6 for
    // A1.
    struct Attack
    {
        MonsterStatsFlag flag;
        const std::int16_t (&toHit)[MONSTATS_DIFFICULTIES];
        const std::int16_t (&minD)[MONSTATS_DIFFICULTIES];
        const std::int16_t (&maxD)[MONSTATS_DIFFICULTIES];
        int minSlot;
    };
    const Attack attacks[] = {
        {MONSTER_STATS_A1, m->nA1TH, m->nA1MinD, m->nA1MaxD, MONSTER_STAT_A1_MIN},
        {MONSTER_STATS_A2, m->nA2TH, m->nA2MinD, m->nA2MaxD, MONSTER_STAT_A2_MIN},
        {MONSTER_STATS_S1, m->nS1TH, m->nS1MinD, m->nS1MaxD, MONSTER_STAT_S1_MIN},
    };
    // Later attacks overwrite the shared to-hit slot, as do later elements theirs.
    for (const Attack& a : attacks)
    {
        if (!(flags & a.flag))
            continue;
        // Damage has a pair of slots per attack but to-hit has one for all three: asking for A1
        // and S1 together leaves S1's to-hit. A caller that needs both must make two calls.
        result[MONSTER_STAT_TO_HIT] = sScaled(a.toHit, d, raw, pct(MONLVL_TH));
        result[a.minSlot] = sScaled(a.minD, d, raw, pct(MONLVL_DM));
        result[a.minSlot + 1] = sScaled(a.maxD, d, raw, pct(MONLVL_DM));
    }
    static constexpr MonsterStatsFlag kElements[MONSTATS_ELEMENTS] = {MONSTER_STATS_EL1, MONSTER_STATS_EL2,
                                                                      MONSTER_STATS_EL3};
    for (int e = 0; e < MONSTATS_ELEMENTS; ++e)
    {
        if (!(flags & kElements[e]))
            continue;
        result[MONSTER_STAT_EL_MIN] = sScaled(m->nElMinD[e], d, raw, pct(MONLVL_DM));
        result[MONSTER_STAT_EL_MAX] = sScaled(m->nElMaxD[e], d, raw, pct(MONLVL_DM));
        // The duration is copied as it stands, with no percentage applied, whether or not the
        // class has noRatio.
        result[MONSTER_STAT_EL_DUR] = m->nElDur[e][d];
    }
    return 1;
}
