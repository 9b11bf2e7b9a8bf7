#include "server/game_table.h"
#include "server/town/npc_intro.h"
#include "server/town/store_stock.h"
#include "server/trade/player_trade.h"
#include "server/items/item_units.h"

#include <cstring>

#include "base/registry.h"
#include "levels/dungeon.h"
#include "levels/preset_file.h"
#include "model/unit.h"
#include "platform/clock.h"
#include "platform/process.h"
#include "server/act_rooms.h"
#include "server/arena.h"
#include "server/audit.h"
#include "server/clients.h"
#include "server/items/item_events.h"
#include "server/players/client_commands.h"
#include "server/game_flow_messages.h"
#include "server/game_tasks.h"
#include "server/message_blocks.h"
#include "server/missiles/missile_create.h"
#include "server/objects/object_region.h"
#include "server/objects/objects.h"
#include "server/server_env.h"
#include "server/server_units.h"
#include "server/social/party.h"
#include "server/timed_events.h"
#include "server/players/char_save.h"
#include "server/idle_rooms.h"
#include "server/players/pets.h"
#include "util/cached_time.h"

SGAMEDATA* GameTable::NewLocked(HSGAMEDATA* handle)
{
    lock_.Enter();
    Table::Node* node = table_.NewHandle(handle);
    node->record = SGAMEDATA{}; // a reused node keeps the old contents otherwise
    node->record.handle = *handle;
    return &node->record;
}

SGAMEDATA* GameTable::FindLocked(HSGAMEDATA handle)
{
    lock_.Enter();
    if (handle != 0)
        if (Table::Node* node = table_.FindHandle(handle))
            return &node->record;
    lock_.Leave();
    return nullptr;
}

void GameTable::DeleteUnlock(HSGAMEDATA handle)
{
    if (Table::Node* node = table_.FindHandle(handle))
    {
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
struct ServerState
{
    GameTable* table = nullptr;
    CRITICAL_SECTION numberLock;
    bool numberLockReady = false;
    HSGAMEDATA numbers[GAME_MAX_NUMBER + 1] = {};
    std::uint16_t nextNumber = 1;
    std::uint32_t startAct = 0;
    std::uint32_t fixedSeed = 0;
    bool seedFixed = false; // every game draws its own seed unless one is fixed
    std::uint32_t playerPos = 0;
    std::uint8_t serverGameType = GAME_TYPE_HOSTED_OWNER;
    GameContentHooks hooks{};
    SGAMEDATA* localGame = nullptr;
};
ServerState sServer;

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

void sCopyName(char* out, const char* in, std::size_t size)
{
    std::size_t n = 0;
    while (n + 1 < size && in[n])
    {
        out[n] = in[n];
        ++n;
    }
    out[n] = 0;
}

void sFreeGameData(SGAMEDATA* game)
{
    EnterCriticalSection(&sServer.numberLock);
    if (sServer.numbers[1] == game->handle)
        sServer.numbers[1] = 0;
    LeaveCriticalSection(&sServer.numberLock);
    if (sServer.hooks.free)
        sServer.hooks.free(game);
    NpcStoreFreeTable(game);
    PlrIntroFreeAll(game);
    ClientsFreeAll(game);
    SUnitRemoveAllUnits(game);
    SUnitInactiveFreeAll(game);
    AuditGameClosed(game);
    ObjRgnFree(game);
    EventTableFree(game);
    TargetsFreeAll(game);
    PartyFree(game);
    PlrTradeFreeGame(game);
    ArenaFree(game);
    // The acts LevelEnsureAct made go with the game unless a later subsystem frees its own.
    for (int act = 0; act < GAME_ACTS; ++act)
        if (game->acts[act])
        {
            if (sServer.hooks.freeAct)
                sServer.hooks.freeAct(game, act);
            else
                DungeonFreeAct(game->acts[act]);
            game->acts[act] = nullptr;
        }
}
} // namespace

void GameSetGameTable(GameTable* table, void* companion)
{
    MX_CHECK(table != nullptr && companion != nullptr);
    sServer.table = table;
}

int GameServerInit()
{
    PresetInitLock(); // before a hosted game's tables load: they need the preset loader
    DWORD value = 0;
    sServer.playerPos = ZRegLoadValue("Morvex II", "PlayerPos", 0, &value) ? value : 0;
    sServer.numbers[1] = 0;
    if (!sServer.numberLockReady)
        InitializeCriticalSection(&sServer.numberLock);
    sServer.numberLockReady = true;
    ClientsInitTables();
    LevelInstallRoomHooks();
    CharPlayersInstall();
    ItemsInstallUnitHooks();
    PlrMsgInstallCommands();
    ObjectsInstall();
    ItemModeInstallEvents();
    MissilesInstall();
    PlayerPetsInstall();
    NpcStoreBuildVendorLists();
    SUnitInactiveInstall();
    return 1;
}

int GameServerShutdown()
{
    NpcStoreFreeVendorLists();
    ClientsFreeTables();
    if (sServer.numberLockReady)
        DeleteCriticalSection(&sServer.numberLock);
    sServer.numberLockReady = false;
    sServer.nextNumber = 1;
    sServer.table = nullptr;
    sServer.startAct = 0;
    return 1;
}

void GameSetFixedSeed(std::uint32_t value) { GameSetSeed(value != 0xFFFFFFFF, value); }

void GameSetSeed(bool fixed, std::uint32_t value)
{
    sServer.seedFixed = fixed;
    sServer.fixedSeed = value;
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

void GameSetContentHooks(const GameContentHooks* hooks) { sServer.hooks = hooks ? *hooks : GameContentHooks{}; }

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
    game->lock->Enter();
    sServer.table->Unlock();
    return game;
}

void GameUnlockGame(SGAMEDATA* game)
{
    MX_CHECK(game != nullptr && game->lock != nullptr);
    game->lock->Leave();
}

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

void GameCreateGame(std::int32_t clientId, const char* name, std::uint8_t gameType, std::uint8_t charClass,
                    const char* charName, std::uint32_t optionWord, std::uint8_t startByte,
                    std::uint8_t difficulty, std::uint8_t localeByte)
{
    if (!sServer.table || !sServer.numberLockReady)
        return;
    HSGAMEDATA handle = 0;
    SGAMEDATA* game = sServer.table->NewLocked(&handle);
    sServer.table->Unlock();
    game->lock = new CCritSect;
    const std::uint16_t number = sTakeNumber();
    if (number == 0)
    {
        delete game->lock;
        SGAMEDATA* again = sServer.table->FindLocked(handle);
        MX_CHECK(again == game);
        sServer.table->DeleteUnlock(handle);
        return;
    }
    game->lock->Enter();
    game->gameNumber = number;
    sCopyName(game->gameName, name, GAME_NAME_SIZE);
    game->gameType = gameType;
    game->difficulty = difficulty;
    game->startByte = startByte;
    game->expansion = (optionWord & GAME_OPTION_EXPANSION) ? 1 : 0;
    game->ladder = (optionWord & GAME_OPTION_LADDER) ? 1 : 0;
    game->itemVersion = game->expansion ? 101 : 2;
    if (sServer.seedFixed)
    {
        game->initSeed = sServer.fixedSeed;
        game->fixedSeed = 1;
        SeedInitLow(&game->seed, sServer.fixedSeed);
    }
    else
    {
        LARGE_INTEGER counter{};
        QueryPerformanceCounter(&counter);
        const std::uint32_t micro = static_cast<std::uint32_t>(counter.QuadPart);
        SeedInitLow(&game->seed, SeedFromTime(micro));
        SeedStep(&game->seed);
        game->initSeed = SeedFromTime(game->seed.low);
    }
    AuditGameOpened(game);
    ArenaCreate(game, optionWord, startByte);
    EventTableCreate(game);
    GameClient* client = ClientsNewClient(game, clientId, charClass, charName, "", 0, localeByte);
    if (client)
    {
        ServerGetTransport().setClientData(clientId, handle);
        if (gameType == GAME_TYPE_HOSTED_OWNER)
            ClientsMarkOwner(client);
    }
    PartyInit(game);
    game->objectSeed = ObjRgnCreate(game);
    NpcStoreCreateTable(game);
    if (sServer.hooks.create)
        sServer.hooks.create(game);
    EnterCriticalSection(&sServer.numberLock);
    MX_CHECK(sServer.numbers[number] == GAME_NUMBER_RESERVED);
    sServer.numbers[number] = handle;
    LeaveCriticalSection(&sServer.numberLock);
    if (client)
    {
        GameSendGameStart(game, client);
        ClientsSetAct(client, static_cast<std::uint8_t>(sServer.startAct));
    }
    game->createdAt = GetCachedTime();
    if (game->createdAt < 2)
        game->createdAt = 2;
    TaskRecord task{};
    TaskAdd(&task, 0, handle); // no worker queue takes games yet; nothing keeps the record
    if (client)
    {
        SCmdQueueByteMessage(client, SCMD_JOIN_ACCEPTED);
        ++ServerGetCounters().clientsJoined;
    }
    game->lock->Leave();
}

void GameCloseGame(HSGAMEDATA handle)
{
    if (!sServer.table)
        return;
    SGAMEDATA* game = sServer.table->FindLocked(handle);
    if (!game)
        return;
    MX_CHECK(game->lock != nullptr);
    game->lock->Enter();
    sFreeGameData(game);
    game->lock->Leave();
    delete game->lock;
    game->lock = nullptr;
    sServer.table->DeleteUnlock(handle);
}
