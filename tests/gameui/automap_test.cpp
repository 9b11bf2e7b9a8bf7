// The automap's trees, town pictures, map files and settings, without a world: cells are put
// in by hand and the files are built and damaged byte by byte.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <filesystem>
#include <fstream>
#include <random>
#include <set>
#include <tuple>
#include <vector>

#include "client/units/unit_store.h"
#include "gameui/automap/automap_cells.h"
#include "gameui/automap/automap_draw.h"
#include "gameui/automap/automap_files.h"
#include "gameui/automap/automap_settings.h"
#include "gameui/ui_frame.h"
#include "gameui/ui_parts.h"
#include "platform/byte_order.h"
#include "user_folders.h"
#include "util/folders.h"

namespace
{
using Bytes = std::vector<std::uint8_t>;
using Cell = std::tuple<int, int, int>; // y, x, cel

// Lists a tree's cells from left to right. The tree sorts by y, then x, then cel, and the tuple
// keeps that order, so the list can be compared with a sorted set.
std::vector<Cell> InOrder(const AutomapCellNode* t)
{
    std::vector<Cell> out;
    // A lambda cannot call itself by name, so the walk is passed to itself as its first argument.
    auto walk = [&](auto&& self, const AutomapCellNode* n) -> void
    {
        if (!n)
            return;
        self(self, n->left);
        out.emplace_back(n->y, n->x, n->cel);
        self(self, n->right);
    };
    walk(walk, t);
    return out;
}

class AutomapCells : public testing::Test
{
  protected:
    void SetUp() override
    {
        AutomapFreeLayers();
        // Map file names are built from the character's name, so these tests run without one.
        AutomapSetCharacter(nullptr, nullptr);
        // Adding a cell looks up the overlap groups, so they have to be set up before the first
        // insertion.
        AutomapInitOverlapGroups();
        AutomapResetReveal();
    }
    void TearDown() override { AutomapFreeLayers(); }
};

TEST_F(AutomapCells, OverlapGroupsDecideWhatOneSpotKeeps)
{
    struct Case
    {
        // The two cels go onto the same spot in this order, and the order counts: 0 then 100 keeps
        // one cell, 100 then 0 keeps both.
        int first, second;
        bool secondKept;
    };
    // 0-3 share a group, 6 is in another, 100 and 2048 have none.
    for (const Case& c : {Case{0, 1, false}, Case{0, 6, true}, Case{0, 100, false}, Case{100, 0, true},
                          Case{100, 101, false}, Case{533, 534, false}, Case{0, 2048, false}, Case{2047, 0, true}})
    {
        AutomapCellNode* tree = nullptr;
        // Cells from earlier cases stay in the pool, so the growth is measured and not the total.
        const int before = AutomapPoolCount();
        ASSERT_TRUE(AutomapAddCell(&tree, static_cast<std::int16_t>(c.first), 5, 7, 0));
        // A newcomer is refused when it has no group, or when its group equals that of a cell
        // already there. So 100 after 0 is refused, while 0 after 100 stands, because group -1
        // differs from the group of 0.
        EXPECT_EQ(AutomapAddCell(&tree, static_cast<std::int16_t>(c.second), 5, 7, 0), c.secondKept)
            << c.first << " then " << c.second;
        // A duplicate gives its pool cell back.
        EXPECT_EQ(AutomapPoolCount() - before, c.secondKept ? 2 : 1);
        // Elsewhere the second always stands.
        EXPECT_TRUE(AutomapAddCell(&tree, static_cast<std::int16_t>(c.second), 6, 7, 0));
    }
    // A negative cel answers -1, the same as a cel without a group.
    EXPECT_EQ(AutomapGetOverlapGroup(-1), -1);
    EXPECT_EQ(AutomapGetOverlapGroup(475), 15);
}

TEST_F(AutomapCells, RandomInsertionsKeepABalancedTreeInOrder)
{
    std::mt19937 rng(12);
    // Few positions and mixed cels, so duplicates of every kind happen; more than two pool blocks.
    const int cels[] = {0, 1, 6, 7, 11, 100, 200, 300};
    // The 3000 insertions fall on 40 * 40 = 1600 positions, nearly two for each on average, so
    // both refused and shared spots come up often.
    AutomapCellNode* tree = nullptr;
    std::set<Cell> reference;
    for (int i = 0; i < 3000; ++i)
    {
        const int x = static_cast<int>(rng() % 40) - 20, y = static_cast<int>(rng() % 40) - 20;
        const int cel = cels[rng() % 8];
        bool duplicate = false;
        for (const Cell& c : reference)
            if (std::get<0>(c) == y && std::get<1>(c) == x)
            {
                // This repeats the overlap rule in its simplest form. The newcomer is compared
                // with every cell already at its position, since several cels of different groups
                // may stand there.
                const int g = AutomapGetOverlapGroup(cel);
                duplicate = duplicate || g == -1 || g == AutomapGetOverlapGroup(std::get<2>(c));
            }
        if (!duplicate)
            reference.emplace(y, x, cel);
        EXPECT_EQ(AutomapAddCell(&tree, static_cast<std::int16_t>(cel), static_cast<std::int16_t>(x),
                                 static_cast<std::int16_t>(y), 0),
                  !duplicate);
        // A negative answer means the tree is broken; otherwise it is the height. Checking after
        // each insertion points to the one that broke it.
        ASSERT_GE(AutomapCheckTree(tree), 0) << "after insertion " << i;
    }
    EXPECT_EQ(InOrder(tree), std::vector<Cell>(reference.begin(), reference.end()));
    // This shows that the run really went past two blocks of the pool, where cells must stay
    // linked across blocks.
    EXPECT_GT(AutomapPoolCount(), 2 * AUTOMAP_POOL_BLOCK);
    const int height = AutomapCheckTree(tree);
    // This is the known worst height of a tree whose subtrees differ by at most one level: 1000
    // cells may reach 1.45 * log2(1002), about 14 levels, while an unbalanced tree could grow far
    // deeper.
    EXPECT_LE(height, 1.45 * std::log2(reference.size() + 2));
    AutomapFreeCells();
    EXPECT_EQ(AutomapPoolCount(), 0);
}

TEST_F(AutomapCells, TownPicturesLayTheirGrids)
{
    struct Case
    {
        int level, variant;
        std::vector<int> frames;
        std::uint32_t kind;
        int firstX, firstY; // of frame 0's cell of the grid (or the first laid)
    };
    // The two pictures of level 40 share a grid but not their frames: variant 0 uses frames from
    // 21 up. Frame 0 of the grid is not laid for either, which is why the first cell is expected
    // 160 to the right of -453.
    const Case cases[] = {
        {40, 1, {1, 2, 3, 4, 5, 6, 7, 8, 9, 11, 12, 13, 14, 17, 18}, AUTOMAP_ART_ACT2_TOWN, -453 + 160, -119},
        {40, 0, {21, 22, 23, 24, 26, 27, 28, 29, 31, 32, 33, 34, 37, 38}, AUTOMAP_ART_ACT2_TOWN, -453 + 160, -119},
        {103, 0, {0, 1, 2, 3}, AUTOMAP_ART_ACT4_TOWN, -136 + 3, -90 + 50},
        {109, 5, {0, 1, 2, 3, 4, 5}, AUTOMAP_ART_ACT5_TOWN, -270 + 20, -170 + 155},
    };
    for (const Case& c : cases)
    {
        // Dropping the layers for each case leaves none current, so that the town's own layer is
        // the one found afterwards.
        AutomapFreeLayers();
        AutomapAddTownLayout(c.level, c.variant, 0, 0);
        // No layer was current, so the town's stays current afterwards.
        AutomapLayer* l = AutomapGetCurrentLayer();
        ASSERT_NE(l, nullptr);
        EXPECT_EQ(l->artKind, c.kind);
        std::vector<int> frames;
        for (const Cell& cell : InOrder(l->trees[AUTOMAP_TREE_TOWN]))
            frames.push_back(std::get<2>(cell));
        // The tree hands the cells over by position, so the frame numbers are sorted before they
        // are compared.
        std::sort(frames.begin(), frames.end());
        EXPECT_EQ(frames, c.frames) << c.level << " variant " << c.variant;
        // The first cell in order is the one with the smallest y and, among those, the smallest x.
        const Cell first = InOrder(l->trees[AUTOMAP_TREE_TOWN]).front();
        EXPECT_EQ(std::get<1>(first), c.firstX) << c.level;
        EXPECT_EQ(std::get<0>(first), c.firstY) << c.level;
    }
    // Another level's preset may ask for a picture too: nothing is laid, no layer changes.
    AutomapFreeLayers();
    AutomapAddTownLayout(1, 0, 10, 10);
    EXPECT_EQ(AutomapGetCurrentLayer(), nullptr);
    // A centre far out puts the grid past 16 bits: those cells are left out, the rest laid.
    AutomapAddTownLayout(103, 0, 4100, 0);
    const AutomapLayer* l = AutomapGetCurrentLayer();
    ASSERT_NE(l, nullptr);
    // Level 103 lays four cells, as in the table above, so 2 means that half of its grid still
    // fitted.
    EXPECT_EQ(AutomapCountCells(l->trees[AUTOMAP_TREE_TOWN], false), 2);
}

TEST_F(AutomapCells, UnitCellsOnlyWithinSixteenBits)
{
    // Unit cells go to the current layer, so one has to be selected first.
    AutomapSelectLayer(3);
    struct Case
    {
        std::int32_t x, y;
        bool added;
    };
    // x' = (x - y) * 16 / 10 + 1, y' = (x + y) * 8 / 10 - 3.
    for (const Case& c :
         {Case{20479, 0, true}, Case{20480, 0, false}, Case{0, 20479, true}, Case{0, 20482, false},
          Case{-20480, 0, true}, Case{-20482, 0, false}, Case{20481, 20481, true}, Case{20482, 20482, false},
          Case{-20478, -20478, true}, Case{-20479, -20479, false}, Case{-0x7FFFFFFF, 0x7FFFFFFF, false}})
    {
        // Worked at the edges: x = 20479 gives 327664 / 10 + 1 = 32767, the largest 16-bit value,
        // and 20480 gives 32769. For y, 20481 twice gives 32769 - 3 = 32766 and 20482 twice gives
        // 32768. In the last case x - y does not fit 32 bits; wrapped round it would be 2 and pass
        // for a valid cell.
        CUnit u;
        u.x = c.x, u.y = c.y;
        const int before = AutomapCountCells(AutomapGetCurrentLayer()->trees[AUTOMAP_TREE_UNITS], false);
        AutomapAddUnitCell(&u, 9, AUTOMAP_TREE_UNITS);
        EXPECT_EQ(AutomapCountCells(AutomapGetCurrentLayer()->trees[AUTOMAP_TREE_UNITS], false) - before,
                  c.added ? 1 : 0)
            << c.x << ", " << c.y;
    }
    CUnit u;
    AutomapAddUnitCell(&u, 40000, AUTOMAP_TREE_UNITS); // a cel past 16 bits
    AutomapAddUnitCell(&u, 9, 7);                      // no such tree
    // Five of the cases above were accepted, so neither of the two calls just made has added a
    // cell to this tree.
    EXPECT_EQ(AutomapCountCells(AutomapGetCurrentLayer()->trees[AUTOMAP_TREE_UNITS], false), 5);
}

TEST_F(AutomapCells, NoPlayerUnitDoesNothing)
{
    SetPlayerUnit(nullptr);
    for (int i = 0; i < 5; ++i)
        AutomapUpdate();
    // Without a player there is no level to show, so no layer may be selected and no reveal
    // counted.
    EXPECT_EQ(AutomapGetCurrentLayer(), nullptr);
    EXPECT_EQ(AutomapWalkRevealCount(), 0);
}

// ---- files

Bytes Index(std::uint32_t version, std::uint32_t next, std::uint32_t s0, std::uint32_t s1, std::uint32_t s2,
            std::uint32_t s3)
{
    // The index file is six little-endian 32-bit words, 24 bytes in all: the version, the slot to
    // use next, and one map seed for each of the four slots.
    Bytes b(24);
    const std::uint32_t v[6] = {version, next, s0, s1, s2, s3};
    for (int i = 0; i < 6; ++i)
        WriteLe32(b.data() + 4 * i, v[i]);
    return b;
}

TEST(AutomapFiles, TheSlotFollowsTheMapSeed)
{
    struct Case
    {
        const char* what;
        Bytes index;
        std::uint32_t seed;
        int slot;
        bool write;
        // Each bit stands for one slot whose data file is to be deleted: 0x2 is slot 1, 0x8 is
        // slot 3 and 0xF all four.
        std::uint32_t deleteMask;
        std::uint32_t next, seeds[4];
    };
    // A known seed keeps its slot and writes nothing. An unknown one takes the next slot: with
    // next at 1, seed 9 replaces 6, slot 1 is deleted and next becomes 2; from 3 it wraps to 0. A
    // short index, another version or a next slot past 3 starts again at slot 0 and deletes all
    // four. Under version 11 even seed 6, found in slot 1, goes to slot 0.
    const Case cases[] = {
        {"empty", {}, 9, 0, true, 0xF, 1, {9, 0, 0, 0}},
        {"short", Bytes(23, 0), 9, 0, true, 0xF, 1, {9, 0, 0, 0}},
        {"known seed", Index(12, 1, 5, 6, 9, 0), 9, 2, false, 0, 1, {5, 6, 9, 0}},
        {"fifth seed", Index(12, 1, 5, 6, 7, 8), 9, 1, true, 0x2, 2, {5, 9, 7, 8}},
        {"next wraps", Index(12, 3, 5, 6, 7, 8), 9, 3, true, 0x8, 0, {5, 6, 7, 9}},
        {"other version", Index(11, 1, 5, 6, 7, 8), 6, 0, true, 0xF, 1, {6, 6, 7, 8}},
        {"next slot 4", Index(12, 4, 5, 6, 7, 8), 9, 0, true, 0xF, 1, {9, 6, 7, 8}},
        {"next slot 99", Index(12, 99, 5, 6, 7, 8), 9, 0, true, 0xF, 1, {9, 6, 7, 8}},
    };
    for (const Case& c : cases)
    {
        const AutomapSlotChoice got = AutomapChooseSlot(c.index.data(), c.index.size(), c.seed);
        EXPECT_EQ(got.slot, c.slot) << c.what;
        EXPECT_EQ(got.writeIndex, c.write) << c.what;
        EXPECT_EQ(got.deleteMask, c.deleteMask) << c.what;
        // Whatever came in, the returned index carries version 12 and can be written as it is.
        EXPECT_EQ(got.index.version, 12u) << c.what;
        EXPECT_EQ(got.index.nextSlot, c.next) << c.what;
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(got.index.seeds[i], c.seeds[i]) << c.what << " slot " << i;
    }
}

Bytes List(std::initializer_list<std::array<int, 3>> cells)
{
    Bytes out;
    for (const auto& c : cells)
        for (int v : c)
        {
            // Each value takes two bytes, low byte first, so a cell is six bytes with its cel in
            // front. A negative value is stored in two's complement: -5 becomes FB FF.
            out.push_back(static_cast<std::uint8_t>(v & 0xFF));
            out.push_back(static_cast<std::uint8_t>((v >> 8) & 0xFF));
        }
    return out;
}

// What one read of a layer gives: the cells by tree number, whether the reader changed the file's
// bytes, and its reason for doing so.
struct Loaded
{
    std::vector<AutomapFileCell> lists[4];
    bool changed;
    std::string why;
    int count(int list) const { return static_cast<int>(lists[list].size()); }
};

// The file is passed by reference because reading a damaged chain also cuts it, and the tests look
// at the bytes afterwards.
Loaded Read(Bytes& file, std::uint32_t layer, std::uint32_t key = 7)
{
    Loaded l;
    // These are the frame counts for each kind of art, and a cel has to be below the count of its
    // art. With 100 standard frames cel 99 passes and 100 does not; the town cel 3 below passes
    // against the 4 frames of art kind 2.
    const std::uint32_t frames[4] = {100, 40, 4, 6};
    l.changed = AutomapReadLayer(file, layer, key, frames, l.lists, &l.why);
    return l;
}

// Layer 1 with three records (2, 1 and 1 cells of list A, one unit cell each), layer 2 between.
Bytes ThreeStays()
{
    Bytes file;
    // The four lists are in the order of the tree numbers: the two tile lists, the units, then the
    // town.
    Bytes a[4] = {List({{1, 0, 0}, {2, 5, 0}}), {}, List({{3, 1, 1}}), {}};
    Bytes b[4] = {List({{4, 0, 1}}), {}, List({{5, 2, 2}}), {}};
    Bytes other[4] = {List({{6, 9, 9}}), {}, {}, {}};
    Bytes c[4] = {List({{7, 0, 2}}), {}, List({{8, 3, 3}}), List({{3, 100, 100}})};
    EXPECT_TRUE(AutomapAppendRecord(file, 1, 0, 7, a));
    EXPECT_TRUE(AutomapAppendRecord(file, 1, 0, 7, b));
    // Layer 2's record lies between the second and third of layer 1, so a chain cannot be followed
    // by simply reading on to the next record.
    EXPECT_TRUE(AutomapAppendRecord(file, 2, 0, 7, other));
    // The third stay has art kind 2 and key 8 where the others have 0 and 7, so its town and unit
    // cells are judged differently.
    EXPECT_TRUE(AutomapAppendRecord(file, 1, 2, 8, c));
    return file;
}

TEST(AutomapFiles, RecordsAppendByteForByte)
{
    Bytes file;
    Bytes lists[4] = {List({{1, 2, 3}}), {}, List({{4, -5, -6}}), {}};
    // The file starts empty, so this first append has to make the 400-byte index too: 100 layers
    // of four bytes each.
    ASSERT_TRUE(AutomapAppendRecord(file, 3, 1, 0xAABBCCDD, lists));
    Bytes lists2[4] = {{}, List({{9, 8, 7}}), {}, {}};
    ASSERT_TRUE(AutomapAppendRecord(file, 3, 1, 5, lists2));
    // The fixture: the index, then each record's eight words and its cells, as the format reads.
    Bytes want(400, 0);
    WriteLe32(want.data() + 12, 400); // layer 3's first record
    auto words = [&](std::initializer_list<std::uint32_t> ws)
    {
        for (std::uint32_t w : ws)
            for (int i = 0; i < 4; ++i)
                want.push_back(static_cast<std::uint8_t>(w >> (8 * i)));
    };
    // The words are the link to the next record, the layer, the art kind, the object key and the
    // byte sizes of the four lists. The link was 0 when this record was written; the second append
    // set it to 400 + 32 + 12 = 444, where the second record starts.
    words({400 + 32 + 12, 3, 1, 0xAABBCCDD, 6, 0, 6, 0});
    const Bytes cells1 = List({{1, 2, 3}, {4, -5, -6}});
    want.insert(want.end(), cells1.begin(), cells1.end());
    // A link of 0 ends the chain.
    words({0, 3, 1, 5, 0, 6, 0, 0});
    const Bytes cells2 = List({{9, 8, 7}});
    want.insert(want.end(), cells2.begin(), cells2.end());
    EXPECT_EQ(file, want);
    // A layer without a slot is never written.
    EXPECT_FALSE(AutomapAppendRecord(file, 100, 0, 0, lists));
    EXPECT_EQ(file, want);
}

TEST(AutomapFiles, ThreeStaysReadBackAsTheirUnion)
{
    Bytes file = ThreeStays();
    const Bytes before = file;
    Loaded l = Read(file, 1);
    EXPECT_FALSE(l.changed) << l.why;
    EXPECT_EQ(file, before);
    // The three stays bring 2 + 1 + 1 cells of this list.
    EXPECT_EQ(l.count(AUTOMAP_TREE_TILES_A), 4);
    // The third stay was written with another object key: its unit cell is skipped, its town
    // cell (checked against the act-4 town art of its record) still loads.
    EXPECT_EQ(l.count(AUTOMAP_TREE_UNITS), 2);
    EXPECT_EQ(l.count(AUTOMAP_TREE_TOWN), 1);
    // Read with key 8 it is the other way round: the third stay's unit cell loads and those of the
    // first two are skipped.
    EXPECT_EQ(Read(file, 1, 8).count(AUTOMAP_TREE_UNITS), 1);
    EXPECT_EQ(Read(file, 2).count(AUTOMAP_TREE_TILES_A), 1);
    EXPECT_EQ(Read(file, 5).count(AUTOMAP_TREE_TILES_A), 0);
    const AutomapChain chain = AutomapWalkChain(file, 1);
    ASSERT_EQ(chain.records.size(), 3u);
    // Links lead forward through the file. The tests of damaged chains rest on this, as a link
    // back to an earlier record counts as broken.
    EXPECT_LT(chain.records[0].offset, chain.records[1].offset);
    EXPECT_LT(chain.records[1].offset, chain.records[2].offset);
}

// Damage to the chain of layer 1 (records R0, R1 and R3 of ThreeStays; R2 is layer 2's).
TEST(AutomapFiles, BrokenChainsAreCutWithTheRestKept)
{
    const Bytes good = ThreeStays();
    const AutomapChain c = AutomapWalkChain(good, 1);
    ASSERT_EQ(c.records.size(), 3u);
    // The names follow the records' places in the file, so the third record of layer 1 is r3.
    const std::uint32_t r0 = c.records[0].offset, r1 = c.records[1].offset, r3 = c.records[2].offset;
    const std::uint32_t r2 = AutomapWalkChain(good, 2).records[0].offset;
    struct Case
    {
        const char* what;
        std::function<void(Bytes&)> damage;
        int cellsA;       // list A cells loaded
        int recordsAfter; // sound records of layer 1 after the cut
    };
    // A bad link ends the chain after its own record: damage to r1's link leaves r0 and r1, 2 + 1
    // = 3 cells. A bad size ends it before its own record: one in r1 leaves only r0 with 2 cells.
    // Offset 4 is layer 1's entry in the index, so damage there loses the whole layer. Cel 100,
    // written into r0's second cell, is one past the last frame, and the other three cells still
    // load.
    const Case cases[] = {
        {"a link to itself", [&](Bytes& f) { WriteLe32(f.data() + r1, r1); }, 3, 2},
        {"a link to an earlier record", [&](Bytes& f) { WriteLe32(f.data() + r1, r0); }, 3, 2},
        {"a link into the index", [&](Bytes& f) { WriteLe32(f.data() + r0, 8); }, 2, 1},
        {"a link past the end", [&](Bytes& f) { WriteLe32(f.data() + r1, 0x7FFFFFF0); }, 3, 2},
        {"a size of 0xFFFFFFFF", [&](Bytes& f) { WriteLe32(f.data() + r1 + 16, 0xFFFFFFFF); }, 2, 1},
        {"a size not a multiple of 6", [&](Bytes& f) { WriteLe32(f.data() + r3 + 20, 5); }, 3, 2},
        {"a record of another layer", [&](Bytes& f) { WriteLe32(f.data() + r1, r2); }, 3, 2},
        {"a first record of another layer", [&](Bytes& f) { WriteLe32(f.data() + 4, r2); }, 0, 0},
        {"an index entry past the end", [&](Bytes& f) { WriteLe32(f.data() + 4, 0xFFFFFFFF); }, 0, 0},
        {"a truncated list", [&](Bytes& f) { f.resize(f.size() - 2); }, 3, 2},
        {"a truncated header", [&](Bytes& f) { f.resize(r3 + 10); }, 3, 2},
        {"a cel the art has no frame for", [&](Bytes& f) { WriteLe16(f.data() + r0 + 38, 100); }, 3, 1},
        {"a negative cel", [&](Bytes& f) { WriteLe16(f.data() + r0 + 32, 0xFFFF); }, 2, 1},
    };
    for (const Case& k : cases)
    {
        // Each case damages its own copy, since both the damage and the read change the bytes.
        Bytes file = good;
        k.damage(file);
        Loaded l = Read(file, 1);
        EXPECT_TRUE(l.changed) << k.what;
        EXPECT_FALSE(l.why.empty()) << k.what;
        EXPECT_EQ(l.count(AUTOMAP_TREE_TILES_A), k.cellsA) << k.what;
        // The cut shows at the next load, which changes nothing more.
        const AutomapChain after = AutomapWalkChain(file, 1);
        EXPECT_FALSE(after.cut) << k.what;
        EXPECT_EQ(static_cast<int>(after.records.size()), k.recordsAfter) << k.what;
        Loaded again = Read(file, 1);
        EXPECT_FALSE(again.changed) << k.what << ": " << again.why;
        // Layer 2 is untouched.
        EXPECT_EQ(Read(file, 2).count(AUTOMAP_TREE_TILES_A), 1) << k.what;
        // A save afterwards appends at the end and links from the last sound record.
        const std::size_t end = file.size();
        Bytes lists[4] = {List({{50, 50, 50}}), {}, {}, {}};
        ASSERT_TRUE(AutomapAppendRecord(file, 1, 0, 7, lists)) << k.what;
        const AutomapChain saved = AutomapWalkChain(file, 1);
        ASSERT_FALSE(saved.cut) << k.what << ": " << saved.why;
        // Where the whole layer was lost, the new record has to be reached straight from the
        // index, giving a chain of one.
        ASSERT_EQ(static_cast<int>(saved.records.size()), k.recordsAfter + 1) << k.what;
        EXPECT_EQ(saved.records.back().offset, end) << k.what;
    }
}

TEST(AutomapFiles, AnyBytesAsAnIndexOrDataFile)
{
    // The fixed seed makes a failing round come back on every run.
    std::mt19937 rng(5);
    for (int i = 0; i < 300; ++i)
    {
        Bytes file = ThreeStays();
        for (int k = 0; k < 4; ++k)
            file[rng() % file.size()] = static_cast<std::uint8_t>(rng());
        // Every third file is also cut at a random length, which can fall inside the index or
        // leave nothing at all.
        if (i % 3 == 0)
            file.resize(rng() % file.size());
        Loaded l = Read(file, 1 + rng() % 3);
        Bytes lists[4] = {List({{1, 1, 1}}), {}, {}, {}};
        // The read before may have been of layer 2 or 3, so the append has to cope with layer 1's
        // damage by itself. The chain must then walk without a cut and hold at least the new
        // record.
        AutomapAppendRecord(file, 1, 0, 7, lists);
        const AutomapChain chain = AutomapWalkChain(file, 1);
        ASSERT_FALSE(chain.cut) << i << ": " << chain.why;
        ASSERT_FALSE(chain.records.empty());
        // The same bytes serve as an index of up to 30 bytes, so sizes below and above the proper
        // 24 both come up.
        AutomapSlotChoice s = AutomapChooseSlot(file.data(), file.size() < 30 ? file.size() : 30, 3);
        EXPECT_LT(s.slot, 4);
        EXPECT_LT(s.index.nextSlot, 4u);
    }
}

// ---- files on disk

class AutomapDisk : public AutomapCells
{
  protected:
    void SetUp() override
    {
        AutomapCells::SetUp();
        char folder[1024];
        // The private folders are a member and so exist before this runs; the files of these tests
        // do not land among the user's own.
        ASSERT_TRUE(GetSaveFolder(folder, sizeof folder));
        AutomapSetCharacter("Wanderer", "");
        for (int k = 0; k < 4; ++k)
            AutomapSetArtFrames(k, 100);
        AutomapSetMapKeys(1234, 7);
    }
    void TearDown() override
    {
        // Freeing the layers also saves them, so it has to come before the character's name is
        // taken away.
        AutomapFreeLayers();
        AutomapSetCharacter(nullptr, nullptr);
        for (int k = 0; k < 4; ++k)
            AutomapSetArtFrames(k, 0);
    }
    std::filesystem::path saveDir() const { return std::filesystem::path(AutomapFileFolder()); }
    static Bytes Slurp(const std::filesystem::path& p)
    {
        // Binary mode keeps the bytes as they are, as the files are compared byte for byte.
        std::ifstream in(p, std::ios::binary);
        return Bytes(std::istreambuf_iterator<char>(in), {});
    }
    // Adds n cells in a row, starting at x = from. Different ranges give cells that do not
    // overlap, so the expected totals are simple sums.
    static void Reveal(std::uint32_t layer, int n, int from = 0)
    {
        AutomapLayer* l = AutomapSelectLayer(layer);
        for (int i = 0; i < n; ++i)
            AutomapAddCell(&l->trees[AUTOMAP_TREE_TILES_B], 20, static_cast<std::int16_t>(from + i), 0, 0);
    }
    PrivateUserFolders folders_;
};

TEST_F(AutomapDisk, StaysAppendOnlyNewCellsAndComeBackSaved)
{
    for (int stay = 0; stay < 3; ++stay)
    {
        // The stays reveal x 0 and 1, then 2 and 3, then 4 and 5, so each has two new cells to
        // save.
        Reveal(1, 2, stay * 2);
        AutomapSelectLayer(2); // leaving saves layer 1
    }
    const Bytes index = Slurp(saveDir() / "Wanderer.map");
    EXPECT_EQ(index, Index(12, 1, 1234, 0, 0, 0));
    Bytes data = Slurp(saveDir() / "Wanderer.ma0");
    // Each stay added a record of its own instead of rewriting the earlier ones.
    EXPECT_EQ(AutomapWalkChain(data, 1).records.size(), 3u);
    AutomapLayer* l = AutomapSelectLayer(1);
    EXPECT_EQ(AutomapCountCells(l->trees[AUTOMAP_TREE_TILES_B], false), 6);
    EXPECT_EQ(AutomapSavedCellCount(), 6);
    // Leaving again with nothing new touches neither file.
    const auto stamp = std::filesystem::last_write_time(saveDir() / "Wanderer.ma0");
    AutomapSelectLayer(2);
    AutomapSelectLayer(1);
    AutomapSelectLayer(2);
    EXPECT_EQ(Slurp(saveDir() / "Wanderer.ma0"), data);
    EXPECT_EQ(std::filesystem::last_write_time(saveDir() / "Wanderer.ma0"), stamp);
    EXPECT_EQ(Slurp(saveDir() / "Wanderer.map"), index);
    // Layers of 100 and more live for the game only.
    Reveal(100, 3);
    AutomapSelectLayer(2);
    EXPECT_EQ(Slurp(saveDir() / "Wanderer.ma0"), data);
    // A layer without a slot in the file comes back empty once it has been left.
    EXPECT_EQ(AutomapCountCells(AutomapSelectLayer(100)->trees[AUTOMAP_TREE_TILES_B], false), 0);
}

TEST_F(AutomapDisk, AFifthSeedReusesTheNextSlot)
{
    for (std::uint32_t seed : {11u, 12u, 13u, 14u})
    {
        AutomapFreeLayers();
        AutomapSetMapKeys(seed, 7);
        Reveal(1, 1);
        // Freeing the layers writes the map out under the current seed, so it comes before the
        // next seed is set.
        AutomapFreeLayers();
    }
    for (int i = 0; i < 4; ++i)
        EXPECT_TRUE(std::filesystem::exists(saveDir() / ("Wanderer.ma" + std::to_string(i))));
    // Four new seeds fill slots 0 to 3 in turn, and the next slot wraps round to 0.
    EXPECT_EQ(Slurp(saveDir() / "Wanderer.map"), Index(12, 0, 11, 12, 13, 14));
    AutomapSetMapKeys(15, 7);
    AutomapSelectLayer(1); // the load picks the slot: 0, whose old map is deleted
    EXPECT_EQ(AutomapSavedCellCount(), 0);
    AutomapFreeLayers();
    // Nothing was revealed under seed 15, so no new data file takes the place of the deleted one,
    // although the index already names the seed.
    EXPECT_FALSE(std::filesystem::exists(saveDir() / "Wanderer.ma0"));
    EXPECT_TRUE(std::filesystem::exists(saveDir() / "Wanderer.ma1"));
    EXPECT_EQ(Slurp(saveDir() / "Wanderer.map"), Index(12, 1, 15, 12, 13, 14));
    // The other maps are still there to come back to.
    AutomapSetMapKeys(13, 7);
    AutomapSelectLayer(1);
    // Seed 13 is still in slot 2, so its one cell is read from there.
    EXPECT_EQ(AutomapSavedCellCount(), 1);
}

TEST_F(AutomapDisk, AnIndexWithNextSlot99StartsAfresh)
{
    // Nothing has been saved yet, so the folder may not exist for the files written by hand.
    std::filesystem::create_directories(saveDir());
    {
        const Bytes bad = Index(12, 99, 5, 6, 7, 8);
        std::ofstream(saveDir() / "Wanderer.map", std::ios::binary)
            .write(reinterpret_cast<const char*>(bad.data()), 24);
        std::ofstream(saveDir() / "Wanderer.ma2", std::ios::binary) << "old";
    }
    Reveal(1, 2);
    AutomapFreeLayers();
    // The bad next slot sends the map to slot 0 and the next one to 1. The other seeds stay in the
    // index although their data files are deleted.
    EXPECT_EQ(Slurp(saveDir() / "Wanderer.map"), Index(12, 1, 1234, 6, 7, 8));
    EXPECT_FALSE(std::filesystem::exists(saveDir() / "Wanderer.ma2"));
    EXPECT_FALSE(std::filesystem::exists(saveDir() / "Wanderer.ma99"));
    EXPECT_TRUE(std::filesystem::exists(saveDir() / "Wanderer.ma0"));
}

TEST_F(AutomapDisk, RealmsAndNames)
{
    // A realm folder is used when it can be; a file in its way sends both files to the save folder.
    AutomapSetCharacter("Wanderer", "Westmarch");
    // The folder ends in a separator, so its last part is empty and the realm's name is found one
    // level up.
    EXPECT_EQ(saveDir().filename(), "");
    EXPECT_EQ(saveDir().parent_path().filename(), "Westmarch");
    const std::filesystem::path base = saveDir().parent_path().parent_path();
    AutomapSetCharacter("Wanderer", "Blocked");
    // The blocking file appears only after the character is set and still has its effect, so the
    // folder is not settled when the character is set.
    std::ofstream(base / "Blocked") << "x";
    EXPECT_EQ(saveDir(), base / "");
    Reveal(1, 1);
    AutomapFreeLayers();
    EXPECT_TRUE(std::filesystem::exists(base / "Wanderer.ma0"));
    // Names that cannot be file names give no files at all.
    for (auto [name, realm] :
         {std::pair{"../etc", ""}, std::pair{"Wanderer", ".."}, std::pair{"Wanderer", "a/b"}, std::pair{"x", ""}})
    {
        // The names tried are one with a path in it, a realm that climbs a folder, a realm with a
        // separator and a name of a single character.
        AutomapSetCharacter(name, realm);
        EXPECT_FALSE(AutomapFilesEnabled()) << name << " " << realm;
        EXPECT_EQ(AutomapOpenFile(), -1);
    }
}

TEST_F(AutomapDisk, ALoopingDataFileNeitherHangsNorBreaksTheGame)
{
    Reveal(1, 2);
    AutomapSelectLayer(2);
    Bytes data = Slurp(saveDir() / "Wanderer.ma0");
    // The first record starts right after the 400-byte index and its first word is the link, so
    // the record now leads to itself.
    WriteLe32(data.data() + 400, 400);
    std::ofstream(saveDir() / "Wanderer.ma0", std::ios::binary)
        .write(reinterpret_cast<const char*>(data.data()), static_cast<std::streamsize>(data.size()));
    AutomapSelectLayer(1);
    EXPECT_EQ(AutomapSavedCellCount(), 2);
    Reveal(1, 1, 10);
    AutomapSelectLayer(2);
    Bytes after = Slurp(saveDir() / "Wanderer.ma0");
    // The two are the mended first record and the one appended for the newly revealed cell.
    EXPECT_EQ(AutomapWalkChain(after, 1).records.size(), 2u);
}

// ---- settings

class AutomapSettings : public testing::Test
{
  protected:
    void SetUp() override
    {
        AutomapResetSettings();
        UiSetScreenSize(800, 600);
        // Empty parts make sure that no hook set by another test, such as the hireling's, moves
        // the map here.
        GameUiGetParts() = GameUiParts{};
    }
    void TearDown() override
    {
        AutomapResetSettings();
        GameUiGetParts() = GameUiParts{};
    }
    PrivateUserFolders folders_;
};

TEST_F(AutomapSettings, MiniMapFadeSkipsOne)
{
    AutomapSetMode(1);
    std::vector<std::uint32_t> seen{AutomapGetFade()};
    for (int i = 0; i < 3; ++i)
    {
        AutomapKeyCommand(9);
        seen.push_back(AutomapGetFade());
    }
    // In the mini map the step goes from 0 straight to 2, since 1 does not stand there.
    EXPECT_EQ(seen, (std::vector<std::uint32_t>{0, 2, 3, 0}));
    AutomapSetFade(2);
    AutomapSetFade(1);
    // What a 1 turns into depends on the fade before it: coming from 2 it becomes 0, while from 0
    // it becomes 2, as the fade test further down shows.
    EXPECT_EQ(AutomapGetFade(), 0u);
    // In the full map 1 stands.
    AutomapSetMode(0);
    AutomapSetFade(1);
    EXPECT_EQ(AutomapGetFade(), 1u);
}

TEST_F(AutomapSettings, ArrowsScrollUnlessTheMapCentres)
{
    int dx = 0, dy = 0;
    for (bool centres : {false, true})
    {
        AutomapSetCenters(centres);
        AutomapUpdateLayout(1);
        for (int row : {0, 0, 2, 4})
            AutomapScroll(row);
        AutomapGetOffsets(&dx, &dy);
        // Row 0 moves the map up by 16 and row 2 to the right by 16, so the rows 0, 0, 2, 4 give
        // 16 and -32. While the map is open this holds with centring on too.
        EXPECT_EQ(dx, 16);
        EXPECT_EQ(dy, -32);
        AutomapUpdateLayout(0); // closing the map
        AutomapGetOffsets(&dx, &dy);
        // Centring takes effect on closing: the offsets go back to 0 then, and without it they
        // stay for the next opening.
        EXPECT_EQ(dx, centres ? 0 : 16) << centres;
        EXPECT_EQ(dy, centres ? 0 : -32) << centres;
    }
    // The End row does nothing.
    AutomapUpdateLayout(1);
    AutomapScroll(4);
    AutomapGetOffsets(&dx, &dy);
    EXPECT_EQ(dx, 0);
    EXPECT_EQ(dy, 0);
}

// This lives outside the test so that the hook, a lambda without captures, can read it and the
// test can change its answer later.
bool sHireling = false;
TEST_F(AutomapSettings, PanelsAndTheHirelingMoveTheMiniMap)
{
    AutomapSetMode(1);
    AutomapSetLeft(1);
    AutomapUpdateLayout(1);
    int x = 0, y = 0, dx = 0, dy = 0;
    AutomapGetCorner(&x, &y);
    EXPECT_EQ(x, 0);
    EXPECT_EQ(y, 0);
    // A panel on the left sends it right, and it comes back when the panel closes.
    AutomapApplyPanelSplit(2);
    AutomapComputeRect();
    AutomapGetCorner(&x, &y);
    // The map moves to two thirds of the width: 1600 / 3 = 533 in whole numbers.
    EXPECT_EQ(x, 800 * 2 / 3);
    EXPECT_EQ(y, 78);
    AutomapGetOffsets(&dx, &dy);
    // In numbers this is 266 - 16 - 533 = -283, so the horizontal offset follows the corner.
    EXPECT_EQ(dx, 800 / 3 - 16 - 533);
    AutomapApplyPanelSplit(0);
    AutomapComputeRect();
    AutomapGetCorner(&x, &y);
    EXPECT_EQ(x, 0);
    // The panel moved the map without changing the player's preference, and that is how it finds
    // its way back to the left.
    EXPECT_EQ(AutomapGetLeft(), 1u);
    // The hireling's icon pushes it 96 pixels down and the offsets follow.
    sHireling = true;
    GameUiGetParts().hasHireling = [] { return sHireling; };
    AutomapScroll(0);
    AutomapComputeRect();
    AutomapGetCorner(&x, &y);
    AutomapGetOffsets(&dx, &dy);
    EXPECT_EQ(y, 96);
    // In numbers this is 200 - 16 - 96 = 88. The clip below is a third of the screen high, 200
    // rows, and starts at 96 as well.
    EXPECT_EQ(dy, 600 / 3 - 16 - 96);
    const AutomapRect clip = AutomapGetClipRect();
    EXPECT_EQ(clip.top, 96);
    EXPECT_EQ(clip.bottom, 96 + 200);
    sHireling = false;
    AutomapComputeRect();
    AutomapGetCorner(&x, &y);
    EXPECT_EQ(y, 0);
    // The side command flips the preference.
    AutomapKeyCommand(45);
    EXPECT_EQ(AutomapGetLeft(), 0u);
    AutomapKeyCommand(10);
    AutomapKeyCommand(11);
    EXPECT_EQ(AutomapGetParty(), 0u);
    EXPECT_EQ(AutomapGetPartyNames(), 0u);
}
} // namespace

namespace
{
// The class adds nothing to the settings fixture; it only gives the drawing test its own suite
// name.
class AutomapDraw : public AutomapSettings
{
};

TEST_F(AutomapDraw, FadeModesByDistanceArtAndAct)
{
    // 800 x 600: the view is 800 x 560, its centre (400, 270).
    struct Case
    {
        std::uint32_t fade, mode;
        bool standard;
        int cx, cy, act;
        int want;
    };
    // Under fade 1 the mode grows with the distance from the centre: 40 to the side gives 0, 60
    // gives 1, 100 and 140 give 2, and 141 gives 5, which is also what fade 0 gives. Downwards the
    // last faded row is 130 away. Art other than the standard kind gets 5 even at the centre, and
    // fade 2 gives 1 without regard to place or art.
    const Case cases[] = {
        {1, 0, true, 400, 270, 0, 0},  {1, 0, true, 440, 270, 0, 0}, {1, 0, true, 460, 270, 0, 1},
        {1, 0, true, 500, 270, 0, 2},  {1, 0, true, 540, 270, 0, 2}, {1, 0, true, 541, 270, 0, 5},
        {1, 0, true, 400, 400, 0, 2},  {1, 0, true, 400, 401, 0, 5}, {1, 0, true, 400, 120, 0, 5},
        {1, 0, false, 400, 270, 0, 5}, {2, 0, false, 0, 0, 1, 1},    {3, 0, true, 0, 0, 0, 2},
        {3, 1, true, 0, 0, 2, 1},      {3, 0, true, 0, 0, 1, 5},     {0, 0, true, 400, 270, 0, 5},
        {1, 1, true, 400, 270, 0, 1}, // the mini map settles 1 to 2 (nothing saved yet)
    };
    for (const Case& c : cases)
    {
        // Every case starts from fade 0 and sets the mode before the fade, because the mini map
        // settles a 1 by the mode and the fade in force at that moment.
        AutomapResetSettings();
        AutomapSetMode(c.mode);
        AutomapSetFade(c.fade);
        if (c.mode == 1 && c.fade == 1)
        {
            EXPECT_EQ(AutomapGetFade(), 2u);
        }
        EXPECT_EQ(AutomapFadeMode(c.standard, c.cx, c.cy, c.act), c.want)
            << "fade " << c.fade << " mode " << c.mode << " at " << c.cx << ", " << c.cy;
    }
}
} // namespace

#include "gameui/automap/automap_install.h"
#include "gameui_fixture.h"

namespace
{
// The keys as a player presses them: Tab, the arrows and End while the map is open, F9 to F12.
class AutomapKeys : public GameUiTest
{
  protected:
    void SetUp() override
    {
        // The base fixture comes first, as the key commands and the automap are installed on top
        // of what it sets up.
        GameUiTest::SetUp();
        SetKeyCommandMode(1, 0);
        AutomapResetSettings();
        AutomapInstall();
    }
    void TearDown() override
    {
        AutomapResetSettings();
        GameUiTest::TearDown();
    }
    PrivateUserFolders folders_;
};

TEST_F(AutomapKeys, TabOpensTheMapAndItsRowsScroll)
{
    // With centring off, the arrow keys' offsets are the only thing that moves the map.
    AutomapSetCenters(0);
    EXPECT_TRUE(Press(9));
    ASSERT_EQ(GetPanelState(PANEL_AUTOMAP), 1u);
    Release(9);
    int dx = 0, dy = 0;
    // These are the key codes of Up, Left and End. Up and Left take 16 each from dy and dx, and
    // End changes nothing while the map is open.
    for (WPARAM key : {WPARAM{0x26}, WPARAM{0x25}, WPARAM{0x23}})
    {
        Press(key);
        Release(key);
    }
    AutomapGetOffsets(&dx, &dy);
    EXPECT_EQ(dx, -16);
    EXPECT_EQ(dy, -16);
    Press(121); // F10: the fade steps
    Release(121);
    // The full map is open, so one step from 0 gives 1; the mini map would have gone on to 2.
    EXPECT_EQ(AutomapGetFade(), 1u);
    Press(122); // F11: party markers off
    Release(122);
    EXPECT_EQ(AutomapGetParty(), 0u);
    Press(120); // F9: back on the player
    Release(120);
    AutomapGetOffsets(&dx, &dy);
    EXPECT_EQ(dx, 0);
    EXPECT_EQ(dy, 0);
    Press(9);
    EXPECT_EQ(GetPanelState(PANEL_AUTOMAP), 0u);
}
} // namespace

#include "client/act/game_act.h"
#include "tables/table_folder.h"

namespace
{
class AutomapDrawText : public TableFolder
{
};

// The difficulty line's format and name come from the string tables: however long, the line is
// cut to 296 characters.
TEST_F(AutomapDrawText, InformationLinesAndALongDifficultyLine)
{
    // The texts used lie at 4183, 5154 and 5155, so the table needs more than 5155 entries. The
    // rest hold a plain "t", which would stand out in a line built from the wrong index.
    std::vector<TblEntry> entries(5200);
    for (std::size_t i = 0; i < entries.size(); ++i)
        entries[i] = {"k" + std::to_string(i), "t"};
    entries[4183].text = "Difficulty %s";
    entries[5155].text = "Nightmare";
    entries[5154].text = std::string(400, 'H');
    loadStrings(entries);
    SetPlayerUnit(nullptr);
    SetGameDifficulty(0);
    std::vector<std::u16string> lines = AutomapInfoLines();
    // Difficulty 0 adds no line of its own, so only the version is left.
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0], u"v 3.2b");
    SetGameDifficulty(1);
    lines = AutomapInfoLines();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[1], u"Difficulty Nightmare");
    SetGameDifficulty(2);
    lines = AutomapInfoLines();
    ASSERT_EQ(lines.size(), 2u);
    // "Difficulty " takes 11 characters, so 285 of the 400 letters fit before the cut at 296.
    EXPECT_EQ(lines[1].size(), 296u);
    EXPECT_EQ(lines[1].substr(0, 12), u"Difficulty H");
    // The difficulty is held outside the fixture, so it is put back for the tests that follow.
    SetGameDifficulty(0);
}

// The sample's texts: each difficulty names itself, and the front end's buttons say what they do.
TEST_F(AutomapDrawText, TheSamplesDifficultyLinesNameTheirDifficulty)
{
    ASSERT_TRUE(stageSampleSet()) << "the sample set is built with the project";
    SetPlayerUnit(nullptr);
    const std::pair<std::uint32_t, std::u16string> cases[] = {{1, u"Difficulty: Nightmare"},
                                                              {2, u"Difficulty: Hell"}};
    for (const auto& [difficulty, line] : cases)
    {
        SetGameDifficulty(difficulty);
        const std::vector<std::u16string> lines = AutomapInfoLines();
        // The sample may add further lines, so only the first two are required; the difficulty is
        // the second.
        ASSERT_GE(lines.size(), 2u);
        EXPECT_EQ(lines[1], line) << difficulty;
    }
    SetGameDifficulty(0);
    // An expansion game's last line.
    SetExpansion(true);
    const std::vector<std::u16string> lines = AutomapInfoLines();
    // The expansion is switched off before the checks, because a failed assertion leaves the test
    // at once and would keep it on for later tests.
    SetExpansion(false);
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back(), u"Expansion");
    // The selection's Delete button, and its pop-up's confirming and cancelling buttons; the
    // convert button's two lines (22732 over 22730); the hireling portrait's texts, which sit
    // past index 20000 of the expansion's file.
    const std::pair<std::uint16_t, std::u16string> buttons[] = {
        {5272, u"Delete"},        {5166, u"Yes"},        {5167, u"No"},
        {22732, u"Convert to"},   {22730, u"Expansion"}, {22690, u"Right-click to see its items"},
        {22691, u"Hireling (%s)"}};
    // The table's text is read as 16-bit units so that it can be compared with the u"" literals.
    for (const auto& [id, text] : buttons)
        EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(StringTableGet(id))), text) << id;
}
} // namespace
