// The new player's road through the real program, headless: the scripts under tests/play drive
// mxtool play, and the log and the pictures they leave are checked. The pictures stay in the
// build folder (play-shots), where the test's output names them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <vector>

#include "play/picture.h"
#include "support/char_waypoints.h"
#include "support/temp_dir.h"
#include "support/tool_run.h"

namespace
{
// The hero stands at the middle of the world's part of an 800 x 600 frame; the control panel
// takes the bottom.
constexpr Region kFigure{380, 210, 40, 80};
constexpr Region kWorldLeft{0, 0, 360, 520}, kWorldRight{440, 0, 360, 520};
constexpr Region kRightHalf{400, 0, 400, 520}, kLeftHalf{0, 0, 400, 520}, kWorld{0, 0, 800, 520};

class NewPlayer : public testing::Test
{
  protected:
    void SetUp() override
    {
        setenv("XDG_DATA_HOME", dir_.file("data").c_str(), 1);
        setenv("XDG_CONFIG_HOME", dir_.file("config").c_str(), 1);
        shots_ = PlayShotsFolder(testing::UnitTest::GetInstance()->current_test_info()->name());
    }
    void TearDown() override
    {
        unsetenv("XDG_DATA_HOME");
        unsetenv("XDG_CONFIG_HOME");
    }
    // One script of tests/play, its pictures under the shots folder; the log names each.
    ToolRun Play(const std::string& script)
    {
        const std::string source = std::getenv("MX_SOURCE_DIR") ? std::getenv("MX_SOURCE_DIR") : ".";
        const ToolRun run = RunMxtool(dir_, "play '" + source + "/tests/play/" + script + "' --shots '" + shots_ +
                                                "' --seconds 240 -- -w -ns -seed 2");
        for (const std::string& line : LinesStarting(run.out, "shot "))
            std::cout << line << "\n";
        // The log beside the pictures, for a reader of a run that passed as well.
        std::filesystem::create_directories(shots_);
        std::ofstream(shots_ + "/" + script + ".log") << run.out << run.err;
        return run;
    }
    Picture Shot(const std::string& name)
    {
        Picture p;
        std::string why;
        EXPECT_TRUE(PictureLoad(shots_ + "/" + name + ".png", &p, &why)) << why;
        return p;
    }
    std::string save() const { return dir_.file("data") + "/morvex2/Save/Hero.vrs"; }
    TempDir dir_;
    std::string shots_;
};

TEST_F(NewPlayer, FirstGameInTownThenTheFieldAndTheCharacterFoundAgain)
{
    const ToolRun first = Play("new_player.play");
    ASSERT_EQ(first.status, 0) << first.err << first.out;
    // The launcher's screens, then the game; three clicks on the ground each move the hero.
    const std::vector<std::string> where = LinesStarting(first.out, "where ");
    ASSERT_EQ(where.size(), 4u) << first.out;
    for (std::size_t i = 1; i < where.size(); ++i)
        EXPECT_NE(where[i], where[i - 1]) << "click " << i << " moved nothing";
    for (const char* line : {"screen charcreate", "module client", "level 1 LevelHarrowmere", "touch 6 npcmenu",
                             "choose Trade", "panel store closed", "waypoint 1 3 inactive"})
        EXPECT_FALSE(LinesStarting(first.out, line).empty()) << line << " in\n" << first.out;
    EXPECT_NE(first.out.find("screen exit\nmodule launcher\nscreen main\n"), std::string::npos) << first.out;
    const std::vector<std::string> goods = LinesStarting(first.out, "goods ");
    ASSERT_EQ(goods.size(), 1u);
    EXPECT_GT(std::atoi(goods[0].c_str() + 6), 0) << "the merchant has goods";

    // No frame is one colour; the town holds far more than a handful.
    for (const char* name : {"title", "main", "create", "town", "store"})
        EXPECT_GT(PictureColours(Shot(name)), 16) << name;
    const Picture town = Shot("town"), walked = Shot("walked");
    ASSERT_EQ(town.width, 800);
    // The hero stands at the centre, where the floor beside it looks otherwise...
    Picture beside = town;
    for (int y = 0; y < kFigure.height; ++y)
        for (int x = 0; x < kFigure.width; ++x)
            for (int k = 0; k < 3; ++k)
                beside.rgb[((std::size_t(kFigure.top + y) * 800) + std::size_t(kFigure.left + x)) * 3 + k] =
                    town.rgb[((std::size_t(kFigure.top + y) * 800) + std::size_t(kFigure.left - 60 + x)) * 3 + k];
    EXPECT_GT(PictureDiffers(town, beside, kFigure), 0.2) << "nothing but floor at the centre";
    // ...and walking moves the floor under it while the figure stays.
    const double floorMoved =
        std::min(PictureDiffers(town, walked, kWorldLeft), PictureDiffers(town, walked, kWorldRight));
    EXPECT_GT(floorMoved, 0.3);
    EXPECT_LT(PictureDiffers(town, walked, kFigure), floorMoved);
    // A panel changes its own side and closing it gives the frame back.
    const Picture closed = Shot("closed");
    EXPECT_GT(PictureDiffers(closed, Shot("inventory"), kRightHalf), 0.01);
    EXPECT_GT(PictureDiffers(closed, Shot("character"), kLeftHalf), 0.01);
    EXPECT_GT(PictureDiffers(closed, Shot("automap"), kWorld), 0.01); // thin lines over the world
    EXPECT_LT(PictureDiffers(closed, Shot("inventory_closed"), kWorld), 0.02);

    ASSERT_TRUE(CharKnowWaypoint(save(), 1))
        << "the wood's waypoint: the script has no road out of town on foot yet";
    const ToolRun field = Play("new_player_field.play");
    ASSERT_EQ(field.status, 0) << field.err << field.out;
    for (const char* line :
         {"level 3 LevelThornwood", "fight ", "pickup ", "enter 59 level 1", "store NPC 6 148 mode 1"})
        EXPECT_FALSE(LinesStarting(field.out, line).empty()) << line << " in\n" << field.out;
    EXPECT_NE(field.out.find(" killed\n"), std::string::npos) << field.out;
    // The scroll was read; the belt's first potion is drunk and its box stays free.
    const std::vector<std::string> belts = LinesStarting(field.out, "belt 0 ");
    ASSERT_EQ(belts.size(), 3u) << field.out;
    EXPECT_EQ(belts[0], "belt 0 hp1  1");
    EXPECT_EQ(belts[1], "belt 0 - 1");
    EXPECT_EQ(belts[2], "belt 0 - 1");
    const std::vector<std::string> experience = LinesStarting(field.out, "charpanel experience ");
    ASSERT_EQ(experience.size(), 2u) << field.out;
    EXPECT_NE(experience[0], "charpanel experience 0 0") << "the kill paid";
    EXPECT_EQ(experience[1], experience[0]) << "the next start has the experience";
    // The inventory of the game and of the next start: the same codes at the same places.
    const std::size_t restart = field.out.rfind("screen charsel");
    ASSERT_NE(restart, std::string::npos);
    auto grid = [](const std::string& out)
    {
        std::vector<std::string> held;
        for (const std::string& line : LinesStarting(out, "item "))
            held.push_back(line.substr(line.find(' ', 5) + 1));
        std::sort(held.begin(), held.end());
        return held;
    };
    const std::vector<std::string> before = grid(field.out.substr(0, restart)),
                                   after = grid(field.out.substr(restart));
    EXPECT_EQ(after, before);
    // What the kill drops follows every roll of the fight; that it left the ground for the
    // player is what the road shows.
    const std::vector<std::string> picked = LinesStarting(field.out, "pickup ");
    ASSERT_FALSE(picked.empty()) << field.out;
    // Gold is gone once taken; an item stays in a mode off the ground.
    EXPECT_TRUE(picked[0].find(" gone") != std::string::npos || picked[0].find(" mode ") != std::string::npos)
        << "the kill's drop picked up: " << picked[0];
    EXPECT_EQ(std::find(after.begin(), after.end(), "tsc 0 0 9 3 0"), after.end()) << "the scroll read";
    EXPECT_EQ(
        std::find_if(after.begin(), after.end(), [](const std::string& s) { return s.rfind("buc ", 0) == 0; }),
        after.end())
        << "the buckler sold";
    EXPECT_NE(field.out.find("\ncursor 4 "), std::string::npos) << "the buckler held to sell\n" << field.out;
    for (const char* name : {"select", "field", "fought", "select_again"})
        EXPECT_GT(PictureColours(Shot(name)), 16) << name;
}

// The words of a first game: a typed line and a command come back as message lines, the up arrow
// says the last line again, the log lists them newest first, the merchant's menu is answered,
// and gold typed into the gold dialog is dropped.
TEST_F(NewPlayer, TypesALineAndACommandReadsTheLogAnswersTheMerchantAndDropsGold)
{
    std::filesystem::create_directories(dir_.file("data") + "/morvex2/Save");
    ASSERT_EQ(RunMxtool(dir_, "char new --gold 500 Hero war " + save()).status, 0);
    const ToolRun run = Play("new_player_words.play");
    ASSERT_EQ(run.status, 0) << run.err << run.out;
    EXPECT_EQ(LinesStarting(run.out, "message top 0 Hero: hello from the square").size(), 2u) << run.out;
    EXPECT_EQ(LinesStarting(run.out, "message top 0 Hero: players set to 8").size(), 1u) << run.out;
    EXPECT_NE(run.out.find("\nhistory 3\n"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("\ndialog row 0 Hero: players set to 8\ndialog row 1 Hero: hello from the square\n"),
              std::string::npos)
        << run.out;
    EXPECT_NE(run.out.find("\ndialog entry 2 Trade\n"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("\npanel store open\n"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("\ndialog entry 0 How much gold"), std::string::npos) << run.out;
    // The 120 pieces lie on the ground beside the hero (mode 3), the 380 left are drawn.
    const std::vector<std::string> added = LinesStarting(run.out, "unit + item ");
    ASSERT_FALSE(added.empty());
    const std::string gold = added.back().substr(12);
    EXPECT_NE(run.out.find("\nunit item " + gold + " 3\n"), std::string::npos) << run.out;
    // The dialog is drawn over the world.
    EXPECT_GT(PictureDiffers(Shot("gold_before"), Shot("gold"), Region{215, 140, 200, 150}), 0.05);
    EXPECT_GT(PictureColours(Shot("log")), 16);
}
// The share of pixels of region a that differ from those of region b (of the same size) in one
// picture: two slots drawn alike, or not.
double sRegionsDiffer(const Picture& p, Region a, Region b, int tolerance = 8)
{
    int differ = 0;
    for (int y = 0; y < a.height; ++y)
        for (int x = 0; x < a.width; ++x)
        {
            const std::size_t i = (std::size_t(a.top + y) * std::size_t(p.width) + std::size_t(a.left + x)) * 3;
            const std::size_t j = (std::size_t(b.top + y) * std::size_t(p.width) + std::size_t(b.left + x)) * 3;
            for (int k = 0; k < 3; ++k)
                if (std::abs(int(p.rgb[i + std::size_t(k)]) - int(p.rgb[j + std::size_t(k)])) > tolerance)
                {
                    ++differ;
                    break;
                }
        }
    return double(differ) / double(a.width * a.height);
}

// By hand from the title: the create button of character selection, a warden at the fire, the
// worn sword and buckler drawn in their boxes, a scroll's name drawn clean, and at selection
// again the selected row as readable as the other, each class in its own figure.
TEST_F(NewPlayer, ByHandTheSelectedRowTheWornGearAndTheItemNamesShow)
{
    std::filesystem::create_directories(dir_.file("data") + "/morvex2/Save");
    ASSERT_EQ(RunMxtool(dir_, "char new Brakka ber " + dir_.file("data") + "/morvex2/Save/Brakka.vrs").status, 0);
    const ToolRun run = Play("hand_first_game.play");
    ASSERT_EQ(run.status, 0) << run.err << run.out;

    const std::vector<std::string> stats = LinesStarting(run.out, "framestats pumps ");
    ASSERT_EQ(stats.size(), 1u) << run.out;
    EXPECT_GT(std::atoi(stats[0].c_str() + stats[0].rfind(' ')), 10) << stats[0];
    // The waypoint's label of two lines is one record on one line.
    const std::vector<std::string> hover = LinesStarting(run.out, "hover object 119 ");
    ASSERT_EQ(hover.size(), 1u) << run.out;
    EXPECT_NE(hover[0].find(" / "), std::string::npos) << hover[0];

    // Each worn item is drawn in its box: the boxes are black when empty.
    const Picture inventory = Shot("inventory");
    const std::vector<std::string> worn = LinesStarting(run.out, "shown body ");
    ASSERT_EQ(worn.size(), 2u) << run.out;
    for (const std::string& line : worn)
    {
        char code[8] = {};
        int location = 0, id = 0;
        Region r;
        ASSERT_EQ(std::sscanf(line.c_str(), "shown body %d %7s %d %d %d %d %d", &location, code, &id, &r.left,
                              &r.top, &r.width, &r.height),
                  7)
            << line;
        Picture black = inventory;
        std::fill(black.rgb.begin(), black.rgb.end(), std::uint8_t{0});
        EXPECT_GT(PictureDiffers(black, inventory, r, 24), 0.1) << code << " not drawn: " << line;
    }

    // The scroll's pop-up: its name drawn whole, no colour code left in any drawn text, and
    // beside the scroll.
    const std::vector<std::string> texts = LinesStarting(run.out, "text ");
    EXPECT_NE(std::find(texts.begin(), texts.end(), "text Scroll of Town Portal"), texts.end()) << run.out;
    for (const std::string& t : texts)
        EXPECT_EQ(t.find("\xC3\xBF"), std::string::npos) << "a raw colour code drawn: " << t;
    EXPECT_GT(PictureDiffers(inventory, Shot("scroll"), Region{560, 370, 110, 40}), 0.1);

    // Newest first: Hero's row on the left, Brakka's on the right, one selected in each shot.
    // The frame draws only its edge: the selected row's name, level and class read as when it
    // is not selected, and they are drawn (the row differs from an empty slot's below it).
    const Picture first = Shot("select_first"), second = Shot("select_second");
    for (const Region text : {Region{110, 88, 190, 84}, Region{382, 88, 190, 84}})
    {
        EXPECT_LT(PictureDiffers(first, second, text), 0.02) << "the selected row at x " << text.left << " hidden";
        EXPECT_GT(sRegionsDiffer(first, text, Region{text.left, text.top + 93, text.width, text.height}), 0.03)
            << "no text in the row at x " << text.left;
    }
    // The warden and the berserker each stand in their own figure, not the same stand-in.
    EXPECT_GT(sRegionsDiffer(second, Region{50, 95, 40, 75}, Region{322, 95, 40, 75}), 0.05);
}
// A wall that stands before the hero fades: the well is drawn whole from its south side and
// see-through from behind it, where it would hide him.
TEST_F(NewPlayer, TheWellFadesWhileTheHeroStandsBehindIt)
{
    std::filesystem::create_directories(dir_.file("data") + "/morvex2/Save");
    ASSERT_EQ(RunMxtool(dir_, "char new Hero war " + save()).status, 0);
    const ToolRun run = Play("wall_fade.play");
    ASSERT_EQ(run.status, 0) << run.err << run.out;
    const std::vector<std::string> where = LinesStarting(run.out, "where ");
    const std::vector<std::string> drawn = LinesStarting(run.out, "draw floors ");
    ASSERT_EQ(where.size(), 2u) << run.out;
    ASSERT_EQ(drawn.size(), 2u) << run.out;
    EXPECT_NE(where[0], where[1]);
    unsigned walls[2] = {}, faded[2] = {};
    for (int i = 0; i < 2; ++i)
        ASSERT_EQ(
            std::sscanf(drawn[i].c_str(),
                        "draw floors %*u walls %u units %*u shadows %*u origin %*d %*d missiles %*u plain %*u "
                        "faded %u",
                        &walls[i], &faded[i]),
            2)
            << drawn[i];
    EXPECT_GE(walls[0], 4u) << "the well's four pieces before the hero";
    EXPECT_EQ(faded[0], 0u) << drawn[0];
    EXPECT_GE(faded[1], 4u) << drawn[1];
}

TEST_F(NewPlayer, OneEscapeClosesTheNpcMenuOnly)
{
    std::filesystem::create_directories(dir_.file("data") + "/morvex2/Save");
    ASSERT_EQ(RunMxtool(dir_, "char new Hero war " + save()).status, 0);
    const ToolRun run = Play("npc_escape.play");
    ASSERT_EQ(run.status, 0) << run.err << run.out;
    const std::size_t closed = run.out.find("panel npcmenu closed\n"),
                      menu = run.out.find("panel gamemenu open\n");
    ASSERT_NE(closed, std::string::npos) << run.out;
    ASSERT_NE(menu, std::string::npos) << run.out;
    // The game menu comes with the second press only (a first that opened it too, the second
    // would close it and the script fail).
    EXPECT_GT(menu, closed);
}

// The merchant's menu closed by Escape, then by its Cancel entry: each time the ground clicks
// that follow walk the hero away (the script's approach arrives) and the menu opens again only
// when she is touched once more.
TEST_F(NewPlayer, AClosedNpcMenuStaysClosedAndTheNextGroundClicksWalk)
{
    std::filesystem::create_directories(dir_.file("data") + "/morvex2/Save");
    ASSERT_EQ(RunMxtool(dir_, "char new Hero war " + save()).status, 0);
    const ToolRun run = Play("npc_close_walk.play");
    ASSERT_EQ(run.status, 0) << run.err << run.out;
    // Three opens: the first talk's speech ends in the menu, the quest it started shows its
    // notice over the menu, and the menu comes back; then the second touch.
    EXPECT_EQ(LinesStarting(run.out, "panel npcmenu open").size(), 3u) << run.out;
    const std::size_t cancel = run.out.find("\nchoose Cancel at ");
    ASSERT_NE(cancel, std::string::npos) << run.out;
    EXPECT_NE(run.out.find("\npanel npcmenu closed\n", cancel), std::string::npos) << run.out;
}

// Quick clicks, each pressed and released in one frame: the merchant tapped once from afar is
// walked up to and answers; the tapped waypoint leaves no hold on the hover, so the click on the
// ground after its panel closed walks instead of opening it again.
TEST_F(NewPlayer, QuickClicksOpenTheMerchantsMenuAndLeaveTheHoverFree)
{
    std::filesystem::create_directories(dir_.file("data") + "/morvex2/Save");
    ASSERT_EQ(RunMxtool(dir_, "char new Hero war " + save()).status, 0);
    const ToolRun run = Play("npc_tap.play");
    ASSERT_EQ(run.status, 0) << run.err << run.out;
    EXPECT_EQ(LinesStarting(run.out, "touch 6 npcmenu at ").size(), 2u) << "the first talk, then the tap\n"
                                                                        << run.out;
    EXPECT_EQ(LinesStarting(run.out, "panel waypoints open").size(), 1u) << run.out;
    const std::vector<std::string> where = LinesStarting(run.out, "where ");
    ASSERT_EQ(where.size(), 2u) << run.out;
    EXPECT_NE(where[0], where[1]) << "the ground click moved nothing";
}
} // namespace

namespace
{
// The share of the region's pixels that are of the boxes' red frame: the town holds no such red.
double sFrameRed(const Picture& p, Region r)
{
    int red = 0;
    for (int y = std::max(0, r.top); y < std::min(p.height, r.top + r.height); ++y)
        for (int x = std::max(0, r.left); x < std::min(p.width, r.left + r.width); ++x)
        {
            const std::uint8_t* px = &p.rgb[(std::size_t(y) * std::size_t(p.width) + std::size_t(x)) * 3];
            red += px[0] > 150 && px[1] < 90 && px[2] < 90;
        }
    return double(red) / double(std::max(1, r.width * r.height));
}

std::vector<int> sNumbers(const std::string& line, std::size_t skipWords)
{
    std::istringstream in(line);
    std::string word;
    for (std::size_t i = 0; i < skipWords; ++i)
        in >> word;
    std::vector<int> out;
    for (int n; in >> n;)
        out.push_back(n);
    return out;
}

// The town's people by clicks: the caravaneer's menu gains Hire once the server offers
// hirelings; the merchant's menu is drawn over her head (not in a corner), a ware is bought and
// a scroll sold for gold, and the captive identifies the ring for its price.
TEST_F(NewPlayer, TheTownsPeopleAnswerClicksThroughTheirDrawnMenus)
{
    std::filesystem::create_directories(dir_.file("data") + "/morvex2/Save");
    const std::string hand = dir_.file("data") + "/morvex2/Save/Hand.vrs";
    ASSERT_EQ(
        RunMxtool(dir_, "char new --gold 5000 --carry rin/quality=magic/unid Hand war '" + hand + "'").status, 0);
    // The caravaneer: Hire once the offers came, and the hire list's rows.
    const ToolRun hire = Play("town_hire_by_hand.play");
    ASSERT_EQ(hire.status, 0) << hire.err << hire.out;
    EXPECT_NE(hire.out.find("\ndialog entry 2 Hire\n"), std::string::npos) << hire.out;
    const std::vector<std::string> hires = LinesStarting(hire.out, "hires ");
    ASSERT_EQ(hires.size(), 2u) << hire.out;
    EXPECT_GT(std::atoi(hires[1].c_str() + 6), 0) << "the hire list shows the offers";
    EXPECT_FALSE(LinesStarting(hire.out, "choose Hire at ").empty()) << hire.out;

    const ToolRun run = Play("town_by_hand.play");
    ASSERT_EQ(run.status, 0) << run.err << run.out;

    // The merchant's menu: centred over where she is drawn when it opens, above her, and drawn there.
    const std::vector<std::string> touched = LinesStarting(run.out, "touch 6 npcmenu at ");
    ASSERT_EQ(touched.size(), 1u) << run.out;
    const std::vector<int> feet = sNumbers(touched[0].substr(touched[0].find(" drawn ")), 1);
    ASSERT_EQ(feet.size(), 2u) << touched[0];
    const std::vector<int> at{feet[0], feet[1] - 30};
    const std::size_t menuAt = run.out.find("\ndialog entry 0 Smith\n");
    ASSERT_NE(menuAt, std::string::npos) << run.out;
    const std::size_t boxAt = run.out.rfind("\ndialog box ", menuAt);
    ASSERT_NE(boxAt, std::string::npos);
    const std::vector<int> box = sNumbers(run.out.substr(boxAt + 1, run.out.find('\n', boxAt + 1) - boxAt - 1), 2);
    ASSERT_EQ(at.size(), 2u);
    ASSERT_EQ(box.size(), 4u);
    EXPECT_LT(std::abs(box[0] + box[2] / 2 - at[0]), 40) << touched[0];
    EXPECT_LT(box[1] + box[3], at[1]) << "the menu stands above the merchant";
    const Picture menu = Shot("npcmenu");
    ASSERT_EQ(menu.width, 800);
    // Its red frame is drawn there, and none in the top-right corner.
    EXPECT_GT(sFrameRed(menu, Region{box[0] - 6, box[1] - 6, box[2] + 12, box[3] + 12}), 0.05)
        << "the box is drawn there";
    EXPECT_LT(sFrameRed(menu, Region{800 - box[2] - 12, 0, box[2] + 12, box[3] + 12}), 0.01)
        << "nothing in the top-right corner";

    // Gold: 5000, less the ware, more for the scroll, less the identify.
    const std::vector<std::string> gold = LinesStarting(run.out, "gold ");
    ASSERT_EQ(gold.size(), 3u) << run.out;
    const int bought = std::atoi(gold[0].c_str() + 5), sold = std::atoi(gold[1].c_str() + 5),
              identified = std::atoi(gold[2].c_str() + 5);
    EXPECT_LT(bought, 5000);
    EXPECT_GT(sold, bought);
    EXPECT_LT(identified, sold);
    EXPECT_FALSE(LinesStarting(run.out, "choose Identify items").empty()) << run.out;
    for (const char* name : {"town", "npcmenu"})
        EXPECT_GT(PictureColours(Shot(name)), 16) << name;
}
} // namespace
