// The expanding field: building, the load-time check, stepping and the search.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "field_writer.h"
#include "tables/expanding_field.h"
#include "tables/table_folder.h"
#include "util/mem.h"

namespace
{
// A grid source: rows of 256 codes, each given as a short prefix and a fill code.
std::string sGrid(const std::vector<std::string>& rows, char fill)
{
    // A prefix may hold at most 256 characters, or the fill length would wrap. The prefix "9" with
    // fill '8' gives one 9 and 255 eights.
    std::string source = "rows " + std::to_string(rows.size()) + "\ngrid\n";
    for (const std::string& row : rows)
        source += row + std::string(256 - row.size(), fill) + "\n";
    return source;
}

// A failed build is recorded with its error text but does not stop the caller, which then gets
// whatever the image holds.
std::vector<std::uint8_t> sBuild(const std::string& source)
{
    std::vector<std::uint8_t> image;
    std::string error;
    EXPECT_TRUE(FieldBuild(source, &image, &error)) << error;
    return image;
}

// Installs an image as the loaded field, as the file load does.
int sInstall(const std::vector<std::uint8_t>& image)
{
    // An empty image still asks for one byte, so there is a block to hand over. Nothing here frees
    // it, whether the image is accepted or refused: that is left to the field code.
    void* block = MEM_ALLOC(image.size() ? image.size() : 1, 0);
    std::copy(image.begin(), image.end(), static_cast<std::uint8_t*>(block));
    return FieldReadFile(block, static_cast<std::uint32_t>(image.size()));
}

class ExpandingField : public TableFolder
{
  protected:
    // The loaded field and the collision hook outlive a test, so both are reset before the base
    // class clears its folder.
    void TearDown() override
    {
        FieldUnload();
        FieldSetCollisionTest(nullptr);
        TableFolder::TearDown();
    }
};

TEST_F(ExpandingField, InwardFieldLeadsEveryPositionToTheCentre)
{
    ASSERT_EQ(sInstall(sBuild("# all roads\nrows 9\ninward\n")), 1);
    EXPECT_EQ(FieldGetRows(), 9);
    FieldCursor* cursor = FieldAlloc();
    FieldSetCenter(cursor, 1000, 2000);
    // With nine rows and the centre at 1000, 2000 the grid spans x 872 to 1127 and y 1996 to 2004.
    // The first two starts are opposite corners.
    for (const auto& [x, y] :
         std::vector<std::pair<int, int>>{{872, 1996}, {1127, 2004}, {1000, 1996}, {990, 2001}})
    {
        std::int32_t px = x, py = y;
        int steps = 0;
        while (FieldNextPosition(cursor, &px, &py))
            ++steps;
        EXPECT_EQ(px, 1000) << x << "," << y;
        EXPECT_EQ(py, 2000) << x << "," << y;
        // Column 872 is 128 columns from the centre. The move onto the end code returns false and
        // is not counted, so the shortest walk counts 127.
        EXPECT_LT(steps, 128);
    }
    // Off the grid nothing moves and the walk is over.
    std::int32_t x = 1000 + 128, y = 2000;
    EXPECT_FALSE(FieldNextPosition(cursor, &x, &y));
    EXPECT_EQ(x, 1000 + 128);
    FieldFree(cursor);
}

TEST_F(ExpandingField, StepsByTheCodeAtThePositionAndStopsBeforeAnEnd)
{
    // Row 1 is the centre row (3 rows); column 128 the centre column. From the centre
    // the walk goes right (2) and then up-right (1) onto an end code.
    std::string middle(256, '6');
    middle[128] = '2';
    middle[129] = '1';
    std::string top(256, '4');
    top[130] = '8';
    std::string bottom(256, '0');
    std::vector<std::uint8_t> image;
    std::string error;
    // The builder runs the same walk check as the load: with the left half still filled with 6,
    // column 0 would step to column -1.
    EXPECT_FALSE(FieldBuild("rows 3\ngrid\n" + top + "\n" + middle + "\n" + bottom + "\n", &image, &error));
    EXPECT_EQ(error, "a walk leaves the grid") << "row 1 column 0 steps left off the grid";
    // Now every walk comes together: codes 2 on the left and 6 on the right lead along the row to
    // column 129, whose 1 goes up to the end code at column 130 of the top row.
    middle[0] = '2';
    for (std::size_t c = 1; c < 128; ++c)
        middle[c] = '2';
    for (std::size_t c = 130; c < 256; ++c)
        middle[c] = '6';
    top = std::string(256, '4');
    top[130] = '8';
    // The rest of the top row steps diagonally down towards column 130's side, and the bottom row
    // steps straight up, so both join the middle row.
    for (std::size_t c = 0; c < 130; ++c)
        top[c] = '3';
    for (std::size_t c = 131; c < 256; ++c)
        top[c] = '5';
    bottom = std::string(256, '0');
    ASSERT_EQ(sInstall(sBuild("rows 3\ngrid\n" + top + "\n" + middle + "\n" + bottom + "\n")), 1);

    FieldCursor* cursor = FieldAlloc();
    FieldSetCenter(cursor, 100, 100);
    std::int32_t x = 100, y = 100;
    EXPECT_TRUE(FieldNextPosition(cursor, &x, &y));
    EXPECT_EQ(x, 101);
    EXPECT_EQ(y, 100);
    // False does not mean that the position stayed: the step to 102, 99 is made and stored, and
    // the result only says that the walk is over.
    EXPECT_FALSE(FieldNextPosition(cursor, &x, &y)) << "the next position holds the end code";
    EXPECT_EQ(x, 102);
    EXPECT_EQ(y, 99);
    FieldFree(cursor);
}

TEST_F(ExpandingField, DamagedFilesAreRefused)
{
    // The header takes 10 bytes and the code of row r, column c is at 10 + 256 * r + c, so this
    // image has 1034 bytes. Each damaged copy below changes one thing about it.
    std::vector<std::uint8_t> good = sBuild("rows 4\ninward\n");
    struct Case
    {
        const char* what;
        std::vector<std::uint8_t> image;
    };
    std::vector<Case> cases;
    cases.push_back({"shorter than its header", std::vector<std::uint8_t>(good.begin(), good.begin() + 9)});
    cases.push_back({"the file does not hold its rows", std::vector<std::uint8_t>(good.begin(), good.end() - 1)});
    std::vector<std::uint8_t> padded = good;
    // The added byte is itself a valid code, so only the length is wrong.
    padded.push_back(8);
    cases.push_back({"the file does not hold its rows", padded});
    std::vector<std::uint8_t> wide = good;
    wide[6] = 0;
    wide[7] = 2; // 512 columns
    cases.push_back({"rows are not 256 codes wide", wide});
    std::vector<std::uint8_t> negative = good;
    // Sets the top bit of the row count, which makes it negative.
    negative[5] = 0x80;
    cases.push_back({"the file does not hold its rows", negative});
    std::vector<std::uint8_t> code9 = good;
    // Code 300 is row 1, column 44.
    code9[10 + 300] = 9;
    cases.push_back({"a direction code above 8", code9});
    std::vector<std::uint8_t> leaves = good;
    leaves[10 + 5] = 0; // row 0 stepping up
    cases.push_back({"a walk leaves the grid", leaves});
    std::vector<std::uint8_t> loop = good;
    loop[10 + 256 + 10] = 2; // row 1: 10 -> 11 -> 10
    loop[10 + 256 + 11] = 6;
    cases.push_back({"a walk never ends", loop});

    for (const Case& c : cases)
    {
        const char* reason = nullptr;
        EXPECT_FALSE(FieldCheckImage(c.image.data(), c.image.size(), &reason)) << c.what;
        // The name of a case is also the exact reason expected, which is why two kinds of wrong
        // length share one text.
        EXPECT_STREQ(reason, c.what);
        EXPECT_EQ(sInstall(c.image), 0) << c.what;
    }
    std::string error;
    std::vector<std::uint8_t> image;
    EXPECT_FALSE(FieldBuild("grid\n", &image, &error));
    EXPECT_EQ(error, "line 1: rows comes first");
    EXPECT_FALSE(FieldBuild(sGrid({"9"}, '8'), &image, &error));
    EXPECT_EQ(error, "line 3: codes are the digits 0 to 8");
    EXPECT_FALSE(FieldBuild("rows 2\ngrid\n" + std::string(256, '8') + "\n", &image, &error));
    EXPECT_EQ(error, "line 3: the grid has 1 of its 2 lines");
}

std::int32_t sHitX, sHitY, sTests;
// The hook reports a hit at one position only, and there only for mask bits 0 and 2: mask 1
// returns 1, mask 2 returns 0. Each call is counted, so the tests can tell how far a search went.
std::uint32_t sCollision(void*, std::int32_t x, std::int32_t y, std::uint32_t mask)
{
    ++sTests;
    return x == sHitX && y == sHitY ? mask & 0x5 : 0;
}

TEST_F(ExpandingField, SearchTestsTheStartAndEveryLaterPosition)
{
    ASSERT_EQ(sInstall(sBuild("rows 9\ninward\n")), 1);
    FieldSetCollisionTest(sCollision);
    FieldCursor* cursor = FieldAlloc();
    FieldSetCenter(cursor, 50, 50);
    int room = 0;
    sHitX = 51, sHitY = 50, sTests = 0;
    // The walk tests x 53, 52 and 51 and finds the hit on the third.
    EXPECT_TRUE(FieldFindFreeSpot(cursor, &room, 53, 50, 1));
    EXPECT_EQ(sTests, 3) << "the start and two steps";
    sTests = 0;
    EXPECT_FALSE(FieldFindFreeSpot(cursor, &room, 53, 50, 2)) << "no mask bit there";
    EXPECT_EQ(sTests, 3) << "the walk ends on the centre's end code, which is not tested";
    sTests = 0;
    // Without a room the search gives up before it calls the hook at all.
    EXPECT_FALSE(FieldFindFreeSpot(cursor, nullptr, 50, 50, 1));
    EXPECT_EQ(sTests, 0);
    FieldFree(cursor);
}

TEST_F(ExpandingField, LoadsFromTheGlobalDataFolder)
{
    // No file has been put there yet, so the load has to report failure.
    EXPECT_EQ(FieldLoad(nullptr), 0);
    const std::vector<std::uint8_t> image = sBuild("rows 5\ninward\n");
    // The path is relative to the table folder, so the file lands one level above it. The string
    // is built from a range and keeps the zero bytes of the image.
    putFile("../expfield.vr", std::string(image.begin(), image.end()));
    EXPECT_EQ(FieldLoad(nullptr), 1);
    EXPECT_EQ(FieldGetRows(), 5);
}
} // namespace
