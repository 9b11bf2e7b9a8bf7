/*
 * Edits the in-game chat line and decides on Enter where its text goes. Characters, composed text
 * and recalled history meet in the one buffer sChat.line, and typed has to match its length,
 * because Backspace cuts there. ChatClearLine prepares an empty line and expects the opening key's
 * character, while ChatPanelOpen and ChatPanelClose add and remove the same input handlers.
 * ChatOnEnter stores the line in the history, converts it to bytes and then runs a local command,
 * sends a chat record or passes the text to the service command handler. ChatDraw shows the line
 * with the unfinished composition behind it and counts the draws that ChatOnChar looks at.
 */
#include "gameui/text/chat_line.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <strings.h>

#include "base/strings.h"
#include "client/game/select.h"
#include "client/core/client_env.h"
#include "client/core/client_main.h"
#include "client/core/message_loop.h"
#include "client/core/senders.h"
#include "client/game/game_session.h"
#include "client/act/roster.h"
#include "gameui/text/chat_messages.h"
#include "gameui/text/color_codes.h"
#include "gameui/text/message_lines.h"
#include "gameui/panel_ids.h"
#include "gameui/panel_manager.h"
#include "gameui/ui_frame.h"
#include "gameui/ui_parts.h"
#include "gamesound/sound_instances.h"
#include "gfx/gfx_front.h"
#include "lang/language.h"
#include "lang/text_format.h"
#include "platform/clock.h"
#include "shell/launch_settings.h"
#include "tables/ignore_list.h"
#include "ui/ui_font.h"

namespace
{
constexpr const char* kServicePrefix = "<VossgardNet>: ";
constexpr int kNoticeColour = 3;
constexpr std::uint8_t kCmdChat = 0x15, kCmdOverhead = 0x14;
constexpr std::uint8_t kTypeOverhead = 0, kTypeChat = 1, kTypeWhisper = 2, kTypeCommand = 3;
constexpr std::uint32_t kCaretShownMs = 500, kCaretHiddenMs = 100;
constexpr std::size_t kNameParsedMax = 49; // the longest name the parsers read

struct ChatState
{
    // The fixed text, always zero-terminated. The composition is kept apart from it and is never
    // sent by Enter.
    UChar line[CHAT_LINE_SIZE] = {};
    std::uint32_t typed = 0;
    UChar composition[CHAT_LINE_SIZE] = {};
    // Draws since ChatClearLine. Once it is above 0, openingKeyDue no longer holds a character
    // back.
    std::int32_t drawn = 0;
    bool openingKeyDue = false; // the opening key's character is still to come
    // Set in ChatPanelOpen only, so opening and closing agree on whether inline text input was
    // started.
    int language = 0;
    UChar history[CHAT_HISTORY_SLOTS][CHAT_LINE_SIZE] = {};
    std::uint16_t historyCount = 0;
    // The history fills from slot 7 down to 0 and then goes round, so the next higher slot holds
    // the next older line. next is the slot to be overwritten once all are full. The literal 7 has
    // to stay CHAT_HISTORY_SLOTS - 1.
    std::int32_t newest = 7, next = 7, cursor = 0;
    bool caretHidden = false;
    std::uint32_t caretFlip = 0;
    void (*send)(const ChatRecord&) = MsgSendChatText;
    void (*serviceCommand)(const char*) = nullptr;
} sChat;

// The languages whose composed text is shown inside the line itself; the others get neither the
// input handler nor the mode label.
bool sInline(int language) { return language >= 6 && language <= 9; }

void sHandled(ZMsgParams* p)
{
    // Marks the message as dealt with and stops the handlers after this one.
    p->handled = 1;
    p->result = 0;
    ZMsgBreakHandlerChain(p);
}

void sClose() { SetPanelState(PANEL_CHAT, PANEL_CLOSE, 0); }

int sWrapWidth() { return UiGetScreenWidth() - 265; }

// "<VossgardNet>: " and a 16-bit text, as a colour-3 line.
void sServiceNotice(const UChar* text)
{
    UChar out[COLOR_TEXT_MAX + 1];
    UnicodeFromUtf8(out, kServicePrefix, COLOR_TEXT_MAX + 1);
    UnicodeAppend(out, text, COLOR_TEXT_MAX + 1);
    TextAddMessage(out, kNoticeColour);
}

// A usage notice through the server-message path, as the whisper and help commands show it.
void sUsage(const char* format, const char* word)
{
    ServerChatRecord r;
    r.kind = CHAT_KIND_NOTICE;
    r.senderType = 2;
    r.colour = kNoticeColour;
    std::snprintf(r.text, sizeof r.text, format, word);
    ChatShowServerMessage(r);
}
constexpr const char* kWhisperUsage = "<VossgardNet>: Correct usage is: %s (name) (message)";
constexpr const char* kHelpUsage = "<VossgardNet>: Correct usage is: %s";

void sServiceCommand(const char* line)
{
    if (sChat.serviceCommand)
        sChat.serviceCommand(line);
}

void sSend(std::uint8_t command, std::uint8_t type, const char* text, const char* target)
{
    ChatRecord r{};
    r.id = command;
    r.chatType = type;
    r.setting = static_cast<std::uint8_t>(sChat.language & 0xFF);
    // The record's fields are fixed: at most 255 bytes of text and 15 of the target name go in,
    // and the zeroed record leaves the name empty when there is no target.
    std::snprintf(r.text, sizeof r.text, "%.255s", text);
    if (target)
        std::snprintf(r.targetName, sizeof r.targetName, "%.15s", target);
    if (sChat.send)
        sChat.send(r);
}

bool sIsSpaceOrEnd(char c) { return c == 0 || c == ' '; }

void sAddHistory(const UChar* line)
{
    // Until the ring is full, newest moves down: the first line goes to slot 7, the second to 6,
    // the eighth to 0. The ninth then overwrites slot 7, the oldest, and next moves to 6 for the
    // tenth.
    if (sChat.historyCount < CHAT_HISTORY_SLOTS)
    {
        if (sChat.historyCount > 0)
            --sChat.newest;
        ++sChat.historyCount;
    }
    else
    {
        sChat.newest = sChat.next;
        if (--sChat.next < 0)
            sChat.next = CHAT_HISTORY_SLOTS - 1;
    }
    UnicodeCopy(sChat.history[sChat.newest], line, CHAT_LINE_SIZE);
    // Puts browsing back to the line just entered, so the next Up key shows it first.
    sChat.cursor = sChat.newest;
}

bool sStep(int amount)
{
    // +1 goes to an older line, -1 to a newer one, wrapping at both ends. While the ring is not
    // full, the slots below CHAT_HISTORY_SLOTS - historyCount are empty: with three lines, slots 0
    // to 4 are refused and the cursor stays where it was.
    int c = sChat.cursor + amount;
    if (c > 7)
        c = 0;
    if (c < 0)
        c = 7;
    if (sChat.historyCount < CHAT_HISTORY_SLOTS && c < CHAT_HISTORY_SLOTS - sChat.historyCount)
        return false;
    sChat.cursor = c;
    return true;
}

void sRecall()
{
    UnicodeCopy(sChat.line, sChat.history[sChat.cursor], CHAT_LINE_SIZE);
    // typed has to follow the recalled text, or Backspace would cut at the old length.
    sChat.typed = static_cast<std::uint32_t>(UnicodeLength(sChat.line));
}

int sScript() { return TextScriptForLanguage(sChat.language); }

void sOwnName(char out[LAUNCH_NAME_SIZE])
{
    out[0] = 0;
    if (LaunchSettings* s = GetLaunchSettings())
        std::snprintf(out, LAUNCH_NAME_SIZE, "%s", s->NAME);
}

// The ignore-list commands; true when the text was one of them.
bool sIgnoreCommand(const char* text)
{
    ChatIgnoreList* list = IgnoreListGetInstance();
    // Puts the argument into the localized text with the given id and shows it as a service
    // notice; a null argument is formatted as empty text.
    auto answer = [](std::uint16_t id, const char* arg)
    {
        const UChar* s = UiString(id);
        UChar wide[300];
        UnicodeFromUtf8(wide, arg ? arg : "", 300);
        UChar out[COLOR_TEXT_MAX + 1];
        UnicodeFormatTyped(out, COLOR_TEXT_MAX + 1, s, {wide});
        sServiceNotice(out);
    };
    char word[260];
    if (ChatMatchCommand(text, "/ignorepersist") == 0)
    {
        // Without a list the command still counts as recognised, but nothing changes and no notice
        // is shown.
        if (list)
        {
            const bool on = list->GetPersistentIgnore() == 0;
            list->SetPersistentIgnore(on ? 1 : 0);
            answer(on ? 11169 : 11170, nullptr);
        }
        return true;
    }
    // The space in each word keeps "/ignorepersist" from matching "/ignore ", and a bare "/ignore"
    // matches nothing here. A missing list gives the same notice as a refused name.
    for (const char* cmd : {"/ignore ", "/squelch "})
        if (ChatMatchCommand(text, cmd) == 0)
        {
            ChatGetSecondWord(text, word, 17);
            char own[LAUNCH_NAME_SIZE];
            sOwnName(own);
            // The player's own name is not added, and the command ends without a notice.
            if (own[0] && strcasecmp(own, word) == 0)
                return true;
            const int done = list ? list->AddIgnore(word) : 0;
            answer(done ? 11171 : 11172, word);
            return true;
        }
    for (const char* cmd : {"/unignore ", "/unsquelch "})
        if (ChatMatchCommand(text, cmd) == 0)
        {
            ChatGetSecondWord(text, word, 17);
            const int done = list ? list->RemoveIgnore(word) : 0;
            answer(done ? 11173 : 11174, word);
            return true;
        }
    if (ChatMatchCommand(text, "/filtermsg ") == 0)
    {
        ChatGetSecondWord(text, word, sizeof word);
        answer(list && list->AddFilter(word) ? 11175 : 11176, word);
        return true;
    }
    if (ChatMatchCommand(text, "/unfiltermsg ") == 0)
    {
        ChatGetSecondWord(text, word, sizeof word);
        answer(list && list->RemoveFilter(word) ? 11177 : 11178, word);
        return true;
    }
    return false;
}


} // namespace

int ChatMatchCommand(const char* line, const char* word)
{
    // Compares only the first n characters, without regard to case, so it is a prefix test:
    // "/PLAYERS 5" matches "/players", and so does "/players5". A caller that needs a whole word
    // must check the character at n itself. A line shorter than the word gives -1.
    const std::size_t n = std::strlen(word);
    if (std::strlen(line) < n)
        return -1;
    for (std::size_t i = 0; i < n; ++i)
    {
        const int a = std::toupper(static_cast<unsigned char>(line[i]));
        const int b = std::toupper(static_cast<unsigned char>(word[i]));
        if (a != b)
            return a < b ? -1 : 1;
    }
    return 0;
}

void ChatGetSecondWord(const char* line, char* out, std::size_t size)
{
    if (!out || size == 0)
        return;
    out[0] = 0;
    // Copies all that follows the first space, further spaces included: "/filtermsg two words"
    // gives "two words". With no space the result is empty, and a longer text is cut to fit size.
    const char* space = line ? std::strchr(line, ' ') : nullptr;
    if (space)
        std::snprintf(out, size, "%s", space + 1);
}

int ChatDoWhisperCommand(const char* line, const char* word)
{
    // Returns 0 only if the line is not this command, so that the caller can try the next word; a
    // usage notice counts as done and returns 1.
    const std::size_t n = std::strlen(word);
    if (ChatMatchCommand(line, word) != 0 || !sIsSpaceOrEnd(line[n]))
        return 0;
    // The tokens: the word, the name, and the rest of the line unsplit.
    const char* p = line + n;
    while (*p == ' ')
        ++p;
    const char* nameStart = p;
    while (*p && *p != ' ')
        ++p;
    const std::size_t nameLength = static_cast<std::size_t>(p - nameStart);
    while (*p == ' ')
        ++p;
    const char* message = p;
    if (nameLength == 0 || !*message || nameLength > CHAT_TARGET_MAX)
    {
        // A name longer than the target field is refused: cut, it could name someone else.
        sUsage(kWhisperUsage, word);
        return 1;
    }
    char name[CHAT_TARGET_MAX + 1];
    std::memcpy(name, nameStart, nameLength);
    name[nameLength] = 0;
    // A name in the roster is sent as a whisper, using the roster's own spelling: "/w  bob  hi
    // there" reaches "Bob" with the message "hi there". If no entry matches, the command is
    // rebuilt with single spaces and given to the service handler.
    for (RosterEntry* e = RosterGetNext(nullptr); e; e = RosterGetNext(e))
        if (strcasecmp(RosterGetName(e), name) == 0)
        {
            sSend(kCmdChat, kTypeWhisper, message, RosterGetName(e));
            return 1;
        }
    char rebuilt[600];
    std::snprintf(rebuilt, sizeof rebuilt, "%s %s %s", word, name, message);
    sServiceCommand(rebuilt);
    return 1;
}

int ChatDoHelpCommand(const char* line, const char* word)
{
    const std::size_t n = std::strlen(word);
    if (ChatMatchCommand(line, word) != 0 || !sIsSpaceOrEnd(line[n]))
        return 0;
    // Only the bare word is passed on; anything after it, even a single space, brings up the usage
    // notice.
    if (line[n] == 0)
        sServiceCommand(line);
    else
        sUsage(kHelpUsage, word);
    return 1;
}

void ChatOnEnter()
{
    // A line with nothing but white space closes the panel; it is neither sent nor stored.
    const UChar* p = sChat.line;
    while (*p && UnicodeIsAlpha(p)) // the 16-bit white-space test
        ++p;
    if (!*p)
    {
        sClose();
        return;
    }
    // Stored as typed, before conversion and trimming, so that a recalled line or command can be
    // edited again.
    sAddHistory(sChat.line);
    char whole[CHAT_LINE_SIZE + 1];
    ConvertInputTextToUnicode(reinterpret_cast<const char16_t*>(sChat.line), whole, UnicodeLength(sChat.line),
                              sizeof whole - 1, sScript());
    whole[CHAT_LINE_SIZE] = 0;
    char text[CHAT_LINE_SIZE + 64];
    const char* start = whole;
    while (*start == ' ' || *start == '\t' || *start == '\r' || *start == '\n')
        ++start;
    std::snprintf(text, sizeof text, "%s", start);
    const int gameType = GetGameType();

    if (strcasecmp(text, "/fps") == 0)
        return ToggleDebugOverlayDetail(), sClose();
    if (strcasecmp(text, "/framerate") == 0)
        return ToggleDebugOverlay(), sClose();
    if (ChatMatchCommand(text, "/players") == 0)
    {
        if (IsLocalServerGame(gameType))
        {
            // Reads the number right after the eight characters of "/players": "/players 5" gives
            // 5, "/players 20" is held to 8, and a missing number gives 1. The text is then
            // replaced, and as it no longer begins with a slash, "players set to 5" goes out below
            // as ordinary chat.
            int n = std::atoi(text + 8);
            n = n < 1 ? 1 : (n > 8 ? 8 : n);
            // The in-process server runs on its own thread: it takes the count under its lock.
            if (auto set = ClientGetLocalServer().setMinPlayers)
                set(static_cast<std::uint32_t>(n));
            std::snprintf(text, sizeof text, "players set to %d", n);
        }
    }
    else if (strcasecmp(text, "/nopickup") == 0)
    {
        // The hover search reads it: items on the floor are passed over while it is on.
        SelectSetNoPickup(!SelectGetNoPickup());
        return sClose();
    }
    else if (strcasecmp(text, "soundchaosdebug") == 0)
        return ToggleSpeechTest(), sClose();

    std::uint8_t type = kTypeChat, command = kCmdChat;
    const char* body = text;
    char target[kNameParsedMax + 1] = {};
    // The first character chooses the route. A slash is a command only when the game type is not
    // 0, and a lone "!" stays ordinary chat because nothing follows it.
    if (text[0] == '/' && gameType != 0)
        type = kTypeCommand;
    else if (text[0] == '!' && text[1])
        type = kTypeOverhead, command = kCmdOverhead, body = text + 1;
    else if (text[0] == '@' && gameType != 0)
    {
        const char* after = text + 1;
        const char* cursor = after;
        char name[64] = {};
        int quoted = 0;
        ZStrTokenize(&cursor, name, sizeof name, " \"", &quoted);
        const std::size_t nameLength = std::strlen(name);
        // Both a name and some text after it are needed; otherwise the type stays ordinary chat
        // and the whole line is sent. The limit of 50 keeps the name within target, which has room
        // for kNameParsedMax characters and the zero.
        if (nameLength > 0 && *cursor && nameLength < 50)
        {
            if (nameLength > CHAT_TARGET_MAX)
            {
                // Cut, the name could reach another player whose name begins the same way.
                sUsage(kWhisperUsage, "@");
                sClose();
                return;
            }
            std::snprintf(target, sizeof target, "%s", name);
            type = kTypeWhisper;
            body = *cursor == ' ' || *cursor == '"' ? cursor + 1 : cursor;
        }
    }

    if (type == kTypeCommand)
    {
        // The ignore commands come first, then whisper and help, and what none of them takes goes
        // to the service handler. The order of the whisper words does not matter: "/msg" is not
        // taken for "/m", since a space or the end must follow the word.
        if (!sIgnoreCommand(text))
        {
            bool done = false;
            for (const char* w : {"/msg", "/m", "/whisper", "/w"})
                if (!done && ChatDoWhisperCommand(text, w))
                    done = true;
            for (const char* w : {"/help", "/?"})
                if (!done && ChatDoHelpCommand(text, w))
                    done = true;
            if (!done)
                sServiceCommand(text);
        }
        sClose();
        return;
    }
    // The target is filled in for a whisper only; other records leave the name empty.
    if (sChat.line[0])
        sSend(command, type, body, type == kTypeWhisper ? target : nullptr);
    sClose();
}

void ChatOnChar(ZMsgParams* p)
{
    // The key that opened the line sends its character first: pass that one on, take the rest.
    if (sChat.drawn < 1 && sChat.openingKeyDue)
    {
        // Returning before sHandled is what passes the character on. The flag is cleared, so this
        // happens once for each opening at most.
        sChat.openingKeyDue = false;
        return;
    }
    // From here on each character is consumed, the rejected ones too, so that typing does not
    // reach the handlers after this one.
    sHandled(p);
    const UChar c = static_cast<UChar>(p->wParam & 0xFFFF);
    if (c == 8)
    {
        if (sChat.typed > 0)
            sChat.line[--sChat.typed] = 0;
        return;
    }
    if (c == 27)
        return sClose();
    if (c == 13)
        return ChatOnEnter();
    // At most 255 characters fit, which leaves room for the terminating zero.
    if (!VrWinFontTestCharClass(static_cast<unsigned char>(c & 0xFF)) || sChat.typed > 254 ||
        UnicodeLength(sChat.line) > 254)
        return;
    // The character is tried on a copy, so a refused one leaves the line unchanged.
    UChar trial[CHAT_LINE_SIZE + 1];
    UnicodeCopy(trial, sChat.line, CHAT_LINE_SIZE);
    const std::size_t n = UnicodeLength(trial);
    trial[n] = c;
    trial[n + 1] = 0;
    // Wrapping measures with the current font, so the test has to use the font ChatDraw uses, and
    // the former font is put back before any return.
    const int previous = VrWinFontSetCurrent(FONT_INGAME_CHAT);
    int count = 0;
    FontLine* lines = VrWinFontWrapText(trial, &count, sWrapWidth());
    bool fits = count <= 3;
    // Three rows are all that ChatDraw shows. The third has to stay ten pixels narrower than the
    // wrap width: on a screen 800 wide, text wraps at 535 and the last row must be under 525.
    if (fits && count == 3)
    {
        const FontLine* last = lines;
        while (last && last->next)
            last = last->next;
        fits = last && VrWinFontGetTextWidth(last->text) < UiGetScreenWidth() - 275;
    }
    VrWinFontFreeLines(lines);
    VrWinFontSetCurrent(previous);
    if (!fits)
        return;
    // Written at the line's measured length, and typed is set from the same length, so the two
    // agree again after each accepted character.
    sChat.line[n] = c;
    sChat.line[n + 1] = 0;
    sChat.typed = static_cast<std::uint32_t>(n + 1);
}

void ChatOnHistoryKey(ZMsgParams* p)
{
    // Bit 30 of lParam is set when the key was already down, so holding it recalls one line and
    // not a stream of them.
    sHandled(p);
    // Without entries the slots still hold an earlier game's lines: nothing to recall.
    if (p->lParam & (1 << 30) || sChat.historyCount == 0)
        return;
    // Up shows the line at the cursor and then moves on; Down moves first and then shows. After
    // entering A, B and C, three Ups show C, B and A, and a Down then shows B.
    if (p->wParam == 0x26)
    {
        sRecall();
        sStep(+1);
    }
    else if (p->wParam == 0x28)
    {
        sStep(-1);
        sRecall();
    }
}

void ChatOnMouseDown(ZMsgParams* p)
{
    // A press in the bottom 48 pixels closes the line. The message is not marked as handled, so
    // the handlers after this one still see it.
    const int y = static_cast<std::int16_t>((p->lParam >> 16) & 0xFFFF);
    if (y > UiGetScreenHeight() - 49)
        sClose();
}

void ChatOnTextInput(const char16_t* text, bool fixed, TextInputSelection selection)
{
    if (!text)
        return;
    const UChar* t = reinterpret_cast<const UChar*>(text);
    if (fixed)
    {
        // Finished text joins the line and ends the composition. Unfinished text, handled below,
        // replaces the previous composition as a whole.
        UnicodeAppend(sChat.line, t, CHAT_LINE_SIZE);
        // The count follows what the bounded append kept, so Backspace stays in the line.
        sChat.typed = static_cast<std::uint32_t>(UnicodeLength(sChat.line));
        sChat.composition[0] = 0;
        return;
    }
    const std::size_t n = UnicodeLength(t);
    // The selection is forced into 0 <= a <= b <= n, so the three copies below stay inside the
    // text. With five characters and a selection from 2 to 4 the parts are 2, 2 and 1 long; an end
    // before the start gives an empty middle.
    std::size_t a = selection.start < 0 ? 0 : static_cast<std::size_t>(selection.start);
    std::size_t b = selection.end < 0 ? 0 : static_cast<std::size_t>(selection.end);
    a = a > n ? n : a;
    b = b > n ? n : (b < a ? a : b);
    UChar part[3][CHAT_LINE_SIZE];
    const std::size_t cuts[4] = {0, a, b, n};
    // The selected part gets colour 1, the text around it colour 4.
    const int colours[3] = {4, 1, 4};
    UChar joined[CHAT_LINE_SIZE] = {};
    for (int i = 0; i < 3; ++i)
    {
        std::size_t len = cuts[i + 1] - cuts[i];
        if (len > CHAT_LINE_SIZE - 1)
            len = CHAT_LINE_SIZE - 1;
        std::memcpy(part[i], t + cuts[i], len * sizeof(UChar));
        part[i][len] = 0;
        ColorizeText(part[i], CHAT_LINE_SIZE, colours[i]);
        UnicodeAppend(joined, part[i], CHAT_LINE_SIZE);
    }
    UnicodeCopy(sChat.composition, joined, CHAT_LINE_SIZE);
}

const UChar* ChatInputModeLabel()
{
    static const UChar kJapanese[] = {0x65E5, 0x672C, 0x8A9E, 0};
    static const UChar kKorean[] = {0xD55C, 0xAE00, 0};
    static const UChar kAlpha[] = {'A', 'l', 'p', 'h', 'a', 'n', 'u', 'm', 'e', 'r', 'i', 'c', 0};
    static const UChar kNone[] = {0};
    // The result points to static text, so the caller does not free it. Languages without inline
    // input get an empty label, not null.
    if (!sInline(sChat.language))
        return kNone;
    if (!TextInputActive())
        return kAlpha;
    const int script = TextScriptForLanguage(sChat.language);
    return script == 1 ? kJapanese : (script == 3 ? kKorean : kAlpha);
}

void ChatDraw()
{
    const int previous = VrWinFontSetCurrent(FONT_INGAME_CHAT);
    const int w = UiGetScreenWidth(), h = UiGetScreenHeight();
    // Headless runs have no renderer: the line still arms and closes as it would.
    const bool gfx = VrGfxHasRenderer();
    if (gfx && sInline(sChat.language))
        VrWinFontDrawText(ChatInputModeLabel(), 132, h - 105, 0, 0);
    // Counted even without a renderer, because ChatOnChar uses it to decide whether the opening
    // key's character is still to come.
    ++sChat.drawn;
    // At 800 x 600 the box runs from 127, 497 to 672, 544, and the three text rows lie at y 512,
    // 527 and 542.
    if (gfx)
        VrGfxFillRect(127, h - 103, 127 + w - 255, h - 103 + 47, 0, 1);
    if (GetGameQuitFlag())
    {
        // This way out has to put the font back too, before the panel is closed.
        VrWinFontSetCurrent(previous);
        sClose();
        return;
    }
    int lastWidth = 0, lastRow = 0;
    if (sChat.line[0] || sChat.composition[0])
    {
        // Twice the line size, so that a full line and a full composition fit together.
        UChar both[2 * CHAT_LINE_SIZE];
        UnicodeCopy(both, sChat.line, 2 * CHAT_LINE_SIZE);
        UnicodeAppend(both, sChat.composition, 2 * CHAT_LINE_SIZE);
        int count = 0;
        FontLine* lines = VrWinFontWrapText(both, &count, w - 265);
        int row = 0;
        for (FontLine* l = lines; l && row < 3; l = l->next, ++row)
        {
            if (gfx)
                VrWinFontDrawText(l->text, 131, h - 88 + 15 * row, 0, 0);
            // The width and row of the last piece shown are kept for the caret, and measured also
            // when nothing is drawn.
            lastWidth = VrWinFontGetTextWidth(l->text);
            lastRow = row;
        }
        VrWinFontFreeLines(lines);
    }
    // Tells the text input where the line is on screen, using the same width the text is wrapped
    // at.
    SetTextInputRect(131, h - 103, w - 265, 47);
    if (!sChat.composition[0])
    {
        const std::uint32_t now = GetTickCount();
        const std::uint32_t phase = sChat.caretHidden ? kCaretHiddenMs : kCaretShownMs;
        // The unsigned difference stays right when the tick count wraps to 0. A caret shown at
        // 1000 is hidden by the first draw after 1500; if that is at 1501, it comes back with the
        // first draw after 1601.
        if (now - sChat.caretFlip > phase)
            sChat.caretHidden = !sChat.caretHidden, sChat.caretFlip = now;
        if (gfx && !sChat.caretHidden)
            if (const UChar* caret = UiString(3404))
                VrWinFontDrawText(caret, 131 + lastWidth, h - 88 + 15 * lastRow, 0, 0);
    }
    VrWinFontSetCurrent(previous);
}

int ChatPollServiceEvents()
{
    // Events come only from the online service, which this build does not have.
    return 0;
}

void ChatPanelOpen()
{
    const HWND window = PanelGetWindow();
    // Each registration here needs its counterpart in ChatPanelClose, or the handler would go on
    // taking keys after the line is closed.
    ZMsgRegisterMessage(window, WM_CHAR, ChatOnChar);
    ZMsgRegisterKeyDown(window, 0x26, ChatOnHistoryKey);
    ZMsgRegisterKeyDown(window, 0x28, ChatOnHistoryKey);
    ZMsgRegisterMessage(window, WM_LBUTTONDOWN, ChatOnMouseDown);
    sChat.language = LanguageGetId();
    if (sInline(sChat.language))
    {
        SetTextInputHandler(ChatOnTextInput);
        BeginTextInput();
    }
}

void ChatPanelClose()
{
    const HWND window = PanelGetWindow();
    ZMsgUnregisterMessage(window, WM_CHAR, ChatOnChar);
    ZMsgUnregisterKeyDown(window, 0x26, ChatOnHistoryKey);
    ZMsgUnregisterKeyDown(window, 0x28, ChatOnHistoryKey);
    ZMsgUnregisterMessage(window, WM_LBUTTONDOWN, ChatOnMouseDown);
    // Undoes the opening in reverse order, so the handler is in place for as long as text input is
    // active.
    if (sInline(sChat.language))
    {
        EndTextInput();
        SetTextInputHandler(nullptr);
    }
}

void ChatClearLine()
{
    std::memset(sChat.line, 0, sizeof sChat.line);
    std::memset(sChat.composition, 0, sizeof sChat.composition);
    sChat.typed = 0;
    // These two go together: with no draw counted and the flag set, ChatOnChar lets the next
    // character pass. The history is left alone.
    sChat.drawn = 0;
    sChat.openingKeyDue = true;
}

void ChatReset()
{
    // Empties the history by its count alone. The cursor at 0 is not read before sAddHistory sets
    // it, since ChatOnHistoryKey stops while the count is 0.
    sChat.newest = sChat.next = 7;
    sChat.cursor = 0;
    sChat.historyCount = 0;
    sChat.typed = 0;
}

const UChar* ChatGetLine() { return sChat.line; }
std::uint32_t ChatTypedCount() { return sChat.typed; }
const UChar* ChatGetComposition() { return sChat.composition; }
void ChatSetLine(const UChar* text)
{
    sChat.line[0] = 0;
    if (text)
        UnicodeCopy(sChat.line, text, CHAT_LINE_SIZE);
    // Recounted here so that Backspace works on a line set from outside; a null text leaves the
    // line empty.
    sChat.typed = static_cast<std::uint32_t>(UnicodeLength(sChat.line));
}
bool ChatNoPickup() { return SelectGetNoPickup(); }
// A null sender brings back the normal one, whereas a null service command just switches that path
// off.
void ChatSetSender(void (*send)(const ChatRecord&)) { sChat.send = send ? send : MsgSendChatText; }
void ChatSetServiceCommand(void (*command)(const char*)) { sChat.serviceCommand = command; }

namespace
{
void sStart() { ChatReset(); }
} // namespace

void ChatLineInstall()
{
    GameUiParts& parts = GameUiGetParts();
    // The history is reset through the interface's steps, apart from ChatClearLine, which empties
    // only the line being typed.
    GameUiAddSteps(sStart, nullptr, nullptr);
    parts.onOpen[PANEL_CHAT] = ChatPanelOpen;
    parts.onClose[PANEL_CHAT] = ChatPanelClose;
    parts.draw[PANEL_CHAT] = ChatDraw;
    parts.chatClearLine = ChatClearLine;
}
