// The test client's quest verbs and the host's level commands against a hosted game: a talk to
// the elder opens with the speech list and the flags the host sends, the client's word that a
// speech was heard and the talk's end go out, and the host moves the player to a field, fills
// it, empties it and takes it to the next act.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "bot_fixture.h"

namespace
{
// A line that begins with the prefix.
bool sHasPrefix(const std::string& out, const std::string& prefix)
{
    return ("\n" + out).find("\n" + prefix) != std::string::npos;
}

// The lines that begin with one of the prefixes, in order.
std::vector<std::string> sLinesOf(const std::string& out, const std::vector<std::string>& prefixes)
{
    std::vector<std::string> lines;
    std::size_t at = 0;
    while (at < out.size())
    {
        const std::size_t end = std::min(out.find('\n', at), out.size());
        const std::string line = out.substr(at, end - at);
        for (const std::string& p : prefixes)
            if (line.rfind(p, 0) == 0)
            {
                lines.push_back(line);
                break;
            }
        at = end + 1;
    }
    return lines;
}

long sCount(const std::string& out, const std::string& line)
{
    const std::vector<std::string> lines = sLinesOf(out, {line});
    return static_cast<long>(std::count(lines.begin(), lines.end(), line));
}

// The event-state array of a game whose quests are all open but for those of the rows given.
std::string sStates(std::initializer_list<int> closedRows)
{
    std::string hex;
    for (int row = 0; row < 37; ++row)
        hex += std::find(closedRows.begin(), closedRows.end(), row) != closedRows.end() ? "00" : "01";
    return "eventstates " + hex;
}

TEST_F(BotGameTest, QuestVerbsTalkAndTheHostsLevelCommandsMoveFillAndClear)
{
    hostExtra_ = "--test-commands";
    StartHost();
    const std::vector<BotResult> bots =
        RunBots({{"Alba", "war",
                  "talk 155\nquestflags 7\nheard 155 0\nendtalk\nquests\nsignals\n"
                  "hosttest goto 2\nlevel 2\nhosttest populate\noperate 1\n"
                  "hosttest killall\nhosttest killall\nhosttest goto 40\nlevel 40\n"
                  "events\n",
                  ""}});
    const std::string& a = bots[0].out;
    ASSERT_EQ(bots[0].status, 0) << a;
    // The talk: the elder's menu, then the speech list and the flags that come with it.
    EXPECT_TRUE(sHasPrefix(a, "talking to NPC ")) << a;
    EXPECT_TRUE(sHasPrefix(a, "npctexts ")) << a;
    EXPECT_TRUE(sHasPrefix(a, "questflags 7")) << a;
    EXPECT_TRUE(sHasPrefix(a, "gameflags 7")) << a;
    EXPECT_TRUE(sHasPrefix(a, "heard 0 from unit ")) << a;
    EXPECT_TRUE(sHasPrefix(a, "endtalk ")) << a;
    // The level commands: a field of this act, all its rooms, every monster in it once.
    EXPECT_TRUE(HasLine(a, "host: goto 2")) << a;
    EXPECT_TRUE(HasLine(a, "on level 2")) << a;
    EXPECT_GT(Number(a, "host: populated "), 1) << a;
    EXPECT_TRUE(sHasPrefix(a, "operated ")) << a; // a casket of the field opens
    const long killed = Number(a, "host: killed ");
    EXPECT_GT(killed, 0) << a;
    EXPECT_TRUE(HasLine(a, "host: killed 0")) << "the second finds none alive\n" << a;
    // The next act's town, as its travel takes a player there.
    EXPECT_TRUE(HasLine(a, "act 1")) << a;
    EXPECT_TRUE(HasLine(a, "on level 40")) << a;
    const BotResult host = StopHost();
    EXPECT_EQ(host.status, 0) << host.out;
    EXPECT_GE(Number(host.out, "monsters killed: "), killed) << host.out;
}

class QuestGameTest : public BotGameTest
{
  protected:
    // A character that has played once (a loaded one, not a new one), with the quest flags of
    // the list set ("Q.F,...").
    std::string PlayedCharacter(const std::string& name, const std::string& flags)
    {
        const std::string file = dir_.file(name + ".vrs");
        const std::vector<BotResult> once = RunBots({{name, "war", "questflags 0\n", "--save " + file}});
        EXPECT_EQ(once[0].status, 0) << once[0].out;
        EXPECT_EQ(RunShell(MxtoolPath() + " char quests " + file + " " + flags), 0);
        return file;
    }
    // A fresh host whose quests write their trace to the file.
    std::string StartTracedHost()
    {
        const std::string trace = dir_.file("trace" + std::to_string(round_) + ".txt");
        hostExtra_ = "--test-commands --quest-trace " + trace;
        StartHost();
        return trace;
    }
};

// The first player's entry sets the game's quests up from its character: a quest it finished
// (flag 0 or 15) is closed for the game and marked so in the game's flags, a quest that is kept
// (quest 0) or only taken part in (flag 13) stays open. Every later player gets the same table
// and flags, and the start-up runs once.
TEST_F(QuestGameTest, TheFirstPlayersFinishedQuestsCloseThemForEveryPlayerOfTheGame)
{
    StartHost();
    const std::string alba = PlayedCharacter("Alba", "2.0,3.15,0.0,6.13");
    StopHost();
    const std::string trace = StartTracedHost();
    const std::vector<BotResult> bots =
        RunBots({{"Alba", "war",
                  "questflags 2\nquestflags 3\nquestflags 0\nquestflags 6\nevents\n" + StaysUntilGone("Brin"),
                  "--char " + alba},
                 {"Brin", "war", "see Alba 1500\nquestflags 2\nquestflags 3\nevents\n", ""}});
    const std::string &a = bots[0].out, &b = bots[1].out;
    ASSERT_EQ(bots[0].status, 0) << a;
    ASSERT_EQ(bots[1].status, 0) << b;
    // Rows 2 and 3 hold quests 2 and 3.
    const std::string states = sStates({2, 3});
    EXPECT_EQ(sLinesOf(a, {"eventstates "}), std::vector<std::string>{states}) << a;
    EXPECT_EQ(sLinesOf(b, {"eventstates "}), std::vector<std::string>{states}) << b;
    for (const std::string* out : {&a, &b})
    {
        EXPECT_TRUE(HasLine(*out, "gameflags 2 15")) << *out;
        EXPECT_TRUE(HasLine(*out, "gameflags 3 15")) << *out;
    }
    EXPECT_TRUE(HasLine(a, "questflags 2 0")) << a;
    EXPECT_TRUE(HasLine(a, "questflags 3 15")) << a;
    EXPECT_TRUE(HasLine(a, "gameflags 0")) << "a kept quest is never closed\n" << a;
    EXPECT_TRUE(HasLine(a, "gameflags 6")) << "taking part is not finishing\n" << a;
    EXPECT_TRUE(HasLine(b, "questflags 2")) << b;
    const BotResult host = StopHost();
    EXPECT_EQ(host.status, 0) << host.out;
    const std::string t = SlurpFile(trace);
    EXPECT_EQ(sLinesOf(t, {"startup "}),
              (std::vector<std::string>{"startup quest 1", "startup quest 8", "startup quest 18",
                                        "startup quest 22", "startup quest 31"}))
        << t;
}

// The elder's travel out of the first act: flags 0 and 13 of index 7 and the movie once, the
// act's townsfolk met (told at the next entry of the town), and a second travel that sets and
// plays nothing.
TEST_F(QuestGameTest, TheEldersTravelMarksTheActLeftOnceAndItsTownsfolkMet)
{
    StartHost();
    const std::string alba = PlayedCharacter("Alba", "6.0"); // the act's last quest done: he takes her
    StopHost();
    const std::string trace = StartTracedHost();
    const std::vector<BotResult> bots =
        RunBots({{"Alba", "war",
                  "talk 155\nnpcmenu 0\nlevel 40\nquestflags 7\nevents\nhosttest goto 1\nlevel 1\nevents\n"
                  "talk 155\nnpcmenu 0\nlevel 40\nquestflags 7\nevents\n",
                  "--char " + alba}});
    const std::string& a = bots[0].out;
    ASSERT_EQ(bots[0].status, 0) << a;
    EXPECT_EQ(sCount(a, "questflags 7 0 13"), 2) << a;
    EXPECT_EQ(sCount(a, "movie 2"), 1) << a;
    EXPECT_EQ(sLinesOf(a, {"movie ", "npcinfo "}),
              (std::vector<std::string>{"movie 2", "npcinfo 0 148 154 150 147 155 265"}))
        << a;
    EXPECT_EQ(sCount(a, "on level 40"), 2) << "the second talk takes her too\n" << a;
    const BotResult host = StopHost();
    EXPECT_EQ(host.status, 0) << host.out;
    const std::string t = SlurpFile(trace), id = std::to_string(OwnId(a));
    EXPECT_EQ(sCount(t, "flag " + id + " 7 0"), 1) << t;
    EXPECT_EQ(sCount(t, "flag " + id + " 7 13"), 1) << t;
}

// The quest log's answer: the default status of each quest whose status is not 0, at its flag
// index, and the game event only when quest 1 gives it a value.
TEST_F(QuestGameTest, TheQuestLogAnswersWithTheDefaultStatusOfEveryQuestShown)
{
    StartTracedHost();
    const std::vector<BotResult> bots = RunBots(
        {{"Alba", "war",
          // Nothing shown yet; quest 2 below its final state 4 shows its status, then at it 12.
          "questlog\nhosttest queststate 2 1 3\nquest 2 3\nquestlog\nhosttest queststate 2 4 3\nquest 2 12\n"
          // Taking part (flag 13) shows the status again.
          "hosttest questflag 2 13 1\nhosttest queststate 2 4 3\nquest 2 3\n"
          // Quest 20 (of the default status) shows at its flag index 22; quest 1's status brings
          // the game event.
          "hosttest queststate 20 6 7\nhosttest queststate 1 1 2\nquest 1 2\nquestlog\n"
          // A status of 0 leaves the quest out.
          "hosttest queststate 2 4 0\nquest 2 0\nquestlog\nquests\n",
          ""}});
    const std::string& a = bots[0].out;
    ASSERT_EQ(bots[0].status, 0) << a;
    EXPECT_EQ(sLinesOf(a, {"questlog ", "gameevent "}),
              (std::vector<std::string>{"questlog 0", "questlog 2 3", "questlog 1", "questlog 1 2", "questlog 2 3",
                                        "questlog 22 12", "gameevent 0 0 0", "questlog 3", "questlog 1 2",
                                        "questlog 22 12", "gameevent 0 0 0", "questlog 2"}))
        << a;
    // Quest 20 is of the third act: its state is not told to a player in the first.
    EXPECT_FALSE(sHasPrefix(a, "quest 20 ")) << a;
    EXPECT_TRUE(HasLine(a, "quest 2 detail 0 status 12 value 0")) << a;
    const BotResult host = StopHost();
    EXPECT_EQ(host.status, 0) << host.out;
}

// A client's word that it heard an NPC's speech is taken only in a talk with that NPC and for a
// string the talk offered; each other claim is dropped and counted.
TEST_F(QuestGameTest, ClaimsOfHeardSpeechOutsideAnOfferingTalkAreRefusedAndCounted)
{
    StartTracedHost();
    const std::vector<BotResult> bots =
        RunBots({{"Alba", "war",
                  "heard unit 999999 5\n"                       // no unit of that id
                  "heard 155 0\n"                               // the elder, but no talk with him
                  "hosttest monster 1 3 0\nspot 1\nheard 1 0\n" // a monster that is no NPC
                  "talk 155\nheard 155 9999\n"                  // a string he did not offer
                  "endtalk\nheard 155 0\n"                      // the talk is over
                  "questlog\n",
                  ""}});
    const std::string& a = bots[0].out;
    ASSERT_EQ(bots[0].status, 0) << a;
    const BotResult host = StopHost();
    EXPECT_EQ(host.status, 0) << host.out;
    EXPECT_EQ(Number(host.out, "quest claims refused: "), 5) << host.out;
    EXPECT_EQ(Number(host.out, "quest faults: "), 0) << host.out;
}
} // namespace
