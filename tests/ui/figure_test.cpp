// Layered figures: the appearance table from item rows, the remapping of appearance bytes and
// the hands' weapon class as tables of cases, the shared component-file cache and the fallback
// figure from the sample archives, and the figure drawn by the renderer (Mesa) read back.
#include <array>
#include <cstdlib>
#include <cstring>
#include <string>

#include "base/archive/archive.h"
#include "cof_writer.h"
#include "host_path.h"
#include "lang/string_table.h"
#include "support/temp_dir.h"
#include "ui/ui_composite.h"
#include "ui/ui_composite_list.h"
#include "ui/ui_screenshot.h"
#include "ui_fixture.h"
#include "zoq_writer.h"

namespace
{
std::uint32_t W(const char* t)
{
    std::uint32_t w = 0;
    for (int i = 0; i < 4 && t[i]; ++i)
        w |= std::uint32_t(std::uint8_t(t[i])) << (8 * i);
    return w;
}

std::string Code(std::uint32_t w)
{
    std::string s;
    for (int i = 0; i < 4; ++i)
        s += static_cast<char>((w >> (8 * i)) & 0xFF);
    return s;
}

// Types of the fixture: 37 helm, 3 body armour, 2 shield, 45 weapons (25-43 below it), 50
// elite weapons (52 below it, also a weapon), 75 quest items.
bool IsA(int type, int of)
{
    if (of == 0 || type == of)
        return true;
    if (of == 45)
        return (type >= 24 && type <= 43 && type != 37) || type == 52;
    if (of == 50)
        return type == 52;
    return false;
}

// Appearance row of each item below, once built: cap 4, hlm 5, hax 6, dgr 7, sbw 8, scp 9, plt 10, ktr 11.
const VrCompItemRow kItems[] = {
    {W("cap "), 0, 37, 0, 0},
    {W("hlm "), 0, 37, 0, 0},
    {W("cap "), 0, 37, 0, 0},                 // already in the table
    {W("qst "), 0, 75, 0, 0},                 // not shown
    {W("key "), 0, 18, 0, 0},                 // no type that is shown
    {W("hax "), 0, 43, W("1hs "), W("1hs ")}, // hand axe: swung with one hand
    {W("dgr "), 0, 32, W("1ht "), W("1ht ")}, // dagger: thrust
    {W("sbw "), 0, 27, W("bow "), W("bow ")},
    {W("xsc "), W("scp "), 24, W("1hs "), W("zzz ")}, // its graphics code, an unknown two-hand class
    {W("plt "), 0, 3, 0, 0},
    {W("ktr "), 0, 41, W("ht1 "), W("ht1 ")}, // a kicking weapon, row 11
};

class FigureRules : public ::testing::Test
{
  protected:
    void SetUp() override { VrCompBuildAppearanceTable(kItems, int(std::size(kItems)), IsA); }
    void TearDown() override { VrCompResetAppearanceTable(); }
};

std::array<std::uint8_t, 16> None()
{
    std::array<std::uint8_t, 16> a;
    a.fill(255);
    return a;
}
} // namespace

TEST_F(FigureRules, TheTableTakesShownItemsInOrderAfterTheBodyArmourRows)
{
    struct Case
    {
        int row;
        const char* code;
        int oneHand, twoHand, type;
    };
    for (const Case c :
         {Case{1, "lit ", 1, 1, 3}, Case{2, "med ", 1, 1, 3}, Case{3, "hvy ", 1, 1, 3}, Case{4, "cap ", 1, 1, 37},
          Case{5, "hlm ", 1, 1, 37}, Case{6, "hax ", 4, 4, 43}, Case{7, "dgr ", 2, 2, 32},
          Case{8, "sbw ", 6, 6, 27}, Case{9, "scp ", 4, 1, 24}, Case{10, "plt ", 1, 1, 3}})
    {
        const VrCompAppearanceRow* r = VrCompGetAppearanceRow(c.row);
        EXPECT_EQ(Code(r->code), c.code) << c.row;
        EXPECT_EQ(r->oneHand, c.oneHand) << c.row;
        EXPECT_EQ(r->twoHand, c.twoHand) << c.row;
        EXPECT_EQ(r->itemType, c.type) << c.row;
    }
    EXPECT_EQ(Code(VrCompGetAppearanceRow(11)->code), "ktr ")
        << "the duplicate, the quest item and the key take no row";
    EXPECT_EQ(VrCompGetAppearanceRow(12)->code, 0u);
    EXPECT_EQ(VrCompGetAppearanceRow(0)->code, 0u);
    EXPECT_EQ(VrCompGetAppearanceRow(255), nullptr);
}

TEST_F(FigureRules, AppearanceBytesRemapByComponent)
{
    struct Case
    {
        int component, byte, row;
    };
    for (const Case c : {
             Case{0, 5, 5},   // a helm row stays
             Case{0, 6, 5},   // preset helm "hlm" found at row 5
             Case{0, 9, 1},   // preset helm "crn" in no row
             Case{0, 43, 1},  // no helm at all
             Case{1, 2, 2},   // rows 1-3 stay
             Case{1, 23, 2},  // preset "plt" found at 10, then 10 % 3 + 1
             Case{1, 22, 3},  // preset "spl" in no row: 22 % 3 + 1 = 2, then 2 % 3 + 1
             Case{4, 200, 3}, // a weapon byte on an arm is no armour: 200 % 3 + 1
             Case{5, 200, 200},
             Case{15, 77, 77},
             Case{0, 254, 1},
         })
        EXPECT_EQ(VrCompRemapAppearanceByte(c.component, c.byte), c.row) << c.component << "," << c.byte;
}

TEST_F(FigureRules, TheHandsGiveThePlayersWeaponClass)
{
    struct Case
    {
        int charClass, right, left, shield;
        const char* token; // "" no figure
    };
    for (const Case c :
         {Case{0, 6, 6, 255, "1ss "}, Case{0, 6, 7, 255, "1js "}, Case{0, 7, 6, 255, "1st "},
          Case{0, 8, 255, 255, "bow "}, Case{0, 255, 255, 255, "hth "}, Case{4, 255, 9, 255, "hth "},
          Case{4, 9, 255, 4, "1hs "}, Case{0, 8, 7, 255, ""}, Case{6, 0, 0, 0, "hth "},
          Case{6, 11, 11, 255, "ht1 "}, Case{0, 11, 11, 255, "hth "}, Case{0, 11, 7, 255, "1ht "}})
    {
        auto look = None();
        look[5] = std::uint8_t(c.right);
        look[6] = std::uint8_t(c.left);
        look[7] = std::uint8_t(c.shield);
        EXPECT_STREQ(VrCompWeaponClassToken(VrCompPlayerWeaponClass(c.charClass, look.data())), c.token)
            << c.right << "," << c.left << "," << c.shield;
    }
    auto bowAndDagger = None();
    bowAndDagger[5] = 8;
    bowAndDagger[6] = 7;
    EXPECT_EQ(VrCompCreate(0, 1, bowAndDagger.data(), nullptr), nullptr) << "no valid pair: no figure";
    EXPECT_EQ(VrCompGetFirst(), nullptr);
}

TEST_F(FigureRules, EveryOutsideByteStaysInsideTheTables)
{
    for (int c = 0; c < 16; ++c)
        for (int b = 0; b < 256; ++b)
        {
            const int row = VrCompRemapAppearanceByte(c, b);
            ASSERT_TRUE(row >= 0 && row <= 254) << c << "," << b;
        }
    auto look = None();
    for (int shield : {0, 9, 255})
        for (int right = 0; right < 256; ++right)
            for (int left = 0; left < 256; ++left)
            {
                look[5] = std::uint8_t(right);
                look[6] = std::uint8_t(left);
                look[7] = std::uint8_t(shield);
                const int weapon = VrCompPlayerWeaponClass(right % 7, look.data());
                ASSERT_TRUE(weapon >= 0 && weapon < COMP_WEAPON_CLASSES) << right << "," << left;
            }
}

class FigureTest : public UiWindowTest
{
  protected:
    void SetUp() override
    {
        UiWindowTest::SetUp();
        ASSERT_EQ(StringTableLoad(0, "ENG", 1), 1);
    }
    void TearDown() override
    {
        StringTableUnload();
        UiWindowTest::TearDown();
    }
};

TEST_F(FigureTest, FiguresShareTheirComponentFileAndMissingOnesShowTheFallbackFigure)
{
    const auto none = None();
    VrCompRecord* a = VrCompCreate(7, 5, none.data(), none.data());
    ASSERT_NE(a, nullptr) << "the sample fallback figure";
    EXPECT_EQ(a->frameCount, 4);
    EXPECT_EQ(a->directionCount, 8);
    EXPECT_EQ(a->frameRate, 256);
    VrCompRecord* b = VrCompCreate(14, 4, none.data(), none.data()); // no file for this class and mode
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->charClass, 7);
    EXPECT_EQ(b->mode, 5);
    VrCompRecord* c = VrCompCreate(30, 25, nullptr, nullptr); // outside the tables
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(VrCompCofCacheCount(), 1);
    EXPECT_EQ(VrCompCofCacheRefs(5, 7, "hth "), 3);
    EXPECT_EQ(VrCompGetFirst(), c) << "new figures go first";
    EXPECT_EQ(VrCompGetNext(VrCompGetNext(c)), a);

    EXPECT_FALSE(VrCompFindLayer(a, 2)) << "no file bound for that mode";
    VrCompSetDirection(a, 8);
    EXPECT_EQ(a->direction, 7) << "the count itself names no direction";
    VrCompSetFrame(a, 99999);
    EXPECT_EQ(a->framePosition, 4 * 256);

    VrCompDestroy(b, 1);
    EXPECT_EQ(VrCompCofCacheRefs(5, 7, "hth "), 2);
    EXPECT_EQ(VrCompSetEquipment(a, 7, 5, none.data(), none.data()), 1);
    EXPECT_EQ(VrCompCofCacheRefs(5, 7, "hth "), 2) << "the old list is released as the new one binds";
    VrCompDestroyAll();
    EXPECT_EQ(VrCompCofCacheCount(), 0);
    EXPECT_EQ(VrCompGetFirst(), nullptr);

    // Without the archives there is no fallback either: no figure, and no stop.
    VrWinArchiveCloseGameData();
    EXPECT_EQ(VrCompCreate(7, 5, none.data(), none.data()), nullptr);
    ASSERT_TRUE(VrWinArchiveOpenGameData());
}

// Each class stands in town in its own file of the sample (the launcher's lists draw them so):
// none of them falls back to the stand-in figure.
TEST_F(FigureTest, EveryPlayerClassFindsItsOwnTownFile)
{
    const auto none = None();
    for (int charClass = 0; charClass < 7; ++charClass)
    {
        VrCompRecord* f = VrCompCreate(charClass, 5, none.data(), none.data());
        ASSERT_NE(f, nullptr) << charClass;
        EXPECT_EQ(f->charClass, charClass) << "class " << charClass << " shows the fallback figure";
        EXPECT_EQ(f->mode, 5);
    }
    VrCompDestroyAll();
}

TEST_F(FigureTest, AFiguresOwnFileIsFoundByItsTokensAndADamagedOneCountsAsMissing)
{
    std::vector<std::uint8_t> good, damaged;
    std::string error;
    ASSERT_TRUE(CofBuild("directions 4\nframes 6\nrate 128\nlayer TR wclass hth\n", &good, &error)) << error;
    damaged = good;
    damaged[2] = 0; // no directions
    struct Case
    {
        const std::vector<std::uint8_t>* file;
        int charClass;
    };
    for (const Case c : {Case{&good, 14}, Case{&damaged, 7}})
    {
        TempDir dir;
        const std::vector<ZoqWriterFile> files{{"data\\global\\monsters\\md\\cof\\mdghhth.cof", *c.file}};
        const std::string path = dir.file("figure.zoq");
        ASSERT_TRUE(ZoqWriteArchive(path.c_str(), files, ZoqWriterOptions{}, &error)) << error;
        HZARCHIVE archive = nullptr;
        ASSERT_TRUE(ZFileOpenArchive(ZoqWinPath(path).c_str(), 100000, 0, &archive));
        VrCompRecord* f = VrCompCreate(14, 4, nullptr, nullptr);
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(f->charClass, c.charClass);
        EXPECT_EQ(f->frameCount, c.charClass == 14 ? 6 : 4);
        VrCompDestroyAll();
        ZFileCloseArchive(archive);
    }
}

TEST_F(FigureTest, NameTextsAreCutToTheirFields)
{
    VrCompRecord* f = VrCompCreate(7, 5, nullptr, nullptr);
    ASSERT_NE(f, nullptr);
    const std::vector<UChar> longText = U(std::string(300, 'x').c_str());
    VrCompSetNameTexts(f, longText.data(), longText.data(), longText.data(), longText.data(), 12,
                       COMP_PRODUCT_CLASSIC);
    EXPECT_EQ(UnicodeLength(f->account), 63u);
    EXPECT_EQ(UnicodeLength(f->character), 63u);
    EXPECT_EQ(UnicodeLength(f->bracket), 15u);
    EXPECT_EQ(UnicodeLength(f->realm), 31u);

    // The information box: the level and hardcore lines come from strings 5017 and 5016.
    const std::vector<UChar> name = U("Ash"), realm = U("East");
    VrCompSetNameTexts(f, name.data(), name.data(), nullptr, realm.data(), 12, COMP_PRODUCT_EXPANSION);
    f->flags |= COMP_FLAG_HARDCORE;
    f->charClass = 19;
    std::u16string lines[7];
    ASSERT_EQ(VrCompInfoLines(f, lines), 6);
    EXPECT_EQ(lines[0], u"Expansion");
    EXPECT_EQ(lines[1], u"Moderator");
    EXPECT_EQ(lines[2], u"Level 12");
    EXPECT_EQ(lines[3], u"Hardcore Character");
    EXPECT_EQ(lines[4], u"Realm: East");
    EXPECT_EQ(lines[5], u"Account Name: Ash");
    f->charClass = 7;
    f->product = 0x43484154; // "CHAT", another product of the online service
    ASSERT_EQ(VrCompInfoLines(f, lines), 2);
    EXPECT_EQ(lines[0], u"Chat Client");
}

TEST_F(FigureTest, TheFigureIsDrawnLayerByLayerThroughItsColourMaps)
{
    // The sample figure: a 16 x 24 body of palette entry 40 standing on y (its last row at
    // y - 1), and an 8 x 8 head of entry 200 above it; nothing else on the screen.
    const int x = 300, y = 300;
    auto colours = None();
    VrCompRecord* f = VrCompCreate(7, 5, nullptr, colours.data());
    ASSERT_NE(f, nullptr);
    VrCompSetX(f, x);
    VrCompSetY(f, y);
    f->flags &= ~(COMP_FLAG_NAME_PLATE | COMP_FLAG_SHADOW);
    auto near = [](const std::uint8_t* p, int r, int g, int b)
    { return std::abs(p[0] - r) <= 6 && std::abs(p[1] - g) <= 6 && std::abs(p[2] - b) <= 6; };
    UiFrame frame;
    auto at = [&](int px, int py) { return &frame.rgb[(std::size_t(py) * frame.width + px) * 3]; };
    VrWinDrawAll();
    ASSERT_TRUE(VrWinReadFrame(&frame));
    EXPECT_TRUE(near(at(x, y - 10), 16, 76, 16)) << int(at(x, y - 10)[0]) << "," << int(at(x, y - 10)[1]);
    EXPECT_TRUE(near(at(x - 8, y - 1), 16, 76, 16)) << "the left column at x - 8";
    EXPECT_FALSE(near(at(x - 8, y), 16, 76, 16)) << "nothing below the foot point";
    EXPECT_TRUE(near(at(x, y - 28), 12, 116, 116)) << "the head";
    EXPECT_FALSE(near(at(x + 8, y - 10), 16, 76, 16)) << "the body is 16 wide";
    EXPECT_FALSE(near(at(x - 6, y - 28), 12, 116, 116)) << "the head is 8 wide";
    int lit = 0;
    for (std::size_t i = 0; i < frame.rgb.size(); i += 3)
        lit += frame.rgb[i] || frame.rgb[i + 1] || frame.rgb[i + 2];
    EXPECT_EQ(lit, 16 * 24 + 8 * 8);
    EXPECT_EQ(f->framePosition, 256) << "one frame on for each draw";

    // Colour byte 34 is stored as 33: map 1 of the "grey" set moves the body's entry by 7.
    colours[1] = 34;
    ASSERT_EQ(VrCompSetEquipment(f, 7, 5, nullptr, colours.data()), 1);
    f->flags &= ~(COMP_FLAG_NAME_PLATE | COMP_FLAG_SHADOW);
    VrWinDrawAll();
    ASSERT_TRUE(VrWinReadFrame(&frame));
    EXPECT_TRUE(near(at(x, y - 10), 27, 132, 27));
    EXPECT_TRUE(near(at(x, y - 28), 12, 116, 116)) << "the head keeps its colours";

    // Four frames: 0, 1, 2 shown, then back to 0.
    std::vector<int> shown;
    for (int i = 0; i < 7; ++i)
    {
        shown.push_back(f->framePosition >> 8);
        VrWinDrawAll();
    }
    EXPECT_EQ(shown, (std::vector<int>{1, 2, 0, 1, 2, 0, 1}));

    // The shadow at x - 2, the name plate under the foot point and, with the mouse over the
    // figure, the information box above it.
    const std::vector<UChar> name = U("Ash");
    VrCompSetNameTexts(f, name.data(), name.data(), nullptr, nullptr, 3, COMP_PRODUCT_CLASSIC);
    VrCompSetFlags(f, COMP_FLAG_DRAWN | COMP_FLAG_NAME_PLATE | COMP_FLAG_SHADOW | COMP_FLAG_INFO_BOX);
    UiMouse(WM_MOUSEMOVE, x, y - 10);
    VrWinDrawAll();
    ASSERT_TRUE(VrWinReadFrame(&frame));
    auto litIn = [&](int left, int top, int right, int bottom)
    {
        int n = 0;
        for (int py = top; py < bottom; ++py)
            for (int px = left; px < right; ++px)
                n += at(px, py)[0] || at(px, py)[1] || at(px, py)[2];
        return n;
    };
    EXPECT_GT(litIn(x - 30, y, x + 30, y + 12), 0) << "the name plate";
    EXPECT_GT(litIn(x - 60, y - 140, x + 60, y - 80), 0) << "the information box";
    EXPECT_EQ(litIn(x - 60, y - 79, x + 60, y - 33), 0) << "nothing between the box and the head";
}
