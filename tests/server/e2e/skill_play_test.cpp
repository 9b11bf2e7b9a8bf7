// A character made at a level spends its skill points in a hosted game: each raise is the
// server's answer, a skill of another class is refused, and the points left travel home; out
// in the field it drinks a potion and reads its town portal scroll, and a portal opens beside it.
#include "bot_fixture.h"

namespace
{
TEST_F(BotGameTest, ALevelSixCharacterSpendsItsSkillPoints)
{
    const std::string file = dir_.file("Lvla.vrs");
    const ToolRun made = RunMxtool(dir_, "char new --level 6 Lvla ran " + file);
    ASSERT_EQ(made.status, 0) << made.err;
    const ToolRun dump = RunMxtool(dir_, "char dump " + file);
    ASSERT_EQ(dump.status, 0) << dump.err;
    for (const char* line : {"\nlevel 6\n", "stat 4 layer 0 value 25\n", "stat 5 layer 0 value 5\n"})
        EXPECT_NE(dump.out.find(line), std::string::npos) << line << "\n" << dump.out;

    StartHost();
    const std::string back = dir_.file("Back.vrs");
    auto bots = RunBots({{"Lvla", "ran", "learn PowerShot\nlearn PowerShot\nlearn KeenEye\nskills\n",
                          "--char " + file + " --save " + back}});
    const std::string& out = bots[0].out;
    ASSERT_TRUE(NoJoinRefused(bots));
    EXPECT_EQ(bots[0].status, 0) << out;
    for (const char* line : {"learn PowerShot -> level 1", "learn PowerShot -> level 2",
                             "learn KeenEye -> level 1", "skill 319 PowerShot 2", "skill 321 KeenEye 1",
                             "skills: 8, free points 2"}) // and the six every unit has
        EXPECT_TRUE(HasLine(out, line)) << line << "\n" << out;

    bots = RunBots({{"Lvla", "ran", "use hp1\nwaypoint 3\nlevel 3\nwait 25\nuse tsc\nportal\n",
                     "--char " + back + " --waypoints 1"}});
    EXPECT_EQ(bots[0].status, 0) << bots[0].out;
    for (const char* line : {"used hp1", "used tsc"})
        EXPECT_TRUE(HasLine(bots[0].out, line)) << line << "\n" << bots[0].out;
    EXPECT_NE(bots[0].out.find("\nportal "), std::string::npos) << bots[0].out;

    // Another class's skill: refused, and the bot says so and fails.
    bots = RunBots({{"Lvla", "ran", "learn ArcTouch\n", "--char " + back}});
    EXPECT_EQ(bots[0].status, 1) << bots[0].out;
    EXPECT_TRUE(HasLine(bots[0].out, "learn ArcTouch refused")) << bots[0].out;
    EXPECT_EQ(StopHost().status, 0);
}
// A skill that needs another is refused until that one is learned, whatever the points and the
// level; then it is raised.
TEST_F(BotGameTest, ASkillIsRaisedOnlyAfterTheSkillsItNeeds)
{
    const std::string file = dir_.file("Reqa.vrs");
    ASSERT_EQ(RunMxtool(dir_, "char new --level 30 Reqa ran " + file).status, 0);
    StartHost();
    auto bots = RunBots({{"Reqa", "ran", "learn PowerShot2\n", "--char " + file}});
    ASSERT_TRUE(NoJoinRefused(bots));
    EXPECT_EQ(bots[0].status, 1) << bots[0].out;
    EXPECT_TRUE(HasLine(bots[0].out, "learn PowerShot2 refused")) << bots[0].out;
    bots = RunBots({{"Reqa", "ran", "learn PowerShot\nlearn PowerShot2\n", "--char " + file}});
    EXPECT_EQ(bots[0].status, 0) << bots[0].out;
    EXPECT_TRUE(HasLine(bots[0].out, "learn PowerShot2 -> level 1")) << bots[0].out;
    EXPECT_EQ(StopHost().status, 0);
}

// Out in the field a scroll opens the way to town; the portal standing there in town takes the
// player back. With no portal in sight there is nothing to walk into.
TEST_F(BotGameTest, ATownPortalScrollTakesABotToTownAndBack)
{
    const std::string file = dir_.file("Tpa.vrs");
    ASSERT_EQ(RunMxtool(dir_, "char new --level 6 Tpa ran " + file).status, 0);
    StartHost();
    auto bots = RunBots({{"Tpa", "ran", "tp 50\n", "--char " + file}});
    ASSERT_TRUE(NoJoinRefused(bots));
    EXPECT_EQ(bots[0].status, 1) << bots[0].out;
    EXPECT_TRUE(HasLine(bots[0].out, "tp: no portal near")) << bots[0].out;

    bots = RunBots({{"Tpa", "ran", "waypoint 3\nlevel 3\nwait 25\ntp\nlevel 1\nwait 25\ntp\nlevel 3\n",
                     "--char " + file + " --waypoints 1"}});
    const std::string& out = bots[0].out;
    EXPECT_EQ(bots[0].status, 0) << out;
    const std::size_t read = out.find("tp: read tsc "), there = out.find("tp: level 3 to level 1 through portal "),
                      back = out.find("tp: level 1 to level 3 through portal ");
    ASSERT_NE(read, std::string::npos) << out;
    ASSERT_NE(there, std::string::npos) << out;
    ASSERT_NE(back, std::string::npos) << out;
    EXPECT_LT(there, back) << out;
    EXPECT_EQ(StopHost().status, 0);
}

// A new user's first casts: in town the skill is refused, in the field its mode starts.
TEST_F(BotGameTest, ASkillIsRefusedInTownAndStartsInTheField)
{
    const std::string file = dir_.file("Cast.vrs");
    ASSERT_EQ(RunMxtool(dir_, "char new --level 6 Cast ran " + file).status, 0);
    StartHost();
    const std::string back = dir_.file("CastBack.vrs");
    auto bots = RunBots(
        {{"Cast", "ran", "learn EmberArrow\ncast EmberArrow 6 2\n", "--char " + file + " --save " + back}});
    ASSERT_TRUE(NoJoinRefused(bots));
    EXPECT_EQ(bots[0].status, 1) << bots[0].out;
    EXPECT_TRUE(HasLine(bots[0].out, "cast EmberArrow refused")) << bots[0].out;

    bots =
        RunBots({{"Cast", "ran", "waypoint 3\nlevel 3\nwait 25\ncast EmberArrow 6 2\ncast EmberArrow 5 -3 left\n",
                  "--char " + back + " --waypoints 1"}});
    EXPECT_EQ(bots[0].status, 0) << bots[0].out;
    const std::string& field = bots[0].out;
    const std::size_t first = field.find("cast EmberArrow started");
    ASSERT_NE(first, std::string::npos) << field;
    EXPECT_NE(field.find("cast EmberArrow started", first + 1), std::string::npos) << "the left hand too\n"
                                                                                   << field;

    bots = RunBots({{"Cast", "ran", "cast ArcTouch nearest\n", "--char " + back}});
    EXPECT_EQ(bots[0].status, 1) << bots[0].out;
    EXPECT_TRUE(HasLine(bots[0].out, "cast ArcTouch: not held")) << bots[0].out;
    EXPECT_EQ(StopHost().status, 0);
}
} // namespace

namespace
{
// An elementalist of level 12 learns its higher spells and uses them in the field: its bolt,
// its ring, its mana shield and a teleport past the monsters all start.
TEST_F(BotGameTest, ALevelTwelveElementalistCastsItsSpellsInTheField)
{
    const std::string file = dir_.file("Ele.vrs");
    ASSERT_EQ(RunMxtool(dir_, "char new --level 12 Ele ele " + file).status, 0);
    StartHost();
    const std::string back = dir_.file("EleBack.vrs");
    auto bots = RunBots({{"Ele", "ele",
                          "learn FlameBolt\nlearn FlameRing\nlearn ElementalFocus\nlearn ManaShield\nlearn "
                          "Teleport\nskills\n",
                          "--char " + file + " --save " + back}});
    ASSERT_TRUE(NoJoinRefused(bots));
    EXPECT_EQ(bots[0].status, 0) << bots[0].out;
    for (const char* line :
         {"learn FlameRing -> level 1", "learn ManaShield -> level 1", "learn Teleport -> level 1"})
        EXPECT_TRUE(HasLine(bots[0].out, line)) << line << "\n" << bots[0].out;

    bots = RunBots({{"Ele", "ele",
                     "waypoint 3\nlevel 3\nwait 25\ncast FlameBolt 6 2\ncast FlameRing 2 2\ncast ManaShield 1 "
                     "1\ncast Teleport 6 3\nwhere\n",
                     "--char " + back + " --waypoints 1"}});
    EXPECT_EQ(bots[0].status, 0) << bots[0].out;
    for (const char* line :
         {"cast FlameBolt started", "cast FlameRing started", "cast ManaShield started", "cast Teleport started"})
        EXPECT_NE(bots[0].out.find(line), std::string::npos) << line << "\n" << bots[0].out;
    EXPECT_EQ(StopHost().status, 0);
}
} // namespace

namespace
{
// A shadowblade of level 12 learns its charge strike and a finisher, walks up to a monster in
// the field, strikes it for charges and releases them with the finisher.
TEST_F(BotGameTest, ALevelTwelveShadowbladeStrikesForChargesAndFinishesInTheField)
{
    const std::string file = dir_.file("Shd.vrs");
    ASSERT_EQ(RunMxtool(dir_, "char new --level 12 Shd shd " + file).status, 0);
    StartHost();
    const std::string back = dir_.file("ShdBack.vrs");
    auto bots = RunBots({{"Shd", "shd", "learn TwinStrike\nlearn EmberFist\nlearn ComboFinish\nskills\n",
                          "--char " + file + " --save " + back}});
    ASSERT_TRUE(NoJoinRefused(bots));
    EXPECT_EQ(bots[0].status, 0) << bots[0].out;
    for (const char* line : {"learn EmberFist -> level 1", "learn ComboFinish -> level 1"})
        EXPECT_TRUE(HasLine(bots[0].out, line)) << line << "\n" << bots[0].out;

    bots =
        RunBots({{"Shd", "shd",
                  "waypoint 3\nlevel 3\nwait 50\nmonsters 40\nattack nearest 1500\ncast EmberFist nearest\ncast "
                  "EmberFist nearest\ncast ComboFinish nearest\n",
                  "--char " + back + " --waypoints 1"}});
    EXPECT_EQ(bots[0].status, 0) << bots[0].out;
    for (const char* line : {"cast EmberFist started", "cast ComboFinish started"})
        EXPECT_NE(bots[0].out.find(line), std::string::npos) << line << "\n" << bots[0].out;
    EXPECT_EQ(StopHost().status, 0);
}
} // namespace

namespace
{
// A ranger of level 12 learns its line, chain and pierce shots and shoots them at the monsters
// of the field with its starting bow and arrows.
TEST_F(BotGameTest, ALevelTwelveRangerShootsLinesAndChainsInTheField)
{
    const std::string file = dir_.file("Rng.vrs");
    ASSERT_EQ(RunMxtool(dir_, "char new --level 12 Rng rng " + file).status, 0);
    StartHost();
    const std::string back = dir_.file("RngBack.vrs");
    auto bots =
        RunBots({{"Rng", "rng", "learn PowerShot\nlearn SplitShot\nlearn ChainShot\nlearn PierceShot\nskills\n",
                  "--char " + file + " --save " + back}});
    ASSERT_TRUE(NoJoinRefused(bots));
    EXPECT_EQ(bots[0].status, 0) << bots[0].out;
    for (const char* line :
         {"learn SplitShot -> level 1", "learn ChainShot -> level 1", "learn PierceShot -> level 1"})
        EXPECT_TRUE(HasLine(bots[0].out, line)) << line << "\n" << bots[0].out;

    bots = RunBots({{"Rng", "rng",
                     "waypoint 3\nlevel 3\nwait 50\nmonsters 40\ncast SplitShot nearest\ncast ChainShot "
                     "nearest\ncast PierceShot nearest\n",
                     "--char " + back + " --waypoints 1"}});
    EXPECT_EQ(bots[0].status, 0) << bots[0].out;
    for (const char* line : {"cast SplitShot started", "cast ChainShot started", "cast PierceShot started"})
        EXPECT_NE(bots[0].out.find(line), std::string::npos) << line << "\n" << bots[0].out;
    EXPECT_EQ(StopHost().status, 0);
}
} // namespace

namespace
{
// A berserker of level 12 learns its frenzy, rampage and battle roar and uses them on the
// monsters of the field. The roar comes last: a player whose skill delay runs takes no
// command for far longer than the delay.
TEST_F(BotGameTest, ALevelTwelveBerserkerRoarsAndRampagesInTheField)
{
    const std::string file = dir_.file("Brs.vrs");
    ASSERT_EQ(RunMxtool(dir_, "char new --level 12 Brs brs " + file).status, 0);
    StartHost();
    const std::string back = dir_.file("BrsBack.vrs");
    auto bots = RunBots({{"Brs", "brs", "learn Cleave\nlearn Frenzy\nlearn Rampage\nlearn BattleRoar\nskills\n",
                          "--char " + file + " --save " + back}});
    ASSERT_TRUE(NoJoinRefused(bots));
    EXPECT_EQ(bots[0].status, 0) << bots[0].out;
    for (const char* line : {"learn Frenzy -> level 1", "learn Rampage -> level 1", "learn BattleRoar -> level 1"})
        EXPECT_TRUE(HasLine(bots[0].out, line)) << line << "\n" << bots[0].out;

    bots = RunBots({{"Brs", "brs",
                     "waypoint 3\nlevel 3\nwait 50\nmonsters 40\nattack nearest 1500\ncast Rampage nearest\ncast "
                     "Frenzy nearest\ncast BattleRoar 1 1\n",
                     "--char " + back + " --waypoints 1"}});
    EXPECT_EQ(bots[0].status, 0) << bots[0].out;
    for (const char* line : {"cast BattleRoar started", "cast Rampage started", "cast Frenzy started"})
        EXPECT_NE(bots[0].out.find(line), std::string::npos) << line << "\n" << bots[0].out;
    EXPECT_EQ(StopHost().status, 0);
}
} // namespace
