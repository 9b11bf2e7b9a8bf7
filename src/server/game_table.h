// The server's table of games: game handles and numbers, the per-game lock,
// start-up and shut-down of the server, and the creation and closing of a game.
// At most one game exists: numbers run from 1 to GAME_MAX_NUMBER.
#pragma once

#include <cstdint>

#include "base/crit_sect.h"
#include "base/export_table.h"
#include "tables/seed.h"
#include "proto/message_fields.h"

struct GameClient;
struct GameArena;
struct TargetNode;
struct Unit;
struct DungeonAct;
struct PartyList;
struct PlrSocialRecord;

using HSGAMEDATA = std::uint32_t;

inline constexpr std::uint16_t GAME_MAX_NUMBER = 1;
inline constexpr std::uint32_t GAME_NUMBER_RESERVED = 0xFFFFFFFF;
inline constexpr int GAME_ACTS = 5;
inline constexpr int GAME_HASHED_UNIT_TYPES = 5;
inline constexpr int GAME_UNIT_BUCKETS = 128;
inline constexpr int GAME_TARGET_LISTS = 10;
inline constexpr int GAME_MAX_CLIENTS = 8;
inline constexpr int GAME_NAME_SIZE = 16;

struct SGAMEDATA
{
    CCritSect* lock;
    void* pool; // always none: game allocations come from the default heap
    std::uint16_t gameNumber;
    char gameName[GAME_NAME_SIZE];
    std::uint8_t gameType;
    std::uint8_t startByte;
    std::uint8_t difficulty;
    std::uint32_t expansion;
    std::uint32_t ladder;
    std::uint16_t itemVersion;
    std::uint32_t initSeed;
    std::uint32_t objectSeed;
    std::uint32_t fixedSeed;
    GameClient* clientList;
    std::uint32_t clientCount;
    std::uint32_t lastUnitId[6];
    std::uint32_t frameCount;
    std::uint32_t framesPerSecond;
    std::uint32_t framesThisSecond;
    std::uint32_t lastMeasurement;
    void* eventTable;
    DungeonAct* acts[GAME_ACTS];
    Seed seed;
    void* inactiveStores[GAME_ACTS];
    void* objectRegion;
    TargetNode* targetLists[GAME_TARGET_LISTS];
    Unit* unitHash[GAME_HASHED_UNIT_TYPES][GAME_UNIT_BUCKETS];
    Unit* tileUnits;
    GameArena* arena;
    std::uint32_t emptySince;
    std::uint32_t createdAt;
    HSGAMEDATA handle; // the record's own key, for the code that holds only the record
    // Counters a game owns rather than the process: two games never share them.
    std::uint32_t unitSeedCounter;   // unit seeds drawn without a source seed
    std::uint32_t presetObjectCount; // objects of the one level that skips one of its presets
    std::uint32_t pendingSaves;      // players saved by the autosave, for the host's report
    PartyList* partyList;            // server/party_records.h
    PlrSocialRecord* socialPlayers;  // relations and chat state per player, server/social/relations.h
    // The element mark of hit classes rotates with this; the record of the hit whose unit
    // events run is reachable from them.
    std::uint8_t hitMarkCounter;
    struct DamageRecord* eventDamage;
    std::uint32_t foundUniques[129];           // unique item rows found in this game, a bit each (4,097)
    std::uint32_t missileCount;                // live missile units; creation stops at a cap
    struct NpcStoreTable* npcStores;           // server/items/store_records.h
    struct PlrIntroNode* npcIntros;            // server/town/npc_intro.h
    struct TradeBook* tradeBook;               // open trades' records, server/trade/player_trade.h
    struct MonsterRegionTable* monsterRegions; // monsters/monster_region.h
    struct QuestControlBlock* quests;          // quests/quests.h
    std::uint32_t trioDeathMarks[3];           // the boss trio's deaths (quests/act4_deaths.h)
};

// The table object the client module owns; its lock is taken only by its own operations
// and held while a game's lock is entered or a game is closed.
class GameTable
{
  public:
    // The new record, zeroed, with the table lock held.
    SGAMEDATA* NewLocked(HSGAMEDATA* handle);
    // The record with the table lock held, or null with the lock released.
    SGAMEDATA* FindLocked(HSGAMEDATA handle);
    void Unlock() { lock_.Leave(); }
    // Deletes a record found with FindLocked and releases the table lock.
    void DeleteUnlock(HSGAMEDATA handle);
    std::uint32_t Count();

  private:
    using Table = TZExportTableSimple<SGAMEDATA, HSGAMEDATA, 0>;
    Table table_;
    CCritSect lock_;
};

// Both arguments must be given; the server keeps only the table.
void GameSetGameTable(GameTable* table, void* companion);
void GameSetStartAct(std::uint32_t act);
std::uint32_t GameGetStartAct();
std::uint32_t GameGetPlayerPosEnabled();
// Overrides the "PlayerPos" preference until the next server start.
void GameSetPlayerPosEnabled(std::uint32_t on);

// The game type new games get. The request's own byte is not trusted: a remote client
// must not choose a type that reads or writes the host's save files. Default: hosted.
void GameSetServerGameType(std::uint8_t type);
std::uint8_t GameGetServerGameType();

HSGAMEDATA GameNumberToHandle(std::uint16_t number);
SGAMEDATA* GameLockGame(HSGAMEDATA handle);
void GameUnlockGame(SGAMEDATA* game);
SGAMEDATA* GameLockClientGame(std::int32_t clientId);
SGAMEDATA* GameLockLocalGame();
void GameUnlockLocalGame();
Unit* GameFindLocalUnit(std::uint32_t unitType, std::uint32_t unitId);
// The collision bits at a subtile of the local game's act its players are in; false where the
// server holds no room there.
bool GameLocalCollisionAt(std::int32_t x, std::int32_t y, std::uint16_t* out);
std::uint32_t GameCountPlayers(std::uint16_t number);

// The game server's numbering and table, which the games' start and end in
// server/game/game_lifecycle.h use: GameTableStart reads the preferences and makes the
// number lock, GameTableStop undoes it and forgets the table.
void GameTableStart();
void GameTableStop();
bool GameTableReady();
GameTable* GameGetGameTable();
// A free game number, reserved until published; 0 when every number is taken.
std::uint16_t GameTakeNumber();
// Gives a reserved number its game.
void GamePublishNumber(std::uint16_t number, HSGAMEDATA handle);
// A game being freed gives back number 1 when it holds it.
void GameReleaseNumber(SGAMEDATA* game);

// The units of a game's hash, type 0-4, bucket id & 127.
Unit* GameFindUnit(SGAMEDATA* game, std::uint32_t unitType, std::uint32_t unitId);
