// The option table and its parser. A command line is outside input of any length and any bytes:
// every token is bounded, every text is cut to its field, and the values that become parts of
// file paths (NAME, REALM) or would be taken for a pointer (comint) are refused here.
#include "shell/launch_settings.h"

#include <cinttypes>
#include <cstdio>
#include <cstring>

#include "base/registry.h"
#include "util/names.h"

// Expands to two initialisers, a member's offset and its size, for both tables in here. The offset
// is cut to 16 bits, so a member used with it must begin below 65536.
#define MX_FIELD(name) static_cast<std::uint16_t>(offsetof(LaunchSettings, name)), sizeof(LaunchSettings::name)

// Maps option names to fields. Names must be lower case, because they are compared with a
// lower-cased key. Several rows may share a field, as w, window and windowed do. The type must
// suit the field: a flag writes one byte, a number up to four, a text as much as the field holds.
// LAUNCH_OPTION_COUNT must match the rows, since a row left out would have a null name, which
// sFindOption passes to strlen.
const CmdLineOption kCmdLineOptions[LAUNCH_OPTION_COUNT] = {
    {"DEBUG", "CRASHAPP", "crash", LAUNCH_OPTION_FLAG, MX_FIELD(CRASHAPP)},            // 0
    {"VIDEO", "WINDOW", "w", LAUNCH_OPTION_FLAG, MX_FIELD(WINDOW)},                    // 1
    {"VIDEO", "WINDOW", "window", LAUNCH_OPTION_FLAG, MX_FIELD(WINDOW)},               // 2
    {"VIDEO", "WINDOW", "windowed", LAUNCH_OPTION_FLAG, MX_FIELD(WINDOW)},             // 3
    {"VIDEO", "ASPECT", "nofixaspect", LAUNCH_OPTION_FLAG, MX_FIELD(ASPECT)},          // 4
    {"VIDEO", "3DFX", "3dfx", LAUNCH_OPTION_FLAG, MX_FIELD(USE3DFX)},                  // 5
    {"VIDEO", "OPENGL", "opengl", LAUNCH_OPTION_FLAG, MX_FIELD(OPENGL)},               // 6
    {"VIDEO", "D3D", "d3d", LAUNCH_OPTION_FLAG, MX_FIELD(D3D)},                        // 7
    {"VIDEO", "RAVE", "rave", LAUNCH_OPTION_FLAG, MX_FIELD(RAVE)},                     // 8
    {"VIDEO", "PERSPECTIVE", "per", LAUNCH_OPTION_FLAG, MX_FIELD(PERSPECTIVE)},        // 9
    {"VIDEO", "QUALITY", "lq", LAUNCH_OPTION_FLAG, MX_FIELD(QUALITY)},                 // 10
    {"VIDEO", "GAMMA", "gamma", LAUNCH_OPTION_NUMBER, MX_FIELD(GAMMA)},                // 11
    {"VIDEO", "VSYNC", "vsync", LAUNCH_OPTION_FLAG, MX_FIELD(VSYNC)},                  // 12
    {"VIDEO", "FRAMERATE", "fr", LAUNCH_OPTION_NUMBER, MX_FIELD(FRAMERATE)},           // 13
    {"NETWORK", "SERVERIP", "s", LAUNCH_OPTION_TEXT, MX_FIELD(SERVERIP)},              // 14
    {"NETWORK", "GAMETYPE", "gametype", LAUNCH_OPTION_NUMBER, MX_FIELD(GAMETYPE)},     // 15
    {"NETWORK", "ARENA", "arena", LAUNCH_OPTION_NUMBER, MX_FIELD(ARENA)},              // 16
    {"NETWORK", "JOINID", "joinid", LAUNCH_OPTION_NUMBER, MX_FIELD(JOINID)},           // 17
    {"NETWORK", "GAMENAME", "gamename", LAUNCH_OPTION_TEXT, MX_FIELD(GAMENAME)},       // 18
    {"NETWORK", "VOSSGARDNETIP", "vg", LAUNCH_OPTION_TEXT, MX_FIELD(VOSSGARDNETIP)},   // 19
    {"NETWORK", "MCPIP", "mcpip", LAUNCH_OPTION_TEXT, MX_FIELD(MCPIP)},                // 20
    {"CHARACTER", "RANGER", "ran", LAUNCH_OPTION_FLAG, MX_FIELD(RANGER)},              // 21
    {"CHARACTER", "WARDEN", "war", LAUNCH_OPTION_FLAG, MX_FIELD(WARDEN)},              // 22
    {"CHARACTER", "ELEMENTALIST", "ele", LAUNCH_OPTION_FLAG, MX_FIELD(ELEMENTALIST)},  // 23
    {"CHARACTER", "GRAVECALLER", "gra", LAUNCH_OPTION_FLAG, MX_FIELD(GRAVECALLER)},    // 24
    {"CHARACTER", "BERSERKER", "ber", LAUNCH_OPTION_FLAG, MX_FIELD(BERSERKER)},        // 25
    {"CHARACTER", "INVINCIBLE", "i", LAUNCH_OPTION_FLAG, MX_FIELD(INVINCIBLE)},        // 26
    {"CHARACTER", "NAME", "name", LAUNCH_OPTION_TEXT, MX_FIELD(NAME)},                 // 27
    {"CHARACTER", "REALM", "realm", LAUNCH_OPTION_TEXT, MX_FIELD(REALM)},              // 28
    {"CHARACTER", "CTEMP", "ctemp", LAUNCH_OPTION_NUMBER, MX_FIELD(CTEMP)},            // 29
    {"MONSTER", "NOMONSTERS", "nm", LAUNCH_OPTION_FLAG, MX_FIELD(NOMONSTERS)},         // 30
    {"MONSTER", "MONSTERCLASS", "m", LAUNCH_OPTION_NUMBER, MX_FIELD(MONSTERCLASS)},    // 31
    {"MONSTER", "MONSTERINFO", "minfo", LAUNCH_OPTION_FLAG, MX_FIELD(MONSTERINFO)},    // 32
    {"MONSTER", "MONSTERDEBUG", "md", LAUNCH_OPTION_NUMBER, MX_FIELD(MONSTERDEBUG)},   // 33
    {"ITEM", "RARE", "rare", LAUNCH_OPTION_FLAG, MX_FIELD(RARE)},                      // 34
    {"ITEM", "UNIQUE", "unique", LAUNCH_OPTION_FLAG, MX_FIELD(UNIQUE)},                // 35
    {"INTERFACE", "ACT", "act", LAUNCH_OPTION_NUMBER, MX_FIELD(ACT)},                  // 36
    {"DEBUG", "LOG", "log", LAUNCH_OPTION_FLAG, MX_FIELD(LOG)},                        // 37
    {"DEBUG", "MSGLOG", "msglog", LAUNCH_OPTION_FLAG, MX_FIELD(MSGLOG)},               // 38
    {"DEBUG", "SAFEMODE", "safe", LAUNCH_OPTION_FLAG, MX_FIELD(SAFEMODE)},             // 39
    {"DEBUG", "NOSAVE", "nosave", LAUNCH_OPTION_FLAG, MX_FIELD(NOSAVE)},               // 40
    {"DEBUG", "SEED", "seed", LAUNCH_OPTION_NUMBER, MX_FIELD(SEED)},                   // 41
    {"NETWORK", "NOPK", "nopk", LAUNCH_OPTION_FLAG, MX_FIELD(NOPK)},                   // 42
    {"DEBUG", "CHEATS", "cheats", LAUNCH_OPTION_FLAG, MX_FIELD(CHEATS)},               // 43
    {"DEBUG", "TEEN", "teen", LAUNCH_OPTION_FLAG, MX_FIELD(TEEN)},                     // 44
    {"DEBUG", "NOSOUND", "ns", LAUNCH_OPTION_FLAG, MX_FIELD(NOSOUND)},                 // 45
    {"FILEIO", "NOPREDLOAD", "npl", LAUNCH_OPTION_FLAG, MX_FIELD(NOPREDLOAD)},         // 46
    {"FILEIO", "DIRECT", "direct", LAUNCH_OPTION_FLAG, MX_FIELD(DIRECT)},              // 47
    {"FILEIO", "LOWEND", "lem", LAUNCH_OPTION_FLAG, MX_FIELD(LOWEND)},                 // 48
    {"DEBUG", "QuEsTs", "questall", LAUNCH_OPTION_FLAG, MX_FIELD(QuEsTs)},             // 49
    {"NETWORK", "COMINT", "comint", LAUNCH_OPTION_NUMBER, MX_FIELD(COMINT)},           // 50
    {"NETWORK", "SKIPTOVOSS", "skiptovoss", LAUNCH_OPTION_FLAG, MX_FIELD(SKIPTOVOSS)}, // 51
    {"NETWORK", "OPENC", "openc", LAUNCH_OPTION_FLAG, MX_FIELD(OPENC)},                // 52
    {"FILEIO", "NOCOMPRESS", "nocompress", LAUNCH_OPTION_FLAG, MX_FIELD(NOCOMPRESS)},  // 53
    {"TXT", "TXT", "txt", LAUNCH_OPTION_FLAG, MX_FIELD(TXT)},                          // 54
    {"BUILD", "BUILD", "build", LAUNCH_OPTION_FLAG, MX_FIELD(BUILD)},                  // 55
    {"DEBUG", "NOSOUND", "nosound", LAUNCH_OPTION_FLAG, MX_FIELD(NOSOUND)},            // 56
    {"DEBUG", "SOUNDBKG", "sndbkg", LAUNCH_OPTION_FLAG, MX_FIELD(SOUNDBKG)},           // 57
    // The online account of "multiplayer" started from the command line (its password comes
    // from the environment, never the stored line).
    {"NETWORK", "ACCOUNT", "account", LAUNCH_OPTION_TEXT, MX_FIELD(AccountName)}, // 58
};

// The index of a name is the state number LaunchStartState returns, so reordering the names
// changes the results.
const char* const kStartStateNames[START_STATE_COUNT] = {"modstate0",   "client",   "server",
                                                         "multiplayer", "launcher", "expand"};

namespace
{
// These characters separate an option's name from its value and also end the value.
bool sIsValueStop(char c) { return c == ' ' || c == '\t' || c == '\n' || c == ':'; }

// Changes A to Z only, whatever the locale; other bytes pass through as they are.
char sLower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// The row whose name is the longest that begins the key; the first such row of that length.
const CmdLineOption* sFindOption(const char* key, std::size_t keyLength)
{
    // Trying long names first keeps short ones from taking over: "windowed" finds its own row and
    // not "w", and "seed5" fails at five characters, then finds "seed" at four. The rest of the
    // key need not be a value, so "mod" ends at "m".
    for (std::size_t length = keyLength; length > 0; --length)
        for (const CmdLineOption& row : kCmdLineOptions)
            if (std::strlen(row.option) == length && std::memcmp(row.option, key, length) == 0)
                return &row;
    return nullptr;
}

// The decimal value of the text's start (an optional sign, then digits; 0 when none). It wraps
// rather than overflows: a long run of digits is outside input, not our arithmetic.
std::uint32_t sParseNumber(const char* value, std::size_t length)
{
    // No digits at the start give 0, so a number option without a value stores 0.
    std::size_t i = 0;
    bool negative = false;
    if (i < length && (value[i] == '-' || value[i] == '+'))
        negative = value[i++] == '-';
    std::uint32_t n = 0;
    // Unsigned arithmetic wraps modulo 2^32: "4294967297" gives 1.
    for (; i < length && value[i] >= '0' && value[i] <= '9'; ++i)
        n = n * 10u + static_cast<std::uint32_t>(value[i] - '0');
    return negative ? 0u - n : n;
}

void sStoreNumber(LaunchSettings* settings, const CmdLineOption& row, std::uint32_t n)
{
    auto* field = reinterpret_cast<std::uint8_t*>(settings) + row.offset;
    // The bytes are laid out lowest first, the order sReadUnsigned reads back. A field narrower
    // than four bytes keeps the low ones, so 300 in a one-byte field becomes 44; in a wider field
    // the bytes past the fourth stay unchanged.
    const std::uint8_t bytes[4] = {static_cast<std::uint8_t>(n), static_cast<std::uint8_t>(n >> 8),
                                   static_cast<std::uint8_t>(n >> 16), static_cast<std::uint8_t>(n >> 24)};
    std::memcpy(field, bytes, row.size < 4 ? row.size : 4);
}

// The value needs not be terminated, but its length must be below LAUNCH_TOKEN_MAX, or the copy
// and its terminator would overrun text. ParseLaunchOptions ensures this by skipping longer
// tokens, and a value is part of its token. An option refused here leaves the field's former
// content in place.
void sStoreText(LaunchSettings* settings, const CmdLineOption& row, const char* value, std::size_t length)
{
    char* field = reinterpret_cast<char*>(settings) + row.offset;
    char text[LAUNCH_TOKEN_MAX];
    std::memcpy(text, value, length);
    text[length] = '\0';
    // NAME and REALM become parts of file paths: a value that is not safe there is never stored.
    if (row.offset == offsetof(LaunchSettings, NAME) && !CharNameIsValid(text))
    {
        std::fprintf(stderr, "morvex2: -name \"%.32s\" is not a character name; ignored\n", text);
        return;
    }
    // A realm too long for its field is refused, while other texts are cut below: a shortened
    // realm would be a different path.
    if (row.offset == offsetof(LaunchSettings, REALM) && (!PathComponentIsSafe(text) || length >= row.size))
    {
        std::fprintf(stderr, "morvex2: -realm \"%.32s\" is not a realm name; ignored\n", text);
        return;
    }
    // Leaves room for the terminator: a 16-byte field keeps at most 15 characters.
    if (length >= row.size)
        length = row.size - 1u;
    std::memcpy(field, text, length);
    field[length] = '\0';
}

// Handles one option, without its dash and not terminated; length must be below LAUNCH_TOKEN_MAX
// to fit key. Unknown names are dropped silently. Only the key is lower-cased; the value is taken
// from the token itself, so names and addresses keep their case.
void sApplyToken(LaunchSettings* settings, const char* token, std::size_t length)
{
    char key[LAUNCH_TOKEN_MAX];
    for (std::size_t i = 0; i < length; ++i)
        key[i] = sLower(token[i]);
    const CmdLineOption* row = sFindOption(key, length);
    if (!row)
        return;
    const std::size_t nameLength = std::strlen(row->option);
    std::size_t start = nameLength;
    // Separators are optional, so "fr30", "fr 30" and "fr:30" all give the value "30".
    while (start < length && sIsValueStop(token[start]))
        ++start;
    std::size_t end = start;
    // A server address may end in ":PORT", so inside its value a colon is no stop.
    const bool address = row->offset == offsetof(LaunchSettings, SERVERIP);
    // The value ends at the first stop, so a text cannot contain a space. With "s host:4000" the
    // whole "host:4000" is stored, while "mcpip host:4000" stores only "host".
    while (end < length && !(sIsValueStop(token[end]) && !(address && token[end] == ':')))
        ++end;
    const char* value = token + start;
    const std::size_t valueLength = end - start;
    // Tested before the switch, since the row is a number and would otherwise be written into the
    // pointer's bytes.
    if (row->offset == offsetof(LaunchSettings, COMINT))
    {
        // The field holds the online client's interface, which only the front end may store.
        std::fprintf(stderr, "morvex2: -comint is not taken from the command line; ignored\n");
        return;
    }
    switch (row->type)
    {
    case LAUNCH_OPTION_FLAG:
        // The value is not looked at: "w0" sets the flag just as "w" does.
        reinterpret_cast<std::uint8_t*>(settings)[row->offset] = 1;
        break;
    case LAUNCH_OPTION_NUMBER:
        sStoreNumber(settings, *row, sParseNumber(value, valueLength));
        break;
    case LAUNCH_OPTION_TEXT:
        sStoreText(settings, *row, value, valueLength);
        break;
    }
}
} // namespace

// Changes only the fields whose options appear, so the caller's defaults stay for the others. When
// an option is repeated, the last one accepted wins. A null argument does nothing.
void ParseLaunchOptions(LaunchSettings* settings, const char* text)
{
    if (!settings || !text)
        return;
    const char* p = std::strchr(text, '-');
    // Text before the first dash is ignored, and a lone dash at the end stops the walk. Each dash
    // ends a token, so a value cannot contain one: "-gamename a-b" stores "a" and then looks up
    // "b" as an option.
    while (p && p[1] != '\0')
    {
        const char* token = p + 1;
        const char* next = std::strchr(token, '-');
        const std::size_t length = next ? static_cast<std::size_t>(next - token) : std::strlen(token);
        // The bound protects the fixed buffers of sApplyToken and sStoreText. Equal is already too
        // long, because a terminator must fit too.
        if (length >= LAUNCH_TOKEN_MAX)
            std::fprintf(stderr, "morvex2: the option \"-%.16s...\" is too long (%zu characters); skipped\n",
                         token, length);
        else
            sApplyToken(settings, token, length);
        // The walk goes on two characters after the dash (p[1] is not the end, so p + 2 is in the text).
        p = std::strchr(p + 2, '-');
    }
}

// Looks for a state name at the very start of the text and right after each dash. The last match
// wins, so "client -server" gives 2; with no match the fallback is returned. The comparison is
// case-sensitive, unlike that of the options.
std::uint32_t LaunchStartState(const char* text, std::uint32_t fallback)
{
    if (!text)
        return fallback;
    std::uint32_t state = fallback;
    const char* token = text;
    for (;;)
    {
        const char* end = std::strchr(token, '-');
        const std::size_t length = end ? static_cast<std::size_t>(end - token) : std::strlen(token);
        for (std::uint32_t i = 0; i < START_STATE_COUNT; ++i)
        {
            const std::size_t n = std::strlen(kStartStateNames[i]);
            // Only the beginning has to match, so trailing spaces or other text do not matter.
            // None of the names begins another, so a token matches one at most.
            if (length >= n && std::memcmp(token, kStartStateNames[i], n) == 0)
                state = i;
        }
        if (!end)
            return state;
        token = end + 1;
    }
}

// Returns a pointer into the caller's text, valid as long as that text is, or an empty literal for
// null. For a program name in quotes followed by " -w" it returns "-w".
const char* SkipProgramName(const char* commandLine)
{
    if (!commandLine)
        return "";
    const char* p = commandLine;
    while (*p == ' ' || *p == '\t')
        ++p;
    if (*p == '"')
    {
        const char* close = std::strchr(p + 1, '"');
        // Without a closing quote the whole rest counts as the program name, and the result is
        // empty.
        p = close ? close + 1 : p + std::strlen(p);
    }
    else
        while (*p && *p != ' ' && *p != '\t')
            ++p;
    while (*p == ' ' || *p == '\t')
        ++p;
    return p;
}

// Picks the line to parse: given arguments first, then the stored line if UseCmdLine is set, else
// nothing. UseCmdLine is cleared on each path past the check of out, so a stored line is not used
// again until something sets the flag anew.
void LaunchChooseCommandLine(const char* arguments, char* out, std::size_t size)
{
    if (!out || size == 0)
        return;
    // From here out is a valid string on every path, also when the stored line cannot be loaded.
    out[0] = '\0';
    if (arguments && arguments[0])
    {
        char stored[512];
        // Only the stored copy gets the extra option; the caller receives the arguments as given.
        // Both copies are bounded by their buffers.
        std::snprintf(stored, sizeof stored, "%s -skiptovoss", arguments);
        ZRegSaveString(LAUNCH_PREF_KEY, "CmdLine", 0, stored);
        std::snprintf(out, size, "%s", arguments);
    }
    else
    {
        DWORD use = 0;
        if (ZRegLoadValue(LAUNCH_PREF_KEY, "UseCmdLine", 0, &use) && use != 0)
        {
            // When the load fails, out stays empty and the stored line is left as it is; the
            // default is stored only if the flag was missing or 0.
            char stored[LAUNCH_STORED_LINE_MAX] = {};
            if (ZRegLoadString(LAUNCH_PREF_KEY, "CmdLine", 0, stored, sizeof stored))
                std::snprintf(out, size, "%s", stored);
        }
        else
            ZRegSaveString(LAUNCH_PREF_KEY, "CmdLine", 0, "-skiptovoss");
    }
    // The stored line serves one start only.
    ZRegSaveValue(LAUNCH_PREF_KEY, "UseCmdLine", 0, 0);
}

namespace
{
// Decides how LaunchSettingsDescribe prints a field and what it regards as unset: a zero number,
// an empty text, or bytes that are all zero.
enum FieldKind : std::uint8_t
{
    FIELD_UNSIGNED,
    FIELD_SIGNED,
    FIELD_TEXT,
    FIELD_BYTES,
    FIELD_POINTER,
};

// Describes one member for printing. It is separate from the option table because many members,
// such as LoggedRealm, have no option.
struct FieldRow
{
    const char* name;
    FieldKind kind;
    std::uint16_t offset;
    std::uint16_t size;
};

// Uses the member's own name as the printed name. 3DFX is written out by hand below, since an
// identifier cannot begin with a digit and the member is called USE3DFX.
#define MX_ROW(name, kind)                                                                                        \
    {                                                                                                             \
#name, kind, MX_FIELD(name)                                                                               \
    }
// Rows are printed in this order, and a member without a row is not printed. A new member that
// holds a secret also needs its name in the check within LaunchSettingsDescribe.
constexpr FieldRow kFieldRows[] = {
    MX_ROW(ExpansionInstalled, FIELD_UNSIGNED),
    MX_ROW(CRASHAPP, FIELD_UNSIGNED),
    MX_ROW(WINDOW, FIELD_UNSIGNED),
    MX_ROW(ASPECT, FIELD_UNSIGNED),
    {"3DFX", FIELD_UNSIGNED, MX_FIELD(USE3DFX)},
    MX_ROW(OPENGL, FIELD_UNSIGNED),
    MX_ROW(RAVE, FIELD_UNSIGNED),
    MX_ROW(D3D, FIELD_UNSIGNED),
    MX_ROW(PERSPECTIVE, FIELD_UNSIGNED),
    MX_ROW(QUALITY, FIELD_UNSIGNED),
    MX_ROW(GAMMA, FIELD_SIGNED),
    MX_ROW(VSYNC, FIELD_UNSIGNED),
    MX_ROW(FRAMERATE, FIELD_SIGNED),
    MX_ROW(GAMETYPE, FIELD_SIGNED),
    MX_ROW(JOINID, FIELD_UNSIGNED),
    MX_ROW(GAMENAME, FIELD_TEXT),
    MX_ROW(SERVERIP, FIELD_TEXT),
    MX_ROW(VOSSGARDNETIP, FIELD_TEXT),
    MX_ROW(MCPIP, FIELD_TEXT),
    MX_ROW(NOPK, FIELD_UNSIGNED),
    MX_ROW(OPENC, FIELD_UNSIGNED),
    MX_ROW(RANGER, FIELD_UNSIGNED),
    MX_ROW(WARDEN, FIELD_UNSIGNED),
    MX_ROW(ELEMENTALIST, FIELD_UNSIGNED),
    MX_ROW(GRAVECALLER, FIELD_UNSIGNED),
    MX_ROW(BERSERKER, FIELD_UNSIGNED),
    MX_ROW(EXPANSIONCLASS1, FIELD_UNSIGNED),
    MX_ROW(EXPANSIONCLASS2, FIELD_UNSIGNED),
    MX_ROW(INVINCIBLE, FIELD_UNSIGNED),
    MX_ROW(AccountName, FIELD_TEXT),
    MX_ROW(AccountPassword, FIELD_TEXT),
    MX_ROW(NAME, FIELD_TEXT),
    MX_ROW(REALM, FIELD_TEXT),
    MX_ROW(StartPreview, FIELD_BYTES),
    MX_ROW(CTEMP, FIELD_UNSIGNED),
    MX_ROW(CharacterClass, FIELD_UNSIGNED),
    MX_ROW(StartStatusWord, FIELD_UNSIGNED),
    MX_ROW(NOMONSTERS, FIELD_UNSIGNED),
    MX_ROW(MONSTERCLASS, FIELD_SIGNED),
    MX_ROW(MONSTERINFO, FIELD_UNSIGNED),
    MX_ROW(MONSTERDEBUG, FIELD_SIGNED),
    MX_ROW(RARE, FIELD_UNSIGNED),
    MX_ROW(UNIQUE, FIELD_UNSIGNED),
    MX_ROW(ACT, FIELD_SIGNED),
    MX_ROW(NOPREDLOAD, FIELD_UNSIGNED),
    MX_ROW(DIRECT, FIELD_UNSIGNED),
    MX_ROW(LOWEND, FIELD_UNSIGNED),
    MX_ROW(NOCOMPRESS, FIELD_UNSIGNED),
    MX_ROW(ARENA, FIELD_UNSIGNED),
    MX_ROW(StartGameFlags, FIELD_UNSIGNED),
    MX_ROW(StartGameByte525, FIELD_UNSIGNED),
    MX_ROW(StartGameBytes526, FIELD_BYTES),
    MX_ROW(StartGameByte528, FIELD_UNSIGNED),
    MX_ROW(TXT, FIELD_UNSIGNED),
    MX_ROW(LOG, FIELD_UNSIGNED),
    MX_ROW(MSGLOG, FIELD_UNSIGNED),
    MX_ROW(SAFEMODE, FIELD_UNSIGNED),
    MX_ROW(NOSAVE, FIELD_UNSIGNED),
    MX_ROW(SEED, FIELD_SIGNED),
    MX_ROW(CHEATS, FIELD_UNSIGNED),
    MX_ROW(TEEN, FIELD_UNSIGNED),
    MX_ROW(NOSOUND, FIELD_UNSIGNED),
    MX_ROW(QuEsTs, FIELD_UNSIGNED),
    MX_ROW(BUILD, FIELD_UNSIGNED),
    MX_ROW(SOUNDBKG, FIELD_UNSIGNED),
    MX_ROW(COMINT, FIELD_POINTER),
    MX_ROW(StartValue553, FIELD_UNSIGNED),
    MX_ROW(LoggedRealm, FIELD_TEXT),
    MX_ROW(StartString581, FIELD_TEXT),
    MX_ROW(GameDescription, FIELD_TEXT),
    MX_ROW(SKIPTOVOSS, FIELD_UNSIGNED),
    MX_ROW(LauncherEntryMode, FIELD_UNSIGNED),
    MX_ROW(IntroPlayed, FIELD_UNSIGNED),
    MX_ROW(LastChannel, FIELD_UNSIGNED),
    MX_ROW(FirstChannel, FIELD_UNSIGNED),
    MX_ROW(StartAppearance, FIELD_UNSIGNED),
    MX_ROW(StartColours, FIELD_UNSIGNED),
    MX_ROW(StartLevel, FIELD_UNSIGNED),
    MX_ROW(StartLadderFlag, FIELD_UNSIGNED),
    MX_ROW(AccountPasswordHash, FIELD_UNSIGNED),
    MX_ROW(AccountPasswordLength, FIELD_UNSIGNED),
    MX_ROW(StartStatusCopy, FIELD_UNSIGNED),
};
#undef MX_ROW

// Reads at most four bytes, lowest first, whatever the machine's byte order. Bytes beyond a narrow
// field count as zero and its sign is not extended, so only a four-byte field can print as
// negative under FIELD_SIGNED.
std::uint32_t sReadUnsigned(const std::uint8_t* p, std::size_t size)
{
    std::uint32_t n = 0;
    for (std::size_t i = 0; i < size && i < 4; ++i)
        n |= std::uint32_t(p[i]) << (8 * i);
    return n;
}
} // namespace

// Calls line once for each field that is set, and passes context through untouched. The text lives
// in one local buffer that the next row overwrites, so a callback that wants to keep it must copy
// it.
void LaunchSettingsDescribe(const LaunchSettings& settings, void (*line)(const char* text, void* context),
                            void* context)
{
    const auto* base = reinterpret_cast<const std::uint8_t*>(&settings);
    char text[LAUNCH_DESCRIPTION_SIZE + 64];
    for (const FieldRow& row : kFieldRows)
    {
        const std::uint8_t* p = base + row.offset;
        // Secrets say only that they are set.
        if (std::strcmp(row.name, "AccountPassword") == 0 || std::strcmp(row.name, "AccountPasswordHash") == 0)
        {
            // The whole field is tested, not just its first byte. The check above goes by the
            // row's printed name, so renaming either member without changing the strings there
            // would let its value be printed.
            bool set = false;
            for (std::size_t i = 0; i < row.size; ++i)
                set |= p[i] != 0;
            if (!set)
                continue;
            std::snprintf(text, sizeof text, "settings %s=***", row.name);
            line(text, context);
            continue;
        }
        switch (row.kind)
        {
        case FIELD_UNSIGNED:
        case FIELD_SIGNED:
        {
            const std::uint32_t n = sReadUnsigned(p, row.size);
            // Inside the switch, continue moves on to the next row without a line, while break
            // leads to the call of line at the end of the loop.
            if (n == 0)
                continue;
            if (row.kind == FIELD_SIGNED)
                std::snprintf(text, sizeof text, "settings %s=%" PRId32, row.name, static_cast<std::int32_t>(n));
            else
                std::snprintf(text, sizeof text, "settings %s=%" PRIu32, row.name, n);
            break;
        }
        case FIELD_TEXT:
        {
            const char* s = reinterpret_cast<const char*>(p);
            // The scan stops at the field's size, and the precision in the format repeats that
            // limit, so a text that fills its field without a terminator is not read past its end.
            const std::size_t n = strnlen(s, row.size);
            if (n == 0)
                continue;
            std::snprintf(text, sizeof text, "settings %s=%.*s", row.name, static_cast<int>(n), s);
            break;
        }
        case FIELD_BYTES:
        case FIELD_POINTER:
        {
            bool any = false;
            // One byte other than zero is enough to count as set, wherever it stands.
            for (std::size_t i = 0; i < row.size; ++i)
                any |= p[i] != 0;
            if (!any)
                continue;
            // An address differs from run to run: a pointer says only that it is set.
            if (row.kind == FIELD_POINTER)
            {
                std::snprintf(text, sizeof text, "settings %s=set", row.name);
                break;
            }
            int at = std::snprintf(text, sizeof text, "settings %s=", row.name);
            // Each byte needs two digits and room for the terminator, hence the 3; output stops
            // when the buffer cannot take another. The bytes 10 and 255 print as "0aff".
            for (std::size_t i = 0; i < row.size && at + 3 < static_cast<int>(sizeof text); ++i)
                at += std::snprintf(text + at, sizeof text - static_cast<std::size_t>(at), "%02x", p[i]);
            break;
        }
        }
        line(text, context);
    }
}
