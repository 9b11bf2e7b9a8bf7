// The online road through the real program's screens against our test service on loopback: a
// new account made through the terms and the new-account screen, two wrong passwords with the
// service's refusal and the hint, the next run's logon with the name remembered; Cancel on the
// connecting pop-up of a service that never answers, and a service that cannot be reached.
#include <gtest/gtest.h>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "play/picture.h"
#include "support/background_run.h"
#include "support/temp_dir.h"
#include "support/tool_run.h"

namespace
{
// A loopback port that takes connections into its backlog and never says a word.
class SilentLoopbackPort
{
  public:
    SilentLoopbackPort()
    {
        fd_ = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t n = sizeof a;
        if (fd_ >= 0 && bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 && listen(fd_, 8) == 0 &&
            getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &n) == 0)
            port_ = ntohs(a.sin_port);
    }
    ~SilentLoopbackPort()
    {
        if (fd_ >= 0)
            close(fd_);
    }
    SilentLoopbackPort(const SilentLoopbackPort&) = delete;
    SilentLoopbackPort& operator=(const SilentLoopbackPort&) = delete;
    int port() const { return port_; }

  private:
    int fd_ = -1;
    int port_ = -1;
};

// Ends a program started in the background when the test leaves, also on a failed assertion.
struct StopAtEnd
{
    BackgroundRun& run;
    ~StopAtEnd()
    {
        if (!run.pid.empty())
            run.Stop();
    }
};

class OnlineRoad : public testing::Test
{
  protected:
    void SetUp() override
    {
        shots_ = PlayShotsFolder(testing::UnitTest::GetInstance()->current_test_info()->name());
    }
    static std::string Script(const std::string& name)
    {
        const char* source = std::getenv("MX_SOURCE_DIR");
        std::ifstream in(std::string(source ? source : ".") + "/tests/play/" + name);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
    // One run of the program with the user folders of WHO, against the service at PORT.
    ToolRun Play(const std::string& who, const std::string& script, int port)
    {
        const std::string path = dir_.file(who + "-" + script);
        std::ofstream(path) << Script(script);
        BackgroundRun run;
        ToolRun result{-1, "", ""};
        if (!run.Start(dir_, who + "-" + script + ".out",
                       "MX_ONLINE_ADDRESS=127.0.0.1:" + std::to_string(port) +
                           " XDG_DATA_HOME=" + dir_.file(who + "/data") +
                           " XDG_CONFIG_HOME=" + dir_.file(who + "/config") + " " + MxtoolPath() + " play " +
                           path + " --shots " + shots_ + "/" + who + " --seconds 120 -- -w -ns </dev/null"))
            return result;
        result.out = run.Wait();
        result.status = run.Status();
        return result;
    }
    TempDir dir_;
    std::string shots_;
};

// The lines of the `online` verb, in order.
std::vector<std::string> OnlineLines(const std::string& out) { return LinesStarting(out, "online stage "); }

TEST_F(OnlineRoad, ANewAccountIsMadeWrongPasswordsAreRefusedTheNextRunLogsOnAndThePasswordChanges)
{
    std::ofstream(dir_.file("accounts.txt")) << "Rowan srp-password=Ember7\n";
    std::filesystem::create_directories(dir_.file("files"));
    // The terms in byte-swapped UTF-16.
    {
        const std::string text = "Terms of use\r\n\r\nBe kind to the other players.\r\n";
        std::string bytes = "\xfe\xff";
        for (char c : text)
        {
            bytes.push_back('\0');
            bytes.push_back(c);
        }
        std::ofstream(dir_.file("files/tos-unicode_USA.txt"), std::ios::binary) << bytes;
    }
    BackgroundRun service;
    ASSERT_TRUE(service.Start(dir_, "service",
                              MxtoolPath() + " online serve 0 --logon-type 1 --accounts " +
                                  dir_.file("accounts.txt") + " --files " + dir_.file("files") + " --journal " +
                                  dir_.file("journal.txt")));
    StopAtEnd stopService{service};
    const int port = service.AwaitListening();
    ASSERT_GT(port, 0);

    const ToolRun first = Play("player", "online_road.play", port);
    ASSERT_EQ(first.status, 0) << first.out << first.err;
    const std::vector<std::string> online = OnlineLines(first.out);
    ASSERT_EQ(online.size(), 5u) << first.out;
    EXPECT_EQ(online[0], "online stage 4 connected 1 status 0 logged 0 account - text -");
    // The service's refusal, then the second one in a row for the same name.
    EXPECT_EQ(online[1], "online stage 4 connected 1 status 14 logged 0 account Rowan text Logon Failed: The "
                         "password is wrong.");
    EXPECT_NE(online[2].find("status 14 logged 0 account Rowan text Logon Failed: The password is wrong again."),
              std::string::npos)
        << online[2];
    EXPECT_NE(online[3].find("account W text The account name needs at least two characters."), std::string::npos)
        << online[3];
    EXPECT_EQ(online[4], "online stage 4 connected 1 status 0 logged 1 account Wren text -");
    // The password is gone from the settings once the logon was asked for.
    EXPECT_NE(first.out.find("\nsettings AccountName=Wren\n"), std::string::npos) << first.out;
    EXPECT_EQ(first.out.find("AccountPassword="), std::string::npos) << first.out;

    const std::string journal = SlurpFile(dir_.file("journal.txt"));
    EXPECT_NE(journal.find("srp-create-account scheme=srp account=Wren created"), std::string::npos) << journal;
    EXPECT_EQ(LinesStarting(SlurpFile(dir_.file("accounts.txt")), "Wren salt=").size(), 1u);

    // The next run finds the name filled in and logs on with the password alone.
    const ToolRun again = Play("player", "online_again.play", port);
    ASSERT_EQ(again.status, 0) << again.out << again.err;
    EXPECT_EQ(OnlineLines(again.out),
              std::vector<std::string>{"online stage 4 connected 1 status 0 logged 1 account "
                                       "Wren text -"})
        << again.out;

    // A password change from the account options: afterwards the old password is refused and
    // the new one logs on.
    const ToolRun change = Play("player", "online_passwd.play", port);
    ASSERT_EQ(change.status, 0) << change.out;
    EXPECT_EQ(OnlineLines(change.out),
              std::vector<std::string>{"online stage 4 connected 1 status 0 logged 1 account Wren text -"})
        << change.out;
    const ToolRun old = Play("player", "online_old_password.play", port);
    ASSERT_EQ(old.status, 0) << old.out;
    ASSERT_EQ(OnlineLines(old.out).size(), 1u) << old.out;
    EXPECT_NE(OnlineLines(old.out)[0].find("status 14 logged 0 account Wren"), std::string::npos) << old.out;
    const ToolRun fresh = Play("player", "online_new_password.play", port);
    ASSERT_EQ(fresh.status, 0) << fresh.out;
    EXPECT_EQ(OnlineLines(fresh.out),
              std::vector<std::string>{"online stage 4 connected 1 status 0 logged 1 account Wren text -"})
        << fresh.out;

    // No password in any file of the player's.
    for (const auto& entry : std::filesystem::recursive_directory_iterator(dir_.file("player")))
        if (entry.is_regular_file())
        {
            const std::string bytes = SlurpFile(entry.path().string());
            EXPECT_EQ(bytes.find("Gale42"), std::string::npos) << entry.path();
            EXPECT_EQ(bytes.find("Wrong"), std::string::npos) << entry.path();
            EXPECT_EQ(bytes.find("Ember9"), std::string::npos) << entry.path();
        }
}

TEST_F(OnlineRoad, TheServicesEmailRequestOpensTheRegistration)
{
    std::ofstream(dir_.file("accounts.txt")) << "Rowan srp-password=Ember7\n";
    BackgroundRun service;
    ASSERT_TRUE(service.Start(dir_, "service",
                              MxtoolPath() + " online serve 0 --logon-type 1 --email-request 1 --accounts " +
                                  dir_.file("accounts.txt") + " --journal " + dir_.file("journal.txt")));
    StopAtEnd stopService{service};
    const int port = service.AwaitListening();
    ASSERT_GT(port, 0);
    // Cancel drops the connection.
    const ToolRun cancel = Play("player", "online_email.play", port);
    ASSERT_EQ(cancel.status, 0) << cancel.out;
    const std::vector<std::string> online = OnlineLines(cancel.out);
    ASSERT_EQ(online.size(), 2u) << cancel.out;
    EXPECT_NE(online[0].find(" connected 1 status 0 logged 1 account Rowan"), std::string::npos) << online[0];
    EXPECT_NE(online[1].find(" connected 0 "), std::string::npos) << online[1];
}

TEST_F(OnlineRoad, CancelStopsAnAttemptAndAServiceNotThereOrTalkingNonsenseShowsItsMessage)
{
    SilentLoopbackPort silent;
    ASSERT_GT(silent.port(), 0);
    const ToolRun cancel = Play("cancel", "online_cancel.play", silent.port());
    ASSERT_EQ(cancel.status, 0) << cancel.out << cancel.err;
    const std::vector<std::string> online = OnlineLines(cancel.out);
    ASSERT_EQ(online.size(), 2u) << cancel.out;
    // While the pop-up is up the attempt is under way (the stage depends on the timing); after the
    // Cancel nothing is connected and no message was shown.
    EXPECT_NE(online[0].find(" status 0 logged 0 account - text -"), std::string::npos) << online[0];
    EXPECT_NE(online[1].find(" connected 0 status 0 logged 0 account - text -"), std::string::npos) << online[1];
    EXPECT_EQ(cancel.out.find("screen status"), std::string::npos) << cancel.out;

    RefusingLoopbackPort refusing;
    const ToolRun refused = Play("refused", "online_hostile.play", refusing.port());
    ASSERT_EQ(refused.status, 0) << refused.out << refused.err;
    EXPECT_EQ(OnlineLines(refused.out),
              std::vector<std::string>{"online stage 2 connected 0 status 12 logged 0 account - text Connection "
                                       "Failed: No server of the online service answered."})
        << refused.out;

    // A service that sends nonsense after its first answer: a message, never a crash or a hang.
    BackgroundRun hostile;
    ASSERT_TRUE(
        hostile.Start(dir_, "hostile", MxtoolPath() + " online serve 0 --logon-type 1 --hostile all --seed 3"));
    StopAtEnd stopHostile{hostile};
    const int port = hostile.AwaitListening();
    ASSERT_GT(port, 0);
    const ToolRun nonsense = Play("hostile", "online_nonsense.play", port);
    ASSERT_EQ(nonsense.status, 0) << nonsense.out;
    const std::vector<std::string> shown = OnlineLines(nonsense.out);
    ASSERT_EQ(shown.size(), 1u) << nonsense.out;
    EXPECT_EQ(shown[0].find(" status 0 "), std::string::npos) << shown[0];
    EXPECT_NE(shown[0].find(" connected 0 "), std::string::npos) << shown[0];
}

// The test realm and the service that logs on to it as realm Alpha, and to a second realm
// holding one character of Rowan's as Beta; false when one did not start.
bool StartRealm(const TempDir& dir, BackgroundRun* realm, BackgroundRun* second, BackgroundRun* service,
                const std::string& hostile)
{
    std::ofstream(dir.file("accounts.txt")) << "Rowan srp-password=Ember7\n";
    std::ofstream(dir.file("beta.txt")) << "Rowan Bramble 1 32 5\n";
    if (!realm->Start(dir, "realm",
                      MxtoolPath() + " realm serve 0 --store " + dir.file("chars.txt") + " --journal " +
                          dir.file("realm-journal.txt") + hostile) ||
        !second->Start(dir, "second-realm", MxtoolPath() + " realm serve 0 --store " + dir.file("beta.txt")))
        return false;
    const int realmPort = realm->AwaitListening(), secondPort = second->AwaitListening();
    if (realmPort <= 0 || secondPort <= 0)
        return false;
    return service->Start(dir, "service",
                          MxtoolPath() + " online serve 0 --logon-type 1 --accounts " + dir.file("accounts.txt") +
                              " --realm Alpha=127.0.0.1:" + std::to_string(realmPort) +
                              " --realm Beta=127.0.0.1:" + std::to_string(secondPort)) &&
           service->AwaitListening() > 0;
}

TEST_F(OnlineRoad, TheRealmsCharactersAreListedOneMadeThereIsListedNextTimeAndThePickerSwitches)
{
    BackgroundRun realm, second, service;
    StopAtEnd stopRealm{realm}, stopSecond{second}, stopService{service};
    ASSERT_TRUE(StartRealm(dir_, &realm, &second, &service, ""));
    const int port = LoopbackPortIn(SlurpFile(service.out));
    ASSERT_GT(port, 0);

    const ToolRun first = Play("player", "online_realm.play", port);
    ASSERT_EQ(first.status, 0) << first.out;
    EXPECT_EQ(LinesStarting(first.out, "realm state "),
              (std::vector<std::string>{"realm state 0 status 0 connected 1 realm Alpha",
                                        "realm state 0 status 0 connected 1 realm Alpha"}))
        << first.out;
    EXPECT_EQ(LinesStarting(first.out, "char"),
              (std::vector<std::string>{"chars 0", "char Kestrel 3 1 expansion softcore", "chars 1"}))
        << first.out;
    EXPECT_NE(SlurpFile(dir_.file("chars.txt")).find("Rowan Kestrel 3 32 1"), std::string::npos);
    EXPECT_NE(SlurpFile(dir_.file("realm-journal.txt")).find("char-create account=Rowan name=Kestrel class=3"),
              std::string::npos);
    // Nothing was saved on this machine.
    EXPECT_FALSE(std::filesystem::exists(dir_.file("player/data/morvex2/Save/Kestrel.vrs")));

    // The next run lists it from the realm; the picker switches to Beta, kept as the preferred
    // realm, and playing Beta's character leaves for the multiplayer module.
    const ToolRun again = Play("player", "online_realm_again.play", port);
    EXPECT_EQ(LinesStarting(again.out, "char"),
              (std::vector<std::string>{"char Kestrel 3 1 expansion softcore", "chars 1",
                                        "char Bramble 1 5 expansion softcore", "chars 1"}))
        << again.out;
    EXPECT_EQ(LinesStarting(again.out, "realm state "),
              (std::vector<std::string>{"realm state 0 status 0 connected 1 realm Alpha",
                                        "realm state 0 status 0 connected 1 realm Beta"}))
        << again.out;
    EXPECT_NE(SlurpFile(dir_.file("player/config/morvex2/org.morvex.Morvex II.prefs")).find("Preferred Realm"),
              std::string::npos);
    EXPECT_TRUE(again.out.find("module multiplayer") != std::string::npos ||
                again.out.find("this program has no multiplayer module") != std::string::npos)
        << again.out;
}

TEST_F(OnlineRoad, ARealmThatNeverAnswersShowsItsMessageAndListsNothing)
{
    BackgroundRun realm, second, service;
    StopAtEnd stopRealm{realm}, stopSecond{second}, stopService{service};
    ASSERT_TRUE(StartRealm(dir_, &realm, &second, &service, " --hostile silent-startup"));
    const int port = LoopbackPortIn(SlurpFile(service.out));
    const ToolRun run = Play("player", "online_realm_silent.play", port);
    ASSERT_EQ(run.status, 0) << run.out;
    EXPECT_EQ(LinesStarting(run.out, "realm state "),
              std::vector<std::string>{"realm state 0 status 2 connected 0 realm Alpha"})
        << run.out;
    EXPECT_EQ(LinesStarting(run.out, "char"), std::vector<std::string>{"chars 0"}) << run.out;
}
} // namespace
