// Monster colour variants over the sample tables, with the transform files served from memory
// so that every read and its path are seen.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "client/looks/pal_shift.h"
#include "base/archive/archive.h"
#include "client/units/unit_store.h"
#include "host_path.h"
#include "tables/master_load.h"
#include "tables/monsters/monster_looks.h"
#include "tables/monsters/monsters.h"
#include "tables/table_folder.h"
#include "util/excel_index.h"

namespace
{
// Stands in for the disk: the key is the exact path string the loader asks for, backslashes and
// case included. A path that is not a key behaves as a missing file.
std::map<std::string, std::vector<std::uint8_t>> gFiles;
std::vector<std::string> gReads;

// Logs the path before the lookup, so gReads counts failed requests too. A miss returns false and
// leaves the output vector as it was.
bool sServe(const char* path, std::vector<std::uint8_t>* bytes)
{
    gReads.emplace_back(path);
    auto it = gFiles.find(path);
    if (it == gFiles.end())
        return false;
    *bytes = it->second;
    return true;
}

// n maps of 256 bytes, map k filled with k + first.
std::vector<std::uint8_t> Maps(std::size_t n, std::uint8_t first)
{
    // Every byte of one map has the same value, so the first byte of a returned transform tells
    // which map it came from. With Maps(30, 50), byte 7424 opens map 29 and holds 50 + 29 = 79.
    std::vector<std::uint8_t> v(n * 256);
    for (std::size_t i = 0; i < v.size(); ++i)
        v[i] = static_cast<std::uint8_t>(first + i / 256);
    return v;
}

// Loads the sample monster tables first, since class file names and blood kinds are looked up in
// them, then routes transform reads to sServe. The file source, the colour setting and the two
// globals outlive a test, so they are reset around each one.
class PalShift : public TableFolder
{
  protected:
    void SetUp() override
    {
        TableFolder::SetUp();
        ASSERT_TRUE(stageSampleSet());
        DataTblsSetTextMode(0);
        ASSERT_EQ(DataTblsLoadAll(nullptr, 0, 0), 1) << DataTblsGetLastError();
        // The tests name classes 363 and 364 directly, so both rows must exist.
        ASSERT_GT(DataTblsGetMonStatsCount(), 364);
        gFiles.clear();
        gReads.clear();
        PalShiftSetFileSource(sServe);
        PalShiftSetColourSetting(0);
    }
    void TearDown() override
    {
        PalShiftFreeTables();
        PalShiftSetFileSource(nullptr);
        PalShiftSetColourSetting(0);
        DataTblsFreeAllTables();
        TableFolder::TearDown();
    }
    // A blood-kind-2 class and an ordinary one, each with its own file.
    void TwoClasses(std::uint32_t* green, std::uint32_t* plain)
    {
        *green = *plain = 0xFFFFFFFFu;
        // Stops before 363 because classes 363 and 364 follow their own rule for indexes 0 and 1.
        // The first match of each kind is kept, and 0xFFFFFFFF stays where none was found, which
        // callers must check before using the class.
        for (std::int32_t c = 0; c < DataTblsGetMonStatsCount() && c < 363; ++c)
        {
            const MonStatsRecord* r = DataTblsGetMonStatsRecord(c);
            const MonStats2Record* l = r ? DataTblsGetMonStats2Record(r->wMonStatsEx) : nullptr;
            if (!l)
                continue;
            if (l->nLocalBlood == 2 && *green == 0xFFFFFFFFu)
                *green = static_cast<std::uint32_t>(c);
            else if (l->nLocalBlood != 2 && *plain == 0xFFFFFFFFu)
                *plain = static_cast<std::uint32_t>(c);
        }
    }
};
} // namespace

TEST_F(PalShift, TransformsByIndexWithGreenBloodAndTheRandomSet)
{
    std::uint32_t green = 0, plain = 0;
    TwoClasses(&green, &plain);
    ASSERT_NE(plain, 0xFFFFFFFFu);
    // Map k of the ordinary class holds k, that of 363 holds 100 + k and that of the random set 50
    // + k, so the three sources cannot be confused in the results.
    gFiles[PalShiftClassFileName(plain)] = Maps(8, 0);
    gFiles[PalShiftClassFileName(363)] = Maps(8, 100);
    gFiles["Data\\Global\\Monsters\\RandTransforms.dat"] = Maps(30, 50);
    // A zero entry leaves a colour alone. Only colour 3 has a replacement here, so colour 4 must
    // come through unchanged.
    std::vector<std::uint8_t> blood(256, 0);
    blood[3] = 200; // colour 3 bleeds green
    gFiles["Data\\Global\\Monsters\\GreenBlood.dat"] = blood;
    if (green != 0xFFFFFFFFu)
        gFiles[PalShiftClassFileName(green)] = Maps(8, 0);
    // The files must be in gFiles by now, as the random set and the green map are read during this
    // call.
    PalShiftLoadTables();
    ASSERT_NE(GetGreenBloodMap(), nullptr);
    for (std::uint32_t c : {plain, green, 363u, 364u})
        if (c != 0xFFFFFFFFu)
            PalShiftLoadMonster(c);
    EXPECT_FALSE(PalShiftIsClassLoaded(364)) << "no file: drawn untransformed";

    struct Case
    {
        std::uint32_t classId;
        std::int32_t index;
        int expected; // the first byte of the map, -1 none
    };
    // Indexes 2 to 7 pick that map of the class file, and 8 to 37 pick map index - 8 of the random
    // set: 37 gives map 29, whose bytes are 50 + 29 = 79. Anything outside these ranges gives
    // null, and so does 364, whose file was never supplied.
    const Case cases[] = {
        {plain, 2, 2},   {plain, 7, 7},    {plain, 0, -1},  {plain, 1, -1}, // 0 and 1 only for 363 and 364
        {363, 0, 100},   {363, 1, 101},    {plain, 8, 50},  {plain, 37, 79},
        {plain, 38, -1}, {plain, 200, -1}, {plain, -1, -1}, {364, 3, -1},
    };
    for (const Case& c : cases)
    {
        const std::uint8_t* t = PalShiftTransformFor(c.classId, c.index);
        if (c.expected < 0)
            EXPECT_EQ(t, nullptr) << c.classId << " index " << c.index;
        else
        {
            ASSERT_NE(t, nullptr) << c.classId << " index " << c.index;
            EXPECT_EQ(t[0], c.expected) << c.classId << " index " << c.index;
        }
    }
    if (green != 0xFFFFFFFFu)
    {
        // Colour 3 of transform 3 turns green only with the colour setting.
        EXPECT_EQ(PalShiftTransformFor(green, 3)[0], 3);
        // The class was loaded with the setting off and is not loaded again, so the setting takes
        // effect at lookup. The green map is applied to the transform's output: transform 3 yields
        // colour 3, which becomes 200.
        PalShiftSetColourSetting(1);
        EXPECT_EQ(PalShiftTransformFor(green, 3)[0], 200);
        EXPECT_EQ(PalShiftTransformFor(green, 4)[0], 4);
        EXPECT_EQ(PalShiftTransformFor(plain, 3)[0], 3) << "other blood kinds keep their colours";
    }
}

TEST_F(PalShift, FilesAreReadOnceAndShortOnesAreRefused)
{
    std::uint32_t green = 0, plain = 0;
    TwoClasses(&green, &plain);
    gFiles[PalShiftClassFileName(plain)] = Maps(8, 0);
    gFiles["Data\\Global\\Monsters\\RandTransforms.dat"] = Maps(29, 0); // one map short
    // One byte short of a full 256-entry map.
    gFiles["Data\\Global\\Monsters\\GreenBlood.dat"] = std::vector<std::uint8_t>(255, 1);
    PalShiftLoadTables();
    EXPECT_EQ(GetGreenBloodMap(), nullptr);
    // Index 9 means map 1 of the random set, which lies within the 29 maps supplied, yet no
    // transform comes back.
    EXPECT_EQ(PalShiftTransformFor(plain, 9), nullptr);
    // Drops the reads made by PalShiftLoadTables, so the counts below cover class files only.
    gReads.clear();
    PalShiftLoadMonster(plain);
    PalShiftLoadMonster(plain);
    EXPECT_EQ(gReads.size(), 1u) << "a class is loaded once";
    // The row count is the first class number past the end of the table, and it must not even
    // cause a read.
    PalShiftLoadMonster(static_cast<std::uint32_t>(DataTblsGetMonStatsCount()));
    EXPECT_EQ(gReads.size(), 1u) << "no class outside the table";
    gFiles[PalShiftClassFileName(363)] = Maps(7, 0);
    PalShiftLoadMonster(363);
    EXPECT_FALSE(PalShiftIsClassLoaded(363)) << "seven maps are not eight";

    // A code that begins with a space gives an empty folder name.
    auto* row = const_cast<MonStatsRecord*>(DataTblsGetMonStatsRecord(static_cast<std::int32_t>(plain)));
    // The row belongs to the loaded table and is edited in place, so its code is kept here and put
    // back after the name checks.
    const std::uint32_t code = row->dwCode;
    row->dwCode = ' ' | 'a' << 8 | 'b' << 16 | ' ' << 24;
    EXPECT_EQ(PalShiftClassFileName(plain), "Data\\Global\\Monsters\\\\Cof\\palshift.dat");
    // The code is packed with its first character in the low byte. The folder name ends at the
    // first space, so the 'b' after it is dropped and only "z" remains.
    row->dwCode = 'z' | ' ' << 8 | 'b' << 16 | ' ' << 24;
    EXPECT_EQ(PalShiftClassFileName(plain), "Data\\Global\\Monsters\\z\\Cof\\palshift.dat");
    row->dwCode = code;

    // The random number is 9 to 38, 9 without a unit.
    EXPECT_EQ(PalShiftRandomTransform(nullptr, 3), 9);
}

// The sample archive's own files, found by the names the game asks for.
TEST_F(PalShift, TheSampleArchiveHoldsTheRandomSetTheGreenMapAndClassFiles)
{
    const char* bin = std::getenv("MX_BIN_DIR");
    ASSERT_NE(bin, nullptr);
    const std::string path = (std::filesystem::path(bin) / "Morvex II Game Data").string();
    HZARCHIVE archive = nullptr;
    ASSERT_TRUE(ZFileOpenArchive(ZoqWinPath(path).c_str(), 100, 0, &archive));
    // Replaces the sServe source installed by SetUp, so the reads below no longer come from
    // gFiles.
    PalShiftSetFileSource(nullptr);
    PalShiftLoadTables();
    EXPECT_NE(GetGreenBloodMap(), nullptr);
    std::int32_t withFile = -1;
    // Compares only the two low bytes, so the first row whose code starts with "sh" is taken,
    // whatever follows.
    for (std::int32_t c = 0; c < DataTblsGetMonStatsCount() && withFile < 0; ++c)
        if (const MonStatsRecord* r = DataTblsGetMonStatsRecord(c); r && (r->dwCode & 0xFFFF) == ('s' | 'h' << 8))
            withFile = c;
    ASSERT_GE(withFile, 0);
    PalShiftLoadMonster(static_cast<std::uint32_t>(withFile));
    EXPECT_TRUE(PalShiftIsClassLoaded(static_cast<std::uint32_t>(withFile)));
    EXPECT_NE(PalShiftTransformFor(static_cast<std::uint32_t>(withFile), 9), nullptr) << "the random set";
    EXPECT_NE(PalShiftTransformFor(static_cast<std::uint32_t>(withFile), 3), nullptr);
    // Every class of the sample has its eight variants: none is drawn untransformed. The
    // table's filler rows (code "pad") are never placed.
    std::string missing;
    // Packed the same way as dwCode, so the two compare as plain integers. Rows whose code has a
    // zero first byte are skipped as well.
    const std::uint32_t filler = ExcelMakeCode("pad");
    for (std::int32_t c = 0; c < DataTblsGetMonStatsCount(); ++c)
        if (const MonStatsRecord* r = DataTblsGetMonStatsRecord(c); r && (r->dwCode & 0xFF) && r->dwCode != filler)
        {
            PalShiftLoadMonster(static_cast<std::uint32_t>(c));
            if (!PalShiftIsClassLoaded(static_cast<std::uint32_t>(c)))
                missing += " " + PalShiftClassFileName(static_cast<std::uint32_t>(c));
        }
    // The names are gathered first, so one failure lists every class without a usable file.
    EXPECT_EQ(missing, "");
    PalShiftFreeTables();
    ZFileCloseArchive(archive);
}
