// The client module's run: settings, options, start-up, then the fixed road of client states
// (start, connect, play, leave, clean-up) until the exit state, and the next module state.
#include "client/core/client_main.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

#include "base/cmd_line.h"
#include "base/registry.h"
#include "client/core/client_env.h"
#include "client/core/dispatch.h"
#include "client/core/hosted_game.h"
#include "client/core/message_loop.h"
#include "client/core/senders.h"
#include "client/game/end_screen.h"
#include "client/game/game_session.h"
#include "client/game/record.h"
#include "gamesound/sound_tables.h"
#include "gfx/gfx_front.h"
#include "lang/language.h"
#include "levels/presets/preset_file.h"
#include "platform/fatal.h"
#include "platform/win32/message_box.h"
#include "platform/process.h"
#include "proto/client_commands.h"
#include "util/log_thread.h"

namespace
{
// The help is shown only to this login; anyone else's mistyped option is ignored.
constexpr const char* kHelpUser = "morvexdev";
// The fixed head of the "Aux Vossgard" progress value.
constexpr int kProgressHead[3] = {1, 10, 0};

using StateFn = int (*)();
int sStart();
int sCleanUp();
// Indexed by state number, so the order must follow ClientState. The null slots are not called:
// the run loop stops at state 1 before the lookup, and its check admits only 1 to 6 as the next
// state.
constexpr StateFn kStates[CLIENT_STATE_SLOTS] = {
    nullptr,            // 0
    nullptr,            // 1 exit
    ClientStatePlay,    // 2
    sStart,             // 3
    sCleanUp,           // 4
    ClientStateConnect, // 5
    ClientStateLeave,   // 6
};

// Kept for the whole process. settings is borrowed and ClientMain clears it when the run ends;
// options and optionsRegistered outlive a run, while sClientRun sets pendingCount and
// quitToDesktop again before its state loop.
struct ClientMainState
{
    void* moduleHandle = nullptr;
    LaunchSettings* settings = nullptr;
    int current = CLIENT_STATE_START;
    int pending[PENDING_STATE_SLOTS] = {};
    int pendingCount = 0;
    int quitToDesktop = 1;
    std::uint32_t moduleResult = 0;
    int processStatus = 0;
    ClientOptionEffects options;
    bool optionsRegistered = false;
} sMain;

ClientModuleInterface sInterface = {ClientModuleRun};

struct MovieRow
{
    std::uint32_t number;
    const char* pattern;
    std::uint8_t localised, resolution;
};
constexpr MovieRow kMovies[MOVIE_COUNT] = {
    {0, "vr_promo.bik", 0, 0},     {1, "vrintro%s.bik", 1, 1},    {2, "ACT02START%s.BIK", 1, 1},
    {3, "ACT03START%s.BIK", 1, 1}, {4, "ACT04START%s.BIK", 1, 1}, {5, "ACT04END%s.BIK", 1, 1},
    {6, "VrX_INTRO_%s.BIK", 1, 1}, {7, "VrX_OUT_%s.BIK", 1, 1},
};

// playing spans a whole PlayMovie call, inside only the stretch in which files are with the host.
// leaveAfter and chainIntro are requests made beforehand; PlayMovie clears each once it has acted
// on it.
struct MovieState
{
    bool playing = false, inside = false, leaveAfter = false, chainIntro = false, wide = true;
    std::uint32_t played = 0;
    char lastPath[260] = {};
} sMovie;

int sStart()
{
    // PLAY waits in the pending queue while CONNECT runs next.
    PushPendingState(CLIENT_STATE_PLAY);
    return CLIENT_STATE_CONNECT;
}

int sCleanUp()
{
    // The view, cursors, recording and roster are freed by their own units as they land.
    if (HWND window = VrGfxGetWindow())
        ZMsgPopHandlers(window);
    return CLIENT_STATE_EXIT;
}

BOOL sShowHelp()
{
    if (sMain.options.helpShown)
        return 0;
    // Counted before the login is looked at, so a second bad option returns early for any login,
    // whether or not a box was shown.
    ++sMain.options.helpShown;
    const char* login = getlogin();
    if (login && std::strcmp(login, kHelpUser) == 0)
        MessageBox(0,
                   "Available command line options:\n  -set[default command line]\t\tSet new default command line "
                   "string\n  -lng[lngfile]\t\t\tUse \"lngfile\" for language resources\n",
                   "Morvex II", 0);
    return 0;
}

BOOL sHelpOption(const ZCmdArgInfo*, const char*) { return sShowHelp(); }
BOOL sUnknown(const char*) { return sShowHelp(); }
BOOL sSyntax(const ZCmdErrorInfo*) { return sShowHelp(); }

BOOL sSet(const ZCmdArgInfo* info, const char*)
{
    // The line being parsed is already in a local buffer of ClientRunDefaultCommandLine, so a new
    // default takes effect the next time that function runs. A missing value is stored as an empty
    // line.
    ZRegSaveString(CLIENT_PREF_SECTION, CLIENT_PREF_COMMAND_LINE, 0, info->value.text ? info->value.text : "");
    return 1;
}

// Game is accepted in any letter case and gives modeAccepted 1. Another word, or no value, gives 0
// and the help; without the option the initial -1 stays.
BOOL sMode(const ZCmdArgInfo* info, const char*)
{
    if (info->value.text && strcasecmp(info->value.text, "Game") == 0)
    {
        sMain.options.modeAccepted = 1;
        return 1;
    }
    sMain.options.modeAccepted = 0;
    return sShowHelp();
}

BOOL sTouchMemory(const ZCmdArgInfo*, const char*)
{
    // 96 MB in steps of 4096 bytes makes 24,576 writes, one for each page of that size. The
    // pointer is volatile so that the compiler keeps writes to a block that is freed unread.
    constexpr std::size_t kSize = 0x6000000, kPage = 4096;
    if (auto* block = static_cast<volatile std::uint8_t*>(std::malloc(kSize)))
    {
        for (std::size_t at = 0; at < kSize; at += kPage)
            block[at] = 0;
        std::free(const_cast<std::uint8_t*>(block));
    }
    // Set even when malloc gave nothing: it says that the option ran.
    sMain.options.touchedMemory = true;
    return 1;
}

BOOL sRecord(const ZCmdArgInfo*, const char*)
{
    sMain.options.recordArmed = true;
    OptionRecord();
    return 1;
}

BOOL sPlayback(const ZCmdArgInfo*, const char*)
{
    sMain.options.playbackLoaded = true;
    OptionPlayback();
    return 1;
}

constexpr DWORD kNoId = static_cast<DWORD>(-1);
const ZCmdArgEntry kOptions[] = {
    {ZCMD_KIND_BOOL, kNoId, "?", sHelpOption},    {ZCMD_KIND_BOOL, kNoId, "h", sHelpOption},
    {ZCMD_KIND_BOOL, kNoId, "help", sHelpOption}, {ZCMD_KIND_STRING, kNoId, "set", sSet},
    {ZCMD_KIND_STRING, kNoId, "mode", sMode},     {ZCMD_KIND_BOOL, kNoId, "c", sTouchMemory},
    {ZCMD_KIND_BOOL, kNoId, "r", sRecord},        {ZCMD_KIND_BOOL, kNoId, "p", sPlayback},
};

void sEnter(int state)
{
    // current changes before the sink is called, so a listener that asks ClientGetCurrentState
    // gets the state being entered.
    sMain.current = state;
    if (ClientGetSinks().stateEntered)
        ClientGetSinks().stateEntered(state);
}

bool sReadProgress(int* code)
{
    char value[100] = {};
    if (!ZRegLoadString(CLIENT_PREF_SECTION, CLIENT_PREF_PROGRESS, 0, value, sizeof value))
        return false;
    int a = 0, b = 0, c = 0, d = 0;
    if (std::sscanf(value, "%d.%d.%d.%d", &a, &b, &c, &d) != 4)
        d = 0;
    *code = d;
    return true;
}
} // namespace

const char* ClientStateName(int state)
{
    static constexpr const char* kNames[CLIENT_STATE_SLOTS] = {"none",    "exit",    "play", "start",
                                                               "cleanup", "connect", "leave"};
    return state >= 0 && state < CLIENT_STATE_SLOTS ? kNames[state] : "none";
}

ClientModuleInterface* ClientModuleCreate(void* moduleHandle)
{
    // ClientModuleRun has no parameter for the handle, so it is kept here. The interface returned
    // is static and must not be freed.
    sMain.moduleHandle = moduleHandle;
    return &sInterface;
}

void ClientModuleDestroy() {}

std::uint32_t ClientModuleRun(LaunchSettings* settings) { return ClientMain(sMain.moduleHandle, settings); }

// Quitting to the desktop wins over the game type. Otherwise type 3 gives MODULE_MULTIPLAYER and
// type 1 gives MODULE_LAUNCHER.
std::uint32_t ClientModuleResultFor(int gameType, bool quitToDesktop)
{
    if (quitToDesktop)
        return MODULE_END;
    return gameType == 2 || gameType == 3 || gameType == 6 || gameType == 7 ? MODULE_MULTIPLAYER : MODULE_LAUNCHER;
}

void ClientRegisterOptions()
{
    if (sMain.optionsRegistered)
        return;
    // Stays false when the parser refuses the table, so a later call tries again; once true, the
    // table is not registered twice.
    sMain.optionsRegistered = ZCmdRegisterArgList(kOptions, sizeof kOptions / sizeof kOptions[0]) != 0;
}

bool ClientRunDefaultCommandLine()
{
    ClientRegisterOptions();
    char line[261] = {};
    if (!ZRegLoadString(CLIENT_PREF_SECTION, CLIENT_PREF_COMMAND_LINE, 0, line, sizeof line))
        return false;
    ZCmdProcess(line, FALSE, sUnknown, sSyntax);
    return true;
}

const ClientOptionEffects& ClientGetOptionEffects() { return sMain.options; }
void ClientResetOptionEffects() { sMain.options = ClientOptionEffects{}; }

namespace
{
// Kept apart from ClientMain so that the early returns inside it still pass through the line that
// clears settings.
std::uint32_t sClientRun(LaunchSettings* settings);
}

std::uint32_t ClientMain(void* moduleHandle, LaunchSettings* settings)
{
    sMain.moduleHandle = moduleHandle;
    sMain.settings = settings;
    const std::uint32_t result = sClientRun(settings);
    // The record is the caller's and may end with the call: nothing after the run may read it.
    sMain.settings = nullptr;
    return result;
}

namespace
{
std::uint32_t sClientRun(LaunchSettings* settings)
{
    sMain.processStatus = 0;
    ClientRegisterOptions();
    // A refusal here is the one ending that sets the process status to 1; the failed services
    // further down return MODULE_END with status 0.
    if (!ApplyLaunchSettings(settings))
    {
        sMain.processStatus = 1;
        return sMain.moduleResult = MODULE_END;
    }
    SetGameType(static_cast<int>(settings->GAMETYPE));
    // A run starts with nothing of the last game: its exit reason, which stands once set, would
    // keep this game's own failure from ending it.
    GameSessionReset();
    ClientRunDefaultCommandLine();
    char* name = ClientPlayerName();
    // A name already there is kept. Otherwise the login is cut to 15 characters plus the end mark,
    // 16 bytes in all, and a missing or empty login gives noname.
    if (!name[0])
    {
        const char* login = getlogin();
        std::snprintf(name, 16, "%.15s", login && login[0] ? login : "noname");
    }
    const ClientServices& services = ClientGetServices();
    if (services.uiInit && !services.uiInit())
        return sMain.moduleResult = MODULE_END;
    if (services.loadStrings && !services.loadStrings())
        return sMain.moduleResult = MODULE_END;
    // The client builds levels too: the preset cache and its table hooks come first.
    PresetInitLock();
    if (services.loadTables)
        services.loadTables(GetGameType() == GAME_HOST_OPEN);

    // States left queued by an earlier run would be popped by this one. quitToDesktop starts as 1,
    // so the run ends with MODULE_END unless something clears it, as PlayMovie does before it
    // leaves the game.
    ClientResetPendingStates();
    sMain.quitToDesktop = 1;
    sEnter(CLIENT_STATE_START);
    // Each state function returns the state to follow: START gives CONNECT, CLEANUP gives EXIT.
    // EXIT is announced through sEnter like the others, but the loop ends before looking it up.
    while (sMain.current != CLIENT_STATE_EXIT)
    {
        const int next = kStates[sMain.current]();
        MX_CHECK(next >= 1 && next < CLIENT_STATE_SLOTS);
        sEnter(next);
    }

    if (services.uiShutdown)
        services.uiShutdown();
    if (services.freeTables)
        services.freeTables();
    if (services.unloadStrings)
        services.unloadStrings();
    ShutdownLocalServer();
    return sMain.moduleResult = ClientModuleResultFor(GetGameType(), sMain.quitToDesktop != 0);
}
} // namespace

std::uint32_t ClientGetModuleResult() { return sMain.moduleResult; }
int ClientGetProcessStatus() { return sMain.processStatus; }

void PushPendingState(int state)
{
    MX_CHECK(sMain.pendingCount < PENDING_STATE_SLOTS);
    sMain.pending[sMain.pendingCount++] = state;
}

int PopPendingState()
{
    MX_CHECK(sMain.pendingCount > 0);
    const int state = sMain.pending[0];
    // Keeps the oldest entry in slot 0: after pushes of 2 and 5, a pop gives 2 and leaves 5 in
    // front. The last slot keeps its old value, which pendingCount puts out of reach.
    for (int i = 1; i < PENDING_STATE_SLOTS; ++i)
        sMain.pending[i - 1] = sMain.pending[i];
    --sMain.pendingCount;
    return state;
}

void ClientResetPendingStates() { sMain.pendingCount = 0; }
int ClientGetCurrentState() { return sMain.current; }

void SetQuitToDesktop(int flag) { sMain.quitToDesktop = flag; }
int GetQuitToDesktop() { return sMain.quitToDesktop; }

void ClientSetLaunchSettings(LaunchSettings* settings) { sMain.settings = settings; }
LaunchSettings* GetLaunchSettings() { return sMain.settings; }
VgClientInterface* GetFrontEndCallbacks()
{
    return sMain.settings ? static_cast<VgClientInterface*>(sMain.settings->COMINT) : nullptr;
}

namespace
{
// Turns an empty string into null, so the getters below have one way to say that nothing was
// given.
const char* sText(const char* text) { return text && text[0] ? text : nullptr; }
} // namespace

const char* GetStartGameName() { return sMain.settings ? sText(sMain.settings->GAMENAME) : nullptr; }
const char* GetStartRecordString581() { return sMain.settings ? sText(sMain.settings->StartString581) : nullptr; }
const char* GetStartServerAddress() { return sMain.settings ? sText(sMain.settings->SERVERIP) : nullptr; }
// Counted from zero, bit 2 is mask 4 and bit 3 is mask 8. Without a record the test gives false
// and the setter does nothing.
bool IsStartStatusBit2() { return sMain.settings && (sMain.settings->StartStatusWord & 4); }
void SetStartStatusBit3()
{
    if (sMain.settings)
        sMain.settings->StartStatusWord |= 8;
}

// With 128 MB and the tile cache, 11 MB stay outside the budget, sound takes 5, tiles take 6 and
// another 2 are held back; of the 104 MB left the sprite cache gets a third, about 34.7 MB. Below
// CLIENT_MIN_MEMORY the record returns with its defaults.
ClientMemoryBudget ClientComputeMemoryBudget(std::uint64_t physical, bool withTileCache)
{
    ClientMemoryBudget b;
    if (physical < CLIENT_MIN_MEMORY)
        return b;
    b.enough = true;
    b.usable = physical - 0xB00000;
    // A tenth of the usable memory, held between 3 MB and 5 MB: 20 MB usable gives 3, 40 gives 4,
    // 90 gives 5.
    b.soundReserve = std::min<std::uint64_t>(std::max<std::uint64_t>(b.usable / 10, 0x300000), 0x500000);
    std::uint64_t remaining = b.usable - b.soundReserve;
    if (withTileCache)
    {
        b.tileCache = 0x600000;
        remaining -= b.tileCache;
    }
    // The minimum keeps these subtractions from wrapping below zero: at 23,580,672 bytes with the
    // tile cache, 512,000 are left here.
    remaining -= 0x200000;
    // The bounds meet the middle rule: a third of 0xC000000 is 0x4000000, and a third of
    // 0x4800002, rounded down, is 0x1800000. The size thus runs from 24 MB to 64 MB without a
    // jump.
    if (remaining >= 0xC000000)
        b.spriteCache = 0x4000000;
    else if (remaining <= 0x4800002)
        b.spriteCache = 0x1800000;
    else
        b.spriteCache = remaining / 3;
    return b;
}

std::uint64_t ClientPhysicalMemory()
{
    if (ClientGetServices().physicalMemory)
        return ClientGetServices().physicalMemory();
    // sysconf gives -1 when it cannot tell; the result is then 0, which the budget takes as too
    // little memory. Both factors are widened before the product: 65,536 pages of 4096 bytes make
    // 268,435,456.
    const long pages = sysconf(_SC_PHYS_PAGES), page = sysconf(_SC_PAGESIZE);
    return pages > 0 && page > 0 ? static_cast<std::uint64_t>(pages) * static_cast<std::uint64_t>(page) : 0;
}

bool SetClientMemoryBudget(bool withTileCache)
{
    const std::uint64_t physical = ClientPhysicalMemory();
    const ClientMemoryBudget b = ClientComputeMemoryBudget(physical, withTileCache);
    if (!b.enough)
    {
        LogMessage("This machine doesn't have enough physical memory (> %.2f MB) for minimal performance!",
                   static_cast<double>(physical) / 1048576.0);
        return false;
    }
    // The tile and sprite caches take their sizes from here as the game's drawing starts.
    SoundSetCacheBudget(static_cast<std::uint32_t>(b.soundReserve));
    ClientSetAppliedCacheBudget(b);
    return true;
}

ClientMemoryBudget ClientMachineCacheBudget() { return ClientComputeMemoryBudget(ClientPhysicalMemory(), true); }

// The view is 40 lines shorter than the screen: 480 gives 440. Modes other than 0 and 2 keep the
// stored screen size and highResolution and derive only the view, so a stored 1024 by 768 gives
// 1024 by 728.
int SetScreenResolution(int mode)
{
    ClientScreen& s = ClientScreenForSwitch();
    if (mode == s.mode)
        return mode;
    if (mode == 0)
        s.screenWidth = 640, s.screenHeight = 480, s.viewWidth = 640, s.viewHeight = 440, s.highResolution = 0;
    else if (mode == 2)
        s.screenWidth = 800, s.screenHeight = 600, s.viewWidth = 800, s.viewHeight = 560, s.highResolution = 1;
    else
        s.viewWidth = s.screenWidth, s.viewHeight = s.screenHeight - 40;
    s.viewWidthCopy = s.viewWidth;
    s.mode = mode;
    ++s.switches;
    return mode;
}


bool ClientMovieFileName(std::uint32_t number, char* out, int size)
{
    if (number >= MOVIE_COUNT)
        return false;
    const MovieRow& row = kMovies[number];
    // Row 1 becomes vrintro640x292.bik. Row 0 has no %s, and snprintf ignores the spare argument.
    std::snprintf(out, static_cast<std::size_t>(size), row.pattern, row.resolution ? "640x292" : "");
    return true;
}

int ClientMovieLevel(std::uint32_t number)
{
    switch (number)
    {
    case 2:
    case 3:
    case 4:
    case 7:
        return static_cast<int>(number);
    case 5:
    case 6:
        return 5;
    default:
        return 1;
    }
}

int ClientProgressLevel(std::uint32_t code)
{
    // The first matching bit in this order decides, and the order is not that of the bit values:
    // 178 is 128 + 32 + 16 + 2 and gives 6, because 128 is tested before 16.
    constexpr std::pair<std::uint32_t, int> kBits[] = {{1, 7}, {128, 6}, {16, 5}, {8, 4}, {64, 3}, {4, 2}};
    for (const auto& [bit, level] : kBits)
        if (code & bit)
            return level;
    return 1;
}

// The codes share 34 (32 + 2) and the further bits tell the level: 38 adds 4, 42 adds 8, 98 adds
// 64. A level without a case of its own, such as 1, gives the bare 34.
std::uint32_t ClientProgressCode(int level)
{
    switch (level)
    {
    case 2:
        return 38;
    case 3:
        return 98;
    case 4:
        return 42;
    case 5:
        return 178;
    case 7:
        return 35;
    default:
        return 34;
    }
}

void RecordMovieSeen(std::uint32_t number)
{
    int code = 0;
    if (!sReadProgress(&code))
        return;
    const int level = ClientMovieLevel(number);
    if (level <= ClientProgressLevel(static_cast<std::uint32_t>(code)))
        return;
    char value[100];
    std::snprintf(value, sizeof value, "%d.%d.%d.%u", kProgressHead[0], kProgressHead[1], kProgressHead[2],
                  ClientProgressCode(level));
    ZRegSaveString(CLIENT_PREF_SECTION, CLIENT_PREF_PROGRESS, 0, value);
}

namespace
{
int sMoviePing()
{
    MsgSendPing();
    return 1;
}

// A localised movie is looked for in the language's folder, then in the fallback one.
bool sFindLocalizedMovie(const ClientMovieHost& host, const char* name, char* path, std::size_t size)
{
    // An empty code counts as ENG. The second try is ENG again, or CHI when the language id is 0.
    // Without a fileExists hook both tries fail and the movie is skipped.
    char language[16] = {};
    LanguageGetCode(language, LANGUAGE_CODE_FOLDER);
    std::snprintf(path, size, "%s\\video\\%s\\%s", "DATA\\LOCAL", language[0] ? language : "ENG", name);
    if (host.fileExists && host.fileExists(path))
        return true;
    std::snprintf(path, size, "%s\\video\\%s\\%s", "DATA\\LOCAL", LanguageGetId() != 0 ? "ENG" : "CHI", name);
    return host.fileExists && host.fileExists(path);
}

// Plays one file of the open movie archive; false when nothing was played.
bool sPlayFile(const ClientMovieHost& host, const char* path, bool withPing)
{
    // Checked before any state changes, so a refused file leaves the count and the last path as
    // they were.
    if (!host.prepare || !host.play || !host.prepare())
        return false;
    sMovie.inside = true;
    ++sMovie.played;
    std::snprintf(sMovie.lastPath, sizeof sMovie.lastPath, "%s", path);
    host.play(path, 0, withPing ? sMoviePing : nullptr);
    return true;
}
} // namespace

// playing also marks re-entry: a call for a known movie while another plays only records it as
// seen and returns, leaving the flag, the done message and the leaving to the outer call.
void PlayMovie(std::uint32_t number)
{
    // The server chooses the number: an unknown one plays nothing.
    const bool outer = !sMovie.playing;
    sMovie.playing = true;
    const ClientMovieHost& host = ClientGetMovieHost();
    bool introPlayed = false;
    if (number < MOVIE_COUNT)
    {
        RecordMovieSeen(number);
        if (!outer)
            return; // the outer movie ends the flag
        const MovieRow& row = kMovies[number];
        char name[64];
        ClientMovieFileName(number, name, sizeof name);
        // The argument is true for movies 6 and 7. closeMedia and reopenMedia both depend on
        // opened, so the media come back even when no file was played.
        const bool opened = host.openMovies && host.openMovies(number >= 6);
        bool played = false;
        if (opened)
        {
            if (host.closeMedia)
                host.closeMedia();
            char path[260];
            // A missing movie file is skipped, as a missing archive is.
            const bool found = row.localised ? sFindLocalizedMovie(host, name, path, sizeof path)
                                             : (std::snprintf(path, sizeof path, "DATA\\GLOBAL\\video\\%s", name),
                                                !host.fileExists || host.fileExists(path));
            if (found)
                played = sPlayFile(host, path, !sMovie.leaveAfter);
            // When the intro is chained to movie 5, this step is left to the block below, so
            // inside stays set between the two files.
            if (!(sMovie.chainIntro && number == 5))
            {
                if (played && host.restore)
                    host.restore(ClientGetScreen().mode);
                sMovie.inside = false;
            }
        }
        // Runs whatever became of the first file, even when its archive did not open. The request
        // is cleared either way and so serves one movie.
        if (sMovie.chainIntro)
        {
            if (played && host.restore)
                host.restore(ClientGetScreen().mode);
            char path[260];
            if (host.openMovies && host.openMovies(true) && ClientMovieFileName(6, name, sizeof name) &&
                sFindLocalizedMovie(host, name, path, sizeof path))
            {
                introPlayed = sPlayFile(host, path, true);
                RecordMovieSeen(6);
                if (introPlayed && host.restore)
                    host.restore(ClientGetScreen().mode);
            }
            sMovie.inside = false;
            sMovie.chainIntro = false;
        }
        if (opened && host.reopenMedia)
            host.reopenMedia();
    }
    MsgSendId(CCMD_MOVIE_DONE);
    // Tested before the movie 7 rule: when both apply, the game is left without asking for the end
    // screen.
    if (sMovie.leaveAfter)
    {
        sMovie.leaveAfter = false;
        SetQuitToDesktop(0);
        GameLeave();
    }
    else if (number == 7 && !introPlayed)
    {
        // The expansion's last movie ends the game; its end screen follows the game.
        SetPlayExpansionOutro(false);
        SetEndScreenShown(true);
        SetQuitToDesktop(0);
        GameLeave();
    }
    sMovie.playing = false;
}

bool IsMoviePlaying() { return sMovie.playing; }
std::uint32_t ClientMoviesPlayed() { return sMovie.played; }
const char* ClientLastMoviePath() { return sMovie.lastPath; }
void SetLeaveAfterMovie() { sMovie.leaveAfter = true; }
void SetChainExpansionIntro() { sMovie.chainIntro = true; }
void ResetMovieState() { sMovie = MovieState{}; }
