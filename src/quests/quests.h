// The quests of a game on the server: 41 records (the quest table's 37 rows and the four
// town introduction records) and one control block, made with the game and freed with it;
// the events the rest of the server reports to them, the messages they send, their timers,
// and the operations every quest shares. All of it runs on the game's frame, under its lock.
#pragma once

#include <cstdint>

#include "tables/quest_record.h"
#include "tables/seed.h"

struct SGAMEDATA;
struct Unit;
struct GameClient;
struct DungeonRoom;
struct TextList;
struct GameQuestRecord;

inline constexpr int QUEST_TABLE_ROWS = 37;
inline constexpr int QUEST_INTRO_ROWS = 4;
inline constexpr int QUEST_RECORDS = QUEST_TABLE_ROWS + QUEST_INTRO_ROWS;
inline constexpr std::int32_t QUEST_LAST_ID = QUEST_RECORDS - 1; // 40
inline constexpr int QUEST_EVENT_SLOTS = 15;
inline constexpr int QUEST_PLAYER_LIST_MAX = 32;
inline constexpr std::uint32_t QUEST_SEED_HIGH = 666;
inline constexpr std::uint32_t QUEST_MARK_BITS = (1u << 24) | (1u << 25); // units a quest made

// Flags of a quest's 16 that the framework reads or writes itself.
enum QuestFlag : unsigned
{
    QFLAG_DONE = 0,
    QFLAG_REWARD_WAITING = 1,
    QFLAG_TOOK_PART = 13,
    QFLAG_DONE_WITHOUT = 14,
    QFLAG_DONE_EARLIER = 15,
};

enum QuestStatusCode : std::uint8_t
{
    QSTATUS_NONE = 0,
    QSTATUS_FINISHED = 12,
    QSTATUS_FINISHED_HERE = 13,
};

enum QuestEventId : std::uint32_t
{
    QEVENT_NPC_TALK = 0,
    QEVENT_NPC_TALK_END = 2,
    QEVENT_LEVEL_CHANGED = 3,
    QEVENT_ITEM_ACQUIRED = 4,
    QEVENT_ITEM_DROPPED = 5,
    QEVENT_MONSTER_KILLED = 8,
    QEVENT_ITEM_LEAVES = 9,
    QEVENT_PLAYER_LEAVES = 10,
    QEVENT_NPC_MESSAGE = 11,
    QEVENT_FIRST_PLAYER = 13,
    QEVENT_PLAYER_ENTERS = 14,
};

struct QuestEventArgs
{
    SGAMEDATA* game;
    std::uint32_t eventId;
    Unit* unit;
    Unit* player;
    std::uintptr_t extra1; // old level id, the text list or the NPC class id, by event
    std::uint32_t extra2;  // new level id or message id
    std::uint32_t actCounts[5];
};

struct QuestPlayerList
{
    std::uint32_t ids[QUEST_PLAYER_LIST_MAX];
    std::uint16_t count;
};

struct NpcMessageEntry
{
    std::uint32_t npcClass;
    std::uint16_t stringId;
    std::uint32_t kind;
};
struct NpcMessageSet
{
    NpcMessageEntry entries[16];
    std::uint32_t count;
};

using QuestEventFn = void (*)(GameQuestRecord* record, QuestEventArgs* args);
using QuestStatusFn = std::uint8_t (*)(GameQuestRecord* record, Unit* player, QuestRecord* gameFlags,
                                       QuestRecord* playerFlags, std::uint8_t* outStatus);
using QuestNpcSignalFn = std::uint8_t (*)(GameQuestRecord* record, std::int32_t npcClass, Unit* player,
                                          QuestRecord* playerFlags, Unit* npc);
using QuestStartUpFn = std::uint8_t (*)(GameQuestRecord* record);
using QuestTimerFn = std::uint8_t (*)(SGAMEDATA* game, GameQuestRecord* record);
using QuestPrivateFreeFn = void (*)(void* data);

struct GameQuestRecord
{
    std::uint32_t questId;
    SGAMEDATA* game;
    std::uint8_t act;
    std::uint8_t active;
    std::uint8_t attachedEventsEnabled;
    std::uint8_t status;
    std::uint8_t state;
    std::uint8_t finalState;
    std::uint32_t nextQuestId;
    std::uint8_t statusDetail;
    void* privateData;
    QuestPrivateFreeFn freePrivate; // how the private data goes back (null: operator delete[] of bytes)
    QuestPlayerList players;
    QuestEventFn events[QUEST_EVENT_SLOTS];
    const NpcMessageSet* npcMessages;
    std::int32_t flagIndex;
    std::int32_t secondFlagIndex;
    QuestStatusFn statusFn;
    QuestNpcSignalFn npcSignalFn;
    QuestStartUpFn startUpFn;
    std::int16_t progressValue; // the value quests with flag index 1 or 36 report with their state
    GameQuestRecord* next;
};

using QuestSetUpFn = void (*)(GameQuestRecord* record);

struct QuestInitRow
{
    QuestSetUpFn setUp;
    std::uint32_t act;
    std::uint32_t keep;
    std::uint32_t questId;
    std::uint32_t tableFlagIndex;
};
struct QuestIntroRow
{
    QuestSetUpFn setUp;
    std::uint32_t act;
};
const QuestInitRow* QuestsGetInitTable();   // QUEST_TABLE_ROWS rows
const QuestIntroRow* QuestsGetIntroTable(); // QUEST_INTRO_ROWS rows

struct QuestTimer
{
    QuestTimerFn callback;
    GameQuestRecord* record;
    std::uint32_t dueTick;
    std::uint32_t interval;
    QuestTimer* next;
};

// A talk's offers: the string ids the server sent a player for an NPC while they talk, the
// only ones that player may report as heard of that NPC.
inline constexpr int QUEST_TALK_OFFERS = 16;
struct QuestTalkOffer
{
    std::uint32_t playerId, npcId;
    std::uint16_t ids[8];
    std::uint8_t count;
};

struct QuestAttachment
{
    GameQuestRecord* record;
    QuestAttachment* next;
};

struct QuestControlBlock
{
    GameQuestRecord* firstRecord;
    std::uint32_t timersRunning;
    std::uint32_t setUp;
    QuestRecord* gameFlags;
    QuestTimer* timers;
    std::uint32_t tick;
    Seed seed;
    std::uint8_t eventNotifyCode;
    // Ours beyond the record: the talks' offers, attachment nodes (freed with the game, since
    // a unit's removal does not tell us), the act movie marks of the players.
    QuestTalkOffer offers[QUEST_TALK_OFFERS];
    struct QuestNodeBlock* nodeBlocks;
    QuestAttachment* freeNodes;
    std::uint32_t movieMarks[64]; // player unit ids whose act movie was played
    std::uint32_t movieMarkCount;
    std::uint32_t faults; // consistency faults met in this game (each dropped its event)
};

// ---- records, table, flags and seed ----
void QuestsCreateGameQuests(SGAMEDATA* game);
void QuestsFreeGameQuests(SGAMEDATA* game);
QuestControlBlock* QuestsGetControl(SGAMEDATA* game);
GameQuestRecord* QuestsGetQuestRecord(SGAMEDATA* game, std::int32_t questId);
std::uint8_t QuestsIsQuestActive(SGAMEDATA* game, std::int32_t questId);
void QuestsSetState(GameQuestRecord* record, std::uint8_t state);
using QuestPlayerFn = int (*)(SGAMEDATA* game, Unit* player, void* arg);
void QuestsSetStatus(GameQuestRecord* record, std::uint8_t status, void* arg, QuestPlayerFn fn, int broadcast);
void QuestsSetGameFlag(SGAMEDATA* game, std::int32_t flagIndex, unsigned flag);
int QuestsTestGameFlag(SGAMEDATA* game, std::int32_t flagIndex, unsigned flag);
Seed* QuestsGetSeed(SGAMEDATA* game);
// The player's quest-flag record of the game's difficulty, or null.
QuestRecord* QuestsGetPlayerFlags(SGAMEDATA* game, Unit* player);
int QuestsTestPlayerFlag(SGAMEDATA* game, Unit* player, std::int32_t flagIndex, unsigned flag);
void QuestsSetPlayerFlag(SGAMEDATA* game, Unit* player, std::int32_t flagIndex, unsigned flag);
void QuestsClearPlayerFlag(SGAMEDATA* game, Unit* player, std::int32_t flagIndex, unsigned flag);
// A consistency check that data (never a client) can fail: logged with the place, counted on
// the game, and the caller drops what it was doing. The process goes on.
void QuestsFault(SGAMEDATA* game, const char* what);
std::uint32_t QuestsGetFaultCount();
// Each act of a player's level, 0-4, or -1 without a room or level.
std::int32_t QuestsGetUnitAct(Unit* unit);
std::int32_t QuestsGetUnitLevel(Unit* unit);

// ---- events and attachments ----
void QuestsSendNpcTalkStart(GameClient* client, Unit* player, Unit* npc, TextList* texts);
void QuestsSendNpcTalkEnd(SGAMEDATA* game, Unit* player, Unit* npc);
void QuestsSendLevelChanged(SGAMEDATA* game, std::int32_t oldLevel, std::int32_t newLevel, Unit* player);
void QuestsSendItemAcquired(SGAMEDATA* game, Unit* player, Unit* item);
void QuestsSendItemDropped(SGAMEDATA* game, Unit* player, Unit* item);
void QuestsSendMonsterKilled(SGAMEDATA* game, Unit* monster, Unit* killer);
void QuestsSendInventoryItems(SGAMEDATA* game, Unit* player);
void QuestsSendMonsterCommand(SGAMEDATA* game, Unit* player, std::uint32_t npcId, std::uint32_t messageId);
void QuestsPlayerEntersGame(SGAMEDATA* game, Unit* player, int newCharacter);
int QuestsAttachUnit(SGAMEDATA* game, Unit* unit, std::int32_t questId);
void QuestsAttachUnitByLevel(SGAMEDATA* game, Unit* unit, DungeonRoom* room, int report);
void QuestsFreeUnitAttachments(SGAMEDATA* game, QuestAttachment* first);
void QuestsDispatchToAll(QuestEventArgs* args, int actFilter);
void QuestsDispatchToAttached(QuestEventArgs* args, int forced);
// The hooks three quests run on a unit before it is attached (object 61 for quest 4, monster 229
// for quest 8, monster 250 for quest 12); their Parts fill them.
using QuestAttachHookFn = void (*)(SGAMEDATA* game, GameQuestRecord* record, Unit* unit);
struct QuestAttachHooks
{
    QuestAttachHookFn quest4Object61, quest8Monster229, quest12Monster250;
};
void QuestsSetAttachHooks(const QuestAttachHooks* hooks);

// ---- messages ----
std::uint8_t QuestsDefaultStatus(GameQuestRecord* record, std::uint8_t* outStatus, const QuestRecord* playerFlags);
void QuestsSendStatus(SGAMEDATA* game, Unit* player, std::int32_t questId);
void QuestsSendStatusDetail2(Unit* player, std::int32_t questId);
void QuestsSendStateMessage(Unit* player, std::int32_t questId, std::uint8_t detail, std::uint8_t status);
void QuestsSendStatusDone(Unit* player, std::int32_t questId, std::int32_t act);
void QuestsSendQuestFlags(SGAMEDATA* game, Unit* player);
void QuestsSendGameQuestFlags(SGAMEDATA* game, GameClient* client);
void QuestsSendQuestInfo(SGAMEDATA* game, Unit* player);
void QuestsSetEventNotify(SGAMEDATA* game, std::uint8_t code);
int QuestsSendEventNotify(SGAMEDATA* game, Unit* player);
void QuestsSendOverheadText(Unit* player, Unit* object, std::uint16_t stringId);
void QuestsSendNpcInfo(SGAMEDATA* game, Unit* player, std::int32_t actIndex);
void QuestsSendEventStateArray(SGAMEDATA* game, Unit* player);
void QuestsSendPlayMovie(Unit* player, std::uint8_t movie);
// The town NPC classes of an act index (none for 3 and above 4).
int QuestsGetTownNpcs(std::int32_t actIndex, const std::uint32_t** classes);
GameClient* QuestsClientOf(Unit* player);

// ---- timers ----
QuestTimer* QuestsAddTimer(GameQuestRecord* record, QuestTimerFn callback, std::uint32_t interval);
void QuestsRunTimers(SGAMEDATA* game);

// ---- NPC talk, objects, items, monsters, portals and warps ----
void QuestsAddNpcMessages(GameQuestRecord* record, TextList* texts, std::int32_t npcClass, int setIndex);
void QuestsSendNpcMessages(SGAMEDATA* game, Unit* player, Unit* npc);
// What the NPC says to a player who starts a talk: the offers of every quest of the player's
// act, at most 8, written newest first as the packed list has them; their count.
int QuestsCollectNpcTalk(SGAMEDATA* game, Unit* player, Unit* npc, std::uint8_t kinds[8], std::uint16_t ids[8]);
std::uint8_t QuestsNpcHasMessage(SGAMEDATA* game, Unit* player, Unit* npc);
void QuestsNpcTalk(SGAMEDATA* game, Unit* player, Unit* npc);
void QuestsIntroduceActNpcs(SGAMEDATA* game, Unit* player, std::int32_t actIndex);
void QuestsIntroduceNpcs(SGAMEDATA* game, Unit* player, const std::uint32_t* classes, int count);
void QuestsOnActExitObject(SGAMEDATA* game, Unit* player, std::int32_t level, Unit* object);
void QuestsUseItem(SGAMEDATA* game, Unit* player, std::uint32_t itemId);
void QuestsOperateObject(SGAMEDATA* game, Unit* object);
// The opening that quest objects' operate functions share: 1 when it opened (mode 0 only).
int QuestsOpenObject(SGAMEDATA* game, Unit* object);
int QuestsOnLevelWarp(SGAMEDATA* game, Unit* player, std::int32_t fromLevel, std::int32_t toLevel);
int QuestsOnPortalPartner(SGAMEDATA* game, std::int32_t* point, std::int32_t levelId, DungeonRoom** outRoom);
// The 0x31 claim: 1 when the player talks to that NPC, within talk distance, and the string is
// one the server offered it in this talk. The refused ones are counted.
int QuestsCheckMessageClaim(SGAMEDATA* game, Unit* player, std::uint32_t npcId, std::uint16_t messageId);
std::uint32_t QuestsGetRefusedClaims();
void QuestsRememberOffers(SGAMEDATA* game, Unit* player, Unit* npc, const std::uint16_t* ids, int count);
void QuestsForgetOffers(SGAMEDATA* game, Unit* player, Unit* npc);

// ---- player lists, items, free spots and spawns ----
void QuestsPlayerListAdd(QuestPlayerList* list, std::uint32_t id);
int QuestsPlayerListRemove(QuestPlayerList* list, std::uint32_t id);
int QuestsPlayerListHas(const QuestPlayerList* list, std::uint32_t id);
int QuestsRecordHasPlayer(const GameQuestRecord* record, std::uint32_t id);
void QuestsPlayerListClear(QuestPlayerList* list);
void QuestsRemoveEventPlayer(GameQuestRecord* record, QuestEventArgs* args);
void QuestsRemoveDonePlayer(GameQuestRecord* record, QuestEventArgs* args);
void QuestsMarkPlayers(SGAMEDATA* game, QuestPlayerList* list, std::int32_t flagIndex, std::uint16_t sound);
void QuestsRemovePlayerItem(SGAMEDATA* game, Unit* player, std::uint32_t itemCode);
Unit* QuestsGivePlayerItem(SGAMEDATA* game, Unit* player, std::uint32_t itemCode, std::int32_t itemLevel,
                           std::int32_t quality, int dropWhenFull);
int QuestsFindFreeSpot(DungeonRoom* room, std::int32_t* x, std::int32_t* y, std::int32_t size, std::uint16_t mask,
                       DungeonRoom** outRoom, std::int32_t radius);
Unit* QuestsSpawnMonsterNear(SGAMEDATA* game, std::int32_t x, std::int32_t y, DungeonRoom* room, int mark,
                             std::int32_t monsterClass);
// One monster of an index of the combined index space by kind, at a point of the unit's room or
// of a near room that holds it; null without such a room.
Unit* QuestsSpawnRoomMonster(SGAMEDATA* game, Unit* unit, std::int32_t x, std::int32_t y, std::int32_t kind,
                             std::int32_t index);
int QuestsRoomHoldsPoint(const DungeonRoom* room, std::int32_t x, std::int32_t y);
// The room that holds the point: the room itself, else the first of its near rooms; null none.
DungeonRoom* QuestsRoomHolding(DungeonRoom* room, std::int32_t x, std::int32_t y);
// A quest finished in this game: state 5, its start-up callback, the finished-here status.
void QuestsFinishHere(GameQuestRecord* r);
// Four characters, the last usually a blank: "hdm " as the 32-bit code items carry.
constexpr std::uint32_t QuestsItemCode(const char (&c)[5])
{
    return static_cast<std::uint32_t>(static_cast<std::uint8_t>(c[0])) |
           static_cast<std::uint32_t>(static_cast<std::uint8_t>(c[1])) << 8 |
           static_cast<std::uint32_t>(static_cast<std::uint8_t>(c[2])) << 16 |
           static_cast<std::uint32_t>(static_cast<std::uint8_t>(c[3])) << 24;
}

// ---- the trace of a hosted game: one line per event, state change, timer, flag, spawn, portal ----
void QuestsSetTraceFile(const char* path); // null closes it
bool QuestsTraceOn();
void QuestsTrace(const char* format, ...) __attribute__((format(printf, 1, 2)));
