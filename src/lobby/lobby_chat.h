// The lobby's chat: the typed line (whisper form, password guard, history, the commands the
// lobby answers itself), the service's chat events by id, the channel's users as far as the
// chat lines need them, and the lines shown in the chat text box. No controls here: the module
// hands each shown line to a hook, so the rules run the same under a test.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct LaunchSettings;
struct VgClientInterface;
class ChatIgnoreList;

inline constexpr int LOBBY_HISTORY_LINES = 10;
inline constexpr std::size_t LOBBY_HISTORY_CHARS = 256;
inline constexpr std::size_t LOBBY_LINE_CHARS = 512;
inline constexpr std::size_t LOBBY_SHOWN_CHARS = 576;
// Texts this long or longer are not shown (a chat event is always shorter).
inline constexpr std::size_t LOBBY_TEXT_REFUSED = 500;
inline constexpr std::uint32_t LOBBY_EVENT_IDS = 24;
inline constexpr std::uint32_t LOBBY_SQUELCH_MS = 1000;
inline constexpr std::size_t LOBBY_NAME_ARG_CHARS = 16;
inline constexpr std::size_t LOBBY_FILTER_ARG_CHARS = 259;
inline constexpr std::size_t LOBBY_CHANNEL_ARG_CHARS = 31;
// The colour escape of the text box (the string table's, one byte and a letter) and a digit.
inline constexpr const char* LOBBY_COLOUR_ESCAPE = "\xFF"
                                                   "c";

// Colours the text box knows.
enum LobbyColour : std::uint32_t
{
    LOBBY_COLOUR_TEXT = 0,
    LOBBY_COLOUR_ERROR = 1,
    LOBBY_COLOUR_WHISPER = 2,
    LOBBY_COLOUR_INFO = 3,
    LOBBY_COLOUR_PLAIN = 4,
    LOBBY_COLOUR_NOTICE = 5,
};

// Chat event ids of the service.
enum LobbyChatEventId : std::uint32_t
{
    LOBBY_EVENT_USER_IN_CHANNEL = 1,
    LOBBY_EVENT_USER_JOINED = 2,
    LOBBY_EVENT_USER_LEFT = 3,
    LOBBY_EVENT_WHISPER = 4,
    LOBBY_EVENT_TALK = 5,
    LOBBY_EVENT_INFO = 6,
    LOBBY_EVENT_CHANNEL = 7,
    LOBBY_EVENT_USER_UPDATE = 9,
    LOBBY_EVENT_WHISPER_SENT = 10,
    LOBBY_EVENT_CHANNEL_FULL = 13,
    LOBBY_EVENT_CHANNEL_FORCED = 14,
    LOBBY_EVENT_CHANNEL_RESTRICTED = 15,
    LOBBY_EVENT_INFO_18 = 18,
    LOBBY_EVENT_ERROR = 19,
    LOBBY_EVENT_INFO_21 = 21,
    LOBBY_EVENT_INFO_22 = 22,
    LOBBY_EVENT_EMOTE = 23,
};
// The event's head: id, flags, ping and twelve bytes the lobby does not read, then the name.
inline constexpr std::size_t LOBBY_EVENT_NAME_AT = 24;

struct LobbyUser
{
    std::string name; // "character*account", or "*account" without a character
    std::string stats;
    std::uint32_t flags = 0;
};

// What the chat reaches outside itself; any may be null.
struct LobbyChatHooks
{
    // One line for the chat text box: the text (with colour codes) and the line's colour.
    void (*line)(const char* text, std::uint32_t colour) = nullptr;
    void (*warning)() = nullptr;    // the typed password was found: the warning pop-up
    void (*lost)() = nullptr;       // the service is gone: the box whose OK returns to the launcher
    void (*clearInput)() = nullptr; // the input line is emptied
    void (*resetButtons)() = nullptr;
    void (*usersChanged)() = nullptr;
    std::uint32_t (*now)() = nullptr; // milliseconds; null: the system's tick count
};

void LobbyChatStart(LaunchSettings* settings, VgClientInterface* vg, ChatIgnoreList* ignore,
                    const LobbyChatHooks& hooks);
void LobbyChatStop();

// The typed line. Enter: 0 when nothing was sent or done.
int LobbyChatEnter(const char* line);
// 0 when the line was refused by the password guard.
int LobbySendLine(const char* line, int whisper);
void LobbyProcessLine();
// Tab in the input: the next older history line (wrapping to the newest); null without history.
const char* LobbyHistoryNext();
int LobbyHistoryCount();
const char* LobbyHistoryLine(int index);
void LobbyHistoryResetIndex();
// Ctrl+N in the input: the selected user's character part inserted at the caret (false: nothing).
bool LobbyInsertSelectedName(std::string* input, std::size_t caret);
const char* LobbyOutgoingLine();

// The chat buttons' own work.
void LobbySquelchSelected();
void LobbyUnsquelchSelected();
void LobbyEmote(const char* input);
// Selects the user of the name (exact), or none.
void LobbySelectUser(const char* name);
const LobbyUser* LobbySelectedUser();

// One chat event as the service queued it; malformed or unknown ones change nothing.
void LobbyChatEvent(const std::uint8_t* payload, std::size_t size);
// A line the player sent, as the service would echo it.
void LobbyShowOwnLine(const char* text);
// A text (colour codes removed) in a colour.
void LobbyShowText(const char* text, std::uint32_t colour);

const std::vector<LobbyUser>& LobbyUsers();
void LobbyClearUsers();
const std::string& LobbyChannelName();
bool LobbyNotificationsOn();
const std::string& LobbyLastWhisperer();

// Text rules shared with the module.
// Removes each escape that has a character after it, with that character; the new length.
std::size_t LobbyStripColourCodes(char* text);
std::string LobbyStripColourCodes(const std::string& text);
// The text after the first '*' when not empty, else the whole name.
std::string LobbyAccountPart(const std::string& name);
// The text before the first '*'; the whole name when it starts with '*' or has none.
std::string LobbyCharacterPart(const std::string& name);
// What a user is called in chat lines.
std::string LobbyShownName(const std::string& name);
// Whether a run of `length` characters, with no letter or digit on either side, hashes to `hash`.
bool LobbyLineHoldsPassword(const char* line, std::uint32_t length, std::uint32_t hash);
// The case-blind prefix rule of the commands: 0 on a match, -1 when the line is shorter.
int LobbyMatchCommand(const char* line, const char* command);
