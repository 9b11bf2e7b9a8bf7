// The least game session the client's connection needs: the flags the system messages and
// the senders share, and a game frame that keeps the connection alive (the local server's
// step, both lists drained, the ping and the time-outs) until the quit flag.
#include "client/game/game_session.h"

#include <cstdlib>

#include "client/core/client_env.h"
#include "client/core/client_main.h"
#include "client/core/dispatch.h"
#include "client/core/hosted_game.h"
#include "client/core/message_loop.h"
#include "client/core/senders.h"
#include "net/net_client.h"
#include "net/net_core.h"
#include "platform/clock.h"

namespace
{
struct GameSessionState
{
    int gameType = 0;
    int exitReason = EXIT_REASON_NONE;
    bool serverReady = false, inGame = false, quit = false, leaveRequested = false;
    std::uint32_t pingTime = 0, averagePing = 0;
    bool pongAsks = false;
    DWORD startTick = 0, leaveTick = 0;
    bool joinAccepted = false;
} sGame;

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

int GetGameType() { return sGame.gameType; }
void SetGameType(int type) { sGame.gameType = type; }
bool IsLocalServerGame(int type) { return type == 0 || type == 1 || type == 6 || type == 8; }
bool IsHostingGame(int type) { return type == 6 || type == 8; }
bool IsCharacterOnMachine(int type) { return type >= 6 && type <= 9; }

void SetGameExitState(int reason)
{
    sGame.exitReason = reason;
    if (ClientGetSinks().exitReason)
        ClientGetSinks().exitReason(reason);
}
int GetGameExitState() { return sGame.exitReason; }

void SetServerReady(bool ready) { sGame.serverReady = ready; }
bool IsServerReady() { return sGame.serverReady; }
void SetInGame(bool on) { sGame.inGame = on; }
bool IsInGame() { return sGame.inGame; }
void SetGameQuitFlag(bool on) { sGame.quit = on; }
bool GetGameQuitFlag() { return sGame.quit; }
void SetLeaveRequested(bool on) { sGame.leaveRequested = on; }
bool IsLeaveRequested() { return sGame.leaveRequested; }

std::uint32_t GetAveragePing() { return sGame.averagePing; }
std::uint32_t GetPingTime() { return sGame.pingTime; }
bool PongAsksForAnswer() { return sGame.pongAsks; }

void GameNotePong(const std::uint8_t* message, int length)
{
    sGame.pingTime = GetTickCount() - ClientLastPingTick();
    sGame.averagePing = sGame.averagePing ? (sGame.averagePing * 3 + sGame.pingTime) / 4 : sGame.pingTime;
    sGame.pongAsks = length >= 25 && message[21] != 0;
}

void GameSessionReset()
{
    const int type = sGame.gameType;
    sGame = GameSessionState{};
    sGame.gameType = type;
}

std::uint32_t GameFrame(std::uint32_t)
{
    const ClientLocalServer& server = ClientGetLocalServer();
    MsgSendPing();
    if ((sGame.gameType == GAME_SINGLE || sGame.gameType == GAME_SINGLE_DELAYED) && server.pump)
    {
        server.pump();
        if (server.runFrame && server.runFrame(1) && server.housekeeping)
            server.housekeeping(0, 0);
    }
    sDrainLists();
    // A server that never lets the player in must not hold the client: the join has a bound.
    if (!sGame.joinAccepted && GetTickCount() - sGame.startTick > GAME_JOIN_TIMEOUT_MS &&
        sGame.exitReason == EXIT_REASON_NONE)
        SetGameExitState(EXIT_REASON_CONNECT_FAILED);
    if (sGame.leaveRequested && (!sGame.serverReady || GetTickCount() - sGame.leaveTick > GAME_LEAVE_TIMEOUT_MS))
        sGame.quit = true;
    if (sGame.exitReason != EXIT_REASON_NONE)
        sGame.quit = true;
    else if (!NetClientIsConnected())
    {
        SetGameExitState(EXIT_REASON_CONNECT_FAILED);
        sGame.quit = true;
    }
    return sGame.quit ? 1 : 0;
}

void GameNoteJoinAccepted() { sGame.joinAccepted = true; }

void GameLeave()
{
    if (sGame.leaveRequested)
        return;
    sGame.leaveRequested = true;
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
    const int type = sGame.gameType;
    const bool failed = DidConnectFail();
    const int exitReason = sGame.exitReason;
    const bool ready = sGame.serverReady; // the connection's, not the game's
    GameSessionReset();
    sGame.exitReason = exitReason;
    sGame.serverReady = ready;
    if (!failed)
    {
        if (type == GAME_REALM_JOIN || type == GAME_JOIN_OPEN || type == GAME_JOIN_TCP)
            MsgSendJoinGame();
        else
        {
            MsgSendCreateGame();
            if (IsHostingGame(type))
                ServerThreadStart();
        }
        if (IsCharacterOnMachine(type) && !MsgSendCharFile(true))
            sGame.quit = true;
        if (!SetClientMemoryBudget(true))
            std::exit(-1);
        sGame.startTick = GetTickCount();
        if (IsHostingGame(type))
            ServerThreadGo();
        if (!sGame.quit)
        {
            sGame.inGame = true;
            RunMessageLoop(GameFrame);
        }
        // The hosting thread ends the game for every player; its files go back before it stops.
        if (IsHostingGame(type))
            ServerThreadStop();
        // A game that ends in the ordinary way returns to the front end.
        if (!sGame.leaveRequested)
            GameLeave();
    }
    SetQuitToDesktop(0);
    sGame.inGame = false;
    PushPendingState(CLIENT_STATE_CLEANUP);
    VgClientInterface* online = GetOnlineInterface();
    if ((type == 2 || type == 3 || type == 6 || type == 7) && online && online->gameLeft)
        online->gameLeft();
    return CLIENT_STATE_LEAVE;
}
