// The quests of the third act played by bots against a hosted game: the scholar's tome fetched
// from its lectern and handed in completes the players of the act at that moment, and no one
// elsewhere; a unique of the act's field is claimed and drops the jade figurine, which the
// boatman trades for the golden bird and the scholar for his reward, while a player without the
// figurine is refused the trade however he claims it; a chest of the flail's parts gives each
// player one and the healer explains it once.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "bot_fixture.h"

namespace
{
class Act3GameTest : public BotGameTest
{
  protected:
    static long Count(const std::string& out, const std::string& line)
    {
        long n = 0;
        for (const std::string& l : OutLines(out))
            n += l == line;
        return n;
    }
    std::string StartTracedHost()
    {
        const std::string trace = dir_.file("trace" + std::to_string(round_) + ".txt");
        hostExtra_ = "--test-commands --quest-trace " + trace;
        StartHost();
        return trace;
    }
};

// The passage into the act, which the quest log asks of every act 3 quest.
const std::string kArrived = "hosttest questflag 15 0 1\n";

// Alba opens the quest (the city, level 79), takes it from the scholar (254), fetches the tome
// from the lectern (345) and hands it in while Brin stands in the act's town and Cara in the
// second act's: Alba and Brin are completed (flags 13, 0 and the reward's 1, then the reward),
// Cara is marked as having had no part (14).
TEST_F(Act3GameTest, TheBookHandedInCompletesThePlayersOfTheActAtThatMoment)
{
    const std::string trace = StartTracedHost();
    const std::string waitsForAlba = "say ready\nawait Alba 6000 done\nquestlog\n";
    const std::vector<BotResult> bots = RunBots(
        {{"Alba", "war",
          "hosttest goto 75\nlevel 75\nhosttest goto 79\nlevel 79\nhosttest goto 75\nlevel 75\n" + kArrived +
              "talk 254\nheard 254 549\nendtalk\noperate 345\npickup bbb\nhas bbb\n"
              "await Brin 3000 ready\nawait Cara 3000 ready\n"
              "talk 254\nheard 254 564\nendtalk\nhasnot bbb\nquestlog\nsay done\ngone Brin 3000\ngone Cara 3000\n",
          ""},
         {"Brin", "war", "hosttest goto 75\nlevel 75\n" + kArrived + waitsForAlba, ""},
         {"Cara", "war", "hosttest goto 40\nlevel 40\n" + kArrived + waitsForAlba, ""}});
    const std::string &a = bots[0].out, &b = bots[1].out, &c = bots[2].out;
    ASSERT_EQ(bots[0].status, 0) << a;
    ASSERT_EQ(bots[1].status, 0) << b;
    ASSERT_EQ(bots[2].status, 0) << c;
    EXPECT_TRUE(HasLine(a, "npctext 549 0")) << "the scholar hands the quest out once it is open\n" << a;
    EXPECT_TRUE(HasLine(a, "npctext 564 0")) << "and takes the tome once it is carried\n" << a;
    // Finished in this game by the hand-in (13) for both in the act; finished elsewhere (12).
    EXPECT_TRUE(HasLine(a, "questlog 17 13")) << a;
    EXPECT_TRUE(HasLine(b, "questlog 17 13")) << b;
    EXPECT_TRUE(HasLine(c, "questlog 17 12")) << c;
    const BotResult host = StopHost();
    EXPECT_EQ(host.status, 0) << host.out;
    EXPECT_TRUE(HasLine(host.out, "quest faults: 0")) << host.out;
    const std::string t = SlurpFile(trace);
    const std::string ia = std::to_string(OwnId(a)), ib = std::to_string(OwnId(b)), ic = std::to_string(OwnId(c));
    for (const std::string& id : {ia, ib})
        for (const char* f : {" 17 0", " 17 1", " 17 13"})
            EXPECT_EQ(Count(t, "flag " + id + f), 1) << id << f << "\n" << t;
    EXPECT_EQ(Count(t, "flag " + ic + " 17 14"), 1) << t;
    EXPECT_EQ(Count(t, "flag " + ic + " 17 0"), 0) << t;
    EXPECT_EQ(Count(t, "flag " + ic + " 17 13"), 0) << t;
    EXPECT_EQ(Count(t, "quest 15 state 5 status 13 detail 0"), 1) << t;
}
// Alba calls up a unique in the jungle (level 76) and clears the level: the claimed unique
// drops "j34 ". In town the boatman (264) trades it for "g34 ", the scholar (254) takes that
// and on the next talk gives "xyz " and completes the quest. Brin, without the figurine, claims
// the boatman's trade (after Alba's) once without a talk and once in a talk that did not offer
// it: both are refused and he is given nothing.
TEST_F(Act3GameTest, TheClaimedUniquesFigurineIsTradedTwiceInTownAndOnlyByItsCarrier)
{
    const std::string trace = StartTracedHost();
    const std::vector<BotResult> bots = RunBots(
        {{"Alba", "war",
          "hosttest goto 75\nlevel 75\nhosttest goto 76\nlevel 76\nhosttest monster 0 unique\nwait 20\n"
          "hosttest killall\npickup j34\nhosttest goto 75\nlevel 75\n"
          "talk 264\nheard 264 529\nendtalk\nhas g34\nhasnot j34\n"
          "talk 254\nheard 254 534\nendtalk\nhasnot g34\ntalk 254\nheard 254 538\nendtalk\nhas xyz\n" +
              kArrived + "questlog\nsay done\ngone Brin 3000\n",
          ""},
         {"Brin", "war",
          "hosttest goto 75\nlevel 75\nawait Alba 6000 done\nheard 264 529\ntalk 264\nheard 264 529\nendtalk\n"
          "hasnot g34\nhasnot xyz\n",
          ""}});
    const std::string &a = bots[0].out, &b = bots[1].out;
    ASSERT_EQ(bots[0].status, 0) << a;
    ASSERT_EQ(bots[1].status, 0) << b;
    EXPECT_TRUE(HasLine(a, "npctext 529 0")) << a;
    EXPECT_TRUE(HasLine(a, "npctext 534 0")) << a;
    EXPECT_TRUE(HasLine(a, "npctext 538 0")) << "the reward on the talk after the hand-in\n" << a;
    EXPECT_TRUE(HasLine(a, "questlog 20 13")) << a;
    for (const char* offer : {"npctext 529 0", "npctext 534 0", "npctext 538 0"})
        EXPECT_FALSE(HasLine(b, offer)) << "the boatman offers nothing without the figurine\n" << b;
    const BotResult host = StopHost();
    EXPECT_EQ(host.status, 0) << host.out;
    EXPECT_GE(Number(host.out, "quest claims refused: "), 2) << host.out;
    EXPECT_TRUE(HasLine(host.out, "quest faults: 0")) << host.out;
    const std::string t = SlurpFile(trace);
    EXPECT_EQ(Count(t, "quest 18 state 3 status 1 detail 0"), 1) << "one exchange\n" << t;
    const std::string ia = std::to_string(OwnId(a)), ib = std::to_string(OwnId(b));
    for (const char* f : {" 20 1", " 20 0", " 20 13", " 20 5"})
        EXPECT_EQ(Count(t, "flag " + ia + f), 1) << f << "\n" << t;
    EXPECT_EQ(t.find("flag " + ib + " 20 "), std::string::npos) << t;
}
// The four parts: the healer (245) hands the quest out once it is open (level 77), the eye's
// chest (347) drops one eye for each player of the game who needs one, its pickup tells the
// carrier code 2, and the healer explains the eye once (kind 1), then only reminds (kind 2).
TEST_F(Act3GameTest, APartsChestGivesEachPlayerAPartAndTheHealerExplainsItOnce)
{
    StartTracedHost();
    const std::vector<BotResult> bots = RunBots(
        {{"Alba", "war",
          "hosttest goto 75\nlevel 75\nhosttest goto 77\nlevel 77\nhosttest goto 75\nlevel 75\n" + kArrived +
              "talk 245\nheard 245 543\nendtalk\nawait Brin 3000 ready\noperate 347\npickup qey\nquest 16 2\n"
              "talk 245\nheard 245 545\nendtalk\ntalk 245\nendtalk\nquestlog\nsay done\ngone Brin 3000\n",
          ""},
         {"Brin", "war", "hosttest goto 75\nlevel 75\nsay ready\nawait Alba 6000 done\n", ""}});
    const std::string &a = bots[0].out, &b = bots[1].out;
    ASSERT_EQ(bots[0].status, 0) << a;
    ASSERT_EQ(bots[1].status, 0) << b;
    EXPECT_TRUE(HasLine(a, "npctext 543 0")) << a;
    long eyes = 0;
    for (const std::string& line : OutLines(a))
        eyes += line.rfind("floor item ", 0) == 0 && line.find(" qey at ") != std::string::npos;
    EXPECT_GE(eyes, 2) << "one eye for each of the two\n" << a;
    EXPECT_EQ(Count(a, "npctext 545 0"), 1) << a;
    EXPECT_EQ(Count(a, "npctext 545 2"), 1) << a;
    EXPECT_TRUE(HasLine(a, "questlog 18 2")) << a;
    const BotResult host = StopHost();
    EXPECT_EQ(host.status, 0) << host.out;
    EXPECT_TRUE(HasLine(host.out, "quest faults: 0")) << host.out;
}
} // namespace
