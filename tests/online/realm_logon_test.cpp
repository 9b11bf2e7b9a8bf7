// From an account logon to the realm: the test service (mxtool online serve) lists its realms and
// answers the realm logon with connect parameters, and the test realm (mxtool realm serve)
// checks them at its startup. Both run as their own processes; the realm's journal and store
// are the record of what reached it.
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "online/realm_client.h"
#include "online/vg_account.h"
#include "online/vg_client.h"
#include "online/vg_connection.h"
#include "online/vg_messages.h"
#include "online/vg_queue.h"
#include "support/background_run.h"
#include "support/socket_waits.h"
#include "support/temp_dir.h"
#include "support/tool_run.h"

namespace
{
std::atomic<DWORD> sNow{1000};
DWORD TestClock() { return sNow.load(); }

// A test realm and a test service that lists it as "Alpha" (and "Gone", where nothing listens).
struct Peers
{
    TempDir dir;
    BackgroundRun realm, service;
    RefusingLoopbackPort gone;
    std::string realmJournal = dir.file("realm.txt");
    std::string store = dir.file("store.txt");
    int realmPort = -1, servicePort = -1;

    bool Start(const std::string& storeLines, const std::string& realmOptions = "",
               const std::string& serviceOptions = "", int logonType = 0)
    {
        std::ofstream(store) << storeLines;
        std::ofstream(dir.file("accounts.txt")) << "alice password=pw\nbob srp-password=Pw2\n";
        const std::string tool = "'" + MxtoolPath() + "'";
        if (!realm.Start(dir, "realm",
                         tool + " realm serve 0 --store '" + store + "' --journal '" + realmJournal + "' " +
                             realmOptions))
            return false;
        realmPort = realm.AwaitListening();
        if (realmPort <= 0)
            return false;
        const std::string command =
            tool + " online serve 0 --seconds 300 --logon-type " + std::to_string(logonType) + " --accounts '" +
            dir.file("accounts.txt") + "' --journal '" + dir.file("service.txt") +
            "' --realm Alpha=127.0.0.1:" + std::to_string(realmPort) +
            " --realm Gone=127.0.0.1:" + std::to_string(gone.port()) + " " + serviceOptions;
        if (!service.Start(dir, "service", command))
            return false;
        servicePort = service.AwaitListening();
        return servicePort > 0;
    }
    std::string RealmJournal() const { return SlurpFile(realmJournal); }
    std::string ServiceJournal() const { return SlurpFile(dir.file("service.txt")); }
    ~Peers()
    {
        service.Stop();
        realm.Stop();
    }
};

class RealmLogon : public ::testing::Test
{
  protected:
    VgClientInterface* vg = VgClientGetInterface();

    void Road(int type, const char* account, const char* password);

    void TearDown() override
    {
        McpShutdown();
        McpSetClock(nullptr);
        McpStoreCharacterList(nullptr, 0);
        WaitUntil([&] { return vg->disconnect() == 1; });
        VgStatusRecord s{};
        vg->takeStatus(&s);
    }

    bool LogOn(const Peers& peers, const char* account, const char* password)
    {
        WaitUntil([&] { return vg->disconnect() == 1; });
        VgStatusRecord s{};
        vg->takeStatus(&s);
        if (!VgSetAddressOverride(("127.0.0.1:" + std::to_string(peers.servicePort)).c_str()) || !vg->connect())
            return false;
        if (!WaitUntil(
                []
                {
            std::uint32_t stage = 0;
            VgGetConnectStage(&stage);
            return stage == VG_STAGE_READY;
            }))
            return false;
        if (!vg->logon(account, password))
            return false;
        return WaitUntil([&] { return VgStatusPending() || vg->getLogonResult(); }, 20000) && !VgStatusPending();
    }

    // The realm logon's answer after its length word (empty when there was none).
    std::vector<std::uint8_t> RealmAnswer(const char* realm, const char* password = "")
    {
        const std::uint8_t* answer = vg->realmLogon(realm, password);
        const VgStoredAnswer stored = VgGetStored(VG_STORED_REALM_LOGON);
        if (!answer || stored.size < 4)
            return {};
        std::uint32_t length = 0;
        std::memcpy(&length, answer, 4);
        if (length > stored.size - 4)
            return {};
        return std::vector<std::uint8_t>(answer + 4, answer + 4 + length);
    }

    // Starts the realm connection and waits for its thread; the realm client's status then.
    std::uint32_t Connect(const std::vector<std::uint8_t>& answer, bool stepClock = false)
    {
        if (!McpConnectFromLogonAnswer(answer.data(), static_cast<int>(answer.size())))
            return 0xFFFFFFFFu;
        DWORD code = STILL_ACTIVE;
        EXPECT_TRUE(WaitUntil(
            [&]
            {
            if (stepClock)
                sNow += 500;
            return GetExitCodeThread(McpGetThread(), &code) && code != STILL_ACTIVE;
            },
            90000));
        return McpGetStatus();
    }

    // The realm's character list: "NAME CLASS LEVEL STATUS" per entry; empty on no answer.
    std::vector<std::string> Characters()
    {
        McpStoreCharacterList(nullptr, 0);
        if (McpSendCharacterListRequest() < 0)
            return {"no request"};
        if (!WaitUntil(
                []
                {
            McpPollMessages();
            return McpGetCharacterList() != nullptr;
            }))
            return {"no answer"};
        int length = 0;
        const std::uint8_t* m = McpGetCharacterList(&length);
        McpCharList list{};
        if (!McpReadCharacterList(m, length, &list))
            return {"unreadable"};
        std::vector<std::string> out;
        for (int i = 0; i < list.count; ++i)
        {
            const McpCharEntry& e = list.entries[i];
            const unsigned status = (e.preview[26] & 0x7Fu) | (e.preview[27] & 0x7Fu) << 7;
            out.push_back(std::string(e.name) + " " + std::to_string(e.preview[13] - 1) + " " +
                          std::to_string(e.preview[25]) + " " + std::to_string(status));
        }
        return out;
    }
};

// The whole road in each logon scheme: logon, the realm list, the realm logon, the realm's
// startup with the account the service proved, an empty list, then a character made on the
// realm listed.
TEST_F(RealmLogon, ALoggedOnClientReachesTheRealmAndListsItsCharacters)
{
    for (const int type : {0, 1})
    {
        SCOPED_TRACE(type);
        const char* account = type == 0 ? "alice" : "bob";
        Road(type, account, type == 0 ? "pw" : "Pw2");
        McpShutdown();
    }
}

void RealmLogon::Road(int type, const char* account, const char* password)
{
    Peers peers;
    ASSERT_TRUE(peers.Start("carol Keeper 2 32 9\n", "", "", type));
    ASSERT_TRUE(LogOn(peers, account, password));

    const std::uint8_t* list = vg->queryRealms();
    ASSERT_NE(list, nullptr);
    std::uint32_t count = 0;
    std::memcpy(&count, list + 4, 4);
    EXPECT_EQ(count, 2u);
    EXPECT_STREQ(reinterpret_cast<const char*>(list + 12), "Alpha");

    // The realm's name is matched without case; the account at +72 is the one logged on.
    const std::vector<std::uint8_t> answer = RealmAnswer("alpha");
    ASSERT_GE(answer.size(), 72u);
    EXPECT_STREQ(reinterpret_cast<const char*>(answer.data() + 72), account);
    ASSERT_EQ(Connect(answer), 0u);
    EXPECT_TRUE(McpIsConnected());
    EXPECT_NE(peers.RealmJournal().find(std::string("startup account=") + account + " status=0"),
              std::string::npos);
    EXPECT_TRUE(Characters().empty()); // carol's character is not this account's

    McpSetCharCreateDone(0);
    ASSERT_GT(McpSendCharacterCreate("Wren", 4, 32 | 4), 0);
    ASSERT_TRUE(WaitUntil(
        []
        {
        McpPollMessages();
        return McpGetCharCreateDone() != 0;
    }));
    EXPECT_EQ(McpGetStatus(), 0u);
    EXPECT_EQ(Characters(), std::vector<std::string>{"Wren 4 1 36"});
    EXPECT_NE(SlurpFile(peers.store).find(std::string(account) + " Wren 4 36"), std::string::npos);
}

// What the service refuses (an 8-byte answer that starts no connection) and what the realm
// refuses or never answers.
TEST_F(RealmLogon, RefusalsOfTheServiceAndOfTheRealm)
{
    Peers peers;
    ASSERT_TRUE(peers.Start("", "--hostile silent-startup", "--realm-password Gate"));

    ASSERT_TRUE(LogOn(peers, "alice", "pw"));

    struct Case
    {
        const char* realm;
        const char* password;
        const char* journal;
    };
    for (const Case& c : {Case{"Alpha", "", "bad-proof"}, Case{"Alpha", "gate", "bad-proof"},
                          Case{"Elsewhere", "Gate", "unknown-realm"}})
    {
        SCOPED_TRACE(std::string(c.realm) + "/" + c.password);
        const std::vector<std::uint8_t> answer = RealmAnswer(c.realm, c.password);
        EXPECT_EQ(answer.size(), 8u);
        EXPECT_FALSE(McpConnectFromLogonAnswer(answer.data(), static_cast<int>(answer.size())));
        EXPECT_EQ(McpGetThread(), HANDLE(0));
        EXPECT_NE(peers.ServiceJournal().find(c.journal), std::string::npos);
    }

    // The realm takes the connection but never answers the startup: only the clock ends it.
    McpSetClock(TestClock);
    const std::vector<std::uint8_t> answer = RealmAnswer("Alpha", "Gate");
    ASSERT_GE(answer.size(), 72u);
    EXPECT_EQ(Connect(answer, true), 2u);
    EXPECT_NE(peers.RealmJournal().find("startup account=alice"), std::string::npos);
    McpShutdown();

    // Nobody listens where "Gone" points.
    McpSetClock(nullptr);
    EXPECT_EQ(Connect(RealmAnswer("Gone", "Gate")), 2u);
}

TEST_F(RealmLogon, TheRealmRefusesATicketThatIsNotTheAccounts)
{
    Peers peers;
    ASSERT_TRUE(peers.Start(""));
    ASSERT_TRUE(LogOn(peers, "alice", "pw"));
    struct Tamper
    {
        std::size_t at;
        const char* journal;
    };
    // A byte of the ticket, of the words it covers, and of the account it names.
    for (const Tamper& t : {Tamper{52, "account=alice status=12"}, Tamper{3, "account=alice status=12"},
                            Tamper{72, "account=blice status=12"}})
    {
        SCOPED_TRACE(t.at);
        std::vector<std::uint8_t> answer = RealmAnswer("Alpha");
        ASSERT_GE(answer.size(), 78u);
        answer[t.at] ^= 3;
        EXPECT_EQ(Connect(answer), 12u);
        EXPECT_NE(peers.RealmJournal().find(t.journal), std::string::npos);
        McpShutdown();
    }
    // The answer as given still works.
    EXPECT_EQ(Connect(RealmAnswer("Alpha")), 0u);
}

// mxtool's verbs: realms, realm NAME (refused, connected, a status) and chars.
TEST(RealmLogonTool, ListsRealmsConnectsAndListsCharacters)
{
    Peers peers;
    ASSERT_TRUE(peers.Start("alice Wren 4 36 12\nalice Oak 0 0 3\nbob Keeper 2 32 9\n"));
    TempDir dir;
    const std::string script = dir.file("script.txt");
    std::ofstream(script) << "connect\nwait stage 4\nrealms\nrealm Alpha\nlogon alice pw\nrealm Nowhere\n"
                             "realm Alpha\nchars\nrealm Gone\nquit\n";
    const ToolRun run = RunMxtool(dir, "online client 127.0.0.1:" + std::to_string(peers.servicePort) +
                                           " --script '" + script + "'");
    EXPECT_EQ(run.status, 0) << run.out << run.err;
    EXPECT_EQ(LinesStarting(run.out, "realm "), (std::vector<std::string>{
                                                    "realm Alpha test realm",
                                                    "realm Gone test realm",
                                                    "realm Alpha refused 0x80000003",
                                                    "realm Nowhere refused 0x80000001",
                                                    "realm Alpha connected",
                                                }))
        << run.out;
    EXPECT_EQ(LinesStarting(run.out, "realms "), std::vector<std::string>{"realms 2"});
    EXPECT_EQ(LinesStarting(run.out, "char"), (std::vector<std::string>{
                                                  "char Wren 4 12 expansion hardcore",
                                                  "char Oak 0 3 classic softcore",
                                                  "chars 2",
                                              }))
        << run.out;
    EXPECT_EQ(LinesStarting(run.out, "status 2").size(), 1u) << run.out;
}

// The realm's hostile startups through mxtool: one that never answers (ended by the stepped realm
// clock), a refusing code, and an answer sent before the request.
TEST(RealmLogonTool, TheRealmsStartupSwitchesGiveTheirOutcome)
{
    struct Case
    {
        const char* hostile;
        const char* clock;
        const char* line;
    };
    for (const Case& c :
         {Case{"silent-startup", "realmclock 500\n", "status 2"}, Case{"startup-code=13", "", "status 13"},
          Case{"early-startup", "", "realm Alpha connected"}})
    {
        SCOPED_TRACE(c.hostile);
        Peers peers;
        ASSERT_TRUE(peers.Start("", std::string("--hostile ") + c.hostile));
        TempDir dir;
        const std::string script = dir.file("script.txt");
        std::ofstream(script) << "connect\nwait stage 4\nlogon alice pw\n" << c.clock << "realm Alpha\nquit\n";
        const ToolRun run = RunMxtool(dir, "online client 127.0.0.1:" + std::to_string(peers.servicePort) +
                                               " --script '" + script + "'");
        EXPECT_EQ(run.status, 0) << run.out << run.err;
        EXPECT_EQ(LinesStarting(run.out, c.line).size(), 1u) << run.out;
        EXPECT_EQ(
            LinesStarting(run.out, "realm Alpha connected").size() + LinesStarting(run.out, "status ").size(), 1u)
            << run.out;
        // The startup reached the realm: a status 2 is the wait's end, not a refused connection.
        EXPECT_NE(peers.RealmJournal().find("startup account=alice"), std::string::npos);
    }
}
} // namespace
