// The realm server's messages: the request builders, the bounded reader the answer handlers
// use, the game answer record, the character list's entries and the ladder's reassembly.
// Everything here is pure: no socket, no state outside its arguments.
#pragma once

#include <cstdint>

inline constexpr int MCP_CONNECT_PARAMS_SIZE = 328;
inline constexpr int MCP_CONNECT_PARAMS_MIN = 72; // the fixed fields before the echoed text
inline constexpr int MCP_TEXT_LIMIT = 1024;       // all texts of one request together stay below
inline constexpr int MCP_REQUEST_SIZE = 2048;     // fixed fields plus texts fit in this
inline constexpr int MCP_RECEIVE_SIZE = 1024;
inline constexpr int MCP_LADDER_SIZE = 28672;
inline constexpr int MCP_GAME_PLAYERS = 16;
inline constexpr int MCP_LIST_HEADER_LIMIT = 256; // the character lists' header fields stay below
inline constexpr int MCP_GAME_NAME_LIMIT = 500;   // a game name this long is a protocol violation
inline constexpr int MCP_GAME_HOST_SIZE = 18;

// Message ids (the same byte in both directions where both exist).
enum : std::uint8_t
{
    MCP_STARTUP = 0x01,
    MCP_CHAR_CREATE = 0x02,
    MCP_CREATE_GAME = 0x03,
    MCP_JOIN_GAME = 0x04,
    MCP_GAME_LIST = 0x05,
    MCP_GAME_INFO = 0x06,
    MCP_CHAR_LOGON = 0x07,
    MCP_CHAR_DELETE = 0x0A,
    MCP_GAME_ADDRESS = 0x10,
    MCP_LADDER = 0x11,
    MCP_MOTD = 0x12,
    MCP_CANCEL_CREATE = 0x13,
    MCP_CREATE_WAIT = 0x14,
    MCP_LADDER_LOOKUP = 0x16,
    MCP_CHAR_LIST_OLD = 0x17,
    MCP_CHAR_UPGRADE = 0x18,
    MCP_CHAR_LIST = 0x19,
    MCP_LAST_ID = 0x19,
};

// Status values the client makes itself; every other value is the realm's own.
inline constexpr std::uint32_t MCP_STATUS_OK = 0;
inline constexpr std::uint32_t MCP_STATUS_FAILED = 2;
inline constexpr std::uint32_t MCP_STATUS_REFUSED = 11;
inline constexpr std::uint32_t MCP_STATUS_NO_ADDRESS = 40;
inline constexpr std::uint32_t MCP_STATUS_LIST_END = 50;  // answer status 0xFFFFFFFF
inline constexpr std::uint32_t MCP_STATUS_LIST_FULL = 51; // answer status 0xFFFFFFFE

// What the online service's realm logon hands over: echoed words, the realm's address
// (network order as received) and port (host order), and an echoed text from +72.
struct McpConnectParams
{
    std::uint8_t bytes[MCP_CONNECT_PARAMS_SIZE];
};
// A zero-filled copy of what the answer holds, the text's NUL forced; false (and out zeroed)
// for an answer without the fixed fields.
bool McpConnectParamsFromAnswer(const std::uint8_t* answer, int length, McpConnectParams* out);
std::uint32_t McpParamsAddress(const McpConnectParams& p); // network order
std::uint16_t McpParamsPort(const McpConnectParams& p);

struct McpGameRecord
{
    std::uint32_t moreData;
    std::uint16_t requestId;
    std::uint32_t gameToken;
    std::uint32_t elapsedSeconds;
    std::uint8_t level, levelDifference, maxPlayers;
    std::uint32_t playerCount;
    std::uint32_t status;
    char gameName[16];
    char description[32];
    std::uint16_t playerClasses[MCP_GAME_PLAYERS];
    std::uint16_t playerLevels[MCP_GAME_PLAYERS];
    char playerNames[MCP_GAME_PLAYERS][16];
};

// Reads an answer field by field, never past its end; a failed read sets ok false and
// every later one returns zero.
struct McpReader
{
    const std::uint8_t* bytes;
    int length;
    int at;
    bool ok;

    McpReader(const std::uint8_t* b, int n, int start = 1) : bytes(b), length(n), at(start), ok(start <= n) {}
    std::uint8_t U8();
    std::uint16_t U16();
    std::uint32_t U32();
    // The NUL-terminated text at the cursor; null (ok false) when the message ends first.
    const char* Text(int* size = nullptr);
    int Left() const { return ok ? length - at : 0; }
};

// The request builders: the message's length in out (at least MCP_REQUEST_SIZE bytes), or -1
// when its texts together reach MCP_TEXT_LIMIT bytes.
int McpBuildStartup(const McpConnectParams& p, std::uint8_t* out);
int McpBuildCharCreate(std::uint8_t* out, const char* name, std::uint32_t charClass, std::uint16_t flags);
int McpBuildCharLogon(std::uint8_t* out, const char* name);
int McpBuildCharDelete(std::uint8_t* out, const char* name, std::uint16_t requestId);
int McpBuildCharUpgrade(std::uint8_t* out, const char* name);
int McpBuildCharListRequest(std::uint8_t* out);

struct McpGameSettings
{
    const char* name;
    const char* password;
    const char* description;
    std::uint32_t gameFlags;
    std::uint8_t settings;        // 1 from the create screen
    std::uint8_t levelDifference; // 255: no limit
    std::uint8_t maxPlayers;
};
int McpBuildCreateGame(std::uint8_t* out, const McpGameSettings& g, std::uint16_t requestId);
int McpBuildJoinGame(std::uint8_t* out, const char* name, const char* password, std::uint16_t requestId);
int McpBuildGameList(std::uint8_t* out, const char* filter, std::uint32_t filterWord, std::uint16_t requestId);
int McpBuildGameInfo(std::uint8_t* out, const char* name, std::uint16_t requestId);
int McpBuildLadder(std::uint8_t* out, std::uint8_t type, std::uint16_t start);
int McpBuildLadderLookup(std::uint8_t* out, const char* name, std::uint32_t first, std::uint32_t second);
int McpBuildMotd(std::uint8_t* out);
int McpBuildCancelGameCreate(std::uint8_t* out);

// The game-list entry (0x05) and game details (0x06) into the record; false leaves the record
// as it was (a short or unterminated answer, or one that breaks the protocol).
bool McpReadGameListEntry(const std::uint8_t* m, int length, McpGameRecord* out);
bool McpReadGameDetails(const std::uint8_t* m, int length, McpGameRecord* out);
// The game name as the list shows it: every colour escape with one character after it removed,
// at most 15 characters kept.
void McpCleanGameName(const char* name, char out[16]);
// The escape text the cleaning removes ("\xFFc" by default, the string tables' colour escape).
void McpSetColourEscape(const char* escape);

// A character list (0x17 or 0x19). Entries are those whose bytes the answer holds in whole.
inline constexpr int MCP_LIST_ENTRIES = 64;
struct McpCharEntry
{
    std::uint32_t expiry; // 0x19 only
    const char* name;
    const std::uint8_t* preview; // the statistics text, a character preview from its first byte
    int previewSize;             // without its NUL
};
struct McpCharList
{
    std::uint16_t limit, total, third, listed;
    int count;
    McpCharEntry entries[MCP_LIST_ENTRIES];
};
// False for a short answer or a header field of 256 or more (logged).
bool McpReadCharacterList(const std::uint8_t* m, int length, McpCharList* out);

// Ladder chunks (0x11) put together. arrived counts the distinct bytes that came for the
// current total, so a lone last chunk never completes stale bytes.
struct McpLadderCallbacks
{
    void (*section)(std::uint32_t first, std::uint32_t count, std::uint32_t width, std::uint8_t type,
                    const std::uint8_t* entries);
    void (*begin)();
};
struct McpLadder
{
    std::uint8_t buffer[MCP_LADDER_SIZE];
    std::uint8_t seen[MCP_LADDER_SIZE];
    std::uint32_t expected;
    std::uint32_t arrived;
};
void McpLadderReset(McpLadder* l);
void McpLadderChunk(McpLadder* l, const std::uint8_t* m, int length, const McpLadderCallbacks& cb);
