// Client records: one per connected player of a game, kept in the game's list and
// in two server-wide tables found by client id and by character name.
#pragma once

#include <cstdint>

#include "server/game_table.h"

struct SCmdOutputBlock;
struct DungeonRoom;

inline constexpr int CLIENT_NAME_SIZE = 16;
inline constexpr int CLIENT_ACCOUNT_SIZE = 16 + 34;
inline constexpr int CLIENT_HOTKEYS = 16;
inline constexpr int CLIENT_POSITION_ENTRIES = 55;
inline constexpr int CLIENT_FRAME_STAMPS = 5;
inline constexpr int CLIENT_PING_RING = 16;
inline constexpr int CLIENT_TABLE_CHAINS = 256;
inline constexpr std::uint32_t CLIENT_STAMP_AGE = 2251;
inline constexpr std::uint32_t CHAR_SAVE_MAX = 8192; // an image is at most this size

enum ClientState : std::uint32_t
{
    CLIENT_CREATED = 0,
    CLIENT_JOINED = 1,
    CLIENT_ACT_STARTED = 2,
    CLIENT_PLACED = 3,
    CLIENT_IN_GAME = 4,
    CLIENT_CHANGING_ACT = 5,
};

// Record flags.
inline constexpr std::uint8_t CLIENT_FLAG_CACHED_PLAYER = 1;
inline constexpr std::uint8_t CLIENT_FLAG_RECORDED_UNIT = 2;
inline constexpr std::uint8_t CLIENT_FLAG_SAVE_COMPLETE = 8;
inline constexpr std::uint8_t CLIENT_FLAG_SENDING_FILE = 16;
inline constexpr std::uint8_t CLIENT_FLAG_OWNER = 32;

// Flag word bits.
inline constexpr std::uint16_t CLIENT_CHAR_HARDCORE = 4;
inline constexpr std::uint16_t CLIENT_CHAR_DEAD = 8;
inline constexpr std::uint16_t CLIENT_CHAR_EXPANSION = 32;

struct ClientHotkey
{
    std::uint16_t skill; // 65535 none
    std::uint8_t side;
    std::uint32_t itemId; // all ones none
};

struct ClientPosition
{
    std::uint8_t unitType;
    std::uint32_t unitId;
    std::uint16_t x;
    std::uint16_t y;
};

struct GameClient
{
    std::int32_t clientId;
    std::uint32_t state;
    std::uint8_t charClass;
    std::uint16_t flagWord;
    std::uint8_t classByte;
    char charName[CLIENT_NAME_SIZE];
    char accountName[CLIENT_ACCOUNT_SIZE];
    std::uint32_t hostValue;
    std::uint32_t saveSummaryValue;
    std::uint8_t saveSummary[34];
    std::uint32_t playerUnitType;
    std::uint32_t playerUnitId;
    Unit* playerUnit;
    std::uint8_t* saveBuffer;
    std::uint32_t saveSize;
    std::uint32_t saveReceived; // bytes of an upload so far
    std::uint32_t chunkCountdown;
    std::uint32_t sentOffset;
    std::uint32_t imageChecksum;
    std::uint32_t recordedUnitType;
    std::uint32_t recordedUnitId;
    SGAMEDATA* game;
    std::uint8_t act;
    std::uint32_t framesSinceState;
    void* currentRoom;
    SCmdOutputBlock* firstBlock;
    SCmdOutputBlock* lastBlock;
    SCmdOutputBlock* freeBlocks;
    std::uint32_t queuedBlocks; // length of the queue, for the output bound
    std::uint32_t sendFailures;
    ClientPosition positions[CLIENT_POSITION_ENTRIES];
    std::uint32_t positionCount;
    std::uint32_t frameStamps[CLIENT_FRAME_STAMPS];
    std::uint8_t recordFlags;
    std::uint32_t lastPacket;
    ClientHotkey hotkeys[CLIENT_HOTKEYS];
    std::uint8_t weaponSwitch;
    std::uint16_t saveWord;
    std::uint32_t saveDword;
    char saveText[16];
    std::uint8_t saveBytes[3];
    std::uint32_t summonItem;
    std::uint32_t saveValue;
    std::uint8_t statusCache[28];
    GameClient* nextInGame;
    GameClient* nextById;
    GameClient* nextByName;
    std::uint32_t pingRing[CLIENT_PING_RING];
    std::uint64_t pingAverage;
    std::uint32_t pingCount;
    std::uint32_t connectionLost;
    std::uint32_t lostExperience;
    std::uint8_t locale;
    std::uint8_t dropPending; // set where the client must go but the game lock is the caller's
};

void ClientsInitTables();
void ClientsFreeTables();
bool ClientsTablesReady();
// With the id table's lock held (release with ClientsReleaseIdTable), or null, released.
GameClient* ClientsFindById(std::int32_t id);
void ClientsReleaseIdTable();
int ClientsIsNewId(std::int32_t id, char* outName);
int ClientsIsNewName(const char* name, char* outName);
GameClient* ClientsFindInGame(SGAMEDATA* game, std::int32_t id);
int ClientsIsInGame(SGAMEDATA* game, std::int32_t id);
// Whether the client is among those that see the room.
int ClientsRoomHasClient(DungeonRoom* room, GameClient* client);
GameClient* GameGetFirstClient(SGAMEDATA* game);
GameClient* ClientsGetNext(GameClient* client);
int GameForEachInGameClient(SGAMEDATA* game, int (*fn)(SGAMEDATA*, GameClient*, void*), void* argument);

GameClient* ClientsNewClient(SGAMEDATA* game, std::int32_t id, std::uint8_t charClass, const char* name,
                             const char* account, std::uint32_t hostValue, std::uint8_t locale);
void ClientsRemoveClient(SGAMEDATA* game, std::int32_t id, int saveFlag);
void ClientsFreeAll(SGAMEDATA* game);
// Every in-game client hears that the client's player left the roster.
void GameTellPlayerLeft(SGAMEDATA* game, GameClient* client);

void ClientsSetState(GameClient* client, std::uint32_t state);
std::uint8_t ClientsGetCharClass(GameClient* client);
const char* ClientsGetName(GameClient* client);
void ClientsSetAct(GameClient* client, std::uint8_t act);
std::uint8_t ClientsGetAct(GameClient* client);
void ClientsMarkOwner(GameClient* client);
bool ClientsIsOwner(const GameClient* client);
void ClientsRaiseProgress(GameClient* client, std::uint32_t actStep, std::uint32_t difficulty);

// One received chunk of the character image: 1 when the image is complete with it,
// 0 when it was stored and more must come, -1 when it was refused.
int ClientsStoreSaveData(std::int32_t id, const std::uint8_t* data, std::uint32_t length, std::uint32_t total);
const std::uint8_t* ClientsGetSaveData(GameClient* client);
std::uint32_t ClientsGetSaveDataSize(GameClient* client);
void ClientsFreeSaveData(GameClient* client);
void ClientsReplaceSaveData(GameClient* client, const std::uint8_t* image, std::uint32_t size);
void ClientsStartCharFile(GameClient* client);
bool ClientsIsSendingCharFile(const GameClient* client);
// The checksum of a completed image comes from the save code, which installs it.
void ClientsSetImageCrcHook(std::uint32_t (*crc)(const std::uint8_t* image, std::uint32_t size));

void ClientsRecordPing(std::int32_t id, std::uint32_t tick, std::uint32_t half);

void ClientsNoteItemPickup(SGAMEDATA* game, GameClient* client);
// Fills the client's position list with up to count other players of its rooms, nearest to
// its own player first (city-block distance; ties keep room order).
void ClientsPickNearPlayers(GameClient* client, std::uint32_t count);
bool ClientsItemSlotsBusy(SGAMEDATA* game, GameClient* client);

// Join refusals; load errors come from the player loader.
inline constexpr std::uint32_t JOIN_ERROR_BAD_GAME = 6;
inline constexpr std::uint32_t JOIN_ERROR_BAD_IMAGE = 9;
inline constexpr std::uint32_t JOIN_ERROR_GAME_FULL = 15;
inline constexpr std::uint32_t JOIN_ERROR_VERSION = 16;
inline constexpr std::uint32_t JOIN_ERROR_NOT_HARDCORE = 19;
inline constexpr std::uint32_t JOIN_ERROR_HARDCORE_ONLY_THERE = 20;
inline constexpr std::uint32_t JOIN_ERROR_DEAD_HARDCORE = 21;
inline constexpr std::uint32_t JOIN_ERROR_CLASSIC_IN_EXPANSION = 23;
inline constexpr std::uint32_t JOIN_ERROR_EXPANSION_CHAR = 24;

// The player loader of the save code: 0 with the player unit, or a join error code.
using PlayerLoaderFn = std::uint32_t (*)(SGAMEDATA* game, GameClient* client, Unit** outPlayer);
// Null puts back the stand-in (the core without the player code, as its tests run it), which
// checks what it can of an uploaded image's header and then refuses it.
void ClientsSetPlayerLoader(PlayerLoaderFn loader);
// The stand-in's header checks, apart so they can be tested: 0 or JOIN_ERROR_BAD_IMAGE.
std::uint32_t ClientsCheckImageHeader(const GameClient* client, const std::uint8_t* image, std::uint32_t size);
inline constexpr std::uint32_t CHAR_SAVE_HEADER_SIZE = 335;
inline constexpr std::uint32_t CHAR_SAVE_MAGIC = 0xAA55AA55;

std::uint32_t ClientAddPlayerToGame(GameClient* client, SGAMEDATA* game, int loadFlag);
void GameSendGameStart(SGAMEDATA* game, GameClient* client);
