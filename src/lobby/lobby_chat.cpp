/*
 * Turns typed lines into service commands or local actions, and service events into coloured lines
 * and a user list. Its state sits in one file-wide record that LobbyChatStart fills and
 * LobbyChatStop wipes. A typed line passes from LobbyChatEnter through LobbySendLine, which builds
 * it in the outgoing buffer and checks it for the password, to LobbyProcessLine, which reads that
 * buffer and either talks or runs a command. Events enter at LobbyChatEvent, which unpacks the
 * bytes for sEvent. Shown text leaves through the line hook with other players' colour codes
 * stripped first. No lock is taken, so calls must stay on one thread.
 */
#include "lobby/lobby_chat.h"

#include <cctype>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "base/registry.h"
#include "base/strings.h"
#include "lobby/lobby_text.h"
#include "online/online_interface.h"
#include "platform/clock.h"
#include "shell/launch_settings.h"
#include "tables/ignore_list.h"

namespace
{
struct Chat
{
    LaunchSettings* settings = nullptr;
    VgClientInterface* vg = nullptr;
    ChatIgnoreList* ignore = nullptr;
    LobbyChatHooks hooks;
    // The line being handled. LobbySendLine writes it, LobbyProcessLine and the command helpers
    // read it, and it keeps its text until the next line is sent.
    char outgoing[LOBBY_LINE_CHARS] = {};
    char history[LOBBY_HISTORY_LINES][LOBBY_HISTORY_CHARS] = {};
    int historyCount = 0;
    int historyIndex = -1;
    // The account part without its star; sReply puts the star back.
    std::string lastWhisperer;
    bool notify = true;
    std::uint32_t lastSquelch = 0;
    // Tells "no squelch yet" apart from a squelch at tick 0, since any tick value can be a real
    // time.
    bool squelchedOnce = false;
    std::vector<LobbyUser> users;
    // An index into users, or -1 for nobody. Whatever removes or clears users has to correct it
    // too.
    int selected = -1;
    std::string channel;
};
Chat sChat;

// The module's sEnterChat spells out this key and the value name below as literals, so all of them
// must change together.
constexpr const char* kPrefsKey = "Morvex II";
constexpr const char* kDefaultChannel = "Default Channel";

std::uint32_t sNow() { return sChat.hooks.now ? sChat.hooks.now() : GetTickCount(); }

// Tests the interface and its function pointer first, so the chat counts as offline when either is
// null.
bool sConnected() { return sChat.vg && sChat.vg->isConnected && sChat.vg->isConnected(); }

void sLost()
{
    if (sChat.hooks.lost)
        sChat.hooks.lost();
}

void sAddLine(const char* text, std::uint32_t colour)
{
    if (sChat.hooks.line)
        sChat.hooks.line(text, colour);
}

void sShowf(std::uint32_t colour, const char* format, ...) __attribute__((format(printf, 2, 3)));
void sShowf(std::uint32_t colour, const char* format, ...)
{
    // Longer results are cut by vsnprintf at 1151 characters, and LobbyShowText then cuts to 576,
    // so no caller needs to measure names or texts.
    char text[LOBBY_SHOWN_CHARS * 2];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    LobbyShowText(text, colour);
}

void sSend(const char* line)
{
    // Offline, the line is dropped and the lost hook is told instead; the caller gets no result
    // back.
    if (!sConnected())
    {
        sLost();
        return;
    }
    if (sChat.vg->sendChatCommand)
        sChat.vg->sendChatCommand(line);
}

// The cast matters because isalnum is undefined for negative values, which a plain char above 127
// may have.
bool sIsAlnum(char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0; }

bool sSameNoCase(const std::string& a, const char* b)
{
    return b && a.size() == std::strlen(b) && strncasecmp(a.c_str(), b, a.size()) == 0;
}

// Compares the full name, character and account together; see sFindAccount for the looser match.
int sFindUser(const std::string& name)
{
    for (std::size_t i = 0; i < sChat.users.size(); ++i)
        if (sChat.users[i].name == name)
            return static_cast<int>(i);
    return -1;
}

// Compares accounts alone, so "Ann*bob" and "Cid*bob" are found as the same user.
int sFindAccount(const std::string& account)
{
    for (std::size_t i = 0; i < sChat.users.size(); ++i)
        if (LobbyAccountPart(sChat.users[i].name) == account)
            return static_cast<int>(i);
    return -1;
}

void sUsersChanged()
{
    if (sChat.hooks.usersChanged)
        sChat.hooks.usersChanged();
}

void sAddUser(const std::string& name, const std::string& stats, std::uint32_t flags)
{
    const int at = sFindAccount(LobbyAccountPart(name));
    if (at >= 0)
    {
        // A known account is overwritten in its own slot, which keeps the order and leaves the
        // selected index pointing at the same account.
        sChat.users[static_cast<std::size_t>(at)] = LobbyUser{name, stats, flags};
    }
    else
        sChat.users.push_back(LobbyUser{name, stats, flags});
    sUsersChanged();
}

void sRemoveUser(const std::string& name)
{
    const int at = sFindAccount(LobbyAccountPart(name));
    if (at < 0)
        return;
    // The setting silences just the notice; the user is taken off the list either way.
    if (sChat.notify)
        sShowf(LOBBY_COLOUR_NOTICE, "%s has left the channel.", LobbyCharacterPart(name).c_str());
    // Keeps the selection on the same user once the later entries move down. With 4 selected,
    // removing 2 makes it 3, and removing 4 itself selects nobody.
    if (sChat.selected == at)
        sChat.selected = -1;
    else if (sChat.selected > at)
        --sChat.selected;
    sChat.users.erase(sChat.users.begin() + at);
    sUsersChanged();
}

// Name and text colours by the user's chat flags.
void sRankColours(int user, std::uint32_t* name, std::uint32_t* text)
{
    *name = LOBBY_COLOUR_PLAIN;
    *text = LOBBY_COLOUR_TEXT;
    // A negative index means the speaker is not in the list and keeps the default colours;
    // indexing below would go out of range.
    if (user < 0)
        return;
    const std::uint32_t flags = sChat.users[static_cast<std::size_t>(user)].flags;
    // Bit 2 is tested first and wins, so flags 3 give the text colour while 1, 8 or 9 give the
    // info colour.
    if (flags & 2)
        *name = *text = LOBBY_COLOUR_TEXT;
    else if (flags & 1 || flags & 8)
        *name = *text = LOBBY_COLOUR_INFO;
}

std::string sPrefix(const std::string& shown)
{
    std::string prefix(1, '<');
    prefix.append(shown);
    prefix.append("> ");
    return prefix;
}

// Builds escape, digit, prefix, escape, digit, text: name colour 4 and text colour 0 turn "<Ann> "
// and "hi" into a 4 run followed by a 0 run. A colour has to be a single digit, because
// LobbyStripColourCodes removes one character after the escape.
void sChatLine(const char* prefix, const char* text, std::uint32_t nameColour, std::uint32_t textColour)
{
    // Both parts are cut to 576 bytes and stripped before the line's own codes are added, which
    // bounds the line at 1158 bytes. The module sizes its conversion buffer from the same
    // constant.
    std::string p = LobbyStripColourCodes(std::string(prefix).substr(0, LOBBY_SHOWN_CHARS));
    std::string t = LobbyStripColourCodes(std::string(text).substr(0, LOBBY_SHOWN_CHARS));
    std::string line;
    line += LOBBY_COLOUR_ESCAPE;
    line += std::to_string(nameColour);
    line += p;
    line += LOBBY_COLOUR_ESCAPE;
    line += std::to_string(textColour);
    line += t;
    sAddLine(line.c_str(), textColour);
}

bool sDropped(const std::string& name, const std::string& text)
{
    // Without an ignore list nothing is dropped.
    if (!sChat.ignore)
        return false;
    return sChat.ignore->IsIgnored(name.c_str()) || sChat.ignore->IsFiltered(text.c_str());
}

void sWhisperLine(const std::string& name, const std::string& text)
{
    const std::string account = LobbyAccountPart(name);
    // Set after sDropped has let the whisper through, so an ignored player does not become the
    // target of /r.
    sChat.lastWhisperer = account;
    const std::string shown = LobbyShownName(name);
    // "*bob" is shown as it is, since it already names the account; "Ann*bob" becomes "Ann (*bob)"
    // so that the reader sees both.
    if (shown.empty() || (shown[0] == '*' && LobbyAccountPart(shown) == account))
        sShowf(LOBBY_COLOUR_WHISPER, "%s whispers: %s", shown.c_str(), text.c_str());
    else
        sShowf(LOBBY_COLOUR_WHISPER, "%s (*%s) whispers: %s", shown.c_str(), account.c_str(), text.c_str());
}

void sJoinChannel(const char* channel, int forced)
{
    if (sConnected() && sChat.vg->joinChannel)
        sChat.vg->joinChannel(channel, forced, 0);
    // Runs even when no join could be sent.
    if (sChat.hooks.resetButtons)
        sChat.hooks.resetButtons();
}

void sEvent(std::uint32_t id, std::uint32_t flags, const std::string& name, const std::string& text)
{
    switch (id)
    {
    case LOBBY_EVENT_USER_IN_CHANNEL:
        sAddUser(name, text, flags);
        break;
    case LOBBY_EVENT_USER_JOINED:
        sAddUser(name, text, flags);
        // The list is updated before this test, so turning notices off does not affect who is
        // listed.
        if (sChat.notify)
            sShowf(LOBBY_COLOUR_NOTICE, "%s has joined the channel.", LobbyCharacterPart(name).c_str());
        break;
    case LOBBY_EVENT_USER_LEFT:
        sRemoveUser(name);
        break;
    case LOBBY_EVENT_WHISPER:
        if (!sDropped(name, text))
            sWhisperLine(name, text);
        break;
    case LOBBY_EVENT_TALK:
        if (!sDropped(name, text))
        {
            std::uint32_t nc, tc;
            // Looks for the exact name; a speaker who is not listed gets -1 and the default
            // colours.
            sRankColours(sFindUser(name), &nc, &tc);
            sChatLine(sPrefix(LobbyShownName(name)).c_str(), text.c_str(), nc, tc);
        }
        break;
    case LOBBY_EVENT_INFO:
    case LOBBY_EVENT_INFO_18:
    case LOBBY_EVENT_INFO_21:
    case LOBBY_EVENT_INFO_22:
        LobbyShowText(text.c_str(), LOBBY_COLOUR_INFO);
        break;
    case LOBBY_EVENT_CHANNEL:
        sShowf(LOBBY_COLOUR_NOTICE, "You have joined channel: %s", text.c_str());
        sChat.channel = text;
        if (sChat.settings)
        {
            // The settings keep the channel as a flag that one is set; its name stays here.
            sChat.settings->LastChannel = 1;
            // LobbyRun reads LastChannel when it starts and skips the waiting room once it is set.
            if (!sChat.settings->FirstChannel)
                sChat.settings->FirstChannel = 1;
        }
        // The old list belongs to the channel just left; the new one is filled by the user events
        // that follow.
        LobbyClearUsers();
        break;
    case LOBBY_EVENT_USER_UPDATE:
        // Changes an existing entry under its exact name; an update for anybody else adds no user.
        if (const int at = sFindUser(name); at >= 0)
        {
            sChat.users[static_cast<std::size_t>(at)].stats = text;
            sChat.users[static_cast<std::size_t>(at)].flags = flags;
            sUsersChanged();
        }
        break;
    case LOBBY_EVENT_WHISPER_SENT:
        sShowf(LOBBY_COLOUR_WHISPER, "You whisper to %s: %s", LobbyShownName(name).c_str(), text.c_str());
        break;
    case LOBBY_EVENT_CHANNEL_FULL:
        sShowf(LOBBY_COLOUR_ERROR,
               "The channel \"%s\" is full. If you are having problems using chat commands, please click "
               "the Help button.",
               text.c_str());
        break;
    case LOBBY_EVENT_CHANNEL_FORCED:
        // Passes 1 as the forced argument, where /home passes 0.
        sJoinChannel(text.c_str(), 1);
        break;
    case LOBBY_EVENT_CHANNEL_RESTRICTED:
        sShowf(LOBBY_COLOUR_ERROR,
               "The channel \"%s\" is restricted. If you are having problems using chat commands, please "
               "click the Help button.",
               text.c_str());
        break;
    case LOBBY_EVENT_ERROR:
        LobbyShowText(text.c_str(), LOBBY_COLOUR_ERROR);
        break;
    case LOBBY_EVENT_EMOTE:
        if (!sDropped(name, text))
            sShowf(LOBBY_COLOUR_NOTICE, "*%s %s*", LobbyShownName(name).c_str(), text.c_str());
        break;
    default:
        break; // the ids without a handler
    }
}

// Copies what follows the first space of the outgoing line, up to size - 1 characters. "/filtermsg
// buy gold" gives "buy gold", and a line without a space gives an empty argument. Callers pass
// their limit plus one for the terminator.
void sCommandArg(char* out, std::size_t size)
{
    out[0] = 0;
    const char* space = std::strchr(sChat.outgoing, ' ');
    if (!space || !size)
        return;
    std::snprintf(out, size, "%s", space + 1);
}

// The ignore list's answers name what they were about where the text has a place for it.
void sShowIgnoreResult(bool ok, int onSuccess, int onFailure, const char* what)
{
    std::string text = LobbyText(ok ? onSuccess : onFailure);
    // Replaced by hand rather than through printf, so a text without the placeholder, or a name
    // holding a percent sign, is shown as it stands.
    if (const std::size_t at = text.find("%s"); at != std::string::npos)
        text.replace(at, 2, what);
    LobbyShowText(text.c_str(), LOBBY_COLOUR_INFO);
}

// Returns 1 when the line was this command, even if just an error was shown, and 0 to let sCommand
// try the next one. With "bob" as last whisperer, "/r hi" is sent as "/w *bob hi".
int sReply(const char* command)
{
    const std::size_t n = std::strlen(command);
    if (LobbyMatchCommand(sChat.outgoing, command) != 0)
        return 0;
    // The match is by prefix, so this keeps "/r" from claiming "/reply" or "/realm". The index
    // stays within the string because a match proves at least n characters.
    const char after = sChat.outgoing[n];
    if (after != 0 && after != ' ')
        return 0;
    if (sChat.lastWhisperer.empty())
    {
        LobbyShowText("Nobody to reply to!", LOBBY_COLOUR_ERROR);
        return 1;
    }
    const char* word = sChat.outgoing + n;
    while (*word == ' ')
        ++word;
    if (!*word)
    {
        sShowf(LOBBY_COLOUR_ERROR, "Correct usage is: %s (message)", command);
        return 1;
    }
    // The extra 64 characters make room for the account name that the reply form adds to the typed
    // text.
    char line[LOBBY_LINE_CHARS + 64];
    std::snprintf(line, sizeof line, "/w *%s %s", sChat.lastWhisperer.c_str(), word);
    sSend(line);
    return 1;
}

// Reached from sCommand alone, so the history holds lines starting with '/', including the
// "/whisper" lines built for the whisper button, but no plain talk.
void sPushHistory()
{
    // Runs from the oldest row down; going upwards would copy row 0 into all the others. The
    // oldest row falls off the end.
    for (int i = LOBBY_HISTORY_LINES - 1; i > 0; --i)
        std::memcpy(sChat.history[i], sChat.history[i - 1], LOBBY_HISTORY_CHARS);
    const std::size_t n = strnlen(sChat.outgoing, LOBBY_HISTORY_CHARS - 1);
    std::memcpy(sChat.history[0], sChat.outgoing, n);
    sChat.history[0][n] = 0;
    if (sChat.historyCount < LOBBY_HISTORY_LINES)
        ++sChat.historyCount;
}

// Tries the local commands in order and sends whatever is left to the service. Matches are by
// prefix, so the trailing spaces in the names and the order of the tests decide which command
// wins.
void sCommand()
{
    sPushHistory();
    const char* line = sChat.outgoing;
    char arg[LOBBY_LINE_CHARS];
    if (sReply("/r") || sReply("/reply"))
        return;
    // "/vrnotify" has nine characters, so index 9 is the one after it: the end or a space,
    // otherwise a longer word is meant.
    if (LobbyMatchCommand(line, "/vrnotify") == 0 && (line[9] == 0 || line[9] == ' '))
    {
        sChat.notify = !sChat.notify;
        LobbyShowText(sChat.notify ? "Player entering/leaving notifications are enabled."
                                   : "Player entering/leaving notifications are disabled.",
                      LOBBY_COLOUR_INFO);
        return;
    }
    if (LobbyMatchCommand(line, "/ignorepersist") == 0)
    {
        if (sChat.ignore)
        {
            const bool on = sChat.ignore->GetPersistentIgnore() == 0;
            sChat.ignore->SetPersistentIgnore(on ? 1 : 0);
            LobbyShowText(LobbyText(on ? 11169 : 11170).c_str(), LOBBY_COLOUR_INFO);
        }
        return;
    }
    if (LobbyMatchCommand(line, "/ignore ") == 0 || LobbyMatchCommand(line, "/squelch ") == 0)
    {
        sCommandArg(arg, LOBBY_NAME_ARG_CHARS + 1);
        const char* self = sChat.settings ? sChat.settings->AccountName : "";
        // Compares from the second character, so "*bob" is checked as "bob" and ignoring one's own
        // account ends here silently. The test of arg[0] keeps arg + 1 inside the string.
        if (arg[0] && strcasecmp(arg + 1, self) == 0)
            return;
        // A null ignore list counts as a failure and shows the failure text.
        sShowIgnoreResult(sChat.ignore && sChat.ignore->AddIgnore(arg), 11171, 11172, arg);
        return;
    }
    if (LobbyMatchCommand(line, "/unignore ") == 0 || LobbyMatchCommand(line, "/unsquelch ") == 0)
    {
        sCommandArg(arg, LOBBY_NAME_ARG_CHARS + 1);
        sShowIgnoreResult(sChat.ignore && sChat.ignore->RemoveIgnore(arg), 11173, 11174, arg);
        return;
    }
    if (LobbyMatchCommand(line, "/filtermsg ") == 0)
    {
        sCommandArg(arg, LOBBY_FILTER_ARG_CHARS + 1);
        sShowIgnoreResult(sChat.ignore && sChat.ignore->AddFilter(arg), 11175, 11176, arg);
        return;
    }
    if (LobbyMatchCommand(line, "/unfiltermsg ") == 0)
    {
        sCommandArg(arg, LOBBY_FILTER_ARG_CHARS + 1);
        sShowIgnoreResult(sChat.ignore && sChat.ignore->RemoveFilter(arg), 11177, 11178, arg);
        return;
    }
    if (LobbyMatchCommand(line, "/homechannel ") == 0 || LobbyMatchCommand(line, "/defaultchannel ") == 0 ||
        LobbyMatchCommand(line, "/home ") == 0)
    {
        sCommandArg(arg, LOBBY_CHANNEL_ARG_CHARS + 1);
        ZRegSaveString(kPrefsKey, kDefaultChannel, 0, arg);
        return;
    }
    // Must stay below the forms with an argument: "/home Foo" also starts with "/home" and would
    // join a channel instead of saving one.
    if (LobbyMatchCommand(line, "/home") == 0)
    {
        char channel[64] = {};
        if (ZRegLoadString(kPrefsKey, kDefaultChannel, 0, channel, sizeof channel))
            sJoinChannel(channel, 0);
        return;
    }
    sSend(line);
}
} // namespace

// Wipes all earlier state, history included, before storing the arguments. The hooks are copied,
// but the three pointers are kept as given and must stay valid until LobbyChatStop.
void LobbyChatStart(LaunchSettings* settings, VgClientInterface* vg, ChatIgnoreList* ignore,
                    const LobbyChatHooks& hooks)
{
    sChat = Chat{};
    sChat.settings = settings;
    sChat.vg = vg;
    sChat.ignore = ignore;
    sChat.hooks = hooks;
}

void LobbyChatStop() { sChat = Chat{}; }

int LobbyChatEnter(const char* line)
{
    // Done before the empty check, so even Enter on an empty line restarts the history walk.
    sChat.historyIndex = -1;
    if (!line || !*line)
        return 0;
    // True when the line is nothing but spaces; it is cleared from the input and not sent.
    if (std::strspn(line, " ") == std::strlen(line))
    {
        if (sChat.hooks.clearInput)
            sChat.hooks.clearInput();
        return 0;
    }
    LobbySendLine(line, 0);
    return 1;
}

int LobbySendLine(const char* line, int whisper)
{
    // The buffer is emptied before line is read, so a caller must not pass LobbyOutgoingLine()
    // back in.
    sChat.outgoing[0] = 0;
    if (!line)
        return 0;
    const LobbyUser* user = LobbySelectedUser();
    // The whisper form needs a selected user and a line that is not a command; otherwise the line
    // goes out as typed. "hi" to "Ann*bob" becomes "/whisper *bob hi".
    if (whisper && user && line[0] != '/')
        std::snprintf(sChat.outgoing, sizeof sChat.outgoing, "/whisper *%s %s",
                      LobbyAccountPart(user->name).c_str(), line);
    else
        std::snprintf(sChat.outgoing, sizeof sChat.outgoing, "%s", line);
    if (sChat.settings && sChat.settings->AccountPasswordLength &&
        LobbyLineHoldsPassword(line, sChat.settings->AccountPasswordLength, sChat.settings->AccountPasswordHash))
    {
        // The warning's OK button runs LobbyProcessLine on this buffer, so the refused text must
        // be gone from it by then.
        sChat.outgoing[0] = 0;
        if (sChat.hooks.warning)
            sChat.hooks.warning();
        return 0;
    }
    LobbyProcessLine();
    return 1;
}

void LobbyProcessLine()
{
    if (sChat.outgoing[0] != '/')
    {
        if (!sConnected())
        {
            sLost();
            // Returns before the input is cleared, so the typed text stays in the box when the
            // connection is gone.
            return;
        }
        if (sChat.outgoing[0] && sChat.vg->sendChatCommand)
            sChat.vg->sendChatCommand(sChat.outgoing);
        LobbyShowOwnLine(sChat.outgoing);
    }
    else
        sCommand();
    if (sChat.hooks.clearInput)
        sChat.hooks.clearInput();
}

// With three lines the calls give 0, 1, 2 and then 0 again. The pointer leads into the history
// rows, whose text moves with the next command.
const char* LobbyHistoryNext()
{
    if (sChat.historyCount == 0)
        return nullptr;
    ++sChat.historyIndex;
    if (sChat.historyIndex >= sChat.historyCount)
        sChat.historyIndex = 0;
    return sChat.history[sChat.historyIndex];
}

int LobbyHistoryCount() { return sChat.historyCount; }

const char* LobbyHistoryLine(int index)
{
    return index >= 0 && index < sChat.historyCount ? sChat.history[index] : nullptr;
}

void LobbyHistoryResetIndex() { sChat.historyIndex = -1; }

bool LobbyInsertSelectedName(std::string* input, std::size_t caret)
{
    const LobbyUser* user = LobbySelectedUser();
    if (!user || !input || input->empty())
        return false;
    const std::string part = LobbyCharacterPart(user->name);
    // Keeps the result to at most 255 characters, the length a history row can hold.
    if (input->size() + part.size() >= LOBBY_HISTORY_CHARS)
        return false;
    input->insert(caret > input->size() ? input->size() : caret, part);
    return true;
}

const char* LobbyOutgoingLine() { return sChat.outgoing; }

namespace
{
// One limit shared by squelch, unsquelch and emote. After a success at 5000, a call at 5999 is
// refused and one at 6000 passes. The unsigned difference stays right when the tick count wraps,
// and a refused call does not restart the wait.
bool sSquelchDue()
{
    const std::uint32_t now = sNow();
    if (sChat.squelchedOnce && now - sChat.lastSquelch < LOBBY_SQUELCH_MS)
        return false;
    sChat.squelchedOnce = true;
    sChat.lastSquelch = now;
    return true;
}

void sSquelch(bool on)
{
    const LobbyUser* user = LobbySelectedUser();
    // The selection is tested first, so a click without a user does not use up the interval.
    if (!user || !sSquelchDue())
        return;
    // Copied because user points into the list, and the hook called below may change that list.
    const std::string name = user->name;
    const std::string account = LobbyAccountPart(name);
    sChat.selected = -1;
    sUsersChanged();
    if (!sConnected())
    {
        sLost();
        return;
    }
    char line[LOBBY_LINE_CHARS];
    std::snprintf(line, sizeof line, on ? "/squelch *%s" : "/unsquelch *%s", account.c_str());
    // Sent directly rather than through sCommand, which would treat "/squelch" as a local command
    // and keep it from the service.
    sChat.vg->sendChatCommand(line);
    if (sChat.hooks.clearInput)
        sChat.hooks.clearInput();
    if (!sChat.ignore)
        return;
    if (on && !sSameNoCase(account, sChat.settings ? sChat.settings->AccountName : nullptr))
        sChat.ignore->AddIgnore(name.c_str());
    else if (!on)
        sChat.ignore->RemoveIgnore(name.c_str());
}
} // namespace

void LobbySquelchSelected() { sSquelch(true); }
void LobbyUnsquelchSelected() { sSquelch(false); }

void LobbyEmote(const char* input)
{
    // The time limit comes last, so empty input or a command does not spend it.
    if (!input || !*input || input[0] == '/' || !sSquelchDue())
        return;
    char line[LOBBY_LINE_CHARS];
    std::snprintf(line, sizeof line, "/me %s", input);
    LobbySendLine(line, 0);
}

void LobbySelectUser(const char* name)
{
    sChat.selected = name ? sFindUser(name) : -1;
    sUsersChanged();
}

// The pointer leads into the users vector and holds just until the list next changes.
const LobbyUser* LobbySelectedUser()
{
    if (sChat.selected < 0 || static_cast<std::size_t>(sChat.selected) >= sChat.users.size())
        return nullptr;
    return &sChat.users[static_cast<std::size_t>(sChat.selected)];
}

void LobbyChatEvent(const std::uint8_t* payload, std::size_t size)
{
    // Asks for 25 bytes at least: the 24 of the head and one of the name.
    if (!payload || size < LOBBY_EVENT_NAME_AT + 1)
        return;
    // Put together byte by byte, lowest first, so neither the buffer's alignment nor the host's
    // byte order matters. The top byte is widened to unsigned so its shift cannot reach a sign
    // bit.
    const std::uint32_t id = static_cast<std::uint32_t>(payload[0]) | payload[1] << 8 | payload[2] << 16 |
                             static_cast<std::uint32_t>(payload[3]) << 24;
    if (id >= LOBBY_EVENT_IDS)
        return;
    const std::uint32_t flags = static_cast<std::uint32_t>(payload[4]) | payload[5] << 8 | payload[6] << 16 |
                                static_cast<std::uint32_t>(payload[7]) << 24;
    const char* at = reinterpret_cast<const char*>(payload) + LOBBY_EVENT_NAME_AT;
    const std::size_t room = size - LOBBY_EVENT_NAME_AT;
    // Both strings are bounded by the payload. With size 30 the room is 6: "bob", a zero and "hi"
    // give a name of 3 and at most 2 bytes of text. Without a zero the name takes all the room and
    // the text stays empty.
    const std::size_t nameLength = strnlen(at, room);
    std::string name(at, nameLength);
    std::string text;
    if (nameLength < room)
        text.assign(at + nameLength + 1, strnlen(at + nameLength + 1, room - nameLength - 1));
    if (text.size() >= LOBBY_TEXT_REFUSED)
        text.resize(LOBBY_TEXT_REFUSED - 1);
    if (name.size() >= LOBBY_TEXT_REFUSED)
        name.resize(LOBBY_TEXT_REFUSED - 1);
    sEvent(id, flags, name, text);
}

void LobbyShowOwnLine(const char* text)
{
    std::string own;
    if (sChat.vg && sChat.vg->getUniqueName)
        if (const char* unique = sChat.vg->getUniqueName())
            own = unique;
    // The service's name is matched against the accounts in the list, so "bob" finds "Ann*bob" and
    // the line shows "Ann" in that user's colours.
    const int at = sFindAccount(own);
    if (at >= 0)
        own = sChat.users[static_cast<std::size_t>(at)].name;
    std::uint32_t nc, tc;
    sRankColours(at, &nc, &tc);
    std::string shown = LobbyShownName(own);
    if (shown.empty())
        shown = own;
    sChatLine(sPrefix(shown).c_str(), text ? text : "", nc, tc);
}

void LobbyShowText(const char* text, std::uint32_t colour)
{
    std::string shown(text ? text : "");
    if (shown.size() > LOBBY_SHOWN_CHARS)
        shown.resize(LOBBY_SHOWN_CHARS);
    sAddLine(LobbyStripColourCodes(shown).c_str(), colour);
}

const std::vector<LobbyUser>& LobbyUsers() { return sChat.users; }

void LobbyClearUsers()
{
    // Reset before the hook runs, so a listener does not see an index into an empty list.
    sChat.selected = -1;
    sChat.users.clear();
    sUsersChanged();
}

const std::string& LobbyChannelName() { return sChat.channel; }
bool LobbyNotificationsOn() { return sChat.notify; }
const std::string& LobbyLastWhisperer() { return sChat.lastWhisperer; }

// Works in place: out never runs ahead of in, so no character is overwritten before it is read. An
// escape at the very end has nothing after it and is kept.
std::size_t LobbyStripColourCodes(char* text)
{
    const std::size_t escape = std::strlen(LOBBY_COLOUR_ESCAPE);
    std::size_t out = 0;
    for (std::size_t in = 0; text[in];)
    {
        if (std::strncmp(text + in, LOBBY_COLOUR_ESCAPE, escape) == 0 && text[in + escape])
        {
            in += escape + 1;
            continue;
        }
        text[out++] = text[in++];
    }
    text[out] = 0;
    return out;
}

std::string LobbyStripColourCodes(const std::string& text)
{
    std::string copy = text;
    copy.resize(LobbyStripColourCodes(copy.data()));
    return copy;
}

std::string LobbyAccountPart(const std::string& name)
{
    const std::size_t star = name.find('*');
    if (star == std::string::npos || star + 1 >= name.size())
        return name;
    return name.substr(star + 1);
}

std::string LobbyCharacterPart(const std::string& name)
{
    const std::size_t star = name.find('*');
    if (star == std::string::npos || star == 0)
        return name;
    return name.substr(0, star);
}

std::string LobbyShownName(const std::string& name)
{
    if (name.empty() || name[0] == '*')
        return name;
    const std::size_t star = name.find('*');
    const std::size_t atSign = name.find('@');
    if (star != std::string::npos && atSign != std::string::npos && atSign < star)
        return name.substr(0, star);
    return LobbyCharacterPart(name);
}

// Knows just the length and hash, so it hashes each stretch of that length that stands alone as a
// word. For length 4, "my pass!" has one candidate, "pass", as the other positions touch a letter
// on one side.
bool LobbyLineHoldsPassword(const char* line, std::uint32_t length, std::uint32_t hash)
{
    if (!line || !length)
        return false;
    const std::size_t n = std::strlen(line);
    char run[LOBBY_LINE_CHARS];
    // The stretch and its terminator have to fit in run; a longer length is answered with false.
    if (length >= sizeof run)
        return false;
    for (std::size_t i = 0; i + length <= n; ++i)
    {
        if (i > 0 && sIsAlnum(line[i - 1]))
            continue;
        if (i + length < n && sIsAlnum(line[i + length]))
            continue;
        std::memcpy(run, line + i, length);
        run[length] = 0;
        if (ZStrHashPath(run) == hash)
            return true;
    }
    return false;
}

// A prefix match, so "/homechannel" also matches "/home". Callers that need a whole word check the
// next character or include a trailing space.
int LobbyMatchCommand(const char* line, const char* command)
{
    const std::size_t n = std::strlen(command);
    if (std::strlen(line) < n)
        return -1;
    const int d = strncasecmp(line, command, n);
    return d < 0 ? -1 : d > 0 ? 1 : 0;
}
