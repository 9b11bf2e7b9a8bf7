// The gateway list against loose game files and a scratch preference folder: the default list
// of a fresh folder, the selection across runs, obsolete lists, the closest-zone pick and the
// service's newer lists, good and bad.
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <fstream>
#include <string>
#include <vector>

#include "base/archive/archive.h"
#include "base/registry.h"
#include "host_path.h"
#include "online/gateway_list.h"
#include "support/temp_dir.h"
#include "support/tool_run.h"

namespace
{
std::vector<std::string> sLogLines;
void sCollectLog(const char* line) { sLogLines.push_back(line); }

// Texts, each with its NUL, and the empty text that ends them.
std::string sTexts(std::initializer_list<const char*> texts)
{
    std::string out;
    for (const char* text : texts)
        out.append(text).push_back('\0');
    out.push_back('\0');
    return out;
}

// A gateway list file: one gateway per zone, hosts 127.0.1.k.
std::string sGatewayFile(int version, const std::vector<int>& zones)
{
    std::string text = "[Server List Version]\r\nVER=" + std::to_string(version) + "\r\n\r\n[Server Gateways]\r\n";
    for (std::size_t k = 1; k <= zones.size(); ++k)
        text += std::to_string(k) + "=127.0.1." + std::to_string(k) + "\r\n";
    for (std::size_t k = 1; k <= zones.size(); ++k)
        text += "[127.0.1." + std::to_string(k) + "]\r\nZONE=" + std::to_string(zones[k - 1]) + "\r\nENU=Gate " +
                std::to_string(k) + "\r\n";
    return text;
}

class GatewayListTest : public testing::Test
{
  protected:
    void SetUp() override
    {
        Swap("XDG_CONFIG_HOME", config_.path().string(), 0);
        Swap("TZ", "UTC+5", 1); // bias 300: five hours west
        tzset();
        ZRegFreeAll();
        std::filesystem::create_directories(data_.path() / "data" / "global");
        WriteGameFile("Realms.bin", sTexts({"127.0.1.2", "Second Realm"}));
        WriteGameFile("gateways.txt", sGatewayFile(1000, {8, 5, -1}));
        ASSERT_TRUE(ZFileSetBasePath(ZoqWinPath(data_.path().string()).c_str()));
        sLogLines.clear();
        VossGwSetLogSink(sCollectLog);
    }
    void TearDown() override
    {
        Forget();
        VossGwSetLogSink(nullptr);
        ZFileSetBasePath("");
        ZRegFreeAll();
        for (int i = 1; i >= 0; --i)
            if (had_[i])
                setenv(names_[i].c_str(), old_[i].c_str(), 1);
            else
                unsetenv(names_[i].c_str());
        tzset();
    }

    void Swap(const char* name, const std::string& value, int slot)
    {
        names_[slot] = name;
        const char* v = std::getenv(name);
        had_[slot] = v != nullptr;
        old_[slot] = v ? v : "";
        setenv(name, value.c_str(), 1);
    }
    void WriteGameFile(const std::string& name, const std::string& bytes)
    {
        std::ofstream(data_.path() / "data" / "global" / name, std::ios::binary) << bytes;
    }
    // Drops the loaded list without writing it, as at the end of a process.
    void Forget()
    {
        VossGatewayList* list = VgGetGatewayList();
        list->changed = 0;
        VossGwSaveGatewayList(list);
    }
    // Writes the preferences out and starts over as a new process would.
    void NewRun()
    {
        VossGwSaveGatewayList(VgGetGatewayList());
        ZRegWriteAll();
        ZRegFreeAll();
    }
    static std::string StoredList()
    {
        DWORD size = 0;
        if (!ZRegLoadData(VOSSGW_PREF_KEY, VOSSGW_PREF_VALUE, VOSSGW_PREF_FLAGS, nullptr, 0, &size))
            return "";
        std::string bytes(size, '\0');
        ZRegLoadData(VOSSGW_PREF_KEY, VOSSGW_PREF_VALUE, VOSSGW_PREF_FLAGS, bytes.data(), size, &size);
        return bytes;
    }
    static bool Logged(const std::string& text)
    {
        for (const std::string& line : sLogLines)
            if (line.find(text) != std::string::npos)
                return true;
        return false;
    }

    TempDir config_, data_;
    std::string names_[2], old_[2];
    bool had_[2] = {};
};

TEST_F(GatewayListTest, FreshFolderWritesTheDefaultListAndPicksTheClosestZone)
{
    VossGatewayList* list = VgGetGatewayList();
    ASSERT_EQ(list->count, 3);
    EXPECT_EQ(list->version, 1000u);
    EXPECT_EQ(list->selected, 2) << "zone 5 is closest to bias 300";
    EXPECT_STREQ(VossGwGetGatewayHost(list, 2), "127.0.1.2");
    EXPECT_EQ(VossGwGetZone(list, 3), -1);
    EXPECT_STREQ(VossGwGetGatewayName(list, 1), "Gate 1");
    EXPECT_STREQ(VossGwFindHostEntry(list, 2), "Second Realm");
    EXPECT_STREQ(VossGwFindHostEntry(list, 1), "");
    for (int k : {0, 4, -1})
    {
        EXPECT_STREQ(VossGwGetGatewayHost(list, k), "") << k;
        EXPECT_STREQ(VossGwGetGatewayName(list, k), "") << k;
    }
    EXPECT_TRUE(Logged("Writing default gateway list"));
    const std::string stored = StoredList();
    EXPECT_EQ(stored, sTexts({"1000", "02", "127.0.1.1", "8", "Gate 1", "127.0.1.2", "5", "Gate 2", "127.0.1.3",
                              "-1", "Gate 3"}))
        << "the list as stored, selection included, ending in two NULs";
}

TEST_F(GatewayListTest, SelectionIsKeptAcrossRuns)
{
    VossGatewayList* list = VgGetGatewayList();
    VossGwSelectGateway(list, 3);
    VossGwSelectGateway(list, 9); // outside the list: ignored
    NewRun();
    Swap("TZ", "UTC-9", 1); // a new zone does not move a valid selection
    tzset();
    list = VgGetGatewayList();
    EXPECT_EQ(list->selected, 3);
    EXPECT_FALSE(Logged("Auto-picking"));
    EXPECT_STREQ(VossGwGetGatewayHost(list, list->selected), "127.0.1.3");
}

TEST_F(GatewayListTest, ObsoleteStoredListIsReplacedByTheDefault)
{
    const std::string old = sTexts({"999", "01", "old.host", "0", "Old"});
    ASSERT_TRUE(ZRegSaveData(VOSSGW_PREF_KEY, VOSSGW_PREF_VALUE, VOSSGW_PREF_FLAGS, old.data(), int(old.size())));
    VossGatewayList* list = VgGetGatewayList();
    EXPECT_TRUE(Logged("Obsolete gateway list (999) - autodeleting"));
    EXPECT_EQ(list->version, 1000u);
    ASSERT_EQ(list->count, 3);
    EXPECT_STREQ(VossGwGetGatewayHost(list, 1), "127.0.1.1");
    EXPECT_EQ(StoredList().substr(0, 7), sTexts({"1000"}).substr(0, 5) + "02");
}

TEST_F(GatewayListTest, OverrideListIsUsedAndAnObsoleteOneDropped)
{
    const std::string mine = sTexts({"1500", "01", "127.0.9.9", "3", "Mine"});
    ASSERT_TRUE(
        ZRegSaveData(VOSSGW_PREF_KEY, VOSSGW_PREF_OVERRIDE, VOSSGW_PREF_FLAGS, mine.data(), int(mine.size())));
    VossGatewayList* list = VgGetGatewayList();
    EXPECT_EQ(list->override, 1u);
    EXPECT_EQ(list->selected, 1);
    EXPECT_STREQ(VossGwGetGatewayName(list, 1), "Mine");
    Forget();

    const std::string old = sTexts({"12", "01", "old.host", "0", "Old"});
    ASSERT_TRUE(
        ZRegSaveData(VOSSGW_PREF_KEY, VOSSGW_PREF_OVERRIDE, VOSSGW_PREF_FLAGS, old.data(), int(old.size())));
    list = VgGetGatewayList();
    EXPECT_EQ(list->override, 0u);
    EXPECT_EQ(list->version, 1000u) << "the default list, written once";
    DWORD size = 0;
    EXPECT_FALSE(ZRegLoadData(VOSSGW_PREF_KEY, VOSSGW_PREF_OVERRIDE, VOSSGW_PREF_FLAGS, nullptr, 0, &size));
}

TEST_F(GatewayListTest, ClosestZonePicks)
{
    struct Case
    {
        std::vector<int> zones;
        int bias;
        int choice;
    };
    const Case cases[] = {
        {{8, 8, 6}, 480, 1}, // the first of two at distance 0
        {{-1, 8}, -60, 1},   // exact, east of Greenwich
        {{8, 5, -1, -9}, 300, 2}, {{8, 5, -1, -9}, -540, 4},
        {{5, 6}, 330, 1},     // a tie at 30 minutes keeps the earlier
        {{30, 40}, 0, 1},     // nothing within 1380 minutes: the first
        {{-12, 23}, 1350, 2}, // 30 minutes away, within the limit
    };
    for (const Case& c : cases)
    {
        Forget();
        ZRegFreeAll();
        WriteGameFile("gateways.txt", sGatewayFile(1000, c.zones));
        VossGatewayList* list = VgGetGatewayList();
        ASSERT_EQ(list->count, int(c.zones.size()));
        EXPECT_EQ(VossGwPickClosest(list, c.bias), c.choice) << "bias " << c.bias;
        EXPECT_EQ(list->selected, c.choice) << "bias " << c.bias;
    }
    EXPECT_EQ(VossGwBiasFor(-600, VOSSGW_FIXED_BIAS_LANGUAGE), 480);
    EXPECT_EQ(VossGwBiasFor(-600, 1033), -600);
}

TEST_F(GatewayListTest, NewerServiceListIsTakenAndKeepsTheNearestZone)
{
    VossGatewayList* list = VgGetGatewayList();
    VossGwSelectGateway(list, 3); // zone -1
    // Keys 1 to 3 and no section for the second host: two gateways.
    const std::string newer = "[Server List Version]\nVER=1001\n[Server Gateways]\n1=127.0.2.1\n2=127.0.2.2\n"
                              "3=127.0.2.3\n[127.0.2.1]\nZONE=6\n[127.0.2.3]\nZONE=-2\nENU=Third\n";
    ASSERT_TRUE(VossGwParseList(list, newer.data(), newer.size()));
    list = VgGetGatewayList();
    EXPECT_EQ(list->version, 1001u);
    ASSERT_EQ(list->count, 2);
    EXPECT_STREQ(VossGwGetGatewayName(list, 1), "127.0.2.1") << "a gateway without a name shows its host";
    EXPECT_STREQ(VossGwGetGatewayHost(list, 2), "127.0.2.3");
    EXPECT_EQ(list->selected, 2) << "zone -2 is nearest the old selection's zone -1";
    EXPECT_EQ(StoredList(), sTexts({"1001", "02", "127.0.2.1", "6", "127.0.2.1", "127.0.2.3", "-2", "Third"}));
    // The same version again is not newer.
    EXPECT_FALSE(VossGwParseList(list, newer.data(), newer.size()));
}

TEST_F(GatewayListTest, BadServiceListsLeaveTheStoredList)
{
    VossGatewayList* list = VgGetGatewayList();
    const std::string before = StoredList();
    std::string many = "[Server List Version]\nVER=2000\n[Server Gateways]\n";
    for (int k = 1; k <= 33; ++k)
        many += std::to_string(k) + "=127.0.3." + std::to_string(k) + "\n";
    for (int k = 1; k <= 33; ++k)
        many += "[127.0.3." + std::to_string(k) + "]\nZONE=0\n";
    const auto one = [](const std::string& host)
    { return "[Server List Version]\nVER=2000\n[Server Gateways]\n1=" + host + "\n[" + host + "]\nZONE=1\n"; };
    const std::string bad[] = {
        many,                  // more gateways than the connection tries
        one("127.0.0.1/evil"), // a path
        one("127.0.0.1\\evil"),
        one(std::string("127.0.0.1\x01", 10)),                   // a control character
        one(std::string(256, 'h')),                              // longer than a host text
        "[Server Gateways]\n1=127.0.0.1\n[127.0.0.1]\nZONE=1\n", // no version
        sGatewayFile(999, {1}),                                  // obsolete
        sGatewayFile(1000, {1}),                                 // not newer
        "[Server List Version]\nVER=2000\n[Server Gateways]\n",  // no gateways
    };
    for (const std::string& file : bad)
    {
        EXPECT_FALSE(VossGwParseList(list, file.data(), file.size())) << file.substr(0, 80);
        list = VgGetGatewayList();
        EXPECT_EQ(list->version, 1000u);
        EXPECT_EQ(list->count, 3);
        EXPECT_EQ(StoredList(), before);
    }
    EXPECT_TRUE(Logged("Refusing gateway list"));
}
// The sample's own files: every gateway parses, and each host has its default realm.
TEST_F(GatewayListTest, SampleDataNamesLoopbackGatewaysWithTheirRealms)
{
    const std::string archive = ToolBinDir() + "/Morvex II Game Data";
    HZARCHIVE sample = nullptr;
    ASSERT_TRUE(ZFileOpenArchive(ZoqWinPath(archive).c_str(), 100, 0, &sample)) << archive;
    VossGatewayList* list = VgGetGatewayList();
    EXPECT_EQ(list->count, 4);
    EXPECT_GE(list->version, 1000u);
    for (int k = 1; k <= list->count; ++k)
    {
        EXPECT_EQ(std::string(VossGwGetGatewayHost(list, k)).rfind("127.", 0), 0u) << k;
        EXPECT_STRNE(VossGwGetGatewayName(list, k), "") << k;
        EXPECT_STRNE(VossGwFindHostEntry(list, k), "") << k;
    }
    Forget();
    ZFileCloseArchive(sample);
}
} // namespace
