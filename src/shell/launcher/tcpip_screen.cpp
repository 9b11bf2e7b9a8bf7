/*
 * Builds the TCP/IP screen and its join pop-up from launcher table rows 258 to 273, and turns the
 * player's choice into launch settings. Hosting writes the local address and goes straight to the
 * character screens; joining resolves the typed text, opens a trial connection and goes on only
 * once the host has answered. Controls are looked up by row number when needed, so handlers allow
 * for a row that is not on screen. The nested wait loops report through one static state record,
 * because their callbacks receive only a frame number.
 */
#include "shell/launcher/tcpip_screen.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "base/registry.h"
#include "lang/unicode_text.h"
#include "net/net_client.h"
#include "net/net_core.h"
#include "platform/play_notes.h"
#include "shell/launcher/char_files.h"
#include "shell/launcher/join_address.h"
#include "shell/launcher/launcher.h"
#include "shell/launcher/launcher_rows.h"
#include "shell/launcher/screen_kit.h"
#include "ui/ui_controls.h"
#include "ui/ui_window.h"
#include "util/log_thread.h"
#include "util/transport/safesock.h"

namespace
{
constexpr const char* kPrefsKey = "Morvex II";
constexpr const char* kLastAddressValue = "LastTcpIp";
constexpr int kRefreshMs = 5000;
// A host may send anything before its ready message. Each frame empties both packet lists (up
// to this many packets each, so a flood cannot hold the drawing and the Escape key): lists left
// to grow make every append of the receive thread slower, under the lock the pops need.
constexpr int kPacketsPerFrame = 4096;

struct TcpIpState
{
    // Empty means nothing has been typed in this process yet; the join pop-up then falls back to
    // the stored value.
    char lastTyped[JOIN_TYPED_MAX + 1];
    const char* (*localAddress)();
    int gamePort; // -1: the transport's default
    bool gamePortRead;
    bool hostLoopback;
    // The nested waits.
    int connect; // NET_START_*
    bool ready;
    bool lost;
};
TcpIpState sTcp{{}, nullptr, -1, false, false, NET_START_PENDING, false, false};

void sReadEnvironment()
{
    if (sTcp.gamePortRead)
        return;
    // Set before parsing, so a bad value is logged once and not again at every timer refresh.
    sTcp.gamePortRead = true;
    if (const char* text = std::getenv("MX_GAME_PORT"); text && *text)
    {
        char* end = nullptr;
        const long port = std::strtol(text, &end, 10);
        // "4000x" stops at the x and is refused, as is 70000, while 0 passes. A refused value
        // leaves gamePort at -1.
        if (*end || port < 0 || port > 65535)
            LogMessage("MX_GAME_PORT=%s is not a port from 0 to 65535: hosting takes %u", text, NET_DEFAULT_PORT);
        else
            sTcp.gamePort = static_cast<int>(port);
    }
    const char* loop = std::getenv("MX_HOST_LOOPBACK");
    // Unset, empty and "0" all mean off; other text turns loopback hosting on.
    sTcp.hostLoopback = loop && loop[0] && std::strcmp(loop, "0") != 0;
}

const char* sLocalAddress()
{
    sReadEnvironment();
    // An installed source wins over both the loopback switch and the network lookup.
    if (sTcp.localAddress)
        return sTcp.localAddress();
    // Hosting on loopback serves this machine only; it is what tests and a second program here use.
    if (sTcp.hostLoopback)
        return "127.0.0.1";
    // A null result becomes the loopback address, which sOffline then reads as having no network.
    const char* ip = SafesockGetLocalIp();
    return ip ? ip : "127.0.0.1";
}

// Loopback counts as offline unless hosting on it was asked for; in that case the buttons must
// stay enabled.
bool sOffline(const char* ip) { return std::strcmp(ip, "127.0.0.1") == 0 && !sTcp.hostLoopback; }

int sRefresh(ZMsgParams*)
{
    RefreshLocalAddress();
    return 1;
}

void sShowDescription(int row, bool on)
{
    if (UiControl* c = FindControlOfRow(row))
        VrWinControlSetVisible(c, on ? 1 : 0);
}

// Sits in the button's paint slot: a nonzero result shows the description, and zero or null
// parameters hide it.
void sHostHover(ZMsgParams* p) { sShowDescription(264, p && p->result); }
void sJoinHover(ZMsgParams* p) { sShowDescription(265, p && p->result); }

void sToCharacterSelection()
{
    ClearScreen();
    CharSelBuild();
}

int sHost(ZMsgParams*)
{
    LaunchSettings* s = Launcher().settings;
    if (!s)
        return 1;
    const char* ip = sLocalAddress();
    s->GAMETYPE = 8;
    // Port 0 passes this test too and is written as ":0"; only -1 leaves the address bare. With
    // 6000 the string ends in ":6000".
    if (TcpIpGamePort() >= 0)
        std::snprintf(s->SERVERIP, sizeof s->SERVERIP, "%s:%d", ip, TcpIpGamePort());
    else
        std::snprintf(s->SERVERIP, sizeof s->SERVERIP, "%s", ip);
    Launcher().playMode = PLAY_TCPIP;
    s->StartGameFlags = 4;
    if (HasSavedCharacters())
        sToCharacterSelection();
    else
        CharCreateBuild();
    return 1;
}

int sBack(ZMsgParams*)
{
    ShowMultiplayerChoice();
    return 1;
}

UiEditBox* sEdit() { return reinterpret_cast<UiEditBox*>(FindControlOfRow(269)); }

void sRestartRefresh()
{
    // Undoes the hiding done by ShowJoinAddressPopup; without it the address line would stay as it
    // was after the pop-up closes.
    if (UiControl* timer = FindControlOfRow(267))
    {
        VrWinControlSetVisible(timer, 1);
        VrWinTimerSetRepeating(reinterpret_cast<UiTimer*>(timer));
    }
}

void sClosePopup()
{
    ClearPopup();
    sRestartRefresh();
    PlayNoteScreen("tcpip");
}

int sPopupCancel(ZMsgParams*)
{
    sClosePopup();
    return 1;
}

int sPopupOk(ZMsgParams*)
{
    JoinByAddress();
    return 1;
}

void sEditReturn(const UChar* text)
{
    // Null text closes the pop-up just as its cancel button does.
    if (text)
        JoinByAddress();
    else
        sClosePopup();
}

void sConnectFrame(int)
{
    // Polled once a frame: the result stays pending until the receive thread has started or
    // failed, and JoinByAddress reads the final value after the loop.
    sTcp.connect = NetClientStartReceiveThread();
    if (sTcp.connect != NET_START_PENDING || IsWaitCancelled())
        VrWinStopLoop();
}

void sReadyFrame(int)
{
    std::uint8_t packet[NET_MAX_PACKET];
    for (int i = 0; i < kPacketsPerFrame && !sTcp.ready; ++i)
    {
        const int length = NetClientPopSystemPacket(packet, sizeof packet);
        if (length <= 0)
            break;
        // 176 (not ready) keeps waiting; anything else a host sends first is not for us.
        if (packet[0] == SCMD_SYS_CONNECT_INFO)
            sTcp.ready = true;
    }
    // Game packets are thrown away, since this connection only finds out whether the host is
    // ready.
    for (int i = 0; i < kPacketsPerFrame && NetClientPopGamePacket(packet, sizeof packet) > 0; ++i)
    {
    }
    // Checked after the system packets are drained, so a ready message that came in just before
    // the connection dropped still counts.
    if (!sTcp.ready && !NetClientIsConnected())
        sTcp.lost = true;
    if (sTcp.ready || sTcp.lost || IsWaitCancelled())
        VrWinStopLoop();
}

void sBackToScreen() { ShowTcpIpScreen(); }

int sJoinAddress(ZMsgParams*)
{
    ShowJoinAddressPopup();
    return 1;
}
} // namespace

void LauncherRowsTcpIp(UiControlDescriptor* t)
{
    t[258] = RowImage(0, 599, 800, 600, CEL_TCPIP_BACK);
    t[259] = RowText(0, 100, 800, 60, kFontTitle, TEXT_CENTRE);
    t[260] = RowText(270, 156, 272, 40, kFontNormal, TEXT_CENTRE);
    t[261] = RowText(265, 171, 272, 40, kFontNormal, TEXT_CENTRE);
    t[262] = RowButton(265, 206, 272, 35, CEL_WIDE_BUTTON, 5118, 0, sHost, BUTTON_DISABLED_FRAMES);
    t[263] = RowButton(265, 264, 272, 35, CEL_WIDE_BUTTON, 5119, 0, sJoinAddress, BUTTON_DISABLED_FRAMES);
    // Both descriptions share one rectangle, so they start hidden and each shows only while its
    // own button reports hover.
    t[264] = RowText(265, 520, 272, 210, kFontFormal10, TEXT_CENTRE);
    t[265] = RowText(265, 520, 272, 210, kFontFormal10, TEXT_CENTRE);
    t[266] = RowButton(39, 571, 128, 35, CEL_MEDIUM_BUTTON, 5103, 27, sBack);
    t[267] = RowTimer(kRefreshMs, sRefresh);
    // The join pop-up.
    t[268] = RowText(290, 240, 240, 60, kFontNormal, TEXT_CENTRE, 4, 4);
    t[269] = RowEdit(300, 268, 213, 20, -1, 4, 4, sEditReturn, kFontFormal12, 0);
    t[270] = RowImage(290, 280, 240, 40, CEL_IP_BOX);
    t[271] = RowImage(268, 350, 264, 176, CEL_POPUP_OKCANCEL2);
    t[272] = RowButton(281, 337, 96, 32, CEL_CANCEL_BUTTON, 5103, 27, sPopupCancel);
    t[273] = RowButton(421, 337, 96, 32, CEL_CANCEL_BUTTON, 5102, 13, sPopupOk);
    SetRowText(259, 5117, 0);
    SetRowText(260, 5121, 0);
    SetRowText(264, 5122, 0);
    SetRowText(265, 5123, 0);
    SetRowText(268, 11039, 0);
}

int TcpIpGamePort()
{
    sReadEnvironment();
    return sTcp.gamePort;
}

void TcpIpSetLocalAddressSource(const char* (*source)()) { sTcp.localAddress = source; }

// Clears only the copy in memory; the next join pop-up loads the stored address again.
void TcpIpForgetLastAddress() { sTcp.lastTyped[0] = 0; }

void ShowTcpIpScreen()
{
    ClearScreen();
    SetScreenPalette(PALETTE_SKY_DAT, PALETTE_SKY_PL2);
    for (int row : {258, 259, 260})
        AddScreenControl(row);
    if (UiControl* host = AddScreenControl(262))
        reinterpret_cast<UiButton*>(host)->paint = sHostHover;
    if (UiControl* join = AddScreenControl(263))
        reinterpret_cast<UiButton*>(join)->paint = sJoinHover;
    for (int row : {264, 265})
        if (UiControl* c = AddScreenControl(row))
            VrWinControlSetVisible(c, 0);
    if (UiControl* back = AddScreenControl(266))
        VrWinSetTabTarget(back);
    if (UiControl* timer = AddScreenControl(267))
    {
        VrWinTimerSetRepeating(reinterpret_cast<UiTimer*>(timer));
        VrWinTimerClearKeyHandler(reinterpret_cast<UiTimer*>(timer));
    }
    // Must come before the refresh below, which finds this text box by row and returns early
    // without it, leaving the buttons' enabled state unset.
    AddScreenControl(261);
    RefreshLocalAddress();
    PlayNoteScreen("tcpip");
}

void RefreshLocalAddress()
{
    auto* line = reinterpret_cast<UiTextBox*>(FindControlOfRow(261));
    if (!line)
        return;
    const char* ip = sLocalAddress();
    // Each refresh adds a line, so without clearing first the addresses would pile up every five
    // seconds.
    VrWinTextBoxClear(line);
    const bool offline = sOffline(ip);
    if (offline)
        AddTextLines(&line->header, LauncherString(5124), 0);
    else
        VrWinTextBoxAddAsciiLine(line, ip);
    // Runs at each refresh, so hosting and joining become available again once an address appears.
    for (int row : {262, 263, 260})
        if (UiControl* c = FindControlOfRow(row))
            VrWinControlSetEnabled(c, offline ? 0 : 1);
}

void ShowJoinAddressPopup()
{
    SetScreenPalette(PALETTE_SKY_DAT, PALETTE_SKY_PL2);
    // The refresh waits while the pop-up is up.
    if (UiControl* timer = FindControlOfRow(267))
        VrWinControlSetVisible(timer, 0);
    ClearPopup();
    if (UiControl* bg = AddPopupControl(271))
        VrWinSetModalRoot(bg, 0);
    AddPopupControl(270);
    AddPopupControl(268);
    UiControl* edit = AddPopupControl(269);
    if (UiControl* cancel = AddPopupControl(272))
        VrWinSetTabTarget(cancel);
    AddPopupControl(273);
    // Runs after the last pop-up control is added, because it covers only those already in the
    // list.
    for (int i = 0; i < PopupControlCount(); ++i)
        VrWinControlSetTopLayer(PopupControlAt(i), 1);
    if (!sTcp.lastTyped[0])
    {
        char stored[JOIN_TYPED_MAX + 1] = {};
        if (ZRegLoadString(kPrefsKey, kLastAddressValue, 0, stored, sizeof stored))
        {
            // Guarantees a terminator before the copy, which takes the whole buffer; both arrays
            // hold JOIN_TYPED_MAX + 1 bytes.
            stored[JOIN_TYPED_MAX] = 0;
            std::memcpy(sTcp.lastTyped, stored, sizeof stored);
        }
    }
    if (edit)
    {
        auto* box = reinterpret_cast<UiEditBox*>(edit);
        VrWinEditBoxSetMaxLength(box, static_cast<int>(JOIN_TYPED_MAX));
        VrWinEditBoxSetAsciiText(box, sTcp.lastTyped);
        VrWinSetFocus(edit);
        VrWinEditBoxSelectAll(box);
    }
    PlayNoteScreen("tcpip-join");
}

void JoinByAddress()
{
    UiEditBox* edit = sEdit();
    LaunchSettings* s = Launcher().settings;
    if (!edit || !s)
        return;
    char typed[JOIN_TYPED_MAX + 1] = {};
    UnicodeToUtf8(typed, VrWinEditBoxGetText(edit), sizeof typed);
    if (!typed[0])
        return;
    // Remembered before it is checked, so an address that fails to resolve is still offered next
    // time.
    std::memcpy(sTcp.lastTyped, typed, sizeof typed);
    ZRegSaveString(kPrefsKey, kLastAddressValue, 0, typed);
    JoinAddress address{};
    char dotted[sizeof s->SERVERIP];
    // Text that does not split or resolve empties the edit box and keeps the pop-up open for
    // another try.
    if (!SplitJoinAddress(typed, &address) || !ResolveJoinAddress(address, dotted, sizeof dotted))
    {
        VrWinEditBoxSetAsciiText(edit, "");
        return;
    }
    std::memcpy(s->SERVERIP, dotted, sizeof dotted);
    char host[sizeof dotted];
    std::memcpy(host, dotted, sizeof dotted);
    // The client takes the bare host, so a text ending in ":6000" is cut at the colon; SERVERIP
    // keeps the full form and the port is passed separately below.
    if (char* colon = std::strchr(host, ':'))
        *colon = 0;

    ShowPleaseWait();
    // Draws one frame, so the wait pop-up is visible before the connection attempt begins.
    VrWinRunLoop(StopLoop);
    NetSetServerPort(static_cast<std::uint16_t>(address.port ? address.port : NET_DEFAULT_PORT));
    // Assumes failure first, so a refused NetClientInit skips the wait loop and ends at the error
    // message.
    sTcp.connect = NET_START_FAILED;
    if (NetClientInit(NET_MODE_REMOTE, host))
    {
        sTcp.connect = NET_START_PENDING;
        VrWinRunLoop(sConnectFrame);
    }
    // Read while the first wait pop-up is still up, since both outcomes below replace or clear it.
    const bool cancelled = IsWaitCancelled();
    if (sTcp.connect == NET_START_READY && !cancelled)
    {
        ClearPopup();
        ShowPleaseWait();
        // Clears the last attempt's results; a leftover ready flag would end the loop at once and
        // let a silent host through.
        sTcp.ready = sTcp.lost = false;
        VrWinRunLoop(sReadyFrame);
        // A cancel wins even when the ready message arrived in the same frame.
        const bool ready = sTcp.ready && !IsWaitCancelled();
        // The trial connection is closed on every outcome; the character screens get only the
        // launch settings.
        NetClientShutdown();
        ClearPopup();
        if (ready)
        {
            Launcher().playMode = PLAY_TCPIP;
            s->GAMETYPE = 9;
            s->JOINID = 1;
            sToCharacterSelection();
            return;
        }
        // A lost connection shows the error even if the player also cancelled.
        if (!sTcp.lost)
        {
            // Cancelled: back on the screen, which still stands under the pop-up.
            sRestartRefresh();
            PlayNoteScreen("tcpip");
            return;
        }
        ShowOkMessage(LauncherString(5211), sBackToScreen);
        return;
    }
    // Reached when the start was refused, failed or was cancelled, so the client is shut down here
    // for all three.
    NetClientShutdown();
    ClearPopup();
    if (cancelled)
    {
        sRestartRefresh();
        PlayNoteScreen("tcpip");
        return;
    }
    // The timer is not restarted here, because the callback rebuilds the whole screen, timer
    // included.
    ShowOkMessage(LauncherString(5211), sBackToScreen);
}
