// The least game session the client's connection needs: the flags the system messages and
// the senders share, and a game frame that keeps the connection alive (the local server's
// step, both lists drained, the ping and the time-outs) until the quit flag.
#include "client/game/game_session.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "client/core/client_env.h"
#include "client/core/client_main.h"
#include "client/core/dispatch.h"
#include "client/core/hosted_game.h"
#include "client/core/message_loop.h"
#include "client/core/senders.h"
#include "client/act/ui_entries.h"
#include "client/draw/game_draw.h"
#include "client/looks/light_map.h"
#include "client/looks/pal_shift.h"
#include "client/looks/unit_overlay.h"
#include "client/draw/weather.h"
#include "client/game/cursor.h"
#include "client/game/end_screen.h"
#include "client/game/event_effects.h"
#include "client/act/game_act.h"
#include "client/game/game_mouse.h"
#include "client/game/record.h"
#include "client/act/roster.h"
#include "client/handlers/game_handlers.h"
#include "client/skills/client_skills.h"
#include "client/units/unit_store.h"
#include "gamesound/sound_ambience.h"
#include "gamesound/sound_instances.h"
#include "gamesound/sound_tables.h"
#include "net/net_client.h"
#include "net/net_core.h"
#include "gfx/gfx_front.h"
#include "gfx/gl/gl_primitives.h"
#include "lang/string_table.h"
#include "lang/unicode_text.h"
#include "platform/clock.h"
#include "sound/sound_sample.h"
#include "util/log_thread.h"

namespace
{
struct GameSessionState
{
    int exitReason = EXIT_REASON_NONE;
    bool serverReady = false;
    std::uint32_t averagePing = 0, pongCount = 0;
    bool pongAsks = false;
    std::uint8_t pong[32] = {};
    DWORD pongTick = 0;
    DWORD startTick = 0, leaveTick = 0;
    bool joinAccepted = false;
    bool closedByWindow = false;
    std::uint32_t paused = 0, exitFrames = 0;
    char exitText[512] = {};
    GameTimer exitTimer;
} sGame;

constexpr std::uint32_t kLeavingLimitMs = 300001;
constexpr std::uint32_t kPingAverageCount = 10;
constexpr std::uint32_t kPanelGameMenu = 9, kPanelHelp = 11;
constexpr std::uint32_t kStatusExpansion = 32;
constexpr int kExitTextY = 200, kExitTextCharWidth = 8, kExitScreenWidth = 640;

CUnit* sFindForDispatch(std::uint32_t type, std::uint32_t id) { return FindUnit(id, type); }
UnitMsgQueue* sGetQueue(CUnit* unit) { return unit->held; }
void sSetQueue(CUnit* unit, UnitMsgQueue* queue) { unit->held = queue; }

void sDrainLists()
{
    std::uint8_t packet[NET_MAX_PACKET];
    int length = 0;
    while ((length = NetClientPopSystemPacket(packet, sizeof packet)) >= 0)
        HandleSystemMessage(packet, length);
    while ((length = NetClientPopGamePacket(packet, sizeof packet)) >= 0)
        DispatchServerMessages(packet, length);
}
} // namespace

void SetGameExitState(int reason)
{
    // The first reason stays on screen; a later one changes nothing. A completed game shows its
    // own screens instead of a reason, but it still ends: a lost connection cannot hold it.
    if (IsGameCompleted() || IsEndScreenShown())
    {
        SetGameQuitFlag(true);
        return;
    }
    if (sGame.exitReason != EXIT_REASON_NONE)
        return;
    sGame.exitReason = reason > EXIT_REASON_LAST || reason < 0 ? EXIT_REASON_UNKNOWN_JOIN_ERROR : reason;
    SetGameQuitFlag(true);
    sGame.exitTimer = {GetTickCount(), EXIT_SCREEN_MS};
    if (ClientGetSinks().exitReason)
        ClientGetSinks().exitReason(sGame.exitReason);
}

int ExitReasonStringId(int reason, bool expansionCharacter)
{
    constexpr int kIds[EXIT_REASON_LAST + 1] = {5365, 5366, 5367, 5368, 5369, 5371,  5370,  5357, 5358, 5372,
                                                5373, 5374, 5375, 5376, 5377, 5378,  5379,  5380, 5381, 5360,
                                                5364, 5363, 5362, 5361, 5359, 10101, 10102, 5370, 5371};
    if (reason < 0 || reason > EXIT_REASON_LAST)
        return 0;
    if (expansionCharacter && reason == 21)
        return 21793;
    if (expansionCharacter && reason == 20)
        return 21794;
    return kIds[reason];
}

std::uint32_t GetTimerRemaining(GameTimer& timer)
{
    const std::uint32_t left = timer.start + timer.duration - GetTickCount();
    // By difference, so a timer survives the counter's wrap.
    if (timer.duration && left > 0 && left <= timer.duration)
        return left;
    timer = GameTimer{};
    return 0;
}

GameTimer& GameExitTimer() { return sGame.exitTimer; }
std::uint32_t GetExitScreenFrames() { return sGame.exitFrames; }
const char* GetExitScreenText() { return sGame.exitText; }

std::uint32_t DrawExitScreen(std::uint32_t)
{
    if (!GetTimerRemaining(sGame.exitTimer))
        return 1;
    const bool scene = VrGfxHasRenderer() && VrGfxBeginScene(1);
    const LaunchSettings* settings = GetLaunchSettings();
    const bool expansion = settings && (settings->StartStatusWord & kStatusExpansion);
    const int id = ExitReasonStringId(sGame.exitReason, expansion);
    const UChar* text = id > 0 && StringTableIsLoaded() ? StringTableGet(static_cast<std::uint16_t>(id)) : nullptr;
    char line[512] = {};
    if (text)
        UnicodeToUtf8(line, text, sizeof line);
    ++sGame.exitFrames;
    std::snprintf(sGame.exitText, sizeof sGame.exitText, "%s", line);
    if (scene)
    {
        // Centred at y 200 in the overlay's font, on the drawing area of the mode in use, as
        // wide as the drawer measures it (by the font's average width without a measure).
        int screenWidth = kExitScreenWidth, screenHeight = 0;
        if (!VrGfxResolutionSize(VrGfxGetResolutionMode(), &screenWidth, &screenHeight))
            screenWidth = kExitScreenWidth;
        const int measured = OpenGLMeasureDebugText(line);
        const int width = measured >= 0 ? measured : static_cast<int>(std::strlen(line)) * kExitTextCharWidth;
        VrGfxDrawDebugText(std::max(0, (screenWidth - width) / 2), kExitTextY, "%s", line);
        VrGfxEndScene();
    }
    return 0;
}


std::uint32_t GetPausedFrameCount() { return sGame.paused; }
int GetGameExitState() { return sGame.exitReason; }

void SetServerReady(bool ready) { sGame.serverReady = ready; }
bool IsServerReady() { return sGame.serverReady; }

std::uint32_t GetAveragePing() { return sGame.averagePing; }
bool PongAsksForAnswer() { return sGame.pongAsks; }

void GameNotePong(const std::uint8_t* message, int length)
{
    sGame.pongTick = GetTickCount();
    SetPingTime(sGame.pongTick - ClientLastPingTick());
    // The average settles on the first ten round trips and then stays.
    if (sGame.pongCount < kPingAverageCount)
    {
        sGame.averagePing = static_cast<std::uint32_t>(
            (static_cast<std::uint64_t>(sGame.averagePing) * sGame.pongCount + GetPingTime()) /
            (sGame.pongCount + 1));
        ++sGame.pongCount;
    }
    const int kept = std::min<int>(length - 1, static_cast<int>(sizeof sGame.pong));
    if (kept > 0)
        std::memcpy(sGame.pong, message + 1, static_cast<std::size_t>(kept));
    sGame.pongAsks = length >= 25 && message[21] != 0;
}

void GameSessionReset()
{
    sGame = GameSessionState{};
    SessionFlagsReset();
    GameSessionClock() = GameFrameClock{};
}

void GameSessionInit()
{
    CUnitClearTables();
    ClientSkillsReset(); // the skill delay and the blood mark belong to one game
    ClientResetGameFlags();
    ClientResetIgnoredMessages();
    GameSessionClock() = GameFrameClock{};
    sGame.startTick = GetTickCount();
    SetGameLeavingTick(sGame.startTick);
    DispatchSetUnitHooks({sFindForDispatch, sGetQueue, sSetQueue});
    GameDrawStart();
    LightMapInit();
    LightMapClear();
    LightMapResetQualityMode();
    PalShiftLoadTables();
    EventEffectsReset();
}

void GameSessionShutdown()
{
    ClientUiEndLoadingScreen();
    ClientUiStop();
    CUnitFreeAllUnits();
    ClientSkillsReset();
    GfxRemoveAllUnitOverlays(nullptr);
    ParticleFreeWeatherCels();
    FreeAllLights();
    PalShiftFreeTables();
    RosterClear();
    FreeClientAct();
    GameDrawStop();
    GameSessionClock() = GameFrameClock{};
}

void GameUpdate()
{
    // Nothing here needs the player unit: a host may take it away.
    CUnitUpdateAll();
    EventEffectsUpdate();
    GfxUpdateAllUnitOverlays();
    GameMouseFrame();
    ClientUiAutomapUpdate();
    ++GameSessionClock().updates;
}

void GameDraw()
{
    const bool scene = VrGfxHasRenderer() && VrGfxBeginScene(1);
    GameDrawWorld();
    GameMouseUpdateHover();
    ClientUiDraw(0);
    CursorDraw();
    // The overlay counts the frames drawn, with a renderer or without.
    DrawDebugOverlay();
    if (scene)
        VrGfxEndScene();
}

std::uint32_t GameFrame(std::uint32_t)
{
    ReplayDueMessages();
    const ClientLocalServer& server = ClientGetLocalServer();
    const int type = GetGameType();
    const bool single = type == GAME_SINGLE || type == GAME_SINGLE_DELAYED;
    // Alone, the game stands still while the game menu (9) or the help (11) is open: the world
    // is drawn, nothing moves. A game that is ending is not held.
    if (single && IsInGame() && !GetGameQuitFlag() && GetPlayerRoom() &&
        (ClientUiGetPanelState(kPanelGameMenu) || ClientUiGetPanelState(kPanelHelp)))
    {
        GameSessionClock().reference = GetTickCount();
        ++sGame.paused;
        GameDraw();
        SoundFrameUpdate();
        return 0;
    }
    MsgSendPing();
    std::uint32_t elapsed = 0;
    const bool due = GameClockTick(GameSessionClock(), GetTickCount(), &elapsed);
    std::uint32_t ran = 0;
    if (single && server.pump)
    {
        server.pump();
        ran = server.runFrame ? server.runFrame(1) : 0;
        if (ran && server.housekeeping)
            server.housekeeping(type == GAME_SINGLE ? 1 : 0, 0);
    }
    sDrainLists();
    if (ClientGetServices().pollRealm)
        ClientGetServices().pollRealm();

    const DWORD now = GetTickCount();
    if (type >= GAME_REALM_CREATE)
    {
        if (!GetGameQuitFlag() && IsInGame() && !NetClientIsConnected())
            SetGameExitState(7);
        if (IsGameLeaving() && now - GameLeavingTick() >= kLeavingLimitMs)
            SetGameExitState(7);
        if (now - sGame.startTick > GAME_JOIN_TIMEOUT_MS && !IsInGame() && !GetGameQuitFlag() && !IsGameLeaving())
            SetGameExitState(EXIT_REASON_CONNECT_FAILED);
        if (!GetGameQuitFlag() && !IsGameLeaving() && !IsInGame() && !sGame.serverReady &&
            (type == GAME_JOIN_OPEN || type == GAME_JOIN_TCP))
            SetGameExitState(EXIT_REASON_CONNECT_FAILED);
    }
    // A connection lost before the game loaded gives up at once, whatever the type; one lost
    // between acts (unloaded, the next not complete) is a lost game, not one never reached.
    if (!GetGameQuitFlag() && !NetClientIsConnected())
        SetGameExitState(IsInGame() || IsGameLeaving() ? 7 : EXIT_REASON_CONNECT_FAILED);

    if (IsInGame())
    {
        bool updated = false;
        if (!single && due)
        {
            GameUpdate();
            updated = true;
            GameClockAfterRemote(GameSessionClock(), true, elapsed);
        }
        else if (!single)
            GameClockAfterRemote(GameSessionClock(), false, elapsed);
        else if (ran)
        {
            GameUpdate();
            updated = true;
            GameClockAfterSingle(GameSessionClock(), elapsed);
        }
        if (GameClockDraws(GameSessionClock(), due))
            GameDraw();
        if (updated)
            SoundFrameUpdate();
    }

    if (IsLeaveRequested() && (!sGame.serverReady || now - sGame.leaveTick > GAME_LEAVE_TIMEOUT_MS))
        SetGameQuitFlag(true);
    return GetGameQuitFlag() ? 1 : 0;
}

void GameNoteJoinAccepted() { sGame.joinAccepted = true; }
void GameNoteWindowClose() { sGame.closedByWindow = true; }
bool GameClosedByWindow() { return sGame.closedByWindow; }

void GameEndSounds()
{
    if (!SoundTablesLoaded())
        return;
    VrSoundFadeOut(180);
    StopAllSounds();
    MusicReset();
    SoundFreeTables();
    // The fade left the master volume at 0: the front end's sounds need it back.
    VrSoundSetMasterVolume(255);
}

void GameLeave()
{
    if (IsLeaveRequested())
        return;
    SetLeaveRequested(true);
    sGame.leaveTick = GetTickCount();
    // Realm games end at once; the others run on until the server confirms (0x06), so a
    // hosting thread sends the characters back before it stops.
    MsgSendLeaveGame();
}

int ClientStatePlay()
{
    SetQuitToDesktop(1);
    ResetMovieState();
    DispatchResetForGame();
    const int type = GetGameType();
    const bool failed = DidConnectFail();
    const int exitReason = sGame.exitReason;
    const bool ready = sGame.serverReady; // the connection's, not the game's
    const GameTimer exitTimer = sGame.exitTimer;
    GameSessionReset();
    sGame.exitReason = exitReason;
    sGame.exitTimer = exitTimer;
    sGame.serverReady = ready;
    if (!failed)
    {
        if (type == GAME_REALM_JOIN || type == GAME_JOIN_OPEN || type == GAME_JOIN_TCP)
            MsgSendJoinGame();
        else
        {
            RecordGiveSeed();
            MsgSendCreateGame();
            if (IsHostingGame(type))
                ServerThreadStart();
        }
        if (IsCharacterOnMachine(type) && !MsgSendCharFile(true))
            SetGameQuitFlag(true);
        if (!SetClientMemoryBudget(true))
            std::exit(-1);
        sGame.startTick = GetTickCount();
        if (IsHostingGame(type))
            ServerThreadGo();
        const LaunchSettings* settings = GetLaunchSettings();
        SoundLoadTables(settings ? settings->SOUNDBKG : 0);
        GameSessionInit();
        GameMouseInstall(true);
        RecordInstallWindowRecorder();
        if (IsPlaybackLoaded())
            StartPlayback();
        else if (IsRecordingArmed())
            StartRecording();
        if (!GetGameQuitFlag())
            RunMessageLoop(GameFrame);
        GameMouseInstall(false);
        if (std::string why; IsRecordingArmed() && !WriteRecording(&why))
            LogMessage("the recording was not written: %s", why.c_str());
        // The hosting thread ends the game for every player; its files go back before it stops.
        if (IsHostingGame(type))
            ServerThreadStop();
        // A game that ends in the ordinary way returns to the front end.
        if (!IsLeaveRequested())
            GameLeave();
        GameEndSounds();
    }
    // The reason stays on screen until its timer runs out.
    if (GetTimerRemaining(sGame.exitTimer) && !IsGameCompleted() && !IsEndScreenShown())
        RunMessageLoop(DrawExitScreen);
    if (!failed)
        RunEndScreens();
    SetQuitToDesktop(sGame.closedByWindow && GetGameExitState() == EXIT_REASON_NONE ? 1 : 0);
    SetInGame(false);
    GameSessionShutdown();
    PushPendingState(CLIENT_STATE_CLEANUP);
    VgClientInterface* online = GetOnlineInterface();
    if ((type == 2 || type == 3 || type == 6 || type == 7) && online && online->notifyLeaveGame)
        online->notifyLeaveGame();
    return CLIENT_STATE_LEAVE;
}
