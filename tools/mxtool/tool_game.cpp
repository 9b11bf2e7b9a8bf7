/*
 * Sets up and tears down the one game record a tool runs its units in. Start installs the server
 * and then the libraries over it, fills in the settings and the seed, and creates the per-game
 * tables. It does not touch the act slots, so the record must come in with them null or valid. End
 * frees the units first, then the tables, then the acts, and shuts the server down last.
 */
#include "tool_game.h"

#include "game_wiring.h"
#include "levels/dungeon.h"
#include "monsters/monster_region.h"
#include "server/act_rooms.h"
#include "server/game/game_lifecycle.h"
#include "server/game/idle_rooms.h"
#include "server/game_table.h"
#include "server/game_tasks.h"
#include "server/objects/object_region.h"
#include "server/server_units.h"
#include "server/timed_events.h"
#include "server/town/store_stock.h"
#include "tables/seed.h"

void MxToolGameStart(SGAMEDATA* game, int difficulty, bool expansion, std::uint32_t seed, std::uint32_t clients)
{
    GameServerInit();
    MxWireGameServerLibraries();
    game->gameType = GAME_TYPE_HOSTED;
    game->difficulty = static_cast<std::uint8_t>(difficulty);
    game->expansion = expansion ? 1 : 0;
    game->itemVersion = expansion ? 101 : 2;
    game->initSeed = seed;
    game->clientCount = clients;
    SeedInitLow(&game->seed, seed);
    EventTableCreate(game);
    game->objectSeed = ObjRgnCreate(game);
    MonsterRegionCreateAll(game);
    NpcStoreCreateTable(game);
}

void MxToolGameEnd(SGAMEDATA* game)
{
    SUnitRemoveAllUnits(game);
    SUnitInactiveFreeAll(game);
    LevelFreeRoomUnitRefs(game);
    NpcStoreFreeTable(game);
    ObjRgnFree(game);
    MonsterRegionFreeAll(game);
    TargetsFreeAll(game);
    EventTableFree(game);
    // Taken by reference, so the slot itself is cleared and no freed act stays in the record.
    for (DungeonAct*& a : game->acts)
        if (a)
        {
            DungeonFreeAct(a);
            a = nullptr;
        }
    GameServerShutdown();
}

DungeonRoom* MxToolFindLevelStart(DungeonAct* act, std::int32_t levelId, std::int32_t* x, std::int32_t* y,
                                  std::int32_t unitSize)
{
    DungeonRoom* room = nullptr;
    // Kinds are tried in rising order and the first room found ends the search.
    for (std::uint32_t kind = 0; kind < 4 && !room; ++kind)
        room = DungeonFindLevelStartPos(act, levelId, kind, x, y, unitSize);
    return room;
}
