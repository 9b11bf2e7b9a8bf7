/*
 * Finds games by handle or by number and hands them out locked. The table's lock guards the nodes,
 * each game has a lock of its own, and a third lock guards the array that maps numbers to handles.
 * A number is first reserved, then published with its game's handle; from then on it can be turned
 * into a handle and the handle into a locked game. Number 1 stands for the local game.
 * GameTableStart and GameSetGameTable must both have run before GameTableReady holds.
 */
#include "server/game_table.h"

#include <cstring>

#include "base/registry.h"
#include "levels/dungeon.h"
#include "levels/presets/preset_file.h"
#include "model/collision_map.h"
#include "model/units/unit.h"
#include "platform/clock.h"
#include "platform/fatal.h"
#include "platform/process.h"
#include "server/clients.h"
#include "server/server_env.h"
#include "util/cached_time.h"

// Returns with the table still locked, so the caller can fill in the record before another thread
// finds it, and must then unlock the table.
SGAMEDATA* GameTable::NewLocked(HSGAMEDATA* handle)
{
    lock_.Enter();
    Table::Node* node = table_.NewHandle(handle);
    node->record = SGAMEDATA{}; // a reused node keeps the old contents otherwise
    // Set after the reset above, which would wipe it.
    node->record.handle = *handle;
    return &node->record;
}

// The table stays locked only when a game is returned; on null it has already been released and
// the caller must not unlock it.
SGAMEDATA* GameTable::FindLocked(HSGAMEDATA handle)
{
    lock_.Enter();
    if (handle != 0)
        if (Table::Node* node = table_.FindHandle(handle))
            return &node->record;
    lock_.Leave();
    return nullptr;
}

// Expects the table lock to be held on entry, and releases it even when the handle is not found.
void GameTable::DeleteUnlock(HSGAMEDATA handle)
{
    if (Table::Node* node = table_.FindHandle(handle))
    {
        // The node leaves both its lists before it is deleted, so neither keeps a pointer to it.
        node->bucketLink.Unlink();
        node->fullLink.Unlink();
        table_.DeleteNode(node);
    }
    lock_.Leave();
}

std::uint32_t GameTable::Count()
{
    lock_.Enter();
    std::uint32_t n = 0;
    for (Table::Node* node = table_.Head(); node; node = table_.Next(node))
        ++n;
    lock_.Leave();
    return n;
}

namespace
{
// An entry of numbers is 0 when free, GAME_NUMBER_RESERVED while a game is being set up, and
// otherwise the game's handle. The array is indexed by the number itself, and entry 0 is not given
// out.
struct ServerState
{
    GameTable* table = nullptr;
    CRITICAL_SECTION numberLock;
    bool numberLockReady = false;
    HSGAMEDATA numbers[GAME_MAX_NUMBER + 1] = {};
    std::uint16_t nextNumber = 1;
    std::uint32_t startAct = 0;
    std::uint32_t playerPos = 0;
    std::uint8_t serverGameType = GAME_TYPE_HOSTED_OWNER;
    SGAMEDATA* localGame = nullptr;
};
ServerState sServer;

// Searches onward from the number after the last one tried, wrapping from GAME_MAX_NUMBER to 1,
// and looks at each at most once. Marking the slot inside the lock keeps two threads from taking
// the same number. Returns 0 when none is free.
std::uint16_t sTakeNumber()
{
    EnterCriticalSection(&sServer.numberLock);
    std::uint16_t taken = 0;
    for (int tries = 0; tries < GAME_MAX_NUMBER; ++tries)
    {
        const std::uint16_t n = sServer.nextNumber;
        sServer.nextNumber = n + 1 > GAME_MAX_NUMBER ? 1 : static_cast<std::uint16_t>(n + 1);
        if (sServer.numbers[n] == 0)
        {
            sServer.numbers[n] = GAME_NUMBER_RESERVED;
            taken = n;
            break;
        }
    }
    LeaveCriticalSection(&sServer.numberLock);
    return taken;
}

} // namespace

// The companion only has to be present; it is not stored.
void GameSetGameTable(GameTable* table, void* companion)
{
    MX_CHECK(table != nullptr && companion != nullptr);
    sServer.table = table;
}

void GameTableStart()
{
    DWORD value = 0;
    // A missing registry value counts as 0.
    sServer.playerPos = ZRegLoadValue("Morvex II", "PlayerPos", 0, &value) ? value : 0;
    sServer.numbers[1] = 0;
    // The flag lets a second start pass without initialising the critical section again.
    if (!sServer.numberLockReady)
        InitializeCriticalSection(&sServer.numberLock);
    sServer.numberLockReady = true;
}

void GameTableStop()
{
    if (sServer.numberLockReady)
        DeleteCriticalSection(&sServer.numberLock);
    sServer.numberLockReady = false;
    sServer.nextNumber = 1;
    // Only the pointer is dropped; the table itself is not freed here.
    sServer.table = nullptr;
    sServer.startAct = 0;
}

bool GameTableReady() { return sServer.table && sServer.numberLockReady; }

GameTable* GameGetGameTable() { return sServer.table; }

std::uint16_t GameTakeNumber() { return sTakeNumber(); }

void GamePublishNumber(std::uint16_t number, HSGAMEDATA handle)
{
    EnterCriticalSection(&sServer.numberLock);
    // Stops on a number that was not taken first or has already been published.
    MX_CHECK(sServer.numbers[number] == GAME_NUMBER_RESERVED);
    sServer.numbers[number] = handle;
    LeaveCriticalSection(&sServer.numberLock);
}

void GameReleaseNumber(SGAMEDATA* game)
{
    EnterCriticalSection(&sServer.numberLock);
    if (sServer.numbers[1] == game->handle)
        sServer.numbers[1] = 0;
    LeaveCriticalSection(&sServer.numberLock);
}

void GameSetStartAct(std::uint32_t act) { sServer.startAct = act < GAME_ACTS ? act : 0; }

std::uint32_t GameGetStartAct() { return sServer.startAct; }

std::uint32_t GameGetPlayerPosEnabled() { return sServer.playerPos; }
void GameSetPlayerPosEnabled(std::uint32_t on) { sServer.playerPos = on; }

void GameSetServerGameType(std::uint8_t type)
{
    sServer.serverGameType = type <= GAME_TYPE_SINGLE ? type : GAME_TYPE_OTHER;
}

std::uint8_t GameGetServerGameType() { return sServer.serverGameType; }

// A reserved number gives 0 like a free one, so a game still being set up cannot be reached by its
// number. GameLockGame turns that 0 into null.
HSGAMEDATA GameNumberToHandle(std::uint16_t number)
{
    if (number == 0 || number > GAME_MAX_NUMBER || !sServer.numberLockReady)
        return 0;
    EnterCriticalSection(&sServer.numberLock);
    const HSGAMEDATA h = sServer.numbers[number];
    LeaveCriticalSection(&sServer.numberLock);
    return h == GAME_NUMBER_RESERVED ? 0 : h;
}

SGAMEDATA* GameLockGame(HSGAMEDATA handle)
{
    if (!sServer.table)
        return nullptr;
    SGAMEDATA* game = sServer.table->FindLocked(handle);
    if (!game)
        return nullptr;
    MX_CHECK(game->lock != nullptr);
    // The game's lock is entered while the table is still locked, so the game cannot be deleted
    // between being found and being locked. The order is table first, then game; while this waits
    // for a busy game, the table stays locked too.
    game->lock->Enter();
    sServer.table->Unlock();
    return game;
}

void GameUnlockGame(SGAMEDATA* game)
{
    MX_CHECK(game != nullptr && game->lock != nullptr);
    game->lock->Leave();
}

// The handle comes from the transport's data for the client, so the game's own list has to confirm
// the client. Null means that no lock is held.
SGAMEDATA* GameLockClientGame(std::int32_t clientId)
{
    SGAMEDATA* game = GameLockGame(ServerGetTransport().getClientData(clientId));
    if (game && !ClientsIsInGame(game, clientId))
    {
        GameUnlockGame(game);
        return nullptr;
    }
    return game;
}

// Remembers the game for GameUnlockLocalGame, which does nothing if this found none.
SGAMEDATA* GameLockLocalGame()
{
    sServer.localGame = GameLockGame(GameNumberToHandle(1));
    return sServer.localGame;
}

void GameUnlockLocalGame()
{
    if (sServer.localGame)
        GameUnlockGame(sServer.localGame);
    sServer.localGame = nullptr;
}

Unit* GameFindUnit(SGAMEDATA* game, std::uint32_t unitType, std::uint32_t unitId)
{
    if (!game || unitType >= GAME_HASHED_UNIT_TYPES)
        return nullptr;
    // The mask picks the bucket only if the bucket count is a power of two: with 128 buckets, say,
    // id 300 falls in bucket 44.
    for (Unit* u = game->unitHash[unitType][unitId & (GAME_UNIT_BUCKETS - 1)]; u; u = u->nextInHash)
        if (u->unitId == unitId)
            return u;
    return nullptr;
}

Unit* GameFindLocalUnit(std::uint32_t unitType, std::uint32_t unitId)
{
    SGAMEDATA* game = GameLockGame(GameNumberToHandle(1));
    if (!game)
        return nullptr;
    Unit* unit = GameFindUnit(game, unitType, unitId);
    GameUnlockGame(game);
    return unit;
}

// Searches the act of each player until one has a room at the point. Without such a room, or
// without its collision map, out is left untouched.
bool GameLocalCollisionAt(std::int32_t x, std::int32_t y, std::uint16_t* out)
{
    SGAMEDATA* game = GameLockGame(GameNumberToHandle(1));
    if (!game)
        return false;
    DungeonRoom* room = nullptr;
    for (Unit* head : game->unitHash[UNIT_PLAYER])
        for (Unit* u = head; u && !room; u = u->nextInHash)
            room = u->act ? DungeonFindRoomInAct(u->act, x, y) : nullptr;
    if (room && DungeonGetRoomCollisionMap(room))
        *out = CollisnGetMaskAt(room, x, y, 0xFFFF);
    GameUnlockGame(game);
    return room && DungeonGetRoomCollisionMap(room);
}

// Counts player units, so a client that has none yet is not included. A number without a game
// gives 0.
std::uint32_t GameCountPlayers(std::uint16_t number)
{
    SGAMEDATA* game = GameLockGame(GameNumberToHandle(number));
    if (!game)
        return 0;
    std::uint32_t n = 0;
    for (Unit* head : game->unitHash[UNIT_PLAYER])
        for (Unit* u = head; u; u = u->nextInHash)
            ++n;
    GameUnlockGame(game);
    return n;
}
