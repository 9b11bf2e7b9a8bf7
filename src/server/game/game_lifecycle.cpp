// A game's start and end on the server, and the server's own start: every subsystem's
// part of a game is made and freed here in one order, above the libraries that own them.
#include "server/single_summon.h"
#include "server/game/game_lifecycle.h"

#include <cstring>

#include "levels/dungeon.h"
#include "levels/presets/preset_file.h"
#include "model/units/unit.h"
#include "platform/clock.h"
#include "platform/fatal.h"
#include "server/act_rooms.h"
#include "server/arena.h"
#include "server/audit.h"
#include "server/client_join_leave.h"
#include "server/clients.h"
#include "server/game_flow_messages.h"
#include "server/game_table.h"
#include "server/game_tasks.h"
#include "server/game/idle_rooms.h"
#include "server/game/level_test_commands.h"
#include "server/game/server_frame.h"
#include "server/items/item_events.h"
#include "server/items/item_units.h"
#include "server/message_blocks.h"
#include "server/missiles/missile_create.h"
#include "server/objects/object_region.h"
#include "server/objects/objects.h"
#include "server/players/char_save.h"
#include "server/players/client_commands.h"
#include "server/pets/pets.h"
#include "server/server_env.h"
#include "server/server_units.h"
#include "server/social/party.h"
#include "server/timed_events.h"
#include "server/town/npc_intro.h"
#include "server/town/npc_commands.h"
#include "server/town/store_stock.h"
#include "server/trade/player_trade.h"
#include "server/trade/player_death.h"
#include "util/cached_time.h"

namespace
{
// One copy serves the whole server process. The setters below fill in the seed, difficulty and
// hook settings, and GameCreateGame reads them for the next game and writes the start fields back.
// A game already made keeps the seed and difficulty it was given.
struct LifecycleState
{
    std::uint32_t fixedSeed = 0;
    bool seedFixed = false; // every game draws its own seed unless one is fixed
    bool replay = false;    // the seed record too, as a recorded game began
    std::uint32_t replayLow = 0, replayHigh = 0;
    bool started = false; // the last game's start, for a recording
    std::uint32_t startValue = 0, startLow = 0, startHigh = 0;
    int difficulty = -1; // every game at this difficulty when 0-2, else the creator's
    GameContentHooks hooks{};
};
LifecycleState sLifecycle;

// Copies at most size - 1 characters and then writes the terminator, so a 20-character name in a
// 16-byte field keeps its first 15. The size must be at least 1, because the terminator is written
// in any case.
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

// GameCloseGame calls this with the game's lock held. The content hook runs while clients, units
// and acts still exist, and the acts go last because units stand in rooms that belong to them.
void sFreeGameData(SGAMEDATA* game)
{
    GameReleaseNumber(game);
    if (sLifecycle.hooks.free)
        sLifecycle.hooks.free(game);
    NpcStoreFreeTable(game);
    PlrIntroFreeAll(game);
    SUnitForgetSingleSummons(game);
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
            // A freeAct hook replaces DungeonFreeAct instead of adding to it, so the hook has to
            // free the act itself. The slot is cleared either way.
            if (sLifecycle.hooks.freeAct)
                sLifecycle.hooks.freeAct(game, act);
            else
                DungeonFreeAct(game->acts[act]);
            game->acts[act] = nullptr;
        }
}
} // namespace

int GameServerInit()
{
    PresetInitLock(); // before a hosted game's tables load: they need the preset loader
    GameTableStart();
    ClientsInitTables();
    LevelInstallRoomHooks();
    CharPlayersInstall();
    ItemsInstallUnitHooks();
    PlrMsgInstallCommands();
    NpcInstallCommands();
    ObjectsInstall();
    PlrTradeInstallStash();
    PlrDeathInstallModes();
    ItemModeInstallEvents();
    MissilesInstall();
    PlayerPetsInstall();
    NpcStoreBuildVendorLists();
    SUnitInactiveInstall();
    GameSetRoomPopulator(GamePopulateRoomUnits);
    GameInstallLevelTestCommands();
    // What a leaving player leaves behind, before any later subsystem's own step.
    ClientsAddLeaveHook([](SGAMEDATA* game, GameClient*, Unit* player) { PartyPlayerLeaves(game, player); });
    ClientsAddLeaveHook([](SGAMEDATA* game, GameClient*, Unit* player) { PlayerPetsFreeLists(game, player); });
    ClientsAddLeaveHook([](SGAMEDATA* game, GameClient*, Unit* player) { NpcStoreOnPlayerLeave(game, player); });
    ClientsAddLeaveHook([](SGAMEDATA* game, GameClient*, Unit* player) { PlrTradeCancel(game, player); });
    return 1;
}

// Undoes three of the steps of GameServerInit in reverse: the vendor lists, then the client
// tables, then the game table that was started before both.
int GameServerShutdown()
{
    NpcStoreFreeVendorLists();
    ClientsFreeTables();
    GameTableStop();
    return 1;
}

void GameSetFixedSeed(std::uint32_t value) { GameSetSeed(value != 0xFFFFFFFF, value); }

void GameSetSeed(bool fixed, std::uint32_t value)
{
    sLifecycle.seedFixed = fixed;
    sLifecycle.fixedSeed = value;
    sLifecycle.replay = false;
}

void GameSetReplaySeed(std::uint32_t value, std::uint32_t low, std::uint32_t high)
{
    // GameSetSeed clears the replay flag, so it has to run before the flag is set; the other way
    // round the two words would be ignored.
    GameSetSeed(true, value);
    sLifecycle.replay = true;
    sLifecycle.replayLow = low, sLifecycle.replayHigh = high;
}

bool GameGetStartSeed(std::uint32_t* value, std::uint32_t* low, std::uint32_t* high)
{
    *value = sLifecycle.startValue, *low = sLifecycle.startLow, *high = sLifecycle.startHigh;
    return sLifecycle.started;
}

void GameSetDifficulty(int difficulty)
{
    sLifecycle.difficulty = difficulty >= 0 && difficulty <= 2 ? difficulty : -1;
}

// The hooks are copied, so the caller's struct may go away afterwards. Null clears all three.
void GameSetContentHooks(const GameContentHooks* hooks) { sLifecycle.hooks = hooks ? *hooks : GameContentHooks{}; }
GameContentHooks GameGetContentHooks() { return sLifecycle.hooks; }

// Builds the game under its own lock and publishes its number only near the end, so that a join by
// number finds a finished game. If no client record can be made the game still comes into being,
// and the steps that need a client are skipped.
void GameCreateGame(std::int32_t clientId, const char* name, std::uint8_t gameType, std::uint8_t charClass,
                    const char* charName, std::uint32_t optionWord, std::uint8_t startByte,
                    std::uint8_t difficulty, std::uint8_t localeByte)
{
    GameTable* table = GameGetGameTable();
    if (!GameTableReady())
        return;
    HSGAMEDATA handle = 0;
    SGAMEDATA* game = table->NewLocked(&handle);
    table->Unlock();
    game->lock = new CCritSect;
    const std::uint16_t number = GameTakeNumber();
    // Zero means that no number was to be had. The table's lock was already given up, so the
    // record is looked up again by its handle, which takes the lock that DeleteUnlock releases.
    if (number == 0)
    {
        delete game->lock;
        SGAMEDATA* again = table->FindLocked(handle);
        MX_CHECK(again == game);
        table->DeleteUnlock(handle);
        return;
    }
    game->lock->Enter();
    game->gameNumber = number;
    sCopyName(game->gameName, name, GAME_NAME_SIZE);
    game->gameType = gameType;
    game->difficulty = sLifecycle.difficulty >= 0 ? static_cast<std::uint8_t>(sLifecycle.difficulty) : difficulty;
    game->startByte = startByte;
    game->expansion = (optionWord & GAME_OPTION_EXPANSION) ? 1 : 0;
    game->ladder = (optionWord & GAME_OPTION_LADDER) ? 1 : 0;
    game->itemVersion = game->expansion ? 101 : 2;
    // A fixed seed fills the seed record from the value alone. For a replay the record is then
    // overwritten with the two recorded words, while initSeed keeps the value.
    if (sLifecycle.seedFixed)
    {
        game->initSeed = sLifecycle.fixedSeed;
        game->fixedSeed = 1;
        SeedInitLow(&game->seed, sLifecycle.fixedSeed);
        if (sLifecycle.replay)
            SeedSet(&game->seed, sLifecycle.replayLow, sLifecycle.replayHigh);
    }
    else
    {
        LARGE_INTEGER counter{};
        QueryPerformanceCounter(&counter);
        const std::uint32_t micro = static_cast<std::uint32_t>(counter.QuadPart);
        SeedInitLow(&game->seed, SeedFromTime(micro));
        SeedStep(&game->seed);
        // initSeed is derived from the record after it was stepped, so the record cannot be
        // rebuilt from initSeed with SeedInitLow. That is why a replay needs the value and both
        // words.
        game->initSeed = SeedFromTime(game->seed.low);
    }
    // Recorded before the arena, the client and the other parts are made, so that any draw they
    // take from the game's seed comes after the recorded point.
    sLifecycle.started = true;
    sLifecycle.startValue = game->initSeed, sLifecycle.startLow = game->seed.low;
    sLifecycle.startHigh = game->seed.high;
    AuditGameOpened(game);
    ArenaCreate(game, optionWord, startByte);
    EventTableCreate(game);
    GameClient* client = ClientsNewClient(game, clientId, charClass, charName, "", 0, localeByte);
    if (client)
    {
        // Ties the connection to the game's handle, as sJoinGame does for clients that come later.
        ServerGetTransport().setClientData(clientId, handle);
        if (gameType == GAME_TYPE_HOSTED_OWNER)
            ClientsMarkOwner(client);
    }
    PartyInit(game);
    game->objectSeed = ObjRgnCreate(game);
    NpcStoreCreateTable(game);
    if (sLifecycle.hooks.create)
        sLifecycle.hooks.create(game);
    // From here the game can be found by number. Its lock is still held, so whoever locks the game
    // waits until the creator has been sent its start messages.
    GamePublishNumber(number, handle);
    if (client)
    {
        GameSendGameStart(game, client);
        ClientsSetAct(client, static_cast<std::uint8_t>(GameGetStartAct()));
    }
    game->createdAt = GetCachedTime();
    // The stored time is at least 2: a clock reading of 0 or 1 becomes 2.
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

// The table's lock is held from FindLocked to DeleteUnlock, so the handle cannot be looked up
// while its game is being torn down. An unknown handle does nothing.
void GameCloseGame(HSGAMEDATA handle)
{
    GameTable* table = GameGetGameTable();
    if (!table)
        return;
    SGAMEDATA* game = table->FindLocked(handle);
    if (!game)
        return;
    MX_CHECK(game->lock != nullptr);
    game->lock->Enter();
    sFreeGameData(game);
    // The critical section is left before it is deleted, since destroying one that is still owned
    // is undefined.
    game->lock->Leave();
    delete game->lock;
    game->lock = nullptr;
    table->DeleteUnlock(handle);
}
