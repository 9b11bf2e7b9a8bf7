// Two people in one TCP/IP game, each through the real program's screens: one `mxtool play` hosts
// from the TCP/IP screen, a second joins it by the address typed there. Each sees the other, a
// chat line of the host reaches the guest, the host's identify scroll changes hands in a trade,
// and each program's own save holds the items as traded. Both run with MX_HOST_LOOPBACK, the
// launch setting that makes 127.0.0.1 this machine's address, so nothing leaves the loopback.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

#include "play/picture.h"
#include "support/background_run.h"
#include "support/temp_dir.h"
#include "support/tool_run.h"

namespace
{
int CountCode(const std::string& dump, const std::string& code)
{
    int n = 0;
    for (std::size_t at = dump.find(" " + code + " "); at != std::string::npos;
         at = dump.find(" " + code + " ", at + 1))
        ++n;
    return n;
}

class TcpHostJoin : public testing::Test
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
    // One program with its own user folders (WHO/data, WHO/config) and its shots in WHO.
    void Start(BackgroundRun* run, const std::string& who, const std::string& script, const std::string& env)
    {
        std::ofstream(dir_.file(who + ".play")) << script;
        ASSERT_TRUE(run->Start(dir_, who,
                               "XDG_DATA_HOME=" + dir_.file(who + "/data") +
                                   " XDG_CONFIG_HOME=" + dir_.file(who + "/config") + " MX_HOST_LOOPBACK=1 " +
                                   env + " " + MxtoolPath() + " play " + dir_.file(who + ".play") + " --shots " +
                                   shots_ + "/" + who + " --seconds 200 -- -w -ns"));
    }
    std::string Save(const std::string& who, const std::string& name) const
    {
        return dir_.file(who + "/data") + "/morvex2/Save/" + name + ".vrs";
    }
    Picture Shot(const std::string& name)
    {
        Picture p;
        std::string why;
        EXPECT_TRUE(PictureLoad(shots_ + "/" + name + ".png", &p, &why)) << why;
        return p;
    }
    TempDir dir_;
    std::string shots_;
};

TEST_F(TcpHostJoin, TwoProgramsMeetChatTradeAScrollAndBothSavesHoldIt)
{
    BackgroundRun host, guest;
    Start(&host, "host", Script("tcp_host_join.play"), "MX_GAME_PORT=0");
    const int port = host.AwaitListening();
    ASSERT_GT(port, 0) << host.Stop();
    std::string joining = Script("tcp_host_join_guest.play");
    const std::string address = "127.0.0.1:PORT";
    ASSERT_NE(joining.find(address), std::string::npos);
    joining.replace(joining.find(address), address.size(), "127.0.0.1:" + std::to_string(port));
    Start(&guest, "guest", joining, "");
    const std::string guestOut = guest.Wait(), hostOut = host.Wait();
    for (const std::string* out : {&hostOut, &guestOut})
    {
        std::istringstream lines(*out);
        for (std::string line; std::getline(lines, line);)
            if (line.rfind("shot ", 0) == 0)
                std::cout << line << "\n";
    }
    ASSERT_EQ(guest.Status(), 0) << guestOut << "\n---- host\n" << hostOut;
    ASSERT_EQ(host.Status(), 0) << hostOut << "\n---- guest\n" << guestOut;

    // Hosted from the screen on loopback, joined by the address typed.
    EXPECT_NE(hostOut.find("\nlistening on 127.0.0.1:" + std::to_string(port) + "\n"), std::string::npos);
    EXPECT_NE(hostOut.find("\nplayer Guest "), std::string::npos) << hostOut;
    EXPECT_NE(guestOut.find("\nplayer Hoster "), std::string::npos) << guestOut;
    EXPECT_NE(guestOut.find("\nmessage top 0 Hoster: hello from the host\n"), std::string::npos) << guestOut;
    // The scroll in the host's offer is what the guest saw offered (each view of it has an id of its own).
    EXPECT_NE(hostOut.find("\nshown trade-mine 0 0 isc "), std::string::npos) << hostOut;
    EXPECT_NE(guestOut.find("\nshown trade-other 0 0 isc "), std::string::npos) << guestOut;
    EXPECT_NE(hostOut.find(" Guest left the game.\n"), std::string::npos) << hostOut;

    // Each program saved its own character as the trade left it.
    const ToolRun hoster = RunMxtool(dir_, "char dump " + Save("host", "Hoster"));
    ASSERT_EQ(hoster.status, 0) << hoster.err;
    EXPECT_EQ(CountCode(hoster.out, "isc"), 0) << hoster.out;
    EXPECT_EQ(CountCode(hoster.out, "tsc"), 1) << hoster.out;
    const ToolRun guestSave = RunMxtool(dir_, "char dump " + Save("guest", "Guest"));
    ASSERT_EQ(guestSave.status, 0) << guestSave.err;
    EXPECT_EQ(CountCode(guestSave.out, "isc"), 2) << "its own and the host's\n" << guestSave.out;

    for (const char* name : {"host/tcpip", "host/town", "host/trade", "guest/town", "guest/chat", "guest/trade"})
        EXPECT_GT(PictureColours(Shot(name)), 16) << name;
    // The scroll is drawn in the first cell of the host's own offer and of the guest's view of it.
    EXPECT_GT(PictureDiffers(Shot("host/town"), Shot("host/trade"), {95, 320, 29, 29}), 0.5);
    EXPECT_GT(PictureDiffers(Shot("guest/town"), Shot("guest/trade"), {95, 105, 29, 29}), 0.5);
}
} // namespace
