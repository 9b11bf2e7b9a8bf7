// The launch settings become the client's own variables slot by slot, in slot order, so a
// later slot wins over an earlier one (the last renderer flag, the last class flag). The
// server thread shares only its two flags with the main thread, under its lock.
#include "client/core/hosted_game.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "client/core/client_env.h"
#include "gfx/gfx_front.h"
#include "gfx/render_options.h"
#include "net/net_core.h"
#include "platform/clock.h"
#include "platform/win32/kernel_object.h"
#include "platform/sync.h"
#include "platform/thread.h"
#include "util/log_thread.h"

namespace
{
// Built-in addresses: the realm's game servers are reached by host name; ours run locally.
constexpr const char* kDefaultAddresses[3] = {"127.0.0.1", "127.0.0.1", "127.0.0.1"};

// Rebuilt from defaults on each ApplyLaunchSettings call; after that SetRendererChoice also
// changes it. ClientGetLaunchState hands out a reference to this object, so its readers see later
// changes.
ClientLaunchState sLaunch;
// Holds 15 characters and the terminator. It sits outside sLaunch, so the reset in
// ApplyLaunchSettings does not clear it.
char sPlayerName[16];

struct ServerThreadState
{
    CRITICAL_SECTION lock;
    bool lockMade = false;
    bool stop = false, go = false;
    HANDLE thread = 0;
    std::uint32_t framesRun = 0;
} sThread;

// An empty string and exactly "0" both count as not given, while "00" counts as given. The text
// must not be null.
bool sSet(const char* text) { return text[0] && std::strcmp(text, "0") != 0; }

// Cuts the text to size - 1 characters and always terminates it. The precision also stops the read
// there, so a longer source is not scanned to its end. The size must be at least 1, since 0 would
// wrap in the subtraction.
void sCopy(char* out, std::size_t size, const char* text)
{
    std::snprintf(out, size, "%.*s", static_cast<int>(size - 1), text);
}

using ApplyFn = void (*)(LaunchSettings*);

// Fills a slot that has no effect, so that the table index stays equal to the slot number.
void sNothing(LaunchSettings*) {}
void sWindow(LaunchSettings* s)
{
    if (s->WINDOW)
        SetRendererChoice(RENDERER_WINDOWED, 1);
}
// The renderer takes the display settings once it is open; before, they are only kept.
bool sRendererOpen() { return VrGfxGetVideoMode() != 0; }
// A given ASPECT turns the fixed aspect off. With the renderer closed only the flag in sLaunch is
// set, and ClientDisplaySwitched runs this again after a reopen.
void sAspect(LaunchSettings* s)
{
    if (!s->ASPECT)
        return;
    sLaunch.fixedAspectOff = true;
    if (sRendererOpen())
        VrGfxClearStateWord13();
}
// This and the next three handlers replace rendererChoice alone. With WINDOW and USE3DFX both
// given, the choice ends as 4 while rendererSecond keeps the 1 set by sWindow.
void s3dfx(LaunchSettings* s)
{
    if (s->USE3DFX)
        sLaunch.rendererChoice = 4;
}
void sOpenGl(LaunchSettings* s)
{
    if (s->OPENGL)
        sLaunch.rendererChoice = 5;
}
void sD3d(LaunchSettings* s)
{
    if (s->D3D)
        sLaunch.rendererChoice = 6;
}
void sRave(LaunchSettings* s)
{
    if (s->RAVE)
        sLaunch.rendererChoice = 7;
}
// Zero means not given, so the stored gamma keeps its default and the renderer is not told.
void sGamma(LaunchSettings* s)
{
    if (!s->GAMMA)
        return;
    sLaunch.gamma = static_cast<std::uint32_t>(s->GAMMA);
    if (sRendererOpen())
        VrGfxSetGamma(s->GAMMA);
}
void sVsync(LaunchSettings* s)
{
    if (!s->VSYNC)
        return;
    sLaunch.vsync = true;
    if (sRendererOpen())
        VrGfxSetStateWord4();
}
// Runs for six slots (12 to 16 and 47). Every run copies the same settings, so the repeats change
// nothing. The address replaces the built-in one only when given; the other values are copied even
// when empty or zero.
void sGame(LaunchSettings* s)
{
    if (sSet(s->SERVERIP))
        sCopy(sLaunch.serverAddress[0], SERVER_ADDRESS_SIZE, s->SERVERIP);
    sCopy(sLaunch.gameName, sizeof sLaunch.gameName, s->GAMENAME);
    sLaunch.gameType = static_cast<std::uint32_t>(s->GAMETYPE);
    sLaunch.joinId = s->JOINID;
    sLaunch.value553 = s->StartValue553;
}
void sOnlineAddress(LaunchSettings* s)
{
    if (sSet(s->VOSSGARDNETIP))
        sCopy(sLaunch.serverAddress[1], SERVER_ADDRESS_SIZE, s->VOSSGARDNETIP);
}
void sRealmAddress(LaunchSettings* s)
{
    if (sSet(s->MCPIP))
        sCopy(sLaunch.serverAddress[2], SERVER_ADDRESS_SIZE, s->MCPIP);
}
// The array order, not the class number, decides between several flags: WARDEN and ELEMENTALIST
// together give 3, then 1, so 1 stays. With no flag set, charClass keeps its default.
void sClass(LaunchSettings* s)
{
    const std::pair<std::uint8_t, std::uint8_t> flags[] = {
        {s->RANGER, 0},    {s->WARDEN, 3},          {s->ELEMENTALIST, 1},   {s->GRAVECALLER, 2},
        {s->BERSERKER, 4}, {s->EXPANSIONCLASS1, 5}, {s->EXPANSIONCLASS2, 6}};
    for (const auto& [flag, charClass] : flags)
        if (flag)
            sLaunch.charClass = charClass;
}
// A name that is not given leaves the earlier one in place.
void sName(LaunchSettings* s)
{
    if (!sSet(s->NAME))
        return;
    // sCopy writes only up to the terminator, so the tail of a longer earlier name is cleared here
    // first.
    std::memset(sPlayerName, 0, sizeof sPlayerName);
    sCopy(sPlayerName, sizeof sPlayerName, s->NAME);
}
void sRealm(LaunchSettings* s) { sCopy(sLaunch.realm, sizeof sLaunch.realm, s->REALM); }
void sTemplate(LaunchSettings* s) { sLaunch.charTemplate = s->CTEMP; }
void sAct(LaunchSettings* s)
{
    if (!s->ACT)
        return;
    // The act comes from the command line: refused, never a fatal check.
    if (s->ACT < 1 || s->ACT > 5)
    {
        LogMessage("the option -act takes 1 to 5, not %d", s->ACT);
        std::fprintf(stderr, "morvex2: the option -act takes 1 to 5, not %d\n", s->ACT);
        sLaunch.failed = true;
        return;
    }
    // Stored from zero: -act 3 gives 2. Act 1 gives 0, the same as no option, so
    // ApplyLaunchSettings makes no setJoinAct call for it.
    sLaunch.joinAct = static_cast<std::uint32_t>(s->ACT - 1);
}
void sLog(LaunchSettings* s)
{
    if (s->LOG)
        sLaunch.logging = true;
}
void sNoSave(LaunchSettings* s)
{
    if (s->NOSAVE)
        sLaunch.noSave = true;
}
void sSeed(LaunchSettings* s)
{
    if (s->SEED)
        sLaunch.fixedSeed = static_cast<std::uint32_t>(s->SEED);
}
// Tests no setting, so bit 0 of gameOptions is set on every ApplyLaunchSettings call.
void sOption(LaunchSettings*) { sLaunch.gameOptions |= 1; }
void sOnline(LaunchSettings* s)
{
    if (s->COMINT)
        sLaunch.online = static_cast<VgClientInterface*>(s->COMINT);
}
void sCompress(LaunchSettings* s)
{
    if (s->NOCOMPRESS)
        sLaunch.compressedOff = true;
}
void sText(LaunchSettings* s) { sLaunch.textTables = s->TXT != 0; }

// Slots 43 and 48 are never called.
constexpr ApplyFn kApply[LAUNCH_APPLY_SLOTS] = {
    sWindow,        // 0
    sWindow,        // 1
    sWindow,        // 2
    sAspect,        // 3
    s3dfx,          // 4
    sOpenGl,        // 5
    sD3d,           // 6
    sRave,          // 7
    sNothing,       // 8
    sGamma,         // 9
    sVsync,         // 10
    sNothing,       // 11
    sGame,          // 12
    sGame,          // 13
    sGame,          // 14
    sGame,          // 15
    sGame,          // 16
    sOnlineAddress, // 17
    sRealmAddress,  // 18
    sClass,         // 19
    sClass,         // 20
    sClass,         // 21
    sClass,         // 22
    sClass,         // 23
    sNothing,       // 24
    sName,          // 25
    sRealm,         // 26
    sTemplate,      // 27
    sNothing,       // 28
    sNothing,       // 29
    sNothing,       // 30
    sNothing,       // 31
    sNothing,       // 32
    sAct,           // 33
    sLog,           // 34
    sNothing,       // 35
    sNoSave,        // 36
    sSeed,          // 37
    sOption,        // 38
    sNothing,       // 39
    sNothing,       // 40
    sNothing,       // 41
    sNothing,       // 42
    nullptr,        // 43
    sNothing,       // 44
    sNothing,       // 45
    sOnline,        // 46
    sGame,          // 47
    nullptr,        // 48
    sCompress,      // 49
    sText,          // 50
    sNothing,       // 51
};

// Acts only when the count crosses HOSTED_GAME_FULL. Reaching it from below sends notify 02, and
// dropping under it from full calls createGame again with the launch settings. Any other change of
// count is silent.
void sNoteListing(std::uint32_t previous, std::uint32_t count)
{
    VgClientInterface* online = sLaunch.online;
    if (!online)
        return;
    if (previous < HOSTED_GAME_FULL && count >= HOSTED_GAME_FULL)
    {
        if (online->sendNotify02)
            online->sendNotify02();
    }
    else if (previous >= HOSTED_GAME_FULL && count < HOSTED_GAME_FULL && online->createGame)
    {
        const LaunchSettings* s = sLaunch.settings;
        // Only 1 and 2 pass through from the byte; other values become 0. Bits 4 and 32 of the
        // status word then add 4 and 8: a byte of 2 with a status word of 36 gives 2 + 4 + 8 = 14.
        std::uint32_t flags =
            s && (s->StartGameByte528 == 1 || s->StartGameByte528 == 2) ? s->StartGameByte528 : 0;
        if (s && (s->StartStatusWord & 4))
            flags |= 4;
        if (s && (s->StartStatusWord & 32))
            flags |= 8;
        online->createGame(s ? s->GAMENAME : "", s ? s->StartString581 : "", s ? s->GameDescription : "", flags);
    }
}

// Copies both flags under one hold of the lock, so the loop tests its own copies and does not hold
// the lock while a frame runs.
void sReadFlags(bool* go, bool* stop)
{
    EnterCriticalSection(&sThread.lock);
    *go = sThread.go;
    *stop = sThread.stop;
    LeaveCriticalSection(&sThread.lock);
}
} // namespace

// Returns 1, or 0 when a handler set failed. A failure does not end the pass: the remaining slots
// and the server calls below still run. The settings must not be null, because the handlers read
// through the pointer unchecked.
int ApplyLaunchSettings(LaunchSettings* settings)
{
    // Most handlers only switch values on, so without this reset a second call would keep options
    // from the first.
    sLaunch = ClientLaunchState{};
    // The pointer is kept, not the contents. sNoteListing reads through it from the server thread,
    // so the settings must outlive that thread.
    sLaunch.settings = settings;
    // The defaults go in before the slots run, because the address handlers write only when an
    // address is given.
    for (int i = 0; i < 3; ++i)
        sCopy(sLaunch.serverAddress[i], SERVER_ADDRESS_SIZE, kDefaultAddresses[i]);
    for (int slot = 0; slot < LAUNCH_APPLY_SLOTS; ++slot)
        if (kApply[slot])
            kApply[slot](settings);
    // The local server hears only of values that differ from zero or false; its hooks are
    // optional, and a null one is skipped.
    const ClientLocalServer& server = ClientGetLocalServer();
    if (sLaunch.joinAct && server.setJoinAct)
        server.setJoinAct(sLaunch.joinAct);
    if (sLaunch.noSave && server.setLocalSave)
        server.setLocalSave(false);
    if (sLaunch.fixedSeed && server.setFixedSeed)
        server.setFixedSeed(sLaunch.fixedSeed);
    return sLaunch.failed ? 0 : 1;
}

const ClientLaunchState& ClientGetLaunchState() { return sLaunch; }
char* ClientPlayerName() { return sPlayerName; }

std::uint32_t GetRendererChoice() { return sLaunch.rendererChoice; }
bool IsAcceleratedRenderer() { return sLaunch.rendererChoice > RENDERER_DEFAULT; }
void SetRendererChoice(std::uint32_t choice, std::uint32_t second)
{
    sLaunch.rendererChoice = choice;
    sLaunch.rendererSecond = second;
}

// Called in two steps. With done false it records the new choice, where windowed overrides the
// module number; with done true it leaves the choice alone and reapplies the display settings.
void ClientDisplaySwitched(int module, int windowed, bool done, LaunchSettings* settings)
{
    if (!done)
    {
        SetRendererChoice(windowed ? RENDERER_WINDOWED : static_cast<std::uint32_t>(module), windowed ? 1 : 0);
        return;
    }
    // The reopened renderer starts from the stored preferences: the command line's display
    // settings are given to it again.
    if (!settings)
        return;
    sAspect(settings);
    sGamma(settings);
    sVsync(settings);
}
VgClientInterface* GetOnlineInterface() { return sLaunch.online; }

// Splits at the last colon: "myhost:4100" gives "myhost" and 4100, and "myhost" alone gives
// NET_DEFAULT_PORT. Null text, an empty host or a bad port returns false, and host and port are
// then left untouched.
bool ClientParseServerAddress(const char* text, char* host, int hostSize, std::uint16_t* port, bool allowZero)
{
    const char* colon = text ? std::strrchr(text, ':') : nullptr;
    const std::size_t hostLength = colon ? static_cast<std::size_t>(colon - text) : (text ? std::strlen(text) : 0);
    // The host needs room for its terminator: a hostSize of 16 takes at most 15 characters.
    if (hostLength == 0 || hostLength >= static_cast<std::size_t>(hostSize))
        return false;
    std::uint16_t number = NET_DEFAULT_PORT;
    if (colon)
    {
        char* end = nullptr;
        const long value = std::strtol(colon + 1, &end, 10);
        // Refuses "host:" with nothing after the colon and "host:80x" with trailing text. Port 0
        // passes only with allowZero. A number too large for strtol comes back as its largest
        // value and fails the upper bound.
        if (!colon[1] || *end || value < (allowZero ? 0 : 1) || value > 65535)
            return false;
        number = static_cast<std::uint16_t>(value);
    }
    std::memcpy(host, text, hostLength);
    host[hostLength] = 0;
    *port = number;
    return true;
}

// The caller owns the previous count. It is updated only after sNoteListing has compared the two,
// as the crossing is found from both values.
void ServerThreadNoteCount(std::uint32_t* previous, std::uint32_t count)
{
    if (count != *previous)
        sNoteListing(*previous, count);
    *previous = count;
}

// Polls the flags once per pass, so a stop raised during a frame takes effect after that pass and
// its sleep. Until go is set it only sleeps. The closing endGame and housekeeping calls run even
// if no frame ever did.
DWORD OpenServerThread(void*)
{
    const ClientLocalServer& server = ClientGetLocalServer();
    bool go = false, stop = false;
    sReadFlags(&go, &stop);
    std::uint32_t previous = 0, ran = 0;
    while (!stop)
    {
        if (go)
        {
            if (server.pump)
                server.pump();
            // A missing runFrame counts as no frame run, which leads to the short sleep below.
            ran = server.runFrame ? server.runFrame(1) : 0;
            if (ran)
            {
                ++sThread.framesRun;
                if (server.housekeeping)
                    server.housekeeping(0, 0);
            }
        }
        if (ran)
        {
            // The sleep comes on top of the frame's own time, so the loop makes about 33 frames a
            // second at best.
            Sleep(30);
            // The count is taken only after a pass that ran a frame, and the first one is compared
            // with 0.
            if (sLaunch.online && server.countPlayers)
                ServerThreadNoteCount(&previous, server.countPlayers());
        }
        else
        {
            Sleep(10);
            ran = 0;
        }
        sReadFlags(&go, &stop);
    }
    if (server.endGame)
        server.endGame();
    if (server.housekeeping)
        server.housekeeping(0, 1);
    return 1;
}

// Any earlier thread must have been stopped first, since a new start replaces its handle and
// clears its flags. The new thread idles until ServerThreadGo.
bool ServerThreadStart()
{
    // The lock is made once and kept for later starts; initializing a critical section again while
    // it is in use is undefined.
    if (!sThread.lockMade)
    {
        InitializeCriticalSection(&sThread.lock);
        sThread.lockMade = true;
    }
    // Cleared before the thread is created, so that a stop left from the last run cannot end the
    // new one at its first read.
    sThread.go = sThread.stop = false;
    sThread.framesRun = 0;
    sThread.thread =
        CreateNamedThread(nullptr, SERVER_THREAD_STACK, OpenServerThread, nullptr, 0, nullptr, "OpenServerThread");
    return sThread.thread != 0;
}

// Needs an earlier ServerThreadStart, which makes the lock. The thread sees the flag at its next
// poll.
void ServerThreadGo()
{
    EnterCriticalSection(&sThread.lock);
    sThread.go = true;
    LeaveCriticalSection(&sThread.lock);
}

// Blocks until the thread has ended, so it must not be called from the server thread, which would
// wait for itself. It does nothing if no thread was started or creation failed.
void ServerThreadStop()
{
    if (!sThread.thread)
        return;
    EnterCriticalSection(&sThread.lock);
    sThread.stop = true;
    LeaveCriticalSection(&sThread.lock);
    // The game's tear-down frees what the thread still uses: it is waited for to its end (it
    // ends within a frame of the flag), and a wait that long is worth a line.
    if (WaitForSingleObject(sThread.thread, SERVER_THREAD_STOP_WAIT_MS) == WAIT_TIMEOUT)
    {
        LogMessage("the server thread has not ended %u ms after its stop; waiting on",
                   static_cast<unsigned>(SERVER_THREAD_STOP_WAIT_MS));
        WaitForSingleObject(sThread.thread, INFINITE);
    }
    CloseHandle(sThread.thread);
    // Makes a second stop return at once instead of waiting on a closed handle.
    sThread.thread = 0;
}

// The count stays readable after a stop and returns to 0 at the next start.
std::uint32_t ServerThreadFramesRun() { return sThread.framesRun; }
