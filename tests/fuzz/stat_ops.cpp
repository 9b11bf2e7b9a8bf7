// Fuzz target: any bytes as a script of stat operations (values set and added, lists made,
// linked, parked, freed and ended, items equipped and switched, states applied, stats
// outside the table) on a few units over a stat table whose operations include every op
// code and a loop. Nothing may crash or leak, and every list must stay well formed.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "model/items/item_data.h"
#include "model/stats/stat_chains.h"
#include "model/stats/stat_ops.h"
#include "model/units/unit.h"
#include "model/units/unit_states.h"
#include "platform/path.h"
#include "tables/data_tbls.h"
#include "tables/general_tables.h"
#include "tables/items/item_stats.h"
#include "tables/overlay.h"
#include "tables/states.h"
#include "util/library.h"

namespace
{
namespace fs = std::filesystem;

// Rows "s<id>" with op, op base, op param and targets; the rest of 360 rows are plain.
const char* const kOpRows[] = {
    "20\t2\ts12\t3\ts21\t\t", "22\t3\ts5\t0\ts23\t\t", "24\t11\t\t0\ts25\t\t",  "26\t13\t\t0\ts27\t\t",
    "28\t1\t\t0\ts29\t\t",    "30\t8\t\t0\ts9\t\t",    "31\t9\t\t0\ts7\ts11\t", "32\t4\ts12\t1\ts33\ts34\t",
    "35\t5\ts12\t0\ts36\t\t", "37\t6\t\t0\ts38\t\t",   "39\t7\t\t0\ts38\t\t",   "40\t2\ts12\t70\ts41\t\t",
    "41\t2\ts12\t0\ts40\t\t", "42\t12\t\t0\ts43\t\t",  "44\t10\t\t0\ts45\t\t",  "46\t2\ts47\t255\ts21\ts23\ts25",
};
constexpr int kStatRows = 360;
// Scripts draw states up to 43 and, for StatesSetUnitState, from -4 to 251, so ids on both sides
// of these rows are tried.
constexpr int kStateRows = 40;
constexpr int kUnits = 6;
constexpr int kLists = 16;

// Holds the temporary folder's path for the exit handler, which captures nothing and so cannot
// reach the local string.
char sRoot[256];

// Turns each newline into CR LF by itself and writes in binary mode, so the stream adds no
// translation of its own.
void sWrite(const fs::path& excel, const char* name, const std::string& text)
{
    std::string crlf;
    for (char c : text)
        crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
    std::ofstream(excel / (std::string(name) + ".txt"), std::ios::binary) << crlf;
}

// Builds the tables once per process in a fresh temporary folder and keeps the outcome; if a load
// fails, every later input returns at once.
bool sTables()
{
    static const bool ready = []
    {
        std::string pattern = "/tmp/mxfuzz-stats-XXXXXX";
        if (!mkdtemp(pattern.data()))
            std::abort();
        const fs::path excel = fs::path(pattern) / "DATA" / "GLOBAL" / "EXCEL";
        fs::create_directories(excel);
        if (!EmuSetProgramFolder(pattern.c_str()))
            std::abort();
        UtilLibraryInit(0, 0);
        std::snprintf(sRoot, sizeof sRoot, "%s", pattern.c_str());
        std::atexit(
            []
            {
            std::error_code ec;
            fs::remove_all(sRoot, ec);
        });
        std::vector<std::string> rows(kStatRows);
        // The number before the first tab is the row index and the rest its operation cells: the
        // first entry puts op 2, base s12, param 3 and target s21 into row 20.
        for (const char* row : kOpRows)
        {
            const std::string r = row;
            rows[static_cast<std::size_t>(std::stoi(r))] = r.substr(r.find('\t') + 1);
        }
        std::string stats = "stat\top\top base\top param\top stat1\top stat2\top stat3\tdamagerelated\tkeepzero\t"
                            "fmin\tminaccr\tvalshift\tsaved\tfcallback\n";
        for (int i = 0; i < kStatRows; ++i)
        {
            const std::string ops = rows[static_cast<std::size_t>(i)].empty() ? "\t\t\t\t\t" : rows[i];
            // The flags repeat with different periods, so rows get varied mixes of them: s17 has
            // damagerelated (17 % 5 = 2), keepzero (17 % 7 = 3) and fcallback (17 % 4 = 1) but not
            // saved. Only s6 gets fmin, minaccr and valshift.
            stats += "s" + std::to_string(i) + "\t" + ops + "\t" + (i % 5 == 2 ? "1" : "") + "\t" +
                     (i % 7 == 3 ? "1" : "") + "\t" + (i == 6 ? "1\t300\t8" : "\t\t") + "\t" +
                     (i % 3 == 0 ? "1" : "") + "\t" + (i % 4 == 1 ? "1" : "") + "\n";
        }
        sWrite(excel, "itemstatcost", stats);
        std::string states = "state\tdisguise\tplrstaydeath\tmonstaydeath\tpgsv\n";
        for (int i = 0; i < kStateRows; ++i)
            states += "st" + std::to_string(i) + "\t" + (i % 5 == 0 ? "1" : "") + "\t" + (i % 3 == 0 ? "1" : "") +
                      "\t" + (i % 4 == 0 ? "1" : "") + "\t" + (i % 6 == 0 ? "1" : "") + "\n";
        sWrite(excel, "states", states);
        sWrite(excel, "overlay", "overlay\nov0\nov1\n");
        sWrite(excel, "charstats", "class\tManaPerMagic\tLifePerVitality\tStaminaPerVitality\nc0\t2\t3\t1\n");
        PathCacheFlush();
        DataTblsSetTextMode(0);
        return DataTblsLoadItemStatCost(nullptr) && DataTblsLoadOverlays(nullptr) && DataTblsLoadStates(nullptr) &&
               DataTblsLoadCharStats(nullptr);
    }();
    return ready;
}

// Gives the stat code a time that changes at every call: the angle moves by 37, which shares no
// factor with 360, so all 360 angles come up before one repeats. The act is not read, as the units
// below carry only a placeholder pointer there.
int sTimeOfDay(DungeonAct*, int* units)
{
    static int angle;
    angle = (angle + 37) % 360;
    *units = angle;
    return 0;
}

// Past the end the reader yields zeros, so a step cut short still gets all its operands.
struct Script
{
    const std::uint8_t* p;
    const std::uint8_t* end;
    std::uint32_t byte() { return p < end ? *p++ : 0; }
    // Takes four bytes, low byte first, and lets the two lowest bits choose the size, so that
    // small values are common too. Bytes 00 FF 00 00 give -1 and 01 00 80 00 give -32768; low bits
    // 2 or 3 keep all 32 bits.
    std::int32_t value()
    {
        std::uint32_t v = 0;
        for (int i = 0; i < 4; ++i)
            v |= byte() << (8 * i);
        switch (v & 3)
        {
        case 0:
            return static_cast<std::int8_t>(v >> 8);
        case 1:
            return static_cast<std::int16_t>(v >> 8);
        default:
            return static_cast<std::int32_t>(v);
        }
    }
};

void sCheckArray(const StatEntryArray& a)
{
    if (a.count < 0 || a.count > a.capacity || (a.capacity && !a.entries))
        std::abort();
    // Keys must rise strictly in signed order, so a duplicate aborts as well as a misplaced entry.
    for (std::int16_t i = 1; i < a.count; ++i)
        if (static_cast<std::int32_t>(a.entries[i - 1].key) >= static_cast<std::int32_t>(a.entries[i].key))
            std::abort();
}

// Follows next and requires prev to match, so a cycle is caught rather than walked forever: in A,
// B, A the second visit finds A's prev null instead of B. Lists in either chain must name the
// owner as parent.
void sCheckChain(const StatListEx* owner, const StatList* head)
{
    const StatList* prev = nullptr;
    for (const StatList* l = head; l; prev = l, l = l->next)
    {
        if (l->prev != prev || l->parentList != owner)
            std::abort();
        sCheckArray(l->base);
    }
}

void sCheck(Unit* const* units)
{
    for (int i = 0; i < kUnits; ++i)
    {
        const StatListEx* x = units[i]->stats;
        sCheckArray(x->base);
        sCheckArray(x->accumulated);
        sCheckChain(x, x->activeChain);
        sCheckChain(x, x->inactiveChain);
    }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (!sTables() || size > 4096)
        return 0;
    StatsSetTimeOfDayHook(sTimeOfDay);
    ItemData itemData[3]{};
    Unit* units[kUnits];
    const std::uint32_t types[kUnits] = {UNIT_PLAYER, UNIT_PLAYER, UNIT_MONSTER, UNIT_ITEM, UNIT_ITEM, UNIT_ITEM};
    for (int i = 0; i < kUnits; ++i)
    {
        units[i] = UnitsAlloc(0, types[i]);
        units[i]->unitId = static_cast<std::uint32_t>(i + 1);
        units[i]->act = reinterpret_cast<DungeonAct*>(units[i]);
        if (types[i] == UNIT_ITEM)
            units[i]->typeData = &itemData[i - 3];
        StatsAllocUnitStatsEx(units[i], 0, nullptr, nullptr);
    }
    // A slot owns its list only while the list is unlinked; once linked, the list belongs to a
    // unit's chain and goes with it.
    StatList* lists[kLists]{};
    Script s{data, data + size};
    while (s.p < s.end)
    {
        const std::uint32_t op = s.byte() % 16;
        Unit* u = units[s.byte() % kUnits];
        StatList*& l = lists[s.byte() % kLists];
        // Stats up to 383 reach past the table's 360 rows.
        const std::int32_t stat = static_cast<std::int32_t>(s.byte() | (s.byte() & 1) << 8) % 384;
        switch (op)
        {
        case 0:
            StatsSetUnitStat(u, stat, s.value(), static_cast<std::uint16_t>(s.byte() % 4));
            break;
        case 1:
            StatsAddUnitStat(u, stat, s.value(), 0);
            break;
        case 2:
            if (!l)
            {
                l = StatsAllocList(0, s.byte() & 0x87, 0, s.byte() % 7, 9);
                StatsSetState(l, s.byte() % (kStateRows + 4));
                StatsSetExpireFrame(l, static_cast<std::int32_t>(s.byte() % 4));
            }
            else
                StatsSetStatInList(l, stat, s.value(), 0);
            break;
        case 3:
            // The slot may be empty, or its list already linked to this or another unit; the call
            // is made in all these cases.
            StatsAddListToUnit(u, l, static_cast<int>(s.byte() & 1));
            break;
        case 4:
            StatsUnlinkList(l);
            break;
        case 5:
            StatsFreeList(l);
            // Without this, later steps and the final clean-up would touch a freed list.
            l = nullptr;
            break;
        case 6:
            StatsSetItemListEnabled(u, units[3 + s.byte() % 3], static_cast<int>(s.byte() & 1));
            break;
        case 7:
            (s.byte() & 1) ? StatsEnableItemList(u, units[3 + s.byte() % 3]) : StatsDisableItemList(u, units[3]);
            break;
        case 8:
            StatsSuspendModifierList(u, s.byte() % (kStateRows + 4), static_cast<int>(s.byte() & 1));
            break;
        case 9:
            StatesSetUnitState(u, static_cast<std::int32_t>(s.byte()) - 4, static_cast<int>(s.byte() & 1));
            break;
        case 10:
            // The list may be u's own or that of a unit already linked under u, so self-links and
            // loops between units are attempted.
            StatsAddListToUnit(u, units[s.byte() % kUnits]->stats, static_cast<int>(s.byte() & 1));
            break;
        case 11:
            ItemsSetBodyLoc(units[3 + s.byte() % 3], s.byte() % 14);
            break;
        case 12:
        {
            bool linked[kLists];
            // Noted before the operation, because the operations below can end lists, and a freed
            // list can no longer be asked for its parent.
            for (int i = 0; i < kLists; ++i)
                linked[i] = lists[i] && lists[i]->parentList;
            switch (s.byte() % 6)
            {
            case 0:
                StatsCountDownLists(u, static_cast<std::int32_t>(s.byte() % 3));
                break;
            case 1:
                StatsUpdateStateLists(u);
                break;
            case 2:
                StatsRemoveListsAtDeath(u);
                break;
            case 3:
                StatesDropOnDeath(u, static_cast<int>(s.byte() & 1));
                break;
            case 4:
                StatsClampToMaximums(u);
                break;
            default:
                StatsRefreshTimeOpStats(u, units[s.byte() % kUnits]);
                break;
            }
            // A linked list that no chain holds any more was ended; its slot goes too.
            for (int i = 0; i < kLists; ++i)
            {
                // Lists that were already loose are in no chain either, so without this test they
                // would be dropped from their slots and leak.
                if (!linked[i])
                    continue;
                bool found = false;
                for (int k = 0; k < kUnits && !found; ++k)
                    for (const StatList* c : {units[k]->stats->activeChain, units[k]->stats->inactiveChain})
                        for (; c && !found; c = c->next)
                            found = c == lists[i];
                if (!found)
                    lists[i] = nullptr;
            }
            break;
        }
        case 13:
            // Overlays 2 and 3 lie past the two rows written to the table.
            UnitsSetOverlay(u, static_cast<std::int32_t>(s.byte() % 4), 0);
            break;
        case 14:
            UnitsSetOwnerTypeAndId(u, s.byte() % 7, s.byte());
            break;
        default:
            UnitsSetOwner(u, (s.byte() & 1) ? units[s.byte() % kUnits] : nullptr);
            break;
        }
        // Checks all units after each step, because a step on one unit can change another's lists;
        // an abort thus belongs to the step just run.
        sCheck(units);
    }
    // Runs before the units are freed, because it reads parentList of lists that go with them.
    // Linked lists are left to UnitsFree.
    for (StatList*& l : lists)
        if (l && !l->parentList)
            StatsFreeList(l);
    for (Unit* unit : units)
        UnitsFree(unit);
    StatsSetTimeOfDayHook(nullptr);
    return 0;
}
