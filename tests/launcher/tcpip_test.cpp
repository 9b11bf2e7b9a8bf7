// The TCP/IP screen on the real UI library and transport: the local address and its refresh,
// hosting, and joining through the address pop-up against loopback peers of the test's own
// (a real host, one that never speaks, one that sends rubbish).
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <atomic>
#include <cstring>
#include <netinet/in.h>
#include <string>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

#include "base/registry.h"
#include "net/net_client.h"
#include "net/net_core.h"
#include "net/net_server.h"
#include "shell/launcher/char_files.h"
#include "shell/launcher/join_address.h"
#include "shell/launcher/launcher.h"
#include "shell/launcher/launcher_cels.h"
#include "shell/launcher/screen_kit.h"
#include "shell/launcher/tcpip_screen.h"
#include "util/folders.h"
#include "support/greeting_peer.h"
#include "support/temp_dir.h"
#include "ui/ui_controls.h"
#include "ui/ui_fixture.h"

namespace
{
// What sSource reports as the machine's own address. Tests change it between steps to play a
// network that appears, and SetUp puts it back.
const char* sAddress = "192.0.2.7";
const char* sSource() { return sAddress; }

// sPump counts before it compares, so the count it tests starts at 1 and an sEscapeAt of 0 means
// no Escape is ever sent.
int sPumps = 0, sEscapeAt = 0;
void sPump()
{
    // Equality sends the key once per count; a larger-or-equal test would press Escape again on
    // each later pump.
    if (++sPumps == sEscapeAt)
        UiKey(27); // Escape
}


// A port nothing listens on.
int sClosedPort()
{
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t n = sizeof a;
    // The zeroed address leaves the port at 0, so the system picks a free one, which getsockname
    // then reads back. The socket never listens, and once it is closed a connection to that port
    // on loopback is refused.
    bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
    getsockname(fd, reinterpret_cast<sockaddr*>(&a), &n);
    close(fd);
    return ntohs(a.sin_port);
}

class TcpIpScreens : public UiWindowTest
{
  protected:
    void SetUp() override
    {
        UiWindowTest::SetUp();
        // Starting from zero means a GAMETYPE of 8 or 9 seen later was written by the screen under
        // test.
        std::memset(&settings_, 0, sizeof settings_);
        Launcher().settings = &settings_;
        Launcher().playMode = PLAY_TCPIP;
        // The new temporary folder holds no saved characters, which is why hosting leads to
        // creation.
        CharFilesSetFolder(saves_.path().string() + "/");
        sAddress = "192.0.2.7";
        TcpIpSetLocalAddressSource(sSource);
        // Drops the address remembered in memory, so one test's typed address does not turn up in
        // the next test's pop-up and the stored value is read instead.
        TcpIpForgetLastAddress();
        sPumps = sEscapeAt = 0;
        VrWinSetEventPump(sPump);
    }
    void TearDown() override
    {
        VrWinSetEventPump(nullptr);
        ClearScreen();
        LauncherFreeCels();
        CharFilesSetFolder("");
        TcpIpSetLocalAddressSource(nullptr);
        // The launcher holds a bare pointer to a member of this fixture, which would dangle once
        // the test object is destroyed.
        Launcher().settings = nullptr;
        UiWindowTest::TearDown();
    }
    static void Press(int row)
    {
        // Runs the control's action directly, with no mouse position and no check that the control
        // is enabled. A missing row fails the test, but the assertion returns only from Press, so
        // the caller carries on.
        UiControl* c = FindControlOfRow(row);
        ASSERT_NE(c, nullptr) << row;
        ZMsgParams p{};
        p.window = reinterpret_cast<HWND>(c);
        VrWinCallInput(reinterpret_cast<UiInputFn>(c->action), c, &p);
    }
    static bool Enabled(int row) { return VrWinControlIsEnabled(FindControlOfRow(row)) != 0; }
    // A missing control and a missing line both read as "", so a comparison with real text fails
    // instead of crashing. The row must be a text box, as the cast is unchecked.
    static std::string Text(int row, int line = 0)
    {
        auto* box = reinterpret_cast<UiTextBox*>(FindControlOfRow(row));
        return box && VrWinTextBoxGetLineCount(box) > line ? UiAscii(VrWinTextBoxGetCellText(box, line, 0)) : "";
    }
    static UiEditBox* Edit() { return reinterpret_cast<UiEditBox*>(FindControlOfRow(269)); }
    static std::string Typed() { return UiAscii(VrWinEditBoxGetText(Edit())); }
    // Types the address into the pop-up and presses its OK.
    void Join(const std::string& typed)
    {
        // An open pop-up is reused, so a loop can type again into the box a refused address left
        // behind; otherwise the screen is built anew and its join button pressed.
        if (!Edit())
        {
            ShowTcpIpScreen();
            Press(263);
        }
        ASSERT_NE(Edit(), nullptr);
        VrWinEditBoxSetAsciiText(Edit(), typed.c_str());
        Press(273);
    }
    // The message box's text, when one is up.
    static std::string Message() { return Text(PaletteIsFechar() ? 249 : 224); }
    static std::string Stored()
    {
        char value[300] = {};
        ZRegLoadString("Morvex II", "LastTcpIp", 0, value, sizeof value);
        return value;
    }
    static std::string StringOf(int id) { return UiAscii(LauncherString(id)); }
    LaunchSettings settings_;
    TempDir saves_;
};
} // namespace

TEST_F(TcpIpScreens, WithoutANetworkTheButtonsWaitForTheRefresh)
{
    // A loopback address counts as having no network.
    sAddress = "127.0.0.1";
    ShowTcpIpScreen();
    for (int row : {262, 263, 260})
        EXPECT_FALSE(Enabled(row)) << row;
    EXPECT_EQ(Text(261), StringOf(5124));
    for (int row : {264, 265})
        EXPECT_FALSE(FindControlOfRow(row)->state & UI_STATE_VISIBLE) << "descriptions wait for a hover";
    // Changing the source alone does nothing to the screen. The refresh happens in the timer
    // control's action, which is called here directly instead of waiting for it to fall due.
    sAddress = "192.0.2.7";
    UiControl* timer = FindControlOfRow(267);
    ASSERT_NE(timer, nullptr);
    ZMsgParams p{};
    VrWinCallInput(reinterpret_cast<UiInputFn>(timer->action), timer, &p);
    for (int row : {262, 263, 260})
        EXPECT_TRUE(Enabled(row)) << row;
    EXPECT_EQ(Text(261), "192.0.2.7");
}

TEST_F(TcpIpScreens, HostingFillsTheSettingsAndOpensTheCharacterScreens)
{
    ShowTcpIpScreen();
    Press(262);
    EXPECT_EQ(settings_.GAMETYPE, 8);
    EXPECT_STREQ(settings_.SERVERIP, "192.0.2.7");
    EXPECT_EQ(settings_.StartGameFlags, 4u);
    EXPECT_EQ(Launcher().playMode, PLAY_TCPIP);
    EXPECT_NE(FindControlOfRow(204), nullptr) << "no saves: creation";
}

TEST_F(TcpIpScreens, TheJoinPopUpOffersTheLastAddressAlsoAfterARestart)
{
    ZRegSaveString("Morvex II", "LastTcpIp", 0, "10.1.2.3");
    ShowTcpIpScreen();
    Press(263);
    EXPECT_EQ(Typed(), "10.1.2.3");
    EXPECT_TRUE(VrWinEditBoxHasSelection(Edit())) << "the old address is selected, typing replaces it";
    EXPECT_FALSE(FindControlOfRow(267)->state & UI_STATE_VISIBLE) << "no refresh under the pop-up";
    // Row 272 cancels: the pop-up goes and the refresh timer is shown again.
    Press(272);
    EXPECT_EQ(PopupControlCount(), 0);
    EXPECT_TRUE(FindControlOfRow(267)->state & UI_STATE_VISIBLE);

    // A host name is kept as typed; the setting gets the dotted form. Nothing listens: 5211.
    const std::string typed = "localhost:" + std::to_string(sClosedPort());
    Join(typed);
    EXPECT_EQ(Stored(), typed);
    EXPECT_EQ(std::string(settings_.SERVERIP), "127.0.0.1" + typed.substr(9));
    EXPECT_EQ(Message(), StringOf(5211));
    EXPECT_NE(settings_.GAMETYPE, 9);
    EXPECT_FALSE(NetClientIsConnected());

    TcpIpForgetLastAddress(); // as after a restart
    ShowTcpIpScreen();
    Press(263);
    EXPECT_EQ(Typed(), typed);
}

TEST_F(TcpIpScreens, AnAddressThatDoesNotReadOrResolveEmptiesTheBox)
{
    std::strcpy(settings_.SERVERIP, "untouched");
    // The first reads as a valid name but cannot resolve, as .invalid is a reserved domain; the
    // others fail on a part above 255, a port above 65535 and trailing text.
    for (const char* typed : {"no-such-host.invalid", "999.1.1.1", "1.2.3.4:70000", "1.2.3.4 and more"})
    {
        Join(typed);
        EXPECT_EQ(Typed(), "") << typed;
        EXPECT_STREQ(settings_.SERVERIP, "untouched") << typed;
        EXPECT_NE(FindControlOfRow(271), nullptr) << "the pop-up stays: " << typed;
        // The typed text is stored even when it is refused.
        EXPECT_EQ(Stored(), typed);
    }
}

TEST_F(TcpIpScreens, AHostThatIsReadyLeadsToSelectionWithTheJoinSettings)
{
    NetSetListenAddress(htonl(INADDR_LOOPBACK));
    // Port 0 lets the system choose, so the real number can be asked for only after the server is
    // created.
    NetSetServerPort(0);
    ASSERT_NE(NetServerCreate(NET_MODE_REMOTE, 1), nullptr);
    const int port = NetGetServerPort();
    Join("127.0.0.1:" + std::to_string(port));
    EXPECT_EQ(settings_.GAMETYPE, 9);
    EXPECT_EQ(settings_.JOINID, 1);
    EXPECT_EQ(std::string(settings_.SERVERIP), "127.0.0.1:" + std::to_string(port));
    EXPECT_EQ(Launcher().playMode, PLAY_TCPIP);
    EXPECT_NE(FindControlOfRow(IsExpansionInstalled() ? 162 : 126), nullptr)
        << "selection, also without a saved character";
    EXPECT_FALSE(NetClientIsConnected()) << "the check's connection is closed again";
    NetServerShutdown();
}

// Escape on the wait, with a host that never speaks or one that floods rubbish: the player is
// back on the screen, the client closed, nothing joined.
TEST_F(TcpIpScreens, EscapeOnTheWaitKeepsTheScreenWhateverTheHostDoes)
{
    struct Case
    {
        const char* what;
        std::string greeting;
        int times;
    };
    const Case cases[] = {{"silent", "", 0},
                          {"flood of 176s", std::string(512, '\xB0'), 2000},
                          {"flood of game messages", std::string(512, '\x5A'), 2000},
                          {"176 then nothing", std::string("\x03\x00\xB0", 3), 1}};
    for (const Case& c : cases)
    {
        GreetingPeer peer(c.greeting, c.times);
        // The count must restart for each case; left above 40 by an earlier one, it would never
        // equal sEscapeAt and the wait would get no Escape.
        sPumps = 0;
        sEscapeAt = 40;
        settings_.GAMETYPE = 0;
        Join("127.0.0.1:" + std::to_string(peer.port()));
        EXPECT_NE(settings_.GAMETYPE, 9) << c.what;
        EXPECT_FALSE(NetClientIsConnected()) << c.what;
        EXPECT_NE(FindControlOfRow(258), nullptr) << c.what;
        EXPECT_EQ(FindControlOfRow(126), nullptr) << c.what;
        EXPECT_EQ(FindControlOfRow(162), nullptr) << c.what;
        // With the pop-up gone, the next Join finds no edit box and starts from a fresh screen.
        ClearPopup();
    }
}

TEST_F(TcpIpScreens, TypedAddressesAreReadStrictly)
{
    struct Case
    {
        std::string typed;
        bool accepted;
        const char* host;
        int port;
        bool numeric;
    };
    // A port of 0 in the result means none was typed, and a typed ":0" is refused. Text of digits
    // and dots must be a full four-part address: "1.2.3" is not taken as a host name. The ports
    // 65535 and 65536 sit on either side of the limit.
    const Case cases[] = {
        {"127.0.0.1", true, "127.0.0.1", 0, true},
        {"127.0.0.1:4500", true, "127.0.0.1", 4500, true},
        {"localhost:65535", true, "localhost", 65535, false},
        {"game-host.example", true, "game-host.example", 0, false},
        {"999.1.1.1", false, "", 0, false},
        {"1.2.3", false, "", 0, false},
        {"1.2.3.4.5", false, "", 0, false},
        {"1.2.3.4:0", false, "", 0, false},
        {"1.2.3.4:65536", false, "", 0, false},
        {"1.2.3.4:", false, "", 0, false},
        {"1.2.3.4:45a", false, "", 0, false},
        {"1.2.3.4 ", false, "", 0, false},
        {"1.2.3.4" + std::string(250, 'x'), false, "", 0, false},
        {std::string(256, 'a'), false, "", 0, false},
        {"", false, "", 0, false},
        {":4000", false, "", 0, false},
        {"-host", false, "", 0, false},
        {"two..dots", false, "", 0, false},
        {"sp ace", false, "", 0, false},
    };
    for (const Case& c : cases)
    {
        JoinAddress a{};
        EXPECT_EQ(SplitJoinAddress(c.typed.c_str(), &a), c.accepted) << c.typed;
        if (!c.accepted)
            continue;
        EXPECT_STREQ(a.host, c.host);
        EXPECT_EQ(a.port, c.port);
        EXPECT_EQ(a.numeric, c.numeric);
    }
}

TEST_F(TcpIpScreens, TheSettingGetsTheDottedFormWithItsPort)
{
    char out[24];
    JoinAddress a{};
    ASSERT_TRUE(SplitJoinAddress("127.0.0.1:4500", &a));
    ASSERT_TRUE(ResolveJoinAddress(a, out, sizeof out));
    EXPECT_STREQ(out, "127.0.0.1:4500");
    ASSERT_TRUE(SplitJoinAddress("localhost:4001", &a));
    ASSERT_TRUE(ResolveJoinAddress(a, out, sizeof out));
    EXPECT_STREQ(out, "127.0.0.1:4001");
    ASSERT_TRUE(SplitJoinAddress("255.255.255.255:65535", &a));
    EXPECT_TRUE(ResolveJoinAddress(a, out, sizeof out)) << "the longest form fits the setting";
    EXPECT_FALSE(ResolveJoinAddress(a, out, 10));
}

// The join pop-up's prompt, address box and buttons lie inside its picture, which is as large as
// its art (264 x 176): rows' y is their bottom edge.
TEST_F(TcpIpScreens, TheJoinPopUpHoldsItsPromptAndButtonsInsideItsBox)
{
    ShowTcpIpScreen();
    Press(263);
    const UiControl* box = FindControlOfRow(271);
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->width, 264);
    EXPECT_EQ(box->height, 176);
    for (int row : {268, 269, 270, 272, 273})
    {
        const UiControl* c = FindControlOfRow(row);
        ASSERT_NE(c, nullptr) << row;
        EXPECT_GE(c->x, box->x) << row;
        EXPECT_LE(c->x + c->width, box->x + box->width) << row;
        // With y as the bottom edge, the top is y minus height: a box at y 300 and 176 high spans
        // 124 to 300, so a control 20 high must have its y between 144 and 300.
        EXPECT_GE(c->y - c->height, box->y - box->height) << row;
        EXPECT_LE(c->y, box->y) << row;
    }
    Press(272);
}
