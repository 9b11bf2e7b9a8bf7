// The court of the seals and the forge in a hosted game: a bot in the court opens the five seals,
// the three guardians rise at theirs, their deaths and the fifth seal bring the boss, and its
// death credits the bot, whom the elder then sends on to the last act (an expansion game, the
// host's default); at the forge the placed stone opens it and only the hammer held in hand
// breaks it. The host's "#a4object" and "#a4give" put the objects and items where the bot is.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "bot_fixture.h"

namespace
{
long sCount(const std::string& text, const std::string& line)
{
    long n = 0;
    std::size_t at = 0;
    while (at < text.size())
    {
        const std::size_t end = std::min(text.find('\n', at), text.size());
        n += text.compare(at, end - at, line) == 0;
        at = end + 1;
    }
    return n;
}

bool sHasPrefix(const std::string& out, const std::string& prefix)
{
    return ("\n" + out).find("\n" + prefix) != std::string::npos;
}

class Act4PlayTest : public BotGameTest
{
  protected:
    std::string StartTracedHost()
    {
        const std::string trace = dir_.file("trace" + std::to_string(round_) + ".txt");
        hostExtra_ = "--test-commands --quest-trace " + trace;
        StartHost();
        return trace;
    }
};

TEST_F(Act4PlayTest, FiveSealsRaiseTheGuardiansAndTheBossWhoseDeathCreditsThePlayer)
{
    const std::string trace = StartTracedHost();
    const std::vector<BotResult> bots =
        RunBots({{"Alba", "war",
                  "hosttest goto 108\nlevel 108\nhosttest a4object 255 0 8\n"
                  "hosttest a4object 392 4 0\nhosttest a4object 393 -4 0\nhosttest a4object 394 0 4\n"
                  "hosttest a4object 395 0 -4\nhosttest a4object 396 4 4\n"
                  // Any order: a guardian seal first.
                  "operate 396\noperate 393\noperate 392\noperate 394\noperate 395\nwait 100\n"
                  "hosttest killall\nwait 500\nhosttest killall\nwait 25\n"
                  // The expansion's way on: the elder's closing word opens the portal to the last act.
                  "hosttest goto 103\nlevel 103\nhosttest monster 367\ntalk 367\nheard 367 20000\nendtalk\n"
                  "operate 566 200\nlevel 109\n",
                  ""}});
    const std::string& a = bots[0].out;
    // The portal takes the bot away rather than changing its mode: the one step the bot counts
    // as failed is that operate.
    EXPECT_TRUE(sHasPrefix(a, "npctext 20000 ")) << a;
    EXPECT_EQ(sCount(a, "on level 109"), 1) << a;
    const std::string refused = "\noperate: object ";
    std::size_t refusals = 0;
    for (std::size_t at = a.find(refused); at != std::string::npos; at = a.find(refused, at + 1))
    {
        ++refusals;
        EXPECT_EQ(a.compare(a.find(" class ", at), 27, " class 566 stayed in mode 0"), 0) << a;
    }
    EXPECT_EQ(refusals, 1u) << a;
    const BotResult host = StopHost();
    EXPECT_EQ(host.status, 0) << host.out;
    const std::string t = SlurpFile(trace);
    for (int seal = 392; seal <= 396; ++seal)
        EXPECT_EQ(sCount(t, "seal " + std::to_string(seal) + " open"), 1) << t;
    for (int g = 1; g <= 3; ++g)
        EXPECT_EQ(sCount(t, "guardian " + std::to_string(g) + " raised"), 1) << t;
    EXPECT_EQ(sCount(t, "spawn 1 243 level 108"), 1) << "one boss, after the fifth seal\n" << t;
    EXPECT_LT(t.find("seal 395 open"), t.find("spawn 1 243 level 108")) << t;
    EXPECT_NE(t.find("quest 23 state 0 status 13"), std::string::npos) << t;
    // The boss's death credits the bot that killed it (the credit is not sent until its next talk).
    EXPECT_EQ(sCount(t, "flag " + std::to_string(OwnId(a)) + " 26 13"), 1) << t;
    EXPECT_EQ(sCount(t, "flag " + std::to_string(OwnId(a)) + " 26 0"), 1) << t;
    EXPECT_EQ(sCount(t, "portal 103 109"), 1) << t;
    EXPECT_EQ(sCount(t, "flag " + std::to_string(OwnId(a)) + " 28 0"), 1) << t;
    EXPECT_NE(host.out.find("quest faults: 0"), std::string::npos) << host.out;
}

TEST_F(Act4PlayTest, TheForgeBreaksUnderThreeStrikesOfTheHeldHammerOnly)
{
    const std::string trace = StartTracedHost();
    const std::vector<BotResult> bots =
        RunBots({{"Alba", "war",
                  "hosttest goto 108\nlevel 108\nhosttest a4object 376 3 0\nhosttest a4give mss\noperate 376\n"
                  // The hammer in the bag: the forge takes no strike.
                  "hosttest a4give hfh\noperate 376 150\n"
                  // In hand: three strikes break it.
                  "hosttest a4give hfh hand\noperate 376\nquest 24 13\nwait 150\n",
                  ""}});
    const std::string& a = bots[0].out;
    EXPECT_EQ(sCount(a, "host: a4give hfh hand"), 1) << a;
    // The one refused step is the strike with the hammer in the bag.
    const std::string forge = a.substr(a.find("host: a4object 376 ") + 19);
    const std::string id = forge.substr(0, forge.find('\n'));
    EXPECT_EQ(sCount(a, "operate: object " + id + " class 376 stayed in mode 1"), 1) << a;
    EXPECT_TRUE(sHasPrefix(a, "operated " + id + " mode 3") || sHasPrefix(a, "operated " + id + " mode 4")) << a;
    EXPECT_TRUE(sHasPrefix(a, "quest 24 ")) << a;
    const BotResult host = StopHost();
    EXPECT_EQ(host.status, 0) << host.out;
    const std::string t = SlurpFile(trace);
    EXPECT_EQ(sCount(t, "forge opened"), 1) << t;
    EXPECT_EQ(sCount(t, "forge strike 1"), 1) << t;
    EXPECT_EQ(sCount(t, "forge strike 2"), 1) << t;
    EXPECT_EQ(sCount(t, "forge broken"), 1) << t;
    EXPECT_LT(t.find("forge strike 2"), t.find("forge broken")) << t;
    EXPECT_NE(t.find("quest 24 state 4 status 13"), std::string::npos) << t;
    // Four waves of the reward, one credited player.
    for (int wave = 4; wave >= 1; --wave)
        EXPECT_EQ(sCount(t, "forge wave " + std::to_string(wave) + " drops 1"), 1) << t;
}
} // namespace
