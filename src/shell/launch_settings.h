// The launch-settings record the shell keeps for the whole process, the option table that fills it
// from a command line, and the choice of the command line and the start state. The front end and
// every module read and write the same record; nothing resets it while the program runs.
#pragma once

#include <cstddef>
#include <cstdint>

inline constexpr std::size_t LAUNCH_NAME_SIZE = 24;
inline constexpr std::size_t LAUNCH_PREVIEW_SIZE = 34;
inline constexpr std::size_t LAUNCH_DESCRIPTION_SIZE = 256;

struct LaunchSettings
{
    std::uint32_t ExpansionInstalled;
    std::uint32_t CRASHAPP;
    std::uint8_t WINDOW;
    std::uint8_t ASPECT;
    std::uint8_t USE3DFX; // the option "3dfx"
    std::uint8_t OPENGL;
    std::uint8_t RAVE;
    std::uint8_t D3D;
    std::uint8_t PERSPECTIVE;
    std::uint8_t QUALITY;
    std::int32_t GAMMA;
    std::uint8_t VSYNC;
    std::int32_t FRAMERATE;
    std::int32_t GAMETYPE;
    std::uint16_t JOINID;
    char GAMENAME[LAUNCH_NAME_SIZE];
    char SERVERIP[LAUNCH_NAME_SIZE];
    char VOSSGARDNETIP[LAUNCH_NAME_SIZE];
    char MCPIP[LAUNCH_NAME_SIZE];
    std::uint8_t NOPK;
    std::uint8_t OPENC;
    std::uint8_t RANGER;
    std::uint8_t WARDEN;
    std::uint8_t ELEMENTALIST;
    std::uint8_t GRAVECALLER;
    std::uint8_t BERSERKER;
    std::uint8_t EXPANSIONCLASS1; // the two expansion classes have no option
    std::uint8_t EXPANSIONCLASS2;
    std::uint8_t INVINCIBLE;
    char AccountName[LAUNCH_NAME_SIZE];
    char AccountPassword[LAUNCH_NAME_SIZE];
    char NAME[LAUNCH_NAME_SIZE];
    char REALM[LAUNCH_NAME_SIZE];
    std::uint8_t StartPreview[LAUNCH_PREVIEW_SIZE];
    std::uint8_t CTEMP;
    std::uint8_t CharacterClass;
    std::uint16_t StartStatusWord;
    std::uint8_t NOMONSTERS;
    std::int32_t MONSTERCLASS;
    std::uint8_t MONSTERINFO;
    std::int32_t MONSTERDEBUG;
    std::uint8_t RARE;
    std::uint8_t UNIQUE;
    std::int32_t ACT;
    std::uint8_t NOPREDLOAD;
    std::uint8_t DIRECT;
    std::uint8_t LOWEND;
    std::uint8_t NOCOMPRESS;
    std::uint16_t ARENA;
    std::uint32_t StartGameFlags;
    std::uint8_t StartGameByte525;
    std::uint8_t StartGameBytes526[2];
    std::uint8_t StartGameByte528;
    std::uint8_t TXT;
    std::uint8_t LOG;
    std::uint8_t MSGLOG;
    std::uint8_t SAFEMODE;
    std::uint8_t NOSAVE;
    std::int32_t SEED;
    std::uint8_t CHEATS;
    std::uint8_t TEEN;
    std::uint8_t NOSOUND;
    std::uint8_t QuEsTs;
    std::uint8_t BUILD;
    std::uint8_t SOUNDBKG;
    // The online-service client's interface; only the front end stores it, never the command line.
    void* COMINT;
    std::uint32_t StartValue553;
    char LoggedRealm[LAUNCH_NAME_SIZE];
    char StartString581[LAUNCH_NAME_SIZE];
    char GameDescription[LAUNCH_DESCRIPTION_SIZE];
    std::uint8_t SKIPTOVOSS;
    std::uint8_t LauncherEntryMode;
    std::uint8_t IntroPlayed;
    std::uint32_t LastChannel;
    std::uint32_t FirstChannel;
    std::uint16_t StartAppearance;
    std::uint16_t StartColours;
    std::uint8_t StartLevel;
    std::uint8_t StartLadderFlag;
    std::uint32_t AccountPasswordHash;
    std::uint32_t AccountPasswordLength;
    std::uint16_t StartStatusCopy;
};

enum LaunchOptionType : std::uint8_t
{
    LAUNCH_OPTION_FLAG = 0,
    LAUNCH_OPTION_NUMBER = 1,
    LAUNCH_OPTION_TEXT = 2,
};

// One row of the option table; a field is its offset and size in LaunchSettings.
struct CmdLineOption
{
    const char* section;
    const char* key;
    const char* option;
    LaunchOptionType type;
    std::uint16_t offset;
    std::uint16_t size;
};

inline constexpr std::size_t LAUNCH_OPTION_COUNT = 59;
extern const CmdLineOption kCmdLineOptions[LAUNCH_OPTION_COUNT];

// A token of this many characters or more after its dash is skipped (with a line on the error output).
inline constexpr std::size_t LAUNCH_TOKEN_MAX = 256;

// Fills the record from the options in the text. Tokens that name no option are skipped; a value
// longer than its text field is cut; a NAME that breaks the character-name rule or a REALM that is
// not a safe path component is refused and leaves the field as it was; "comint" is refused.
// Refusals print one line each on the error output.
void ParseLaunchOptions(LaunchSettings* settings, const char* text);

// The six module states that a command line can name, in the order they are matched.
inline constexpr std::size_t START_STATE_COUNT = 6;
extern const char* const kStartStateNames[START_STATE_COUNT];
// The start state the command line names (each token between dashes compared over each name's
// length, the last match winning), or fallback when it names none.
std::uint32_t LaunchStartState(const char* text, std::uint32_t fallback);

// The text after the first token of a command line (the program, which may be in double quotes).
const char* SkipProgramName(const char* commandLine);

// The program key and values of the stored command line.
inline constexpr const char* LAUNCH_PREF_KEY = "Morvex II";
inline constexpr std::size_t LAUNCH_STORED_LINE_MAX = 1024;
// Chooses this start's command line from the arguments: arguments are stored (with " -skiptovoss")
// for a later start; without them the stored line is used once when "UseCmdLine" asks for it.
void LaunchChooseCommandLine(const char* arguments, char* out, std::size_t size);

// Writes "settings FIELD=VALUE" for each field that is not zero or empty, one line each, into a
// callback; texts as written.
void LaunchSettingsDescribe(const LaunchSettings& settings, void (*line)(const char* text, void* context),
                            void* context);
