/*
 * Steps the local game, number 1, in separate calls for input, the frame and housekeeping. Packets
 * come from three replaceable queues and go to one handler per queue. A frame counts itself and
 * then serves the output of each client in the game. Housekeeping drops clients and decides
 * whether the game closes. The calls that touch the game lock it by its handle and do nothing when
 * there is none.
 */
#include "server/server_frame.h"

#include "net/net_server.h"
#include "server/arena.h"
#include "server/clients.h"
#include "server/game_table.h"
#include "server/game_tasks.h"
#include "server/host_messages.h"
#include "server/message_blocks.h"
#include "server/server_env.h"
#include "util/transport/qserver.h"

namespace
{
const ServerQueues kNetQueues{{NetServerPopPacketQ0, NetServerPopPacketQ1, NetServerPopPacketQ2}};
const ServerQueues* sQueues = &kNetQueues;

// The difference is compared as signed: a lastPacket 120000 ms ahead gives -120000, which is not
// overdue, while unsigned it would be a huge silence and drop the client at once.
bool sDue(const GameClient* c, std::uint32_t now)
{
    // lastPacket may lie ahead of now while a new client's grace runs.
    return static_cast<std::int32_t>(now - c->lastPacket) >
           static_cast<std::int32_t>(ServerGetLimits().idleTimeoutMs);
}
} // namespace

void GameSetServerQueues(const ServerQueues* queues) { sQueues = queues ? queues : &kNetQueues; }

void GamePumpServerMessages()
{
    std::uint8_t buffer[QSRV_INPUT_SIZE];
    void (*const handlers[3])(const std::uint8_t*, int) = {CCmdHandleHostMessage, CCmdHandleGameCommand,
                                                           GameHandleControl};
    // Each queue is emptied, or reaches its packet limit, before the next one is looked at.
    for (int q = 0; q < 3; ++q)
        for (int n = 0; n < GAME_PUMP_MAX_PACKETS; ++n)
        {
            const int length = sQueues->pop[q](buffer, sizeof buffer);
            if (length < 0)
                break;
            const int total =
                length + 4 < static_cast<int>(sizeof buffer) ? length + 4 : static_cast<int>(sizeof buffer);
            handlers[q](buffer, total);
        }
}

void GameClientUpkeep(SGAMEDATA* game, GameClient* client)
{
    // Comes before the queued blocks are sent, so that whatever it queues can leave in the same
    // pass.
    if (client->state == CLIENT_IN_GAME && GameGetPlayerPosEnabled())
        SCmdSendPositionList(client);
    SCmdSendQueuedBlocks(game, client);
}

void GameRunLocalFrame()
{
    SGAMEDATA* game = GameLockGame(GameNumberToHandle(1));
    if (!game)
        return;
    ++game->frameCount;
    ++ServerGetCounters().framesRun;
    for (GameClient* c = game->clientList; c; c = c->nextInGame)
        GameClientUpkeep(game, c);
    // Cleared only after every client has been served, for the marks belong to the whole frame.
    if (game->arena)
        ArenaClearChanged(game);
    GameUnlockGame(game);
}

void GameHousekeeping(int force)
{
    const HSGAMEDATA handle = GameNumberToHandle(1);
    SGAMEDATA* game = GameLockGame(handle);
    if (!game)
        return;
    const std::uint32_t now = ServerNow();
    for (GameClient* c = game->clientList; c;)
    {
        // Read before the drop, which may take the client out of the list.
        GameClient* next = c->nextInGame;
        // A lost connection never fails a send when nothing is queued for it: it goes now.
        if (c->dropPending || c->connectionLost || sDue(c, now) || force)
            GameDropClient(game, c);
        c = next;
    }
    bool close = force != 0;
    if (game->clientCount == 0)
    {
        // 0 stands for a game that is not empty, so a clock reading of 0 is stored as 1.
        if (game->emptySince == 0)
            game->emptySince = now ? now : 1;
        // An empty game closes after 300000 ms, or at once while its frame count is from 1501 to
        // 7499.
        if (now - game->emptySince >= GAME_EMPTY_CLOSE_MS ||
            (game->frameCount >= GAME_EARLY_CLOSE_FIRST && game->frameCount <= GAME_EARLY_CLOSE_LAST))
            close = true;
    }
    else
        game->emptySince = 0;
    GameUnlockGame(game);
    // The game is closed by its handle after the unlock; the pointer must not be used any more.
    if (close)
        GameCloseGame(handle);
}

void GameEndLocalGame()
{
    SGAMEDATA* game = GameLockGame(GameNumberToHandle(1));
    if (!game)
        return;
    // Clients are told but stay in the list; nothing is dropped here.
    for (GameClient* c = game->clientList; c; c = c->nextInGame)
    {
        SCmdSysSendServerClosing(c->clientId);
        SCmdSendLeaveGameDoneDirect(c->clientId);
    }
    GameUnlockGame(game);
    TaskClearAll();
}
