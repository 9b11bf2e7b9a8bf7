/*
 * Runs the lobby as a shell module: it logs on if needed, builds the controls, runs the window
 * loop and returns the state that comes next. Each frame polls the service and the realm, drains
 * the queued texts and then moves new lines into the chat box. Typed text and clicks go to the
 * chat rules, which answer through hooks that store lines, open popups or clear the input. News
 * callbacks run on the service's threads and so just queue text; controls are touched on the
 * lobby's thread. Handlers leave by setting nextState before they stop the loop. The logon, the
 * scripted verbs and a chat without the loop are here too.
 */
#include "lobby/lobby_module.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <deque>
#include <string>

#include "base/registry.h"
#include "base/strings.h"
#include "lang/string_table.h"
#include "lang/unicode_text.h"
#include "lobby/lobby_chat.h"
#include "lobby/lobby_text.h"
#include "online/online_interface.h"
#include "online/realm_client.h"
#include "online/vg_ads.h"
#include "online/vg_client.h"
#include "online/vg_connection.h"
#include "online/vg_news.h"
#include "online/vg_queue.h"
#include "platform/byte_order.h"
#include "platform/clock.h"
#include "platform/fatal.h"
#include "platform/platform_input.h"
#include "platform/play_notes.h"
#include "platform/sync.h"
#include "platform/thread.h"
#include "platform/keyboard.h"
#include "platform/win32/message_queue.h"
#include "platform/win32/window.h"
#include "shell/play/play.h"
#include "tables/ignore_list.h"
#include "ui/ui_controls.h"
#include "ui/ui_font.h"
#include "ui/ui_window.h"

namespace
{
// The shown lines the `chat` verb reports, and that refill the text box when it is trimmed.
constexpr std::size_t kShownKept = 500;
constexpr std::size_t kBoxMost = 400;
// Must not exceed kShownKept, because a trimmed box is refilled from the stored lines.
constexpr std::size_t kBoxKept = 200;
constexpr std::size_t kNotedLines = 40;
constexpr const std::int32_t kFont[2] = {FONT_16, 0};

// Each line is held twice: text for the chat verb and the play notes, raw with its colour codes
// for the box.
struct ShownLine
{
    std::string text; // colour codes removed
    std::uint32_t colour;
    std::string raw;
};

struct Lobby
{
    LaunchSettings* settings = nullptr;
    VgClientInterface* vg = nullptr;
    // The value LobbyRun returns; handlers set it before they stop the loop.
    std::uint32_t nextState = 0;
    bool waitingRoom = true;
    std::uint32_t requestState = 0;
    UiTextBox* chatText = nullptr;
    UiEditBox* chatInput = nullptr;
    UiTextBox* title = nullptr;
    UiTextBox* motd = nullptr; // the side panel's message of the day
    // Slots 0 to 5 belong to sBuildChat, 6 to 10 to LobbyRun; slot 7 opens the channel screen.
    UiControl* buttons[11] = {};
    UiControl* waitingButtons[2] = {};
    // Shared by the warning and the lost box, so each closes whatever is open before it builds its
    // own.
    UiControl* popup[4] = {};
    // The side screen's controls (the channel screen).
    UiControl* side[8] = {};
    // This and the next two point at controls owned through side, and are valid just while the
    // channel screen is open.
    UiEditBox* channelName = nullptr;
    UiTextBox* channelList = nullptr;
    UiControl* channelJoin = nullptr;
    int lastClickLine = -1;
    std::uint32_t lastClickTime = 0;
    std::deque<ShownLine> shown;
    std::size_t shownTotal = 0; // lines ever shown, for the verb's count
    std::size_t reported = 0;   // shownTotal at the last `chat`
    std::size_t unboxed = 0;    // shown lines not in the box yet
    // Set for the password warning alone; sFrame then reports its text every frame.
    bool warningOpen = false;
};
Lobby sLobby;
// News is delivered on the service's threads; once the chat is entered it is no longer shown.
std::atomic<bool> sNewsWanted{false};

void sAddToBox(const std::string& raw, std::uint32_t colour)
{
    if (!sLobby.chatText)
        return;
    // Holds 1168 characters. The longest line sChatLine builds is 1158 and a terminator. The limit
    // passed on is a count of characters, not of bytes.
    UChar wide[LOBBY_SHOWN_CHARS * 2 + 16];
    UnicodeFromAscii(wide, raw.c_str(), sizeof wide / sizeof wide[0]);
    VrWinTextBoxAddLine(sLobby.chatText, wide, colour, 0, 0);
}

// Only stores the line, so it costs no drawing; sSyncBox puts it in the box at the end of the
// frame.
void sShowLine(const char* text, std::uint32_t colour)
{
    sLobby.shown.push_back(ShownLine{LobbyStripColourCodes(std::string(text)), colour, text});
    ++sLobby.shownTotal;
    ++sLobby.unboxed;
    // unboxed is not lowered here, so it can exceed the number of stored lines; sSyncBox allows
    // for that.
    if (sLobby.shown.size() > kShownKept)
        sLobby.shown.pop_front();
}

// The lines shown since the last frame go into the box once a frame. The box keeps the newest
// kBoxKept to kBoxMost lines, so under a flood a frame adds at most kBoxKept: older ones would
// be trimmed at once.
void sSyncBox()
{
    // If 700 lines came in one frame, 500 are still stored, so 500 count as fresh.
    const std::size_t fresh = std::min(sLobby.unboxed, sLobby.shown.size());
    sLobby.unboxed = 0;
    if (!sLobby.chatText || fresh == 0)
        return;
    std::size_t from = sLobby.shown.size() - fresh;
    // With 350 lines in the box and 60 fresh ones the sum passes 400, so the box is emptied and
    // refilled with the newest 200 stored lines, old and fresh together.
    if (static_cast<std::size_t>(VrWinTextBoxGetLineCount(sLobby.chatText)) + fresh > kBoxMost)
    {
        VrWinTextBoxClear(sLobby.chatText);
        from = sLobby.shown.size() > kBoxKept ? sLobby.shown.size() - kBoxKept : 0;
    }
    for (std::size_t i = from; i < sLobby.shown.size(); ++i)
        sAddToBox(sLobby.shown[i].raw, sLobby.shown[i].colour);
    const int lines = VrWinTextBoxGetLineCount(sLobby.chatText);
    const int visible = VrWinTextBoxGetVisibleLines(sLobby.chatText);
    if (lines > visible)
        VrWinTextBoxSetTopLine(sLobby.chatText, lines - visible);
}

void sClosePopup()
{
    for (UiControl*& c : sLobby.popup)
        if (c)
            VrWinControlDestroy(&c);
    // The popups make themselves the modal root, so this has to be undone before the rest of the
    // screen can be used again.
    VrWinSetModalRoot(nullptr, 0);
    sLobby.warningOpen = false;
}

// Returns its own buffer so that it can stand inside a call. n counts characters, and the next use
// of the same buffer overwrites the text.
UChar* sWide(UChar* out, std::size_t n, const std::string& text)
{
    UnicodeFromAscii(out, text.c_str(), n);
    return out;
}

int sWarningOk(ZMsgParams*)
{
    // Closed first, because LobbyProcessLine opens the lost box in the same slots when the
    // connection is gone, and closing afterwards would destroy that box. The guard has emptied the
    // outgoing line, so no text is sent.
    sClosePopup();
    LobbyProcessLine();
    return 1;
}

void sShowWarning()
{
    sClosePopup();
    // Has to follow sClosePopup, which sets this flag to false.
    sLobby.warningOpen = true;
    sLobby.popup[0] =
        reinterpret_cast<UiControl*>(VrWinImageCreate(158, 460, 485, 290, nullptr, nullptr, nullptr, nullptr));
    VrWinSetModalRoot(sLobby.popup[0], 1);
    auto* title = VrWinTextBoxCreate(158, 240, 485, 40, 0, 0, nullptr, nullptr, TEXT_CENTRE, kFont, nullptr);
    auto* text = VrWinTextBoxCreate(172, 420, 457, 180, 0, 0, nullptr, nullptr, TEXT_CENTRE, kFont, nullptr);
    UChar wide[512];
    VrWinTextBoxAddLine(title, sWide(wide, 512, LobbyText(11063)), 4, 0, 0);
    VrWinTextBoxAddLine(text, sWide(wide, 512, LobbyText(11064)), 4, 0, 0);
    sLobby.popup[1] = &title->header;
    sLobby.popup[2] = &text->header;
    sLobby.popup[3] = reinterpret_cast<UiControl*>(
        VrWinButtonCreate(336, 454, 128, 35, nullptr, sWarningOk, 13, 0, 0, 5102, nullptr));
    for (UiControl* c : sLobby.popup)
        VrWinControlSetTopLayer(c, 1);
}

int sLostOk(ZMsgParams*)
{
    sClosePopup();
    sLobby.nextState = MODULE_STATE_LAUNCHER;
    VrWinStopLoop();
    return 1;
}

void sShowLost()
{
    sClosePopup();
    sLobby.popup[0] =
        reinterpret_cast<UiControl*>(VrWinImageCreate(268, 350, 264, 176, nullptr, nullptr, nullptr, nullptr));
    VrWinSetModalRoot(sLobby.popup[0], 1);
    auto* text = VrWinTextBoxCreate(268, 320, 264, 120, 0, 0, nullptr, nullptr, TEXT_CENTRE, kFont, nullptr);
    UChar wide[512];
    VrWinTextBoxAddLine(text, sWide(wide, 512, LobbyText(5351)), 4, 0, 0);
    sLobby.popup[1] = &text->header;
    sLobby.popup[2] = reinterpret_cast<UiControl*>(
        VrWinButtonCreate(351, 337, 96, 32, nullptr, sLostOk, 13, 0, 0, 5102, nullptr));
    // This box fills three of the four slots, so the last one is null.
    for (UiControl* c : sLobby.popup)
        if (c)
            VrWinControlSetTopLayer(c, 1);
    PlayNoteText(LobbyText(5351).c_str());
}

void sClearInput()
{
    // There is no input box until sBuildChat has run, which in the waiting room is not yet the
    // case.
    if (sLobby.chatInput)
        VrWinEditBoxSetAsciiText(sLobby.chatInput, "");
}

std::string sInputText()
{
    if (!sLobby.chatInput)
        return {};
    char text[EDIT_TEXT_CHARS * 2];
    UnicodeToAscii(text, VrWinEditBoxGetText(sLobby.chatInput), sizeof text);
    return text;
}

void sOnEnter(const UChar* text)
{
    if (!text)
        return;
    char line[EDIT_TEXT_CHARS * 2];
    UnicodeToAscii(line, text, sizeof line);
    LobbyChatEnter(line);
}

// Returning 0 keeps the character out of the box, 1 lets it in. Tab and 14 are always swallowed,
// even when there is no history or no name to insert.
int sKeyFilter(UiEditBox* box, int caret, UChar* c)
{
    if (*c == 9)
    {
        if (const char* line = LobbyHistoryNext())
            VrWinEditBoxSetAsciiText(box, line);
        return 0;
    }
    if (*c == 14)
    {
        std::string input = sInputText();
        // A negative caret becomes 0; one past the end is pulled back by LobbyInsertSelectedName.
        if (LobbyInsertSelectedName(&input, static_cast<std::size_t>(caret < 0 ? 0 : caret)))
            VrWinEditBoxSetAsciiText(box, input.c_str());
        return 0;
    }
    return 1;
}

// Goes straight to LobbySendLine, so unlike Enter it leaves the history position where it was.
int sSendButton(ZMsgParams*)
{
    const std::string input = sInputText();
    if (!input.empty())
        LobbySendLine(input.c_str(), 0);
    return 1;
}

int sWhisperButton(ZMsgParams*)
{
    const std::string input = sInputText();
    if (!input.empty())
        LobbySendLine(input.c_str(), 1);
    return 1;
}

int sSquelchButton(ZMsgParams*)
{
    LobbySquelchSelected();
    return 1;
}

int sUnsquelchButton(ZMsgParams*)
{
    LobbyUnsquelchSelected();
    return 1;
}

int sEmoteButton(ZMsgParams*)
{
    LobbyEmote(sInputText().c_str());
    return 1;
}

int sHelpButton(ZMsgParams*)
{
    if (sLobby.chatInput)
        VrWinSetFocus(&sLobby.chatInput->header);
    return 1;
}

int sQuitButton(ZMsgParams*)
{
    sLobby.nextState = MODULE_STATE_LAUNCHER;
    VrWinStopLoop();
    return 1;
}

// label is a string table id, so the table must be loaded before a button is made.
UiControl* sButton(int x, int y, int w, int h, int label, UiInputFn click, int hotkey = 0)
{
    return reinterpret_cast<UiControl*>(
        VrWinButtonCreate(x, y, w, h, nullptr, click, hotkey, 0, 0, label, nullptr));
}

// Writes slots 0 to 5 and the input without looking at what they held, so it may run once per
// screen; sSwitchToChat checks waitingRoom for that reason.
void sBuildChat()
{
    sLobby.buttons[0] = sButton(27, 470, 80, 20, 5305, sSendButton);
    sLobby.buttons[1] = sButton(107, 470, 80, 20, 5306, sWhisperButton);
    sLobby.buttons[2] = sButton(187, 470, 80, 20, 5308, sHelpButton);
    sLobby.buttons[3] = sButton(27, 490, 72, 20, 5307, sSquelchButton);
    sLobby.buttons[4] = sButton(99, 490, 96, 20, 5310, sUnsquelchButton);
    sLobby.buttons[5] = sButton(195, 490, 72, 20, 5309, sEmoteButton);
    sLobby.chatInput =
        VrWinEditBoxCreate(28, 450, 335, 32, 4, 4, nullptr, sOnEnter, nullptr, EDIT_ALLOW_14, kFont);
    VrWinEditBoxSetCharFilter(sLobby.chatInput, sKeyFilter);
    // Leaves room within the 512-character outgoing line for the "/whisper *account " that may be
    // put in front.
    VrWinEditBoxSetMaxLength(sLobby.chatInput, 200);
    VrWinSetFocus(&sLobby.chatInput->header);
}


void sCloseSideScreen()
{
    for (UiControl*& c : sLobby.side)
        if (c)
            VrWinControlDestroy(&c);
    // These pointed at controls destroyed just above. sChannelField and sChannelChanged test them
    // for null, so they must not keep the old addresses.
    sLobby.channelName = nullptr;
    sLobby.channelList = nullptr;
    sLobby.channelJoin = nullptr;
    sLobby.lastClickLine = -1;
    if (sLobby.chatInput)
        VrWinSetFocus(&sLobby.chatInput->header);
}

std::string sChannelField()
{
    if (!sLobby.channelName)
        return {};
    char text[EDIT_TEXT_CHARS * 2];
    UnicodeToAscii(text, VrWinEditBoxGetText(sLobby.channelName), sizeof text);
    return text;
}

// The one way to join from the channel screen, shared by the button, the return key and the second
// click on a list line. The name is copied out before the screen and its edit box are closed.
void sJoinTypedChannel()
{
    const std::string name = sChannelField();
    if (name.empty() || !sLobby.channelJoin || !VrWinControlIsEnabled(sLobby.channelJoin))
        return;
    sLobby.vg->joinChannel(name.c_str(), 0, 0);
    sCloseSideScreen();
}

int sChannelJoinButton(ZMsgParams*)
{
    sJoinTypedChannel();
    return 1;
}

void sChannelReturn(const UChar* text)
{
    if (text)
        sJoinTypedChannel();
}

// The join button is there only for a name.
void sChannelChanged(int)
{
    // The change handler is installed before the button exists, so it can be called with none to
    // enable.
    if (sLobby.channelJoin)
        VrWinControlSetEnabled(sLobby.channelJoin, sChannelField().empty() ? 0 : 1);
}

int sChannelCancel(ZMsgParams*)
{
    sCloseSideScreen();
    return 1;
}

// A line of the list goes into the name; the same line again within 501 ms joins it.
int sChannelListClick(ZMsgParams*)
{
    if (!sLobby.channelList)
        return 1;
    const int line = VrWinTextBoxGetSelection(sLobby.channelList);
    const UChar* text = VrWinTextBoxGetSelectedText(sLobby.channelList);
    if (line < 0 || !text)
        return 1;
    const std::uint32_t now = GetTickCount();
    // A second click 500 ms after the first joins, one at 501 does not. lastClickLine is -1 when
    // the screen opens, so the first click always just selects. The unsigned difference holds when
    // the tick count wraps.
    if (line == sLobby.lastClickLine && now - sLobby.lastClickTime < 501)
    {
        sJoinTypedChannel();
        return 1;
    }
    sLobby.lastClickLine = line;
    sLobby.lastClickTime = now;
    VrWinEditBoxSetText(sLobby.channelName, text);
    // Brings the button in line with the new name, since sJoinTypedChannel refuses to join while
    // it is disabled.
    sChannelChanged(0);
    return 1;
}

int sShowChannels(ZMsgParams*)
{
    // Destroys an already open channel screen; otherwise its controls would be lost when the slots
    // are written again.
    sCloseSideScreen();
    UChar wide[256];
    auto* back = VrWinImageCreate(415, 447, 373, 373, nullptr, nullptr, nullptr, nullptr);
    auto* title = VrWinTextBoxCreate(496, 114, 200, 22, 0, 0, nullptr, nullptr, TEXT_CENTRE, kFont, nullptr);
    VrWinTextBoxAddLine(title, sWide(wide, 256, LobbyText(5261)), 4, 0, 0);
    sLobby.channelName = VrWinEditBoxCreate(432, 162, 155, 20, 2, 2, nullptr, sChannelReturn, nullptr, 0, kFont);
    VrWinEditBoxSetMaxLength(sLobby.channelName, 32);
    VrWinEditBoxSetChangeHandler(sLobby.channelName, sChannelChanged);
    sLobby.channelList =
        VrWinTextBoxCreate(432, 397, 321, 200, 2, 2, nullptr, sChannelListClick, TEXT_SELECTABLE, kFont, nullptr);
    sLobby.channelJoin = sButton(671, 433, 96, 32, 5102, sChannelJoinButton, 13);
    UiControl* cancel = sButton(433, 433, 96, 32, 5103, sChannelCancel);
    sLobby.side[0] = reinterpret_cast<UiControl*>(back);
    sLobby.side[1] = &title->header;
    sLobby.side[2] = &sLobby.channelName->header;
    sLobby.side[3] = &sLobby.channelList->header;
    sLobby.side[4] = sLobby.channelJoin;
    sLobby.side[5] = cancel;
    VrWinSetTabTarget(cancel);
    // The current channel first, then the service's list without it.
    const std::string& current = LobbyChannelName();
    if (!current.empty())
        VrWinTextBoxAddLine(sLobby.channelList, sWide(wide, 256, current), 4, 0, 0);
    // The list function may be missing, in which case just the current channel is offered. Bit 32
    // of the status word selects argument 0 rather than 1.
    if (const std::uint8_t* list =
            sLobby.vg->requestChannelList
                ? sLobby.vg->requestChannelList((sLobby.settings->StartStatusWord & 32) ? 0 : 1)
                : nullptr)
    {
        // Names until an empty one; at most a screen's worth of them from a bounded answer.
        const char* at = reinterpret_cast<const char*>(list);
        // The answer is a row of zero-terminated names closed by an empty one: "A", "B" and an
        // empty name add two lines.
        for (int n = 0; *at && n < 256; ++n)
        {
            const std::size_t length = strnlen(at, 256);
            const std::string name(at, length);
            // The current channel is already the first line, so it is not added again.
            if (name != current)
                VrWinTextBoxAddLine(sLobby.channelList, sWide(wide, 256, name), 4, 0, 0);
            at += length + 1;
        }
    }
    VrWinTextBoxSetTopLine(sLobby.channelList, 0);
    VrWinEditBoxSetAsciiText(sLobby.channelName, current.c_str());
    VrWinSetFocus(&sLobby.channelName->header);
    // The current name is filled in and selected, so typing replaces it and return rejoins it.
    VrWinEditBoxSelectAll(sLobby.channelName);
    sChannelChanged(0);
    PlayNoteScreen("channel");
    return 1;
}

int sEnterChat(ZMsgParams*);

// A one-way step that does nothing once the chat is open. The waiting room's buttons overlap the
// chat's, so they go before the new ones are built.
void sSwitchToChat()
{
    if (!sLobby.waitingRoom)
        return;
    sLobby.waitingRoom = false;
    for (UiControl*& c : sLobby.waitingButtons)
        if (c)
            VrWinControlDestroy(&c);
    sBuildChat();
    // LobbyRun disabled the channel button for the waiting room.
    VrWinControlSetEnabled(sLobby.buttons[7], 1);
    PlayNoteScreen("lobby");
}

// Leaves the waiting room: stops the news, drops what is shown and queued, builds the chat
// controls and then asks for the channel.
int sEnterChat(ZMsgParams*)
{
    if (!sLobby.vg->isConnected())
    {
        sShowLost();
        return 1;
    }
    // Cleared before the news is stopped and the queue reset, so a news callback that starts later
    // queues nothing.
    sNewsWanted = false;
    if (sLobby.vg->stopNews)
        sLobby.vg->stopNews();
    // The news still queued goes with the box's lines, before the channel's first event.
    LobbyQueueReset();
    if (sLobby.chatText)
        VrWinTextBoxClear(sLobby.chatText);
    sLobby.shown.clear();
    // Treats the dropped lines as reported, so the chat verb does not count news that is no longer
    // there.
    sLobby.reported = sLobby.shownTotal;
    // Without this the next sSyncBox would still expect the dropped lines.
    sLobby.unboxed = 0;
    sSwitchToChat();
    char channel[64] = {};
    // The value that /homechannel saves. The result is not checked, so the join goes out whether
    // or not one was stored.
    ZRegLoadString("Morvex II", "Default Channel", 0, channel, sizeof channel);
    sLobby.vg->joinChannel(channel, 0, 0);
    return 1;
}

// Runs on a service thread, so it touches no control and queues three texts: the date, the item
// and an empty line as a gap.
void sNewsItem(const void* item)
{
    const auto* news = static_cast<const VgNewsItem*>(item);
    if (!news || news->stamp == 0 || !sNewsWanted.load())
        return;
    char date[64];
    const std::time_t t = static_cast<std::time_t>(news->stamp);
    std::tm tm{};
    // The stamp is read as seconds since 1970 and shown in UTC; 86400 gives "Friday, 02 January
    // 1970". The reentrant form is used because this is not the lobby's thread.
    gmtime_r(&t, &tm);
    std::strftime(date, sizeof date, "%A, %d %B %Y", &tm);
    LobbyQueueText(date, 0, false);
    LobbyQueueText(news->text, 4, false);
    LobbyQueueText("", 0, false);
}

void sNewsReset()
{
    // The clearing is queued like a text, so it takes effect in order with the items before and
    // after it.
    if (sNewsWanted.load())
        LobbyQueueText(nullptr, 0, true);
}

void sDrainQueue()
{
    LobbyQueuedText item;
    while (LobbyTakeText(&item))
    {
        // Stored lines and counters go together with the box; otherwise sSyncBox could bring old
        // lines back when it refills.
        if (item.clear)
        {
            if (sLobby.chatText)
                VrWinTextBoxClear(sLobby.chatText);
            sLobby.shown.clear();
            sLobby.reported = sLobby.shownTotal;
            sLobby.unboxed = 0;
        }
        std::size_t start = 0;
        do
        {
            const std::size_t end = item.text.find('\n', start);
            sShowLine(item.text.substr(start, end == std::string::npos ? std::string::npos : end - start).c_str(),
                      item.colour);
            // After the last piece start becomes size + 1, which ends the loop. "a\nb" gives two
            // lines, "a\n" gives "a" and an empty one, and an empty text still gives one empty
            // line.
            start = end == std::string::npos ? item.text.size() + 1 : end + 1;
        } while (start <= item.text.size());
    }
}

// Takes at most one message and tells whether there was one. Types it does not handle are taken
// off the queue too, so they cannot hold up later ones.
bool sPollService()
{
    std::uint32_t type = 0;
    std::uint8_t data[VG_QUEUE_DATA_SIZE];
    const int length = sLobby.vg->getMessage(&type, data);
    if (length <= 0)
        return false;
    if (type == VG_QUEUE_CHAT_EVENT)
        LobbyChatEvent(data, static_cast<std::size_t>(length));
    else if (type == VG_QUEUE_AD_RECORD && length == static_cast<int>(VG_AD_QUEUE_RECORD))
    {
        VgAdRecord ad{};
        // The message carries a handle at byte 8, not the ad itself. The lobby shows no ads but
        // has to take the record over and free it, or it would stay allocated.
        if (VgTakeAdRecord(ReadLe32(data + 8), &ad))
            VgFreeAdRecord(&ad);
    }
    return true;
}

void sDrawMotd()
{
    if (!sLobby.motd)
        return;
    // Redrawn as a whole whenever a part arrives, so the box shows the text collected so far.
    VrWinTextBoxClear(sLobby.motd);
    const std::string text = LobbyMotdText();
    if (text.empty())
        return;
    UChar wide[LOBBY_MOTD_CHARS + 1];
    VrWinTextBoxAddLine(sLobby.motd, sWide(wide, LOBBY_MOTD_CHARS + 1, text), 1, 0, 0);
    PlayNoteText(text.c_str());
}

// The realm's parts arrive through the realm's poll, on the lobby's thread.
void sOnMotd(std::uint8_t part, std::uint32_t length, const char* text)
{
    LobbyMotdSetPart(part, text, length);
    sDrawMotd();
}

void sFrame(int)
{
    // A bounded number of messages a frame keeps the frame short under a flood.
    for (int i = 0; i < 256; ++i)
    {
        const bool service = sPollService();
        // Both polls run in every round, each stored first, so a busy service cannot keep the
        // realm waiting. The loop ends when neither had anything.
        const bool realm = McpIsConnected() && McpPollMessages();
        if (!service && !realm)
            break;
    }
    // Comes before sSyncBox so that queued texts reach the box in the same frame.
    sDrainQueue();
    sSyncBox();
    // What a scripted run reads as drawn: the box's latest lines, every frame.
    const std::size_t from = sLobby.shown.size() > kNotedLines ? sLobby.shown.size() - kNotedLines : 0;
    for (std::size_t i = from; i < sLobby.shown.size(); ++i)
        PlayNoteText(sLobby.shown[i].text.c_str());
    if (sLobby.warningOpen)
        PlayNoteText(LobbyText(11064).c_str());
}

// The shell's quit arrives as Alt+F4; everything else goes to the controls.
LRESULT sWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_SYSKEYDOWN && wParam == VK_F4)
    {
        // Answered here and not passed on, so the controls do not see the key.
        PostQuitMessage(0);
        return 0;
    }
    return VrWinWindowProc(window, message, wParam, lParam);
}

void sQuitHandler()
{
    // Any state other than the launcher makes LobbyRun shut the realm connection down as well.
    sLobby.nextState = MODULE_STATE_END;
    VrWinStopLoop();
}

void sDestroyControls()
{
    sClosePopup();
    // Gives the focus back to the chat input, so it has to run before that input is destroyed
    // below.
    sCloseSideScreen();
    for (UiControl*& c : sLobby.buttons)
        if (c)
            VrWinControlDestroy(&c);
    for (UiControl*& c : sLobby.waitingButtons)
        if (c)
            VrWinControlDestroy(&c);
    for (UiControl** c :
         {reinterpret_cast<UiControl**>(&sLobby.chatText), reinterpret_cast<UiControl**>(&sLobby.chatInput),
          reinterpret_cast<UiControl**>(&sLobby.title)})
        if (*c)
            VrWinControlDestroy(c);
    VrWinFreePendingControls();
}

const ModuleInterface kInterface{LobbyRun};
// Every caller gets the same static table, which is why sDestroy has nothing to release.
const ModuleInterface* sCreate(HMODULE) { return &kInterface; }
void sDestroy() {}

// Waits that pump the platform's events, so that a scripted run's clock moves with them.
template <typename Done>
bool sWaitFor(Done done, int polls)
{
    // Each round sleeps 5 ms, so the 4000 polls used below last at least 20 seconds.
    for (int i = 0; i < polls; ++i)
    {
        if (done())
            return true;
        EmuPumpPlatformEvents();
        Sleep(5);
    }
    // Asks once more, so a condition met during the last sleep still counts.
    return done();
}
} // namespace

ModuleTableRow LobbyModuleRow() { return {sCreate, sDestroy}; }

// Connects, logs the account on and, if a realm is named, the character too. Each failure prints
// its reason and returns false. COMINT is set as soon as the account is on, before the realm
// steps.
bool LobbyLogonFromSettings(LaunchSettings* settings)
{
    // Replaces the stored password before init sees the settings.
    if (const char* password = std::getenv("MX_ONLINE_PASSWORD"))
        std::snprintf(settings->AccountPassword, sizeof settings->AccountPassword, "%s", password);
    VgClientInterface* vg = VgClientGetInterface();
    vg->init(settings);
    // The environment's MX_ONLINE_ADDRESS (with its port) wins over the option's host.
    const char* address = std::getenv("MX_ONLINE_ADDRESS");
    if ((!address || !*address) && settings->VOSSGARDNETIP[0] && !VgSetAddressOverride(settings->VOSSGARDNETIP))
    {
        std::fprintf(stderr, "morvex2: the service address '%s' is not HOST[:PORT]\n", settings->VOSSGARDNETIP);
        return false;
    }
    vg->connect();
    if (!sWaitFor(
            [vg]
            {
        std::uint32_t stage = 0;
        return vg->getConnectStage(&stage) >= VG_STAGE_READY;
            },
            4000))
    {
        VgStatusRecord status{};
        vg->takeStatus(&status);
        std::fprintf(stderr, "morvex2: the online service at '%s' does not answer (%u)\n",
                     settings->VOSSGARDNETIP[0] ? settings->VOSSGARDNETIP : "the gateway", status.code);
        return false;
    }
    VgStatusRecord status{};
    // Takes any status left from connecting, so that the one tested after the logon belongs to the
    // logon.
    vg->takeStatus(&status);
    if (!vg->logon(settings->AccountName, settings->AccountPassword) ||
        !sWaitFor([vg] { return vg->getLogonResult() != 0 || !vg->isConnected(); }, 4000) ||
        vg->takeStatus(&status) || !vg->isConnected())
    {
        std::fprintf(stderr, "morvex2: the logon of '%s' failed (%u)\n", settings->AccountName, status.code);
        return false;
    }
    // LobbySendLine needs just these two to spot the password in a typed line. The hash function
    // has to be the one LobbyLineHoldsPassword uses.
    settings->AccountPasswordLength = static_cast<std::uint32_t>(std::strlen(settings->AccountPassword));
    settings->AccountPasswordHash = ZStrHashPath(settings->AccountPassword);
    settings->COMINT = vg;
    // Without a realm the account logon is enough, and the entry mode differs from the one set
    // after a character logon.
    if (!settings->REALM[0])
    {
        settings->LauncherEntryMode = 4;
        return true;
    }
    const std::uint8_t* answer = vg->realmLogon(settings->REALM, "");
    std::uint32_t length = answer ? ReadLe32(answer) : 0;
    // The answer starts with a little-endian length and the data follows at byte 4; a length of 8
    // or less is taken as a refusal.
    if (!answer || length <= 8 || !McpConnectFromLogonAnswer(answer + 4, static_cast<int>(length)))
    {
        std::fprintf(stderr, "morvex2: the realm '%s' refused the logon\n", settings->REALM);
        return false;
    }
    // Waits for the realm's thread to end. The result is not looked at, because McpIsConnected and
    // the status decide below.
    sWaitFor(
        []
        {
        DWORD code = 0;
        return GetExitCodeThread(McpGetThread(), &code) && code != STILL_ACTIVE;
        },
        4000);
    // Cleared before the request is sent, so the wait cannot end on an older answer.
    McpSetCharLogonDone(0);
    if (!McpIsConnected() || McpGetStatus() != 0 || McpSendCharacterLogon(settings->NAME) < 0 ||
        !sWaitFor(
            []
            {
        // No frame loop runs yet, so the wait itself has to fetch the realm's messages.
        McpPollMessages();
        return McpGetCharLogonDone() != 0 || !McpIsConnected();
            },
            4000) ||
        McpGetStatus() != 0)
    {
        std::fprintf(stderr, "morvex2: the realm's logon of '%s' failed (%u)\n", settings->NAME, McpGetStatus());
        return false;
    }
    std::snprintf(settings->LoggedRealm, sizeof settings->LoggedRealm, "%s", settings->REALM);
    settings->LauncherEntryMode = 2;
    return true;
}

std::uint32_t LobbyRun(LaunchSettings* settings)
{
    sLobby = Lobby{};
    sLobby.settings = settings;
    // An interface already in the settings means the logon was done earlier. A failed logon
    // returns here, before the window is touched.
    if (!settings->COMINT && !LobbyLogonFromSettings(settings))
        return MODULE_STATE_END;
    // Remembered so that the window is released at the end only if it was adopted here.
    const bool adopted = !VrWinGetMainWindow() && VrWinAdoptMainWindow(settings->WINDOW, 1);
    HWND window = VrWinGetMainWindow();
    const LONG_PTR oldProc =
        window ? SetWindowLong(window, GWL_WNDPROC, reinterpret_cast<LONG_PTR>(sWindowProc)) : 0;
    VrWinInit();
    VrWinResizeWindow(1);
    if (!StringTableLoad(0, nullptr, settings->ExpansionInstalled))
        FatalErrorExit("Unrecoverable internal error %08x line %d", GetCallerAddress(), __LINE__);
    sLobby.vg = static_cast<VgClientInterface*>(settings->COMINT);
    // Zero until a channel has been joined; the chat sets it on the channel event, so a later
    // visit goes straight to the chat.
    sLobby.waitingRoom = settings->LastChannel == 0;
    LobbyQueueReset();
    // The hooks left null are skipped by the chat, and without a clock it uses GetTickCount.
    LobbyChatHooks hooks;
    hooks.line = sShowLine;
    hooks.warning = sShowWarning;
    hooks.lost = sShowLost;
    hooks.clearInput = sClearInput;
    LobbyChatStart(settings, sLobby.vg, IgnoreListGetInstance(), hooks);
    // Without a connection no loop is run; control falls through to the same teardown.
    if (!sLobby.vg || !sLobby.vg->isConnected())
        sLobby.nextState = MODULE_STATE_LAUNCHER;
    else
    {
        sLobby.chatText = VrWinTextBoxCreate(28, 410, 354, 298, 4, 4, nullptr, nullptr, 0, kFont, nullptr);
        sLobby.buttons[6] = sButton(533, 469, 120, 20, 5312, nullptr);
        sLobby.buttons[7] = sButton(535, 490, 80, 20, 5314, sShowChannels);
        sLobby.buttons[8] = sButton(652, 469, 120, 20, 5313, nullptr);
        sLobby.buttons[9] = sButton(614, 490, 80, 20, 5315, nullptr);
        sLobby.buttons[10] = sButton(693, 490, 80, 20, 5316, sQuitButton);
        sLobby.motd = VrWinTextBoxCreate(447, 398, 290, 269, 4, 4, nullptr, nullptr, 0, kFont, nullptr);
        LobbyMotdClear();
        // The callback is in place before the request, so the first part of the answer has
        // somewhere to go.
        McpSetMotdCallback(sOnMotd);
        if (McpIsConnected())
            McpSendMotdRequest();
        if (sLobby.waitingRoom)
        {
            VrWinControlSetEnabled(sLobby.buttons[7], 0);
            sLobby.waitingButtons[0] = sButton(27, 480, 120, 20, 11126, sEnterChat, 13);
            sLobby.waitingButtons[1] = sButton(146, 480, 120, 20, 5308, sHelpButton);
        }
        else
            sBuildChat();
        char stats[64];
        std::snprintf(stats, sizeof stats, "%s,%s", settings->LoggedRealm, settings->NAME);
        // Builds two bits: 1 from bit 32 of the status word, 2 when a channel was joined before.
        // Both together give 3.
        const std::uint32_t flags =
            ((settings->StartStatusWord & 32) ? 1u : 0u) | (settings->LastChannel ? 2u : 0u);
        sLobby.vg->enterChat(settings->NAME, stats, 37, "", flags);
        // Set before the news is requested, because the callbacks drop everything while it is
        // false.
        sNewsWanted = sLobby.waitingRoom;
        if (sLobby.waitingRoom)
            sLobby.vg->requestNews(sNewsItem, sNewsReset);
        PlayNoteScreen(sLobby.waitingRoom ? "waitingroom" : "lobby");
        VrWinSetQuitHandler(sQuitHandler);
        // The service is another process: a scripted run's frames keep to the wall clock here.
        PlaySetWallPace(PLAY_FRAME_MS);
        // Blocks until a handler calls VrWinStopLoop; the lines after it undo what was set up
        // before it.
        VrWinRunLoop(sFrame);
        PlaySetWallPace(0);
        VrWinSetQuitHandler(nullptr);
        McpSetMotdCallback(nullptr);
        // If the player entered the chat, sEnterChat has already stopped the news.
        if (sLobby.waitingRoom && sLobby.vg->stopNews)
            sLobby.vg->stopNews();
        sLobby.vg->leaveChat();
        // Going back to the launcher keeps the realm connection; any other way out closes it.
        if (sLobby.nextState != MODULE_STATE_LAUNCHER)
            McpShutdown();
    }
    sDestroyControls();
    LobbyChatStop();
    StringTableUnload();
    VrWinShutdown();
    // Gives the window its earlier procedure back, so messages stop arriving here once the lobby
    // is gone.
    if (window && oldProc)
        SetWindowLong(window, GWL_WNDPROC, oldProc);
    if (adopted)
        VrWinReleaseMainWindow();
    // sLobby outlives this call, and LobbyChatBoxLines and the input helpers test these pointers.
    sLobby.chatText = nullptr;
    sLobby.chatInput = nullptr;
    return sLobby.nextState;
}


namespace
{
bool sNoWords(PlayStep* step, std::string* reason)
{
    if (step->words.empty())
        return true;
    *reason = "takes nothing";
    return false;
}

PlayStepResult sChatPump(PlayStep*, std::string*)
{
    const std::size_t fresh = sLobby.shownTotal - sLobby.reported;
    const std::size_t have = sLobby.shown.size();
    // With 3 fresh lines among 500 stored, printing starts at 497. If 600 came since the last
    // report, the 500 still stored are printed and the closing count says 600.
    const std::size_t from = fresh < have ? have - fresh : 0;
    char line[LOBBY_SHOWN_CHARS + 32];
    for (std::size_t i = from; i < have; ++i)
    {
        std::snprintf(line, sizeof line, "chat %u %s", sLobby.shown[i].colour, sLobby.shown[i].text.c_str());
        PlayPrint(line);
    }
    std::snprintf(line, sizeof line, "chat %zu", fresh);
    PlayPrint(line);
    sLobby.reported = sLobby.shownTotal;
    return PLAY_STEP_DONE;
}

PlayStepResult sLobbyPump(PlayStep*, std::string*)
{
    char line[160];
    std::snprintf(line, sizeof line, "lobby mode %s channel %s request %u",
                  sLobby.waitingRoom ? "waiting" : "chat",
                  LobbyChannelName().empty() ? "-" : LobbyChannelName().c_str(), sLobby.requestState);
    PlayPrint(line);
    return PLAY_STEP_DONE;
}

const PlayVerb kChatVerb{"chat", "chat", sNoWords, sChatPump};
const PlayVerb kLobbyVerb{"lobby", "lobby", sNoWords, sLobbyPump};
} // namespace

void LobbyInstallPlayVerbs()
{
    // The verbs are registered by address and are static objects, so they last as long as the
    // program.
    PlayRegisterVerb(&kChatVerb);
    PlayRegisterVerb(&kLobbyVerb);
}

// Opens the chat without logon, window loop or ignore list; the caller drives it with
// LobbyFrameOnce and ends it with LobbyCloseChatOnly. The warning and lost hooks stay null, so
// those cases show no popup. vg must provide getMessage, which each frame calls.
void LobbyOpenChatOnly(LaunchSettings* settings, VgClientInterface* vg)
{
    sLobby = Lobby{};
    sLobby.settings = settings;
    sLobby.vg = vg;
    sLobby.waitingRoom = false;
    LobbyQueueReset();
    LobbyChatHooks hooks;
    hooks.line = sShowLine;
    hooks.clearInput = sClearInput;
    LobbyChatStart(settings, vg, nullptr, hooks);
    sLobby.chatText = VrWinTextBoxCreate(28, 410, 354, 298, 4, 4, nullptr, nullptr, 0, kFont, nullptr);
    sBuildChat();
}

void LobbyFrameOnce() { sFrame(0); }

int LobbyChatBoxLines() { return sLobby.chatText ? VrWinTextBoxGetLineCount(sLobby.chatText) : 0; }

void LobbyCloseChatOnly()
{
    sDestroyControls();
    LobbyChatStop();
    // Drops the pointers to the destroyed controls and to the caller's settings and interface,
    // which are not freed here.
    sLobby = Lobby{};
}
