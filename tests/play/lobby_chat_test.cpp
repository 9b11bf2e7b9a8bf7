// Two players in the online lobby of the test service, each a `mxtool play` of the real
// program that logs on from its launch settings: they meet in one channel, talk, whisper and
// reply, one ignores the other, and a line holding the typed password never leaves the program.
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "support/background_run.h"
#include "support/temp_dir.h"
#include "support/tool_run.h"

namespace
{
// Loads a play script from tests/play under MX_SOURCE_DIR, or under the working folder when that
// is not set. A script that cannot be opened comes back as empty text and raises no error here.
std::string Script(const std::string& name)
{
    const char* source = std::getenv("MX_SOURCE_DIR");
    std::ifstream in(std::string(source ? source : ".") + "/tests/play/" + name);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Opens the path afresh on every call, so a caller that polls a growing log sees what has been
// written so far. A file that does not exist yet reads as empty text, which simply matches
// nothing.
std::string ReadFile(const std::string& path)
{
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Matches a whole line, not a part of one: the newline on both sides keeps "channel Morvex II
// request 0" from matching "channel Morvex II Help request 0". The very first line of the output,
// or a last one without its newline, is therefore not found.
bool Has(const std::string& out, const std::string& line)
{
    return out.find("\n" + line + "\n") != std::string::npos;
}

class LobbyTwoPlayers : public testing::Test
{
  protected:
    // Returns void because the fatal ASSERT_TRUE inside needs it. The name in who keys the script,
    // data and config paths, so two players in one test need different ones.
    void Start(BackgroundRun* run, const std::string& who, const std::string& script, const std::string& account,
               const std::string& password, const std::string& character, int port)
    {
        // The temporary stream closes at the end of this statement, so the script is complete on
        // disk before the program starts.
        std::ofstream(dir_.file(who + ".play")) << script;
        // Separate data and config folders keep the two programs from sharing saves or settings.
        // The password travels in the environment, the account and character as launch settings
        // after the "--".
        ASSERT_TRUE(run->Start(
            dir_, who,
            "XDG_DATA_HOME=" + dir_.file(who + "/data") + " XDG_CONFIG_HOME=" + dir_.file(who + "/config") +
                " MX_ONLINE_ADDRESS=127.0.0.1:" + std::to_string(port) + " MX_ONLINE_PASSWORD=" + password + " " +
                MxtoolPath() + " play " + dir_.file(who + ".play") + " --seconds 200 -- -multiplayer -account " +
                account + " -name " + character + " -w -ns"));
    }
    // A member of the fixture, so it outlives the BackgroundRun locals of the test body, whose
    // files lie in it.
    TempDir dir_;
};

TEST_F(LobbyTwoPlayers, TalkWhisperReplyIgnoreAndThePasswordGuard)
{
    std::ofstream(dir_.file("accounts.txt")) << "Rowan srp-password=Ember7\nWren srp-password=Birch8\n";
    BackgroundRun service;
    ASSERT_TRUE(service.Start(dir_, "service",
                              MxtoolPath() + " online serve 0 --logon-type 1 --seconds 240 --accounts " +
                                  dir_.file("accounts.txt") + " --journal " + dir_.file("journal.txt")));
    // The service is given port 0, so the port the clients need is known only from here. Stop in
    // the failure message runs only when the assertion fails.
    const int port = service.AwaitListening();
    ASSERT_GT(port, 0) << service.Stop();
    BackgroundRun a, b;
    Start(&a, "a", Script("lobby_chat_a.play"), "Rowan", "Ember7", "Ash", port);
    // The second comes once the first is in the channel, so that the first sees it join.
    bool inChannel = false;
    // Waits at most 1200 x 50 ms, about 60 seconds, and gives up early once the first player's
    // status is no longer negative, since an ended program will not enter the channel.
    for (int i = 0; i < 1200 && !inChannel && a.Status() < 0; ++i)
    {
        inChannel = ReadFile(a.out).find("lobby mode chat") != std::string::npos;
        if (!inChannel)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    if (!inChannel)
    {
        // FAIL returns from the test, so both runs are stopped first and the player's output is
        // kept for the message.
        const std::string out = a.Stop();
        service.Stop();
        FAIL() << out;
    }
    Start(&b, "b", Script("lobby_chat_b.play"), "Wren", "Birch8", "Bay", port);
    // Both players are waited for before the service stops, as it has to carry their talk and the
    // leave notice up to the end.
    const std::string bOut = b.Wait(), aOut = a.Wait();
    service.Stop();
    const std::string journal = ReadFile(dir_.file("journal.txt"));
    ASSERT_EQ(a.Status(), 0) << aOut << "\n---- b\n" << bOut << "\n---- journal\n" << journal;
    ASSERT_EQ(b.Status(), 0) << bOut << "\n---- a\n" << aOut;

    EXPECT_TRUE(Has(aOut, "lobby mode chat channel Morvex II request 0")) << aOut;
    // The colours: notices 5, talk 0 (a user without rank), whispers 2.
    EXPECT_TRUE(Has(aOut, "chat 5 Bay has joined the channel.")) << aOut;
    EXPECT_TRUE(Has(aOut, "chat 0 <Bay> hello Ash")) << aOut;
    // A whisper names the character first and the account after the star: Bay is the character of
    // account Wren.
    EXPECT_TRUE(Has(aOut, "chat 2 Bay (*Wren) whispers: psst")) << aOut;
    EXPECT_TRUE(Has(bOut, "chat 2 Ash (*Rowan) whispers: got it")) << bOut;
    // Ignored: the last line of the other is not shown, its leaving is.
    EXPECT_TRUE(Has(bOut, "chat 0 <Bay> you cannot hear this")) << bOut;
    // Searches for the bare words, not a whole line, so the text fails the test in whatever form
    // it was logged.
    EXPECT_EQ(aOut.find("you cannot hear this"), std::string::npos) << aOut;
    EXPECT_TRUE(Has(aOut, "chat 5 Bay has left the channel.")) << aOut;
    // The password's line never reached the service; the lines around it did.
    EXPECT_NE(journal.find("chat-command talk"), std::string::npos) << journal;
    // The journal holds talk as hex, so the search is for hex digits. The check before it matters:
    // an empty journal would pass this one alone.
    EXPECT_EQ(journal.find("456d62657237"), std::string::npos) << "the password's bytes\n" << journal;
    EXPECT_EQ(aOut.find("my word is"), std::string::npos) << aOut;
}

// One player is enough here, as the service itself sends the hostile events. The script has to
// reach its end with status 0, and a line typed meanwhile has to arrive.
TEST_F(LobbyTwoPlayers, AFloodOfHostileChatEventsNeitherCrashesNorHangsTheLobby)
{
    std::ofstream(dir_.file("accounts.txt")) << "Rowan srp-password=Ember7\n";
    BackgroundRun service;
    ASSERT_TRUE(service.Start(dir_, "service",
                              MxtoolPath() +
                                  " online serve 0 --logon-type 1 --seconds 120 --hostile chat --accounts " +
                                  dir_.file("accounts.txt") + " --journal " + dir_.file("journal.txt")));
    const int port = service.AwaitListening();
    ASSERT_GT(port, 0) << service.Stop();
    BackgroundRun a;
    Start(&a, "a", Script("lobby_chat_hostile.play"), "Rowan", "Ember7", "Ash", port);
    const std::string out = a.Wait();
    service.Stop();
    ASSERT_EQ(a.Status(), 0) << out;
    // The trailing space leaves the channel open: any name after "chat" will do.
    EXPECT_NE(out.find("\nlobby mode chat "), std::string::npos) << out;
    // The line typed under the flood reached the service.
    EXPECT_NE(ReadFile(dir_.file("journal.txt")).find("chat-command talk hex=7374696c6c20747970696e6700"),
              std::string::npos);
}

TEST_F(LobbyTwoPlayers, TheChannelScreenJoinsTheOneTypedAndQuitGoesToTheLauncher)
{
    std::ofstream(dir_.file("accounts.txt")) << "Rowan srp-password=Ember7\n";
    BackgroundRun service;
    ASSERT_TRUE(service.Start(dir_, "service",
                              MxtoolPath() + " online serve 0 --logon-type 1 --seconds 120 --accounts " +
                                  dir_.file("accounts.txt") + " --journal " + dir_.file("journal.txt")));
    const int port = service.AwaitListening();
    ASSERT_GT(port, 0) << service.Stop();
    BackgroundRun a;
    Start(&a, "a", Script("lobby_channel.play"), "Rowan", "Ember7", "Ash", port);
    const std::string out = a.Wait();
    service.Stop();
    ASSERT_EQ(a.Status(), 0) << out;
    // The full line tells the typed channel from plain "Morvex II", the one the two-player test
    // sees.
    EXPECT_TRUE(Has(out, "lobby mode chat channel Morvex II Help request 0")) << out;
    EXPECT_TRUE(Has(out, "module launcher")) << out;
    EXPECT_NE(ReadFile(dir_.file("journal.txt")).find("channel-list answered"), std::string::npos);
}

// The realm has to listen before the online service starts, because its port is part of that
// service's command line. The outcome is read from the realm's own journal.
TEST_F(LobbyTwoPlayers, ARealmCharacterLogsOnToTheRealmAndSeesItsMessageOfTheDay)
{
    std::ofstream(dir_.file("accounts.txt")) << "Rowan srp-password=Ember7\n";
    // The account and character here have to agree with the launch settings below and with the
    // names looked for in the journal.
    std::ofstream(dir_.file("chars.txt")) << "Rowan Ash 1 32 5\n";
    BackgroundRun realm, service;
    ASSERT_TRUE(realm.Start(dir_, "realm",
                            MxtoolPath() + " realm serve 0 --store " + dir_.file("chars.txt") + " --journal " +
                                dir_.file("realm_journal.txt")));
    const int realmPort = realm.AwaitListening();
    ASSERT_GT(realmPort, 0) << realm.Stop();
    ASSERT_TRUE(service.Start(
        dir_, "service",
        MxtoolPath() + " online serve 0 --logon-type 1 --seconds 120 --accounts " + dir_.file("accounts.txt") +
            " --realm Alpha=127.0.0.1:" + std::to_string(realmPort) + " --journal " + dir_.file("journal.txt")));
    const int port = service.AwaitListening();
    ASSERT_GT(port, 0) << service.Stop() << realm.Stop();
    BackgroundRun a;
    std::ofstream(dir_.file("a.play")) << Script("lobby_realm.play");
    // Started without the Start helper, whose command line has no place for -realm. The name Alpha
    // has to be the one the service was given with --realm.
    ASSERT_TRUE(a.Start(dir_, "a",
                        "XDG_DATA_HOME=" + dir_.file("a/data") + " XDG_CONFIG_HOME=" + dir_.file("a/config") +
                            " MX_ONLINE_ADDRESS=127.0.0.1:" + std::to_string(port) +
                            " MX_ONLINE_PASSWORD=Ember7 " + MxtoolPath() + " play " + dir_.file("a.play") +
                            " --seconds 200 -- -multiplayer -account Rowan -name Ash -realm Alpha -w -ns"));
    const std::string out = a.Wait();
    service.Stop();
    // Stopped before its journal is read, so the checks look at a finished file.
    realm.Stop();
    ASSERT_EQ(a.Status(), 0) << out;
    const std::string journal = ReadFile(dir_.file("realm_journal.txt"));
    EXPECT_NE(journal.find("char-logon account=Rowan name=Ash status=0"), std::string::npos) << journal;
    EXPECT_NE(journal.find("motd account=Rowan"), std::string::npos) << journal;
}
} // namespace
