// The general tables compiled from small text tables in a private program folder: every
// column lands at its offset in the compiled file, a reload from that file gives the
// same rows, the derived sets and lists, the class names, the accessors' clamps, and the
// row rules that refuse a table.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "lang/string_table.h"
#include "platform/win32/kernel_object.h"
#include "platform/win32/win32_types.h"
#include "tables/general_tables.h"
#include "tables/overlay.h"
#include "tables/states.h"
#include "tables/table_folder.h"

namespace
{
using Rows = std::vector<std::vector<std::string>>;


// Builds the value from single bytes, lowest first, so the result does not depend on how the test
// itself would lay out a record.
std::uint32_t sRead(const std::string& bytes, std::size_t offset, int width)
{
    std::uint32_t v = 0;
    // The bounds-checked at() turns a file shorter than expected into a test failure instead of a
    // stray read. The cast to an unsigned byte keeps 0x80 and above from being sign-extended into
    // the higher bytes.
    for (int i = 0; i < width; ++i)
        v |= std::uint32_t{static_cast<std::uint8_t>(bytes.at(offset + i))} << (8 * i);
    return v;
}

// A column written out with its offset and width independently of the definitions.
struct Plain
{
    const char* column;
    std::size_t offset;
    int width;
};

// Distinct per column, and past 16 bits for 4-byte fields so a truncation shows.
std::uint32_t sValueFor(std::size_t i, int width)
{
    // Counting from 1 keeps the first column away from 0, which a skipped field could also hold.
    // The first column gives 3000070001, 1301 or 101 for widths 4, 2 and 1. One-byte values stay
    // within a byte only up to index 154, far above the longest list here.
    const auto v = static_cast<std::uint32_t>(i) + 1;
    return width == 4 ? v * 70001u + 3000000000u : width == 2 ? v * 301u + 1000u : v + 100u;
}

// One header and one data row: the first column names the row, then every plain column
// with its own value, then the extra cells.
Rows sPlainRows(const char* key, const char* name, const std::vector<Plain>& plain,
                const std::vector<std::pair<std::string, std::string>>& extra = {})
{
    // Row 0 is the header and row 1 the data. Both grow together, so a cell always sits under its
    // column name.
    Rows rows(2);
    rows[0].push_back(key);
    rows[1].push_back(name);
    for (std::size_t i = 0; i < plain.size(); ++i)
    {
        rows[0].push_back(plain[i].column);
        rows[1].push_back(std::to_string(sValueFor(i, plain[i].width)));
    }
    for (const auto& [column, value] : extra)
    {
        rows[0].push_back(column);
        rows[1].push_back(value);
    }
    return rows;
}

// Compares each field of one compiled record with the value sPlainRows wrote for it. Both sides
// derive the value from the position in the list, so the same list in the same order must be
// passed to both. The record argument is a position in the file, with the 4-byte row count already
// included.
void sExpectPlain(const std::string& bin, std::size_t record, const std::vector<Plain>& plain)
{
    for (std::size_t i = 0; i < plain.size(); ++i)
    {
        // Width 4 is handled apart because shifting a 32-bit 1 by 32 bits is undefined. For width
        // 2 the formula gives (1 << 16) - 1 = 0xFFFF.
        const std::uint32_t mask = plain[i].width == 4 ? 0xFFFFFFFFu : (1u << (8 * plain[i].width)) - 1;
        EXPECT_EQ(sRead(bin, record + plain[i].offset, plain[i].width), sValueFor(i, plain[i].width) & mask)
            << plain[i].column;
    }
}

// Stops at the first zero or at the end of the field, whichever comes first, because a name that
// fills the field has no terminator. A null record is reported as a failure and yields an empty
// name, so the calling test can carry on.
std::u16string sName(const CharStatsRecord* record)
{
    std::u16string name;
    if (!record)
    {
        ADD_FAILURE() << "no such class row";
        return name;
    }
    for (UChar c : record->szName)
    {
        if (!c)
            break;
        name += static_cast<char16_t>(c);
    }
    return name;
}

// Fixture for the tables whose rows live in global state behind the DataTbls functions. It empties
// them on both sides of a test, so rows cannot leak between tests, and it owns the link indexes
// that the tests hand to the loaders.
class GeneralTables : public TableFolder
{
  protected:
    void SetUp() override
    {
        // The base fixture is set up first and torn down last, so the table calls in between run
        // while its folder is in place.
        TableFolder::SetUp();
        freeAll();
    }
    void TearDown() override
    {
        freeAll();
        // The links are dropped before the indexes they name are freed, so the table code is not
        // left with pointers to freed indexes.
        DataTblsSetStatesLinks(nullptr);
        DataTblsSetCharStatsLinks(nullptr);
        for (ExcelIndex* index : indexes_)
            ExcelFreeIndex(index);
        TableFolder::TearDown();
    }
    static void freeAll()
    {
        DataTblsFreeStates();
        DataTblsFreeOverlays();
        DataTblsFreePetTypes();
        DataTblsFreeCharStats();
        DataTblsFreeExperience();
        DataTblsFreeDifficultyLevels();
    }
    // A link index of another table holding these names, freed after the test.
    ExcelIndex* index(std::initializer_list<const char*> names, bool codes = false)
    {
        ExcelIndex* made = ExcelCreateIndex(__FILE__, __LINE__);
        for (const char* name : names)
        {
            if (codes)
                ExcelIndexAdd(made, ExcelMakeCode(name));
            else
                ExcelCodeIndexAdd(made, name);
        }
        indexes_.push_back(made);
        return made;
    }
    // Compiles a text table by the loader given, in compile mode; its compiled file's bytes.
    std::string compile(const char* name, const Rows& rows, int (*load)(HZARCHIVE))
    {
        putText(name, TableTextOfRows(rows));
        // Mode 0 makes the loader read the text and write the compiled file. Mode 1 is restored
        // before the result is checked, so direct loads later in a test read the compiled file
        // instead.
        DataTblsSetTextMode(0);
        const int loaded = load(nullptr);
        DataTblsSetTextMode(1);
        // A non-fatal check, since this function returns a value and a fatal assertion cannot be
        // used in it. Callers assert the size of the returned bytes before they look into them.
        EXPECT_EQ(loaded, 1) << name << ": " << DataTblsGetLastError();
        return getFile(std::string(name) + ".bin");
    }

  private:
    std::vector<ExcelIndex*> indexes_;
};

TEST_F(GeneralTables, OverlayColumnsLandAtTheirOffsetsAndLookupsStayInTheTable)
{
    // Offsets are counted from the start of a record. They skip the two bytes of the row number at
    // 0 and the 64-byte file name at 2, which are checked separately below.
    const std::vector<Plain> plain = {
        {"version", 66, 2},       {"Frames", 68, 4},         {"PreDraw", 72, 1},     {"1ofN", 76, 4},
        {"Dir", 80, 1},           {"Open", 81, 1},           {"Beta", 82, 1},        {"Xoffset", 84, 4},
        {"Yoffset", 88, 4},       {"Height1", 92, 4},        {"Height2", 96, 4},     {"Height3", 100, 4},
        {"Height4", 104, 4},      {"AnimRate", 108, 4},      {"InitRadius", 112, 4}, {"Radius", 116, 4},
        {"LoopWaitTime", 120, 4}, {"Trans", 124, 1},         {"Red", 125, 1},        {"Green", 126, 1},
        {"Blue", 127, 1},         {"NumDirections", 128, 1}, {"LocalBlood", 129, 1},
    };
    Rows rows = sPlainRows("overlay", "Glow", plain, {{"Filename", std::string(70, 'f')}});
    // The cells follow the header order, so 7 falls under Frames and -3 under 1ofN. The resize
    // fills the row with empty cells to the width of the header.
    rows.push_back({"Spark", "", "7", "", "-3"});
    rows.back().resize(rows[0].size());
    const std::string bin = compile("overlay", rows, DataTblsLoadOverlays);
    // A compiled file is a 4-byte row count followed by the records back to back, which is why the
    // offsets below start with 4.
    ASSERT_EQ(bin.size(), 4 + 2 * OVERLAY_RECORD_SIZE);
    EXPECT_EQ(sRead(bin, 0, 4), 2u);
    sExpectPlain(bin, 4, plain);
    EXPECT_EQ(sRead(bin, 4 + 0, 2), 0u);
    EXPECT_EQ(bin.substr(4 + 2, 64), std::string(63, 'f') + '\0'); // cut to 63 characters
    EXPECT_EQ(sRead(bin, 4 + OVERLAY_RECORD_SIZE, 2), 1u);
    // The row was written as Spark, so this also shows that the lookup ignores case.
    EXPECT_EQ(DataTblsFindOverlay("SPARK"), 1);
    EXPECT_EQ(DataTblsFindOverlay("none"), -1);
    ASSERT_EQ(DataTblsGetOverlayCount(), 2);
    // The rows in memory after compiling must be byte for byte those in the file, so a field that
    // is filled only on one of the two paths would show here.
    EXPECT_EQ(std::memcmp(DataTblsGetOverlayRows(), bin.data() + 4, 2 * OVERLAY_RECORD_SIZE), 0);

    // Read back from the compiled file alone: same rows, and the index is left empty.
    removeFile("overlay.txt");
    ASSERT_EQ(DataTblsLoadOverlays(nullptr), 1);
    ASSERT_EQ(DataTblsGetOverlayCount(), 2);
    EXPECT_EQ(std::memcmp(DataTblsGetOverlayRows(), bin.data() + 4, 2 * OVERLAY_RECORD_SIZE), 0);
    EXPECT_EQ(DataTblsFindOverlay("Spark"), -1);

    // The accessor returns the 1ofN field. It is column 3 of the list, so row 0 gives 3000280004,
    // read as a negative signed number. Row numbers outside the table give 0, while the row
    // accessor below gives a null pointer.
    const std::pair<std::int32_t, std::int32_t> cases[] = {
        {0, static_cast<std::int32_t>(sValueFor(3, 4))}, {1, -3}, {2, 0}, {-1, 0}, {INT32_MIN, 0}, {INT32_MAX, 0}};
    for (const auto& [overlay, value] : cases)
        EXPECT_EQ(DataTblsGetOverlayRecord(overlay), value) << overlay;
    EXPECT_EQ(DataTblsGetOverlayRow(2), nullptr);

    DataTblsFreeOverlays();
    EXPECT_EQ(DataTblsGetOverlayRows(), nullptr);
    EXPECT_EQ(DataTblsGetOverlayCount(), 0);
    EXPECT_EQ(DataTblsGetOverlayRecord(0), 0);
}

TEST_F(GeneralTables, StatesColumnsAndLinksLandAtTheirOffsets)
{
    // The overlay table has to be loaded first, because the overlay columns of the states are
    // resolved against it. The rows are none 0, aura1 1, cast 2, rem 3, pgsv 4 and aura4 5.
    compile("overlay", {{"overlay"}, {"none"}, {"aura1"}, {"cast"}, {"rem"}, {"pgsv"}, {"aura4"}},
            DataTblsLoadOverlays);
    // The indexes are given by position, so their order must follow the fields of the struct. The
    // two lists marked true hold codes, the others names.
    StatesLinks links{index({"strength", "energy", "life"}),
                      index({"snd0", "hum", "off"}),
                      index({"weap", "shld", "club"}, true),
                      index({"whit", "blac", "redd"}, true),
                      index({"ev0", "hit"}),
                      index({"attack", "kick", "bash"}),
                      index({"arrow", "bolt"})};
    DataTblsSetStatesLinks(&links);
    const std::vector<Plain> plain = {
        {"setfunc", 26, 2},       {"remfunc", 28, 2},  {"group", 30, 2},        {"colorpri", 32, 1},
        {"colorshift", 33, 1},    {"light-r", 34, 1},  {"light-g", 35, 1},      {"light-b", 36, 1},
        {"gfxtype", 45, 1},       {"gfxclass", 46, 2}, {"clteventfunc", 50, 2}, {"cltactivefunc", 52, 2},
        {"srvactivefunc", 54, 2},
    };
    // Each link cell names a row other than 0 in its index, so a resolved link cannot be mistaken
    // for a cleared field. The overlay cells also cover a name in other case, an unknown name and
    // an empty cell.
    Rows rows = sPlainRows("state", "none", plain,
                           {{"overlay1", "aura1"},
                            {"overlay2", "AURA4"},
                            {"overlay3", "missing"},
                            {"overlay4", ""},
                            {"castoverlay", "cast"},
                            {"removerlay", "rem"},
                            {"pgsvoverlay", "pgsv"},
                            {"stat", "life"},
                            {"onsound", "hum"},
                            {"offsound", "off"},
                            {"itemtype", "club"},
                            {"itemtrans", "redd"},
                            {"cltevent", "hit"},
                            {"skill", "bash"},
                            {"missile", "bolt"},
                            {"nosend", "1"},
                            {"curse", "1"},
                            {"notondead", "1"},
                            {"life", "1"}});
    const std::string bin = compile("states", rows, DataTblsLoadStates);
    ASSERT_EQ(bin.size(), 4 + STATES_RECORD_SIZE);
    sExpectPlain(bin, 4, plain);
    // Offset 0 is the state's own row number and the rest are resolved links. AURA4 gives 5 at
    // offset 4, while the unknown and the empty overlay both give 0xFFFF at 6 and 8. Offset 42 is
    // club, row 2 of the item types.
    const std::pair<std::size_t, std::uint32_t> words[] = {
        {0, 0},  {2, 1},  {4, 5},  {6, 0xFFFF}, {8, 0xFFFF}, {10, 2}, {12, 3}, {14, 4},
        {24, 2}, {38, 1}, {40, 2}, {42, 2},     {48, 1},     {56, 2}, {58, 1},
    };
    for (const auto& [offset, value] : words)
        EXPECT_EQ(sRead(bin, 4 + offset, 2), value) << "offset " << offset;
    EXPECT_EQ(sRead(bin, 4 + 44, 1), 2u); // itemtrans
    // Bits 0, 11, 32 and 39 over the five flag bytes.
    const std::uint8_t flags[] = {0x01, 0x08, 0x00, 0x00, 0x81};
    // Flag bit n is bit n % 8 of byte n / 8, counted from offset 16. Bit 11 is therefore 0x08 in
    // byte 1, and bits 32 and 39 together make 0x81 in byte 4.
    for (int i = 0; i < STATES_FLAG_BYTES; ++i)
        EXPECT_EQ(sRead(bin, 4 + 16 + i, 1), flags[i]) << "flag byte " << i;
    EXPECT_EQ(DataTblsFindState("NONE"), 0);
    EXPECT_EQ(DataTblsGetStatesIndex() != nullptr, true);
}

TEST_F(GeneralTables, StatesFlagSetsAndListsFollowTheFlagsAndSurviveAReload)
{
    // 40 states so the sets take two words; flags placed on states of both words.
    Rows rows{{"state", "pgsv", "curse", "disguise", "active", "notondead", "aura", "itemtype"}};
    for (int s = 0; s < 40; ++s)
        rows.push_back({"s" + std::to_string(s), "", "", "", "", "", "", ""});
    // Takes a state number and a column of the header above, where 1 is pgsv and 7 is itemtype.
    // The header occupies row 0, hence state + 1.
    auto set = [&rows](int state, int column, const char* value) { rows[state + 1][column] = value; };
    set(3, 1, "1");
    set(35, 1, "1");
    set(5, 2, "1");
    set(33, 3, "1");
    set(0, 4, "1");
    set(39, 4, "1");
    set(31, 5, "1");
    set(32, 6, "1");
    set(2, 7, "club");
    set(34, 7, "shld");
    set(36, 7, "weap"); // row 0 of the item types: not above 0
    set(37, 7, "nothing");
    // Only the item type index is filled in. The braces leave the other links null, and this table
    // has no columns that would need them.
    StatesLinks links{};
    links.itemTypes = index({"weap", "shld", "club"}, true);
    DataTblsSetStatesLinks(&links);
    compile("states", rows, DataTblsLoadStates);

    // Reads everything through the accessors and captures nothing, so the same expectations can be
    // run on the compiled and on the reloaded table. A fatal assertion in here leaves only the
    // lambda, not the test.
    auto check = []
    {
        ASSERT_EQ(DataTblsGetStatesCount(), 40);
        ASSERT_EQ(DataTblsGetStatesFlagSetWords(), 2);
        const std::pair<int, std::vector<std::int32_t>> members[] = {
            {STATES_FLAG_PGSV, {3, 35}},   {STATES_FLAG_CURSE, {5}},      {STATES_FLAG_DISGUISE, {33}},
            {STATES_FLAG_ACTIVE, {0, 39}}, {STATES_FLAG_NOTONDEAD, {31}}, {STATES_FLAG_AURA, {32}},
            {STATES_FLAG_NOSEND, {}},
        };
        for (const auto& [bit, states] : members)
        {
            std::uint32_t want[2] = {0, 0};
            // State s is bit s % 32 of word s / 32: state 35 is bit 3 of the second word, and
            // state 31 is the top bit of the first.
            for (std::int32_t s : states)
                want[s / 32] |= 1u << (s % 32);
            const std::uint32_t* got = DataTblsGetStatesFlagSet(bit);
            ASSERT_NE(got, nullptr);
            EXPECT_EQ(got[0], want[0]) << "bit " << bit;
            EXPECT_EQ(got[1], want[1]) << "bit " << bit;
        }
        EXPECT_EQ(DataTblsStateHasFlag(35, STATES_FLAG_PGSV), 1);
        EXPECT_EQ(DataTblsStateHasFlag(4, STATES_FLAG_PGSV), 0);
        // Row 40 is one past the last state, and STATES_FLAG_BITS in the next line is used as a
        // bit number past the valid ones. Both must answer 0.
        EXPECT_EQ(DataTblsStateHasFlag(40, STATES_FLAG_PGSV), 0);
        EXPECT_EQ(DataTblsStateHasFlag(3, STATES_FLAG_BITS), 0);
        EXPECT_EQ(DataTblsGetStatesFlagSet(-1), nullptr);

        // Lists hold state numbers in rising order. The item type list keeps 2 and 34 and leaves
        // out 36, whose type is row 0, and 37, whose type does not exist.
        const std::pair<int, std::vector<std::uint16_t>> lists[] = {
            {STATES_LIST_PGSV, {3, 35}},   {STATES_LIST_CURSE, {5}},        {STATES_LIST_DISGUISE, {33}},
            {STATES_LIST_ACTIVE, {0, 39}}, {STATES_LIST_ITEMTYPE, {2, 34}},
        };
        for (const auto& [list, states] : lists)
        {
            // Starts at a value no list here has, so a call that does not write the count is
            // noticed.
            std::uint16_t count = 99;
            const std::uint16_t* got = DataTblsGetStatesList(list, &count);
            ASSERT_EQ(count, states.size()) << "list " << list;
            ASSERT_TRUE(got != nullptr || count == 0) << "list " << list;
            EXPECT_EQ(std::vector<std::uint16_t>(got, got + count), states) << "list " << list;
        }
        // An invalid list number must set the count to 0 as well as return null, or a caller
        // looping up to the count would run over a null pointer.
        std::uint16_t count = 99;
        EXPECT_EQ(DataTblsGetStatesList(STATES_LIST_COUNT, &count), nullptr);
        EXPECT_EQ(count, 0);
    };
    check();
    // From the compiled file alone the same sets and lists are derived.
    DataTblsSetStatesLinks(nullptr);
    // With the text gone the rows can only come from the compiled file. Item types are stored
    // there as row numbers, so the reload does not need the link index that was just cleared.
    removeFile("states.txt");
    ASSERT_EQ(DataTblsLoadStates(nullptr), 1);
    check();

    // Freeing must take the derived sets, the lists and the name index along with the rows, since
    // all of them describe rows that no longer exist.
    DataTblsFreeStates();
    EXPECT_EQ(DataTblsGetStatesRows(), nullptr);
    EXPECT_EQ(DataTblsGetStatesFlagSet(0), nullptr);
    EXPECT_EQ(DataTblsGetStatesFlagSetWords(), 0);
    std::uint16_t count = 99;
    EXPECT_EQ(DataTblsGetStatesList(STATES_LIST_PGSV, &count), nullptr);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(DataTblsGetStatesIndex(), nullptr);
}

TEST_F(GeneralTables, RowRulesRefuseATableAndKeepNothing)
{
    // Makes a table with a single column and n rows named r0, r1 and so on. Only the number of
    // rows matters, also for ResistPenalty, where these cells are not numbers.
    auto many = [](const char* key, int n)
    {
        Rows rows{{key}};
        for (int i = 0; i < n; ++i)
            rows.push_back({"r" + std::to_string(i)});
        return rows;
    };
    struct Case
    {
        const char* name;
        Rows rows;
        int (*load)(HZARCHIVE);
        std::int32_t (*count)();
        int loaded;
    };
    // States and pet types accept 255 rows and refuse 256, and difficulty levels must have exactly
    // 3. For each table a load that succeeds comes before the refused ones, so a count of 0
    // afterwards shows that the earlier rows are gone too.
    const Case cases[] = {
        {"states", many("state", 255), DataTblsLoadStates, DataTblsGetStatesCount, 1},
        {"states", many("state", 256), DataTblsLoadStates, DataTblsGetStatesCount, 0},
        {"pettype", many("pet type", 255), DataTblsLoadPetTypes, DataTblsGetPetTypeCount, 1},
        {"pettype", many("pet type", 256), DataTblsLoadPetTypes, DataTblsGetPetTypeCount, 0},
        {"difficultylevels", many("ResistPenalty", 3), DataTblsLoadDifficultyLevels,
         DataTblsGetDifficultyLevelsCount, 1},
        {"difficultylevels", many("ResistPenalty", 2), DataTblsLoadDifficultyLevels,
         DataTblsGetDifficultyLevelsCount, 0},
        {"difficultylevels", many("ResistPenalty", 4), DataTblsLoadDifficultyLevels,
         DataTblsGetDifficultyLevelsCount, 0},
    };
    for (const Case& c : cases)
    {
        putText(c.name, TableTextOfRows(c.rows));
        DataTblsSetTextMode(0);
        // Cleared before the load, so an ERROR_INVALID_DATA left by an earlier case cannot satisfy
        // the check below.
        SetLastError(0);
        EXPECT_EQ(c.load(nullptr), c.loaded) << c.name << " " << c.rows.size() - 1;
        DataTblsSetTextMode(1);
        // The number of rows is one less than the number of lines, because of the header.
        EXPECT_EQ(c.count(), c.loaded ? static_cast<std::int32_t>(c.rows.size() - 1) : 0) << c.name;
        if (!c.loaded)
        {
            EXPECT_EQ(GetLastError(), ERROR_INVALID_DATA) << c.name;
            EXPECT_NE(std::string(DataTblsGetLastError()).find(c.name), std::string::npos)
                << DataTblsGetLastError();
        }
    }
    // The last load of each of these tables was a refused one, so neither rows nor index may
    // remain.
    EXPECT_EQ(DataTblsGetStatesRows(), nullptr);
    EXPECT_EQ(DataTblsGetStatesIndex(), nullptr);
    EXPECT_EQ(DataTblsGetPetTypeRows(), nullptr);
    EXPECT_EQ(DataTblsGetDifficultyLevelRecord(0), nullptr);

    // A missing compiled file refuses every loader; an empty compiled file is an empty table.
    for (int (*load)(HZARCHIVE) : {DataTblsLoadOverlays, DataTblsLoadStates, DataTblsLoadPetTypes,
                                   DataTblsLoadCharStats, DataTblsLoadExperience, DataTblsLoadDifficultyLevels})
    {
        // Every compiled file is removed on each pass, since the loop has only function pointers
        // and no table names. The text files of the cases above are still in place, so a 0 from
        // those loaders also shows that mode 1 does not fall back to the text.
        for (const char* name : {"overlay", "states", "pettype", "charstats", "experience", "difficultylevels"})
            removeFile(std::string(name) + ".bin");
        EXPECT_EQ(load(nullptr), 0);
    }
    // Four zero bytes are a row count of 0 with no records after it. The load succeeds, but
    // without states there are no flag sets, and the flag question must answer 0 instead of
    // reading a missing set.
    putFile("states.bin", std::string(4, '\0'));
    ASSERT_EQ(DataTblsLoadStates(nullptr), 1);
    EXPECT_EQ(DataTblsGetStatesCount(), 0);
    EXPECT_EQ(DataTblsGetStatesFlagSet(STATES_FLAG_PGSV), nullptr);
    EXPECT_EQ(DataTblsStateHasFlag(0, STATES_FLAG_PGSV), 0);
}

TEST_F(GeneralTables, PetTypeColumnsAndSummoningSkillLists)
{
    // The dummy entry takes string number 0, so that PetGolem resolves to 1 and differs from a
    // field that was never written.
    loadStrings({{"dummy", ""}, {"PetGolem", "Golem"}});
    const std::vector<Plain> plain = {
        {"group", 8, 2},     {"basemax", 10, 2},  {"icontype", 14, 1}, {"mclass1", 178, 2},
        {"mclass2", 180, 2}, {"mclass3", 182, 2}, {"mclass4", 184, 2},
    };
    Rows rows = sPlainRows("pet type", "none", plain,
                           {{"name", "PetGolem"},
                            {"baseicon", "golemicon"},
                            {"micon1", std::string(40, 'a')},
                            {"micon4", std::string(40, 'd')},
                            {"range", "1"},
                            {"unsummon", "1"},
                            {"drawhp", "1"}});
    // The cells up to mclass4 are left empty so that NoSuchKey falls under the name column, the
    // ninth of the header.
    rows.push_back({"golem", "", "", "", "", "", "", "", "NoSuchKey"});
    rows.back().resize(rows[0].size());
    const std::string bin = compile("pettype", rows, DataTblsLoadPetTypes);
    ASSERT_EQ(bin.size(), 4 + 2 * PETTYPE_RECORD_SIZE);
    sExpectPlain(bin, 4, plain);
    EXPECT_EQ(sRead(bin, 4 + 0, 4), 0u);
    EXPECT_EQ(sRead(bin, 4 + PETTYPE_RECORD_SIZE, 4), 1u);
    // The three flag columns between them set bits 1, 3 and 5 of this byte: 2 + 8 + 32 = 0x2A.
    EXPECT_EQ(sRead(bin, 4 + 4, 1), 0x2Au);
    EXPECT_EQ(sRead(bin, 4 + 12, 2), 1u);
    // An unknown string key does not refuse the row. It is stored as the value for a missing
    // string.
    EXPECT_EQ(sRead(bin, 4 + PETTYPE_RECORD_SIZE + 12, 2), DATA_TBLS_STRING_MISSING);
    EXPECT_EQ(bin.substr(4 + 15, 10), std::string("golemicon") + '\0');
    // The icon names start at 47 and are 32 bytes apart, which puts the fourth at 47 + 3 * 32 =
    // 143. Forty letters are cut to 31 and a terminator in the first, while the fourth keeps 32
    // and has its zero at offset 175.
    EXPECT_EQ(bin.substr(4 + 47, 32), std::string(31, 'a') + '\0');
    EXPECT_EQ(bin.substr(4 + 143, 33), std::string(32, 'd') + '\0');
    EXPECT_EQ(DataTblsFindPetType("GOLEM"), 1);

    std::int32_t count = 0;
    // Returns the table's own rows in writable form, not a copy, as the next check shows. A change
    // made through this pointer, such as the one at the end of the test, is seen by the other
    // functions.
    PetTypeRecord* rowsForSkills = DataTblsGetPetTypeRowsForSkills(&count);
    ASSERT_EQ(count, 2);
    EXPECT_EQ(rowsForSkills, DataTblsGetPetTypeRows());
    // Seventeen skills are offered to a row with space for 15: 100 to 114 are taken, and 115 and
    // 116 are refused without disturbing the stored ones.
    for (std::uint16_t skill = 100; skill < 117; ++skill)
        EXPECT_EQ(DataTblsAddPetTypeSkill(1, skill), skill < 115 ? 1 : 0) << skill;
    const PetTypeRecord* golem = DataTblsGetPetTypeRecord(1);
    ASSERT_NE(golem, nullptr);
    ASSERT_NE(DataTblsGetPetTypeRecord(0), nullptr);
    EXPECT_EQ(golem->nSkillCount, PETTYPE_MAX_SKILLS);
    EXPECT_EQ(golem->wSkill[0], 100);
    EXPECT_EQ(golem->wSkill[14], 114);
    // Row 0 must stay empty, which shows that the skills went to the row asked for and not to a
    // shared list.
    EXPECT_EQ(DataTblsGetPetTypeRecord(0)->nSkillCount, 0);
    EXPECT_EQ(DataTblsAddPetTypeSkill(2, 1), 0);
    EXPECT_EQ(DataTblsAddPetTypeSkill(-1, 1), 0);
    rowsForSkills[0].nSkillCount = -4; // as a damaged compiled file could hold
    // The count doubles as the position of the next skill, so a negative one has to be refused
    // before it is used to address the array.
    EXPECT_EQ(DataTblsAddPetTypeSkill(0, 1), 0);
}

TEST_F(GeneralTables, CharStatsColumnsLinksAndClassNames)
{
    // Strings are numbered in this order from 0, so StrAll is 3 and StrTab1 is 4 in the checks
    // below.
    loadStrings({{"dummy", ""},
                 {"Ranger", "Ranger"},
                 {"Gravecaller", "Caller of the Graves Beyond"},
                 {"StrAll", "+%d to All Skills"},
                 {"StrTab1", "Bow Skills"}});
    // Body locations are matched as codes and skills as names. The positions give the expected
    // values, for instance rarm 2 and bash 3.
    CharStatsLinks links{index({"none", "head", "rarm", "larm"}, true),
                         index({"attack", "kick", "throw", "bash"})};
    DataTblsSetCharStatsLinks(&links);
    const std::vector<Plain> plain = {
        {"str", 48, 1},
        {"dex", 49, 1},
        {"int", 50, 1},
        {"vit", 51, 1},
        {"stamina", 52, 1},
        {"hpadd", 53, 1},
        {"PercentStr", 54, 1},
        {"PercentInt", 55, 1},
        {"PercentDex", 56, 1},
        {"PercentVit", 57, 1},
        {"ManaRegen", 58, 1},
        {"ToHitFactor", 60, 4},
        {"WalkVelocity", 64, 1},
        {"RunVelocity", 65, 1},
        {"RunDrain", 66, 1},
        {"LifePerLevel", 67, 1},
        {"StaminaPerLevel", 68, 1},
        {"ManaPerLevel", 69, 1},
        {"LifePerVitality", 70, 1},
        {"StaminaPerVitality", 71, 1},
        {"ManaPerMagic", 72, 1},
        {"BlockFactor", 73, 1},
        {"StatPerLevel", 80, 1},
        {"item1count", 97, 1},
        {"item5count", 129, 1},
        {"item10count", 169, 1},
    };
    // Items 1, 5 and 10 are the first, a middle and the last entry of the item array, so a wrong
    // stride between entries would show. Each entry is 8 bytes from offset 92, with the code
    // first, the location at + 4 and the count at + 5: item 5 starts at 92 + 4 * 8 = 124.
    Rows rows = sPlainRows("class", "Ranger", plain,
                           {{"basewclass", "bow"},
                            {"StrAllSkills", "StrAll"},
                            {"StrSkillTab1", "StrTab1"},
                            {"StrSkillTab2", "StrMissing"},
                            {"item1", "jav"},
                            {"item1loc", "rarm"},
                            {"item5", "hp1"},
                            {"item5loc", "nowhere"},
                            {"item10", "key"},
                            {"item10loc", "head"},
                            {"StartSkill", "throw"},
                            {"Skill 1", "attack"},
                            {"Skill 2", "KICK"},
                            {"Skill 10", "bash"},
                            {"Skill 9", "missing"}});
    rows.push_back({"Gravecaller"});
    rows.back().resize(rows[0].size());
    rows.push_back({"Unknown Class 15"});
    rows.back().resize(rows[0].size());
    // A row with an empty class cell still counts as a row, which makes four in all.
    rows.push_back({""});
    rows.back().resize(rows[0].size());
    const std::string bin = compile("charstats", rows, DataTblsLoadCharStats);
    ASSERT_EQ(bin.size(), 4 + 4 * CHARSTATS_RECORD_SIZE);
    sExpectPlain(bin, 4, plain);
    EXPECT_EQ(bin.substr(4 + 32, 16), std::string("Ranger") + std::string(10, '\0'));
    // Codes are stored as four characters, with a space filling up a shorter one.
    EXPECT_EQ(bin.substr(4 + 76, 4), "bow ");
    EXPECT_EQ(bin.substr(4 + 92, 4), "jav ");
    EXPECT_EQ(bin.substr(4 + 124, 4), "hp1 ");
    EXPECT_EQ(bin.substr(4 + 164, 4), "key ");
    // The locations of items 1, 5 and 10 give rarm 2, the unknown name 0xFF and head 1. Offset 104
    // belongs to item 2, which has no columns in this table and must read 0xFF as well, not
    // location 0.
    const std::pair<std::size_t, std::uint32_t> bytes[] = {{96, 2}, {128, 0xFF}, {168, 1}, {104, 0xFF}};
    for (const auto& [offset, value] : bytes)
        EXPECT_EQ(sRead(bin, 4 + offset, 1), value) << "offset " << offset;
    // Offsets 82 to 86 are string numbers and 172 is the start skill. Skill n is at 174 + 2 * (n -
    // 1), so skill 9 is at 190 and skill 10 at 192. The unknown skill 9 gives 0xFFFF, because 0 is
    // a real skill row here.
    const std::pair<std::size_t, std::uint32_t> words[] = {
        {82, 3}, {84, 4}, {86, DATA_TBLS_STRING_MISSING}, {172, 2}, {174, 0}, {176, 1}, {190, 0xFFFF}, {192, 3},
    };
    for (const auto& [offset, value] : words)
        EXPECT_EQ(sRead(bin, 4 + offset, 2), value) << "offset " << offset;
    // The compiled file leaves the names to the load; the loaded rows carry them.
    EXPECT_EQ(bin.substr(4, 32), std::string(32, '\0'));

    ASSERT_EQ(DataTblsGetCharStatsCount(), 4);
    // Fatal checks, because the lines below read through these pointers.
    for (std::int32_t row = 0; row < 4; ++row)
        ASSERT_NE(DataTblsGetCharStatsRecord(row), nullptr) << row;
    EXPECT_EQ(sName(DataTblsGetCharStatsRecord(0)), u"Ranger");
    // A string longer than the field is cut to 16 characters with no terminator.
    EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(DataTblsGetCharStatsRecord(1)->szName), 16),
              u"Caller of the Gr");
    // Not a key: the class text between angle brackets, cut to the field.
    EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(DataTblsGetCharStatsRecord(2)->szName), 16),
              u"<Unknown Class 1");
    EXPECT_EQ(sName(DataTblsGetCharStatsRecord(3)), u"<>");
    EXPECT_EQ(DataTblsGetCharStatsRecord(4), nullptr);
    EXPECT_EQ(DataTblsGetCharStatsRecord(-1), nullptr);
    // Past the 32 bytes of the name, which are filled at load, the row in memory must still equal
    // the compiled one.
    EXPECT_EQ(std::memcmp(DataTblsGetCharStatsRecord(0)->szClass, bin.data() + 4 + 32, CHARSTATS_RECORD_SIZE - 32),
              0);
}

TEST_F(GeneralTables, ClassNamesWithoutStringTablesAreBracketed)
{
    // A precondition of the test: with strings left over from elsewhere, keys could resolve and
    // the bracketed form would not be tried for the right reason.
    ASSERT_FALSE(StringTableIsLoaded());
    compile("charstats", {{"class", "StrAllSkills"}, {"Warden", "StrAll"}, {"Short", ""}}, DataTblsLoadCharStats);
    EXPECT_EQ(sName(DataTblsGetCharStatsRecord(0)), u"<Warden>");
    EXPECT_EQ(sName(DataTblsGetCharStatsRecord(1)), u"<Short>");
    ASSERT_NE(DataTblsGetCharStatsRecord(0), nullptr);
    EXPECT_EQ(DataTblsGetCharStatsRecord(0)->wStrAllSkills, DATA_TBLS_STRING_MISSING);

    // The generic form: a short name field in a record of another size, the rest cleared.
    std::uint8_t records[2][12];
    std::memset(records, 0xEE, sizeof records);
    std::memcpy(records[0] + 8, "abc", 4);
    std::memcpy(records[1] + 8, "", 1);
    // The arguments match that layout: 2 records of 12 bytes, text at 8, name at 0, 4 characters.
    // "<abc>" needs five characters, so its closing bracket is cut, while "<>" leaves two
    // characters that must be zero.
    DataTblsBuildClassNames(records, 2, 12, 8, 0, 4);
    const std::uint8_t want0[8] = {'<', 0, 'a', 0, 'b', 0, 'c', 0};
    const std::uint8_t want1[8] = {'<', 0, '>', 0, 0, 0, 0, 0};
    EXPECT_EQ(std::memcmp(records[0], want0, 8), 0);
    EXPECT_EQ(std::memcmp(records[1], want1, 8), 0);
}

TEST_F(GeneralTables, ExperienceAccessorsClampClassesAndLevels)
{
    // Classes 0-6 with the highest levels 3, 2, 4, 3, 3, 3, 3; rows 1-5 the beginnings.
    Rows rows{{"Ranger", "Elementalist", "Gravecaller", "Warden", "Berserker", "Shapeshifter", "Shadowblade",
               "ExpRatio"},
              {"3", "2", "4", "3", "3", "3", "3", "1024"},
              {"0", "0", "0", "0", "0", "0", "0", "1000"},
              {"500", "600", "700", "500", "500", "500", "500", "900"},
              {"1500", "1600", "1700", "1500", "1500", "1500", "1500", "800"},
              {"3000000000", "3100000000", "3200000000", "3000000000", "1", "2", "4294967295", "700"},
              {"4000000000", "4000000000", "4000000000", "4000000000", "4", "5", "6", "600"}};
    const std::string bin = compile("experience", rows, DataTblsLoadExperience);
    ASSERT_EQ(bin.size(), 4 + 6 * EXPERIENCE_RECORD_SIZE);
    // Class c has its value at 4 * c in a record, and ExpRatio follows the seven classes at 28.
    // Class 2 of row 2 is therefore at + 8.
    EXPECT_EQ(sRead(bin, 4 + 2 * EXPERIENCE_RECORD_SIZE + 8, 4), 700u);
    EXPECT_EQ(sRead(bin, 4 + 4 * EXPERIENCE_RECORD_SIZE + 24, 4), 4294967295u);
    EXPECT_EQ(sRead(bin, 4 + 28, 4), 1024u);

    // Classes 7 and -1 have no column of their own and must still answer 3, a value that classes 1
    // and 2 do not hold.
    const std::pair<std::int32_t, std::uint32_t> maxLevels[] = {{0, 3}, {1, 2}, {2, 4}, {6, 3}, {7, 3}, {-1, 3}};
    for (const auto& [playerClass, level] : maxLevels)
        EXPECT_EQ(DataTblsGetMaxLevel(playerClass), level) << playerClass;

    // Level L reads row L + 1; below 1 reads row 0; past the first class's highest level, 0.
    const std::pair<std::int32_t, std::uint32_t> ratios[] = {
        {INT32_MIN, 1024}, {-5, 1024}, {0, 1024}, {1, 900}, {2, 800}, {3, 700}, {4, 0}, {INT32_MAX, 0}};
    for (const auto& [level, ratio] : ratios)
        EXPECT_EQ(DataTblsGetExpRatio(level), ratio) << level;

    struct Begin
    {
        std::int32_t playerClass, level;
        std::uint32_t experience;
    };
    // Here too level L reads row L + 1, which is where the next level begins: level 1 of class 0
    // gives 500. Level 5 would need row 6 of six rows and gives 0. Level -1 lands on row 0 and
    // returns the highest level, 3, while -2 falls before the table and gives 0.
    const Begin begins[] = {{0, 0, 0},     {0, 1, 500},         {1, 1, 600}, {2, 2, 1700}, {7, 1, 500},
                            {-3, 2, 1500}, {2, 4, 4000000000u}, {0, 5, 0},   {0, -1, 3},   {0, -2, 0}};
    for (const Begin& b : begins)
        EXPECT_EQ(DataTblsGetLevelExperience(b.playerClass, b.level), b.experience)
            << b.playerClass << " " << b.level;

    struct FromExperience
    {
        std::int32_t playerClass;
        std::uint32_t experience;
        std::int32_t level;
    };
    // The reverse direction: row L holds the beginning of level L, so 499 is still level 1 and 500
    // is level 2. The result stops at the class's highest level, which is why the largest
    // experience gives 3 for class 0, 2 for class 1 and 4 for class 2.
    const FromExperience levels[] = {
        {0, 0, 1},
        {0, 499, 1},
        {0, 500, 2},
        {0, 1500, 3},
        {0, 0xFFFFFFFFu, 3},
        {1, 0xFFFFFFFFu, 2},
        {2, 3199999999u, 3},
        {2, 0xFFFFFFFFu, 4},
        {7, 500, 2},
        {-1, 1499, 2},
        // Compared unsigned: 3,000,000,000 is above any signed experience.
        {3, 2999999999u, 3},
    };
    for (const FromExperience& f : levels)
        EXPECT_EQ(DataTblsGetLevelFromExperience(f.playerClass, f.experience), f.level)
            << f.playerClass << " " << f.experience;

    // A highest level beyond the table stops at its last row rather than reading past it.
    DataTblsFreeExperience();
    // The highest level says 99, but the last row is row 2. Level 2 would need row 3, so its
    // experience and ratio are 0, while level 1 still reads row 2 and gives 3.
    compile("experience", {{"Ranger", "ExpRatio"}, {"99", "5"}, {"0", "4"}, {"100", "3"}}, DataTblsLoadExperience);
    EXPECT_EQ(DataTblsGetLevelFromExperience(0, 0xFFFFFFFFu), 2);
    EXPECT_EQ(DataTblsGetLevelExperience(0, 2), 0u);
    EXPECT_EQ(DataTblsGetExpRatio(2), 0u);
    EXPECT_EQ(DataTblsGetExpRatio(1), 3u);

    DataTblsFreeExperience();
    // Without a table every answer is 0, including the level for an experience, which is at least
    // 1 for the loaded tables above.
    EXPECT_EQ(DataTblsGetMaxLevel(0), 0u);
    EXPECT_EQ(DataTblsGetExpRatio(0), 0u);
    EXPECT_EQ(DataTblsGetLevelExperience(0, 0), 0u);
    EXPECT_EQ(DataTblsGetLevelFromExperience(0, 100), 0);
}

TEST_F(GeneralTables, DifficultyLevelsColumnsAndClamp)
{
    const char* columns[] = {"ResistPenalty",
                             "DeathExpPenalty",
                             "UberCodeOddsNormal",
                             "UberCodeOddsGood",
                             "MonsterSkillBonus",
                             "MonsterFreezeDivisor",
                             "MonsterColdDivisor",
                             "AiCurseDivisor",
                             "UltraCodeOddsNormal",
                             "UltraCodeOddsGood",
                             "LifeStealDivisor",
                             "ManaStealDivisor",
                             "UniqueDamageBonus",
                             "ChampionDamageBonus",
                             "HireableBossDamagePercent",
                             "MonsterCEDamagePercent",
                             "StaticFieldMin",
                             "GambleRare",
                             "GambleSet",
                             "GambleUnique",
                             "GambleUber",
                             "GambleUltra"};
    std::vector<Plain> plain;
    // All columns are 4 bytes wide and follow each other in this order, so the position in the
    // list gives the offset.
    for (std::size_t i = 0; i < std::size(columns); ++i)
        plain.push_back({columns[i], 4 * i, 4});
    // The first column carries the row's own value; the others each get theirs.
    const std::vector<Plain> rest(plain.begin() + 1, plain.end());
    // The key column takes the text "-40" as its cell, so it is left out of the generated values
    // and checked through the accessor instead.
    Rows rows = sPlainRows(columns[0], "-40", rest);
    rows.push_back({"-100"});
    rows.push_back({"-140"});
    for (auto& row : rows)
        row.resize(rows[0].size());
    const std::string bin = compile("difficultylevels", rows, DataTblsLoadDifficultyLevels);
    ASSERT_EQ(bin.size(), 4 + 3 * DIFFICULTYLEVELS_RECORD_SIZE);
    sExpectPlain(bin, 4, rest);

    // Difficulties below 0 read the first row and those above 2 the last. The three penalties
    // differ, so the answer tells which row was read.
    const std::pair<std::int32_t, std::int32_t> cases[] = {
        {-1, -40}, {INT32_MIN, -40}, {0, -40}, {1, -100}, {2, -140}, {3, -140}, {5, -140}, {INT32_MAX, -140}};
    for (const auto& [difficulty, penalty] : cases)
    {
        const DifficultyLevelsRecord* record = DataTblsGetDifficultyLevelRecord(difficulty);
        ASSERT_NE(record, nullptr);
        EXPECT_EQ(record->nResistPenalty, penalty) << difficulty;
    }
    ASSERT_NE(DataTblsGetDifficultyLevelRecord(0), nullptr);
    // GambleUltra is column 21 of the full list but entry 20 of the list without the first column,
    // and the generated value follows the latter.
    EXPECT_EQ(DataTblsGetDifficultyLevelRecord(0)->nGambleUltra, static_cast<std::int32_t>(sValueFor(20, 4)));
}
} // namespace
