// Account logon, creation and password change through the table of operations, against our test
// service (mxtool online serve) in both schemes, with its journal and accounts file as the record
// of what happened; the refusals that keep a password's hash off the wire; mxtool's verbs.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "online/srp_client.h"
#include "online/vg_account.h"
#include "online/vg_client.h"
#include "online/vg_connection.h"
#include "online/vg_queue.h"
#include "online_service/srp_service.h"
#include "platform/clock.h"
#include "support/background_run.h"
#include "support/socket_waits.h"
#include "support/temp_dir.h"
#include "support/tool_run.h"

namespace
{
// One test service with its own accounts file and journal.
struct Service
{
    TempDir dir;
    BackgroundRun run;
    std::string journal = dir.file("journal.txt");
    std::string accounts = dir.file("accounts.txt");
    int port = -1;

    bool Start(int logonType, const std::string& accountLines, const std::string& options = "")
    {
        std::ofstream(accounts) << accountLines;
        std::string command(1, '\'');
        command.append(MxtoolPath());
        command.append("' online serve 0 --seconds 300 --logon-type ");
        command.append(std::to_string(logonType));
        command.append(" --accounts '").append(accounts).append("' --journal '").append(journal);
        command.append("' ").append(options);
        if (!run.Start(dir, "service", command))
            return false;
        port = run.AwaitListening();
        return port > 0;
    }
    std::string Journal() const { return SlurpFile(journal); }
    ~Service() { run.Stop(); }
};

class OnlineAccount : public ::testing::Test
{
  protected:
    VgClientInterface* vg = nullptr;

    void SetUp() override
    {
        vg = VgClientGetInterface();
        VgAccountForgetSrp();
        VgAccountAllowHashedChanges(false);
    }
    void TearDown() override
    {
        WaitUntil([&] { return vg->disconnect() == 1; });
        VgStatusRecord s{};
        vg->takeStatus(&s);
        VgAccountForgetSrp();
        VgAccountAllowHashedChanges(false);
    }

    bool Connect(const Service& service)
    {
        WaitUntil([&] { return vg->disconnect() == 1; });
        VgStatusRecord s{};
        vg->takeStatus(&s);
        if (!VgSetAddressOverride(("127.0.0.1:" + std::to_string(service.port)).c_str()) || !vg->connect())
            return false;
        return WaitUntil(
            []
            {
            std::uint32_t stage = 0;
            VgGetConnectStage(&stage);
            return stage == VG_STAGE_READY;
        });
    }

    // The status an operation ended with: 0 when its answer came without one, -1 on no answer.
    template <typename Finished>
    int Outcome(Finished finished)
    {
        if (!WaitUntil([&] { return VgStatusPending() || finished(); }, 20000))
            return -1;
        VgStatusRecord s{};
        return static_cast<int>(vg->takeStatus(&s));
    }
    int Logon(const char* account, const char* password)
    {
        if (!vg->logon(account, password) && !VgStatusPending())
            return -2;
        return Outcome([&] { return vg->getLogonResult(); });
    }
    int Create(const char* account, const char* password, std::uint32_t* code)
    {
        if (!vg->createAccount(account, password) && !VgStatusPending())
            return -2;
        return Outcome([&] { return vg->getCreateAccountResult(code); });
    }
    int Change(const char* account, const char* oldPassword, const char* newPassword)
    {
        vg->changePassword(account, oldPassword, newPassword);
        std::uint32_t code = 0;
        return Outcome([&] { return vg->getChangePasswordResult(&code); });
    }
    std::string StatusText()
    {
        VgStatusRecord s{};
        VgPeekStatus(&s);
        return s.text ? s.text : "";
    }
};

// The whole life of an account in each scheme: made, logged on (the password's case does not
// matter), refused with a wrong password, changed, and then only the new password works.
TEST_F(OnlineAccount, BothSchemesCreateLogOnAndChangeAgainstTheService)
{
    for (const int type : {0, 1})
    {
        SCOPED_TRACE(type);
        const char* scheme = type == 0 ? "scheme=hashed" : "scheme=srp";
        Service service;
        ASSERT_TRUE(service.Start(type, "taken password=x\n"));
        ASSERT_TRUE(Connect(service));
        VgAccountAllowHashedChanges(type == 0);
        std::uint32_t code = 99;
        EXPECT_EQ(Create("Rowan", "Ember7", &code), 0);
        EXPECT_EQ(code, 0u);
        EXPECT_EQ(Create("TAKEN", "y", &code), 0);
        EXPECT_NE(code, 0u);
        EXPECT_EQ(Logon("Rowan", "eMBER7"), 0);
        EXPECT_EQ(Logon("Rowan", "Ember8"), VG_STATUS_BAD_PASSWORD);
        EXPECT_EQ(Logon("Nobody", "x"), VG_STATUS_NO_ACCOUNT);
        EXPECT_EQ(Change("Rowan", "Ember7", "Cinder9"), 0);
        EXPECT_EQ(Logon("Rowan", "Cinder9"), 0);
        EXPECT_EQ(Logon("Rowan", "Ember7"), VG_STATUS_BAD_PASSWORD);
        EXPECT_EQ(Change("Rowan", "wrong", "Other1"), VG_STATUS_BAD_PASSWORD);
        EXPECT_TRUE(VgAccountSecretsWiped());
        const std::string journal = service.Journal();
        EXPECT_NE(journal.find(std::string(scheme) + " account=Rowan created"), std::string::npos) << journal;
        EXPECT_NE(journal.find("account=Rowan changed"), std::string::npos) << journal;
        // Every logon-family line carries the scheme it used, and no other scheme came up.
        EXPECT_EQ(journal.find(type == 0 ? "scheme=srp" : "scheme=hashed"), std::string::npos) << journal;
        EXPECT_EQ(journal.find("scheme=upgrade"), std::string::npos) << journal;
        // What the service keeps is a hash or a verifier, never the password.
        const std::string kept = SlurpFile(service.accounts);
        EXPECT_NE(kept.find("Rowan "), std::string::npos) << kept;
        EXPECT_EQ(kept.find("Cinder9"), std::string::npos);
        EXPECT_EQ(kept.find("CINDER9"), std::string::npos);
    }
}

// An SRP service with an account that has only a hashed password asks for the upgrade: one is
// run (hashed proof, new verifier, then the SRP logon); a second request in one logon ends it.
TEST_F(OnlineAccount, TheUpgradeRunsOnceAndIsRefusedTheSecondTime)
{
    {
        Service service;
        ASSERT_TRUE(service.Start(1, "Ash password=Flint3\n"));
        ASSERT_TRUE(Connect(service));
        EXPECT_EQ(Logon("Ash", "Flint3"), 0);
        EXPECT_EQ(VgSentCount(0x58), 1u);
        EXPECT_EQ(VgSentCount(0x53), 2u);
        EXPECT_TRUE(VgAccountSecretsWiped());
        const std::string journal = service.Journal();
        EXPECT_NE(journal.find("scheme=srp account=Ash upgrade-asked"), std::string::npos) << journal;
        EXPECT_NE(journal.find("scheme=upgrade account=Ash upgraded"), std::string::npos) << journal;
        EXPECT_NE(journal.find("scheme=srp account=Ash ok"), std::string::npos) << journal;
        // Now an SRP account: the next logon is SRP alone.
        EXPECT_EQ(Logon("Ash", "Flint3"), 0);
        EXPECT_EQ(VgSentCount(0x58), 1u);
        EXPECT_NE(SlurpFile(service.accounts).find("verifier="), std::string::npos);
    }
    VgAccountForgetSrp();
    {
        Service service;
        ASSERT_TRUE(service.Start(1, "Ash password=Flint3\nBirch password=Oak1\n", "--logon-fault upgrade-twice"));
        ASSERT_TRUE(Connect(service));
        EXPECT_EQ(Logon("Ash", "Flint3"), VG_STATUS_LOST);
        EXPECT_EQ(VgSentCount(0x57), 1u);
        EXPECT_EQ(VgSentCount(0x58), 1u);
        EXPECT_EQ(VgSentCount(0x54), 0u);
        // An upgrade with the wrong password ends with status 14.
        EXPECT_EQ(Logon("Birch", "Wrong"), VG_STATUS_BAD_PASSWORD);
        EXPECT_TRUE(VgAccountSecretsWiped());
    }
}

// Once SRP has worked for an account, a service that asks for the hashed scheme (logon type 0,
// or status 5 for the upgrade) gets a message and never a hashed proof; other accounts go on.
TEST_F(OnlineAccount, AnAccountSrpWorkedForNeverSendsAHashedProof)
{
    {
        Service service;
        ASSERT_TRUE(service.Start(1, "Elm srp-password=Bark2\n"));
        ASSERT_TRUE(Connect(service));
        EXPECT_EQ(Logon("Elm", "Bark2"), 0);
    }
    EXPECT_TRUE(VgAccountKnownSrp("ELM"));
    {
        Service service;
        ASSERT_TRUE(service.Start(0, "Elm password=Bark2\nFir password=Cone4\n"));
        ASSERT_TRUE(Connect(service));
        EXPECT_EQ(vg->logon("elm", "Bark2"), 0);
        EXPECT_EQ(StatusText(), VG_ACCOUNT_DOWNGRADE_TEXT);
        VgStatusRecord s{};
        EXPECT_EQ(vg->takeStatus(&s), VG_STATUS_WITH_TEXT);
        VgAccountAllowHashedChanges(true);
        EXPECT_EQ(vg->changePassword("Elm", "Bark2", "New1"), 0);
        EXPECT_EQ(vg->takeStatus(&s), VG_STATUS_WITH_TEXT);
        EXPECT_EQ(VgSentCount(0x3A), 0u);
        EXPECT_EQ(VgSentCount(0x31), 0u);
        EXPECT_EQ(Logon("Fir", "Cone4"), 0);
    }
    {
        Service service;
        ASSERT_TRUE(service.Start(1, "Elm password=Bark2\n"));
        ASSERT_TRUE(Connect(service));
        EXPECT_EQ(Logon("Elm", "Bark2"), VG_STATUS_WITH_TEXT);
        EXPECT_EQ(VgSentCount(0x57), 0u);
        EXPECT_EQ(VgSentCount(0x58), 0u);
        EXPECT_TRUE(VgAccountSecretsWiped());
    }
}

// A service that asks for an e-mail address after the logon: the client sees the request, and
// the address it sends is kept with the account.
TEST_F(OnlineAccount, TheServiceAsksForAnEmailAddressAfterTheLogon)
{
    Service service;
    ASSERT_TRUE(service.Start(1, "Lime srp-password=Zest3\n", "--email-request 1"));
    ASSERT_TRUE(Connect(service));
    VgSetEmailRequested(0);
    EXPECT_EQ(Logon("Lime", "Zest3"), 0);
    EXPECT_TRUE(WaitUntil([] { return VgIsEmailRequested() == 1; }));
    EXPECT_EQ(vg->setEmail("lime@example.org"), 1);
    EXPECT_TRUE(WaitUntil(
        [&] { return SlurpFile(service.accounts).find("email=lime@example.org") != std::string::npos; }));
    // The service writes its journal line after the accounts file: wait for it too.
    EXPECT_TRUE(WaitUntil(
        [&] {
        return service.Journal().find("set-email account=LIME email=lime@example.org kept") != std::string::npos;
    })) << service.Journal();
}

// Under the hashed scheme creation and password change would send what a logon needs: refused
// with a message, nothing sent, unless the preference allows them.
TEST_F(OnlineAccount, HashedCreationAndChangeNeedThePreference)
{
    Service service;
    ASSERT_TRUE(service.Start(0, "Yew password=Bow5\n"));
    ASSERT_TRUE(Connect(service));
    VgStatusRecord s{};
    EXPECT_EQ(vg->createAccount("Holly", "Berry1"), 0);
    EXPECT_EQ(StatusText(), VG_ACCOUNT_UNSAFE_TEXT);
    EXPECT_EQ(vg->takeStatus(&s), VG_STATUS_WITH_TEXT);
    EXPECT_EQ(vg->changePassword("Yew", "Bow5", "Bow6"), 0);
    EXPECT_EQ(vg->takeStatus(&s), VG_STATUS_WITH_TEXT);
    EXPECT_EQ(VgSentCount(0x3D), 0u);
    EXPECT_EQ(VgSentCount(0x31), 0u);
    EXPECT_EQ(Logon("Yew", "Bow5"), 0); // the logon itself stays allowed
}

// A B the client refuses ends the logon with status 18 at once, and no proof goes out; a wrong
// server proof, or an answer too short to hold one, ends it with 18 too.
TEST_F(OnlineAccount, BadServiceValuesEndTheLogonWithStatusEighteen)
{
    for (const char* fault : {"zero-b", "wrong-proof", "short-proof"})
    {
        SCOPED_TRACE(fault);
        Service service;
        ASSERT_TRUE(service.Start(1, "Oak srp-password=Acorn1\n", std::string("--logon-fault ") + fault));
        ASSERT_TRUE(Connect(service));
        EXPECT_EQ(Logon("Oak", "Acorn1"), VG_STATUS_LOST);
        EXPECT_EQ(VgSentCount(0x54), std::strcmp(fault, "zero-b") == 0 ? 0u : 1u);
        EXPECT_TRUE(VgAccountSecretsWiped());
        EXPECT_FALSE(VgAccountKnownSrp("Oak"));
    }
}

// Logon type 2 has no scheme: the operations return 0 and send nothing. Names and passwords of
// 32 bytes or more do not fit the exchange record and are refused in both schemes.
TEST_F(OnlineAccount, LogonTypeTwoAndLongTextsSendNothing)
{
    {
        Service service;
        ASSERT_TRUE(service.Start(2, ""));
        ASSERT_TRUE(Connect(service));
        std::uint32_t code = 0;
        EXPECT_EQ(vg->logon("Pine", "Cone1"), 0);
        EXPECT_EQ(vg->getLogonResult(), 0);
        EXPECT_EQ(vg->createAccount("Pine", "Cone1"), 0);
        EXPECT_EQ(vg->getCreateAccountResult(&code), 0);
        EXPECT_EQ(vg->changePassword("Pine", "Cone1", "Cone2"), 0);
        EXPECT_FALSE(VgStatusPending());
        for (const int id : {0x3A, 0x3D, 0x31, 0x52, 0x53, 0x55})
            EXPECT_EQ(VgSentCount(id), 0u) << id;
    }
    const std::string fits(31, 'a'), tooLong(32, 'a');
    for (const int type : {0, 1})
    {
        SCOPED_TRACE(type);
        Service service;
        ASSERT_TRUE(service.Start(type, fits + " password=" + fits + "\n"));
        ASSERT_TRUE(Connect(service));
        VgAccountAllowHashedChanges(true);
        VgStatusRecord s{};
        EXPECT_EQ(vg->logon(tooLong.c_str(), "x"), 0);
        EXPECT_EQ(vg->takeStatus(&s), VG_STATUS_WITH_TEXT);
        EXPECT_EQ(vg->logon("x", tooLong.c_str()), 0);
        EXPECT_EQ(vg->takeStatus(&s), VG_STATUS_WITH_TEXT);
        EXPECT_EQ(vg->createAccount("x", tooLong.c_str()), 0);
        EXPECT_EQ(vg->takeStatus(&s), VG_STATUS_WITH_TEXT);
        vg->changePassword(fits.c_str(), fits.c_str(), tooLong.c_str());
        EXPECT_EQ(vg->takeStatus(&s), VG_STATUS_WITH_TEXT);
        for (const int id : {0x3A, 0x3D, 0x31, 0x52, 0x53, 0x55})
            EXPECT_EQ(VgSentCount(id), 0u) << id;
        EXPECT_EQ(Logon(fits.c_str(), fits.c_str()), 0);
    }
}

// The hashed proof against the service's own hash: the password lower-cased and hashed, then the
// two tokens and that hash hashed again.
TEST(OnlineAccountProof, TheHashedProofIsTheServicesAndIgnoresCase)
{
    for (const char* password : {"", "a", "Secret1", "MIXED case 123", "0123456789012345678901234567890"})
    {
        SCOPED_TRACE(password);
        std::string lower = password;
        for (char& c : lower)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        std::uint8_t block[28];
        const std::uint32_t client = 0x01020304, server = 0xA0B0C0D0;
        for (int i = 0; i < 4; ++i)
        {
            block[i] = static_cast<std::uint8_t>(client >> (8 * i));
            block[4 + i] = static_cast<std::uint8_t>(server >> (8 * i));
        }
        online_service::VgHash(block + 8, reinterpret_cast<const std::uint8_t*>(lower.data()), lower.size());
        std::uint8_t expected[20], proof[20], upper[20];
        online_service::VgHash(expected, block, sizeof block);
        VgAccountHashedProof(client, server, password, proof);
        EXPECT_EQ(std::memcmp(proof, expected, 20), 0);
        std::string shouted = password;
        for (char& c : shouted)
            c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        VgAccountHashedProof(client, server, shouted.c_str(), upper);
        EXPECT_EQ(std::memcmp(proof, upper, 20), 0);
    }
}

// mxtool online client's verbs print their outcome; the password reaches neither its output,
// its log nor its preferences.
TEST(OnlineAccountTool, LogsOnCreatesAndChangesPasswords)
{
    Service service;
    ASSERT_TRUE(service.Start(1, "Maple srp-password=Syrup77\n"));
    TempDir dir;
    // The tool's preferences and log go to the test's folder.
    std::string saved[2];
    const char* names[2] = {"XDG_DATA_HOME", "XDG_CONFIG_HOME"};
    for (int i = 0; i < 2; ++i)
    {
        const char* v = std::getenv(names[i]);
        saved[i] = v ? v : "";
        setenv(names[i], dir.file(names[i]).c_str(), 1);
    }
    const std::string script = dir.file("script.txt");
    std::ofstream(script) << "connect\nwait stage 4\nlogon Maple Syrup77\nlogon Maple Sap11\n"
                             "create Cedar Resin55\npasswd Cedar Resin55 Cone88\nlogon Cedar Cone88\nquit\n";
    const ToolRun run =
        RunMxtool(dir, "online client 127.0.0.1:" + std::to_string(service.port) + " --script '" + script + "'");
    for (int i = 0; i < 2; ++i)
        if (saved[i].empty())
            unsetenv(names[i]);
        else
            setenv(names[i], saved[i].c_str(), 1);
    EXPECT_EQ(run.status, 0) << run.out << run.err;
    EXPECT_EQ(LinesStarting(run.out, "logon ok").size(), 2u) << run.out;
    EXPECT_EQ(LinesStarting(run.out, "status 14").size(), 1u) << run.out;
    EXPECT_EQ(LinesStarting(run.out, "create ok").size(), 1u) << run.out;
    EXPECT_EQ(LinesStarting(run.out, "passwd ok").size(), 1u) << run.out;
    std::string everything = run.out + run.err;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(dir.path()))
        if (entry.is_regular_file() && entry.path() != script)
            everything += SlurpFile(entry.path().string());
    for (const char* secret : {"Syrup77", "SYRUP77", "syrup77", "Sap11", "Resin55", "RESIN55", "Cone88", "CONE88"})
        EXPECT_EQ(everything.find(secret), std::string::npos) << secret;
    EXPECT_NE(everything.find("MAPLE"), std::string::npos); // the SRP memory is in the preferences
}
} // namespace
