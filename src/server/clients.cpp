/*
 * Keeps the record of each client from its creation to its removal, and takes its character from
 * an uploaded image to a player unit in the game. A record hangs in three chains at once: by id
 * and by name in tables shared by all games, each with its own lock, and in its game's list. An id
 * lookup that succeeds keeps the id lock until ClientsReleaseIdTable, so the record stays in place
 * while it is used. A join passes through ClientsNewClient, ClientAddPlayerToGame and
 * GameSendGameStart; ClientsRemoveClient undoes it with save and leave hooks.
 */
#include "server/clients.h"

#include "model/stats/stat_ids.h"
#include "platform/fatal.h"
#include "server/act_rooms.h"
#include "server/client_join_leave.h"
#include "server/server_units.h"
#include "server/item_messages.h"
#include "server/party_records.h"

#include <algorithm>
#include <iterator>
#include <cstdlib>
#include <cstring>
#include <strings.h>

#include "model/players/player_data.h"
#include "model/skills/skill_list.h"
#include "model/stats/stat_list.h"
#include "model/units/unit.h"
#include "model/units/unit_position.h"
#include "levels/drlg/drlg_types.h"
#include "platform/byte_order.h"
#include "platform/sync.h"
#include "server/arena.h"
#include "server/game_flow_messages.h"
#include "server/message_blocks.h"
#include "server/server_env.h"
#include "server/command_hooks.h"
#include "server/stat_messages.h"
#include "util/names.h"
#include "util/transport/net_log.h"

namespace
{
// A hit in ClientsFindById holds idLock over the work on the record, not just over the chain.
// Where both tables change, one lock is released before the other is taken. The two function
// pointers are untouched by ClientsInitTables and ClientsFreeTables, so they can be installed
// before the tables exist and outlast them.
struct ClientTables
{
    bool ready = false;
    CRITICAL_SECTION idLock;
    CRITICAL_SECTION nameLock;
    GameClient* byId[CLIENT_TABLE_CHAINS] = {};
    GameClient* byName[CLIENT_TABLE_CHAINS] = {};
    std::uint32_t (*imageCrc)(const std::uint8_t*, std::uint32_t) = nullptr;
    PlayerLoaderFn loader = nullptr;
};
ClientTables sTables;

// The mask works as a modulo while CLIENT_TABLE_CHAINS is a power of two. The cast keeps a
// negative id from giving a negative index.
std::uint32_t sIdChain(std::int32_t id) { return static_cast<std::uint32_t>(id) & (CLIENT_TABLE_CHAINS - 1); }

// The hash ignores case as sSameName does; otherwise "Bob" and "BOB" could land in different
// chains and both pass as new. The copy is cut to the length a record can store.
std::uint32_t sNameChain(const char* name)
{
    char copy[CLIENT_NAME_SIZE] = {};
    std::memcpy(copy, name, strnlen(name, CLIENT_NAME_SIZE - 1));
    return StringHashNoCase(copy) & (CLIENT_TABLE_CHAINS - 1);
}

bool sSameName(const char* a, const char* b) { return strncasecmp(a, b, CLIENT_NAME_SIZE) == 0; }

// Copies at most size - 1 characters and terminates them; a null input gives an empty string. The
// size must be at least 1.
void sCopyText(char* out, const char* in, std::size_t size)
{
    std::size_t n = 0;
    while (in && n + 1 < size && in[n])
    {
        out[n] = in[n];
        ++n;
    }
    out[n] = 0;
}

// Walks the links rather than the records, so the head and a middle entry are cut out the same
// way. The member pointer chooses which of the three chains is followed. Returns null when the
// client is not on it.
GameClient* sUnlink(GameClient** head, GameClient* client, GameClient* GameClient::*link)
{
    for (GameClient** at = head; *at; at = &((*at)->*link))
        if (*at == client)
        {
            *at = client->*link;
            client->*link = nullptr;
            return client;
        }
    return nullptr;
}

// Stands in while no loader is installed and refuses each join; the branches differ in the reason
// they log. It makes no unit, so the output pointer stays as the caller set it.
std::uint32_t sStandInLoader(SGAMEDATA* game, GameClient* client, Unit**)
{
    if (game->gameType != GAME_TYPE_HOSTED_OWNER && game->gameType != GAME_TYPE_HOSTED)
    {
        NetLogLine("[PLAYER LOAD] no player loader reads save files here: %s", client->charName);
        return JOIN_ERROR_BAD_IMAGE;
    }
    if (!(client->recordFlags & CLIENT_FLAG_SAVE_COMPLETE))
    {
        NetLogLine("[PLAYER LOAD] %s: the character image is incomplete", client->charName);
        return JOIN_ERROR_BAD_IMAGE;
    }
    if (std::uint32_t code = ClientsCheckImageHeader(client, client->saveBuffer, client->saveSize))
        return code;
    NetLogLine("[PLAYER LOAD] %s: no player loader reads character images here", client->charName);
    return JOIN_ERROR_BAD_IMAGE;
}

} // namespace

void ClientsInitTables()
{
    // A repeated call finds the locks in place and just empties the chains. The records that hung
    // there are not freed.
    if (!sTables.ready)
    {
        InitializeCriticalSection(&sTables.idLock);
        InitializeCriticalSection(&sTables.nameLock);
    }
    std::memset(sTables.byId, 0, sizeof sTables.byId);
    std::memset(sTables.byName, 0, sizeof sTables.byName);
    sTables.ready = true;
}

void ClientsFreeTables()
{
    if (!sTables.ready)
        return;
    DeleteCriticalSection(&sTables.idLock);
    DeleteCriticalSection(&sTables.nameLock);
    std::memset(sTables.byId, 0, sizeof sTables.byId);
    std::memset(sTables.byName, 0, sizeof sTables.byName);
    sTables.ready = false;
}

bool ClientsTablesReady() { return sTables.ready; }

// On a hit this returns with idLock still held, and the caller must call ClientsReleaseIdTable
// when it is done with the record. On a miss, or before the tables are ready, no lock is held and
// no release may follow.
GameClient* ClientsFindById(std::int32_t id)
{
    if (!sTables.ready)
        return nullptr;
    EnterCriticalSection(&sTables.idLock);
    for (GameClient* c = sTables.byId[sIdChain(id)]; c; c = c->nextById)
        if (c->clientId == id)
            return c;
    LeaveCriticalSection(&sTables.idLock);
    return nullptr;
}

void ClientsReleaseIdTable() { LeaveCriticalSection(&sTables.idLock); }

int ClientsIsNewId(std::int32_t id, char* outName)
{
    GameClient* c = ClientsFindById(id);
    if (!c)
        return 1;
    // Copied before the lock is released, since the record may be gone afterwards. The output
    // needs room for CLIENT_NAME_SIZE bytes.
    if (outName)
        std::memcpy(outName, c->charName, CLIENT_NAME_SIZE);
    ClientsReleaseIdTable();
    return 0;
}

// Returns 1 when no client bears the name, letter case aside, and also before the tables are
// ready. Unlike the id lookup, it leaves no lock held.
int ClientsIsNewName(const char* name, char* outName)
{
    if (!sTables.ready)
        return 1;
    EnterCriticalSection(&sTables.nameLock);
    int result = 1;
    for (GameClient* c = sTables.byName[sNameChain(name)]; c; c = c->nextByName)
        if (sSameName(c->charName, name))
        {
            if (outName)
                std::memcpy(outName, c->charName, CLIENT_NAME_SIZE);
            result = 0;
            break;
        }
    LeaveCriticalSection(&sTables.nameLock);
    return result;
}

// Searches one game's list without a table lock, so a hit leaves nothing to release. A null game
// gives null.
GameClient* ClientsFindInGame(SGAMEDATA* game, std::int32_t id)
{
    for (GameClient* c = game ? game->clientList : nullptr; c; c = c->nextInGame)
        if (c->clientId == id)
            return c;
    return nullptr;
}

int ClientsIsInGame(SGAMEDATA* game, std::int32_t id) { return ClientsFindInGame(game, id) ? 1 : 0; }

int ClientsRoomHasClient(DungeonRoom* room, GameClient* client)
{
    if (!room || !room->clients || !client)
        return 0;
    for (std::uint32_t i = 0; i < room->clientCount; ++i)
        if (room->clients[i] == client)
            return 1;
    return 0;
}

GameClient* GameGetFirstClient(SGAMEDATA* game)
{
    MX_CHECK(game != nullptr);
    return game->clientList;
}

GameClient* ClientsGetNext(GameClient* client)
{
    MX_CHECK(client != nullptr);
    return client->nextInGame;
}

// Returns the result of the last call of fn, or 0 when no client was in the game; earlier results
// are lost.
int GameForEachInGameClient(SGAMEDATA* game, int (*fn)(SGAMEDATA*, GameClient*, void*), void* argument)
{
    int result = 0;
    for (GameClient* c = game->clientList; c;)
    {
        // Read before the call, so fn may remove the client it is given. It must not remove the
        // one that follows, which is already held here.
        GameClient* next = c->nextInGame;
        if (c->state == CLIENT_IN_GAME)
            result = fn(game, c, argument);
        c = next;
    }
    return result;
}

// Links a new record into all three chains, or returns null when the tables are not ready or the
// game is null or full. It does not look for duplicates; ClientsIsNewId and ClientsIsNewName
// answer that beforehand.
GameClient* ClientsNewClient(SGAMEDATA* game, std::int32_t id, std::uint8_t charClass, const char* name,
                             const char* account, std::uint32_t hostValue, std::uint8_t locale)
{
    if (!sTables.ready || !game || game->clientCount >= GAME_MAX_CLIENTS)
        return nullptr;
    auto* c = new GameClient{};
    c->clientId = id;
    // Lies ahead of the clock by the grace time until ClientsRecordPing sets it to the present.
    c->lastPacket = ServerNow() + ServerGetLimits().joinGraceMs;
    c->game = game;
    // The class from the character template needs the template tables, which nothing
    // here reads yet; the class byte is kept for it.
    c->charClass = charClass;
    if (game->arena && (game->arena->optionWord & ARENA_CLASS_FROM_TEMPLATE))
        c->classByte = charClass;
    sCopyText(c->charName, name, CLIENT_NAME_SIZE);
    sCopyText(c->accountName, account, CLIENT_NAME_SIZE);
    c->hostValue = hostValue;
    c->locale = locale;
    c->state = CLIENT_CREATED;
    // The player's type and id are placeholders until ClientAddPlayerToGame has accepted a unit.
    c->playerUnitType = 6;
    c->playerUnitId = 0xFFFFFFFF;
    c->recordedUnitType = 6;
    c->recordedUnitId = 0xFFFFFFFF;
    c->summonItem = 0xFFFFFFFF;
    for (ClientHotkey& h : c->hotkeys)
        h = {65535, 0, 0xFFFFFFFF};
    c->nextInGame = game->clientList;
    game->clientList = c;
    // The tables come after the fields are filled, because another thread can find the record as
    // soon as the lock is released.
    EnterCriticalSection(&sTables.idLock);
    GameClient*& idHead = sTables.byId[sIdChain(id)];
    c->nextById = idHead;
    idHead = c;
    LeaveCriticalSection(&sTables.idLock);
    EnterCriticalSection(&sTables.nameLock);
    // Hashed from the stored name, not from the argument. Removal computes the chain from charName
    // again, so the name must not change while the record is linked.
    GameClient*& nameHead = sTables.byName[sNameChain(c->charName)];
    c->nextByName = nameHead;
    nameHead = c;
    LeaveCriticalSection(&sTables.nameLock);
    ++game->clientCount;
    return c;
}

// The record must be out of all three chains by now, for nothing here unlinks it. The message
// blocks are reached through the record and so are freed before it.
static void sFreeClient(SGAMEDATA* game, GameClient* c)
{
    delete[] c->saveBuffer;
    SCmdFreeBlocks(c);
    delete c;
    if (game->clientCount > 0)
        --game->clientCount;
}

void ClientsRemoveClient(SGAMEDATA* game, std::int32_t id, int saveFlag)
{
    GameClient* c = ClientsFindInGame(game, id);
    if (!c)
        return;
    // Saving comes first, while the client still has its unit; ClientsSavePlayer saves nothing
    // once playerUnit is null.
    if (saveFlag)
        GameSaveOnLeave(game, c);
    if (sTables.ready)
    {
        EnterCriticalSection(&sTables.idLock);
        sUnlink(&sTables.byId[sIdChain(id)], c, &GameClient::nextById);
        LeaveCriticalSection(&sTables.idLock);
    }
    sUnlink(&game->clientList, c, &GameClient::nextInGame);
    if (sTables.ready)
    {
        EnterCriticalSection(&sTables.nameLock);
        sUnlink(&sTables.byName[sNameChain(c->charName)], c, &GameClient::nextByName);
        LeaveCriticalSection(&sTables.nameLock);
    }
    // A client whose join was refused has no unit, so it skips the notice to the others and the
    // leave hooks.
    if (c->playerUnit)
    {
        GameTellPlayerLeft(game, c);
        // Parties, pets, stores, trade and quests let go of the player through their hooks,
        // in the order the server's start installed them.
        ClientsRunLeaveHooks(game, c, c->playerUnit);
        SUnitRemoveUnit(game, c->playerUnit);
        c->playerUnit = nullptr;
    }
    // Rooms hold pointers to clients, as ClientsRoomHasClient shows, so this has to come before
    // the record is deleted.
    ClientsChangeRooms(game, c, nullptr);
    ++ServerGetCounters().clientsLeft;
    sFreeClient(game, c);
}

// ClientsRemoveClient has taken the leaver off the list before this call, so it gets no notice
// about itself.
void GameTellPlayerLeft(SGAMEDATA* game, GameClient* client)
{
    for (GameClient* other = game->clientList; other; other = other->nextInGame)
        if (other->state == CLIENT_IN_GAME)
            SCmdSendRosterRemovePlayer(other, client->playerUnitId);
}

// Drops the records alone: there is no save, no leave hook and no notice to others, and the player
// units are not removed. Use ClientsRemoveClient for a player who leaves a running game.
void ClientsFreeAll(SGAMEDATA* game)
{
    while (GameClient* c = game->clientList)
    {
        if (sTables.ready)
        {
            EnterCriticalSection(&sTables.idLock);
            sUnlink(&sTables.byId[sIdChain(c->clientId)], c, &GameClient::nextById);
            LeaveCriticalSection(&sTables.idLock);
            EnterCriticalSection(&sTables.nameLock);
            sUnlink(&sTables.byName[sNameChain(c->charName)], c, &GameClient::nextByName);
            LeaveCriticalSection(&sTables.nameLock);
        }
        game->clientList = c->nextInGame;
        sFreeClient(game, c);
    }
    game->clientCount = 0;
}

void ClientsSetState(GameClient* client, std::uint32_t state)
{
    MX_CHECK(client != nullptr);
    client->state = state;
}

std::uint8_t ClientsGetCharClass(GameClient* client)
{
    MX_CHECK(client != nullptr);
    return client->charClass;
}

const char* ClientsGetName(GameClient* client)
{
    MX_CHECK(client != nullptr);
    return client->charName;
}

void ClientsSetAct(GameClient* client, std::uint8_t act)
{
    MX_CHECK(client != nullptr && act < GAME_ACTS);
    client->act = act;
}

std::uint8_t ClientsGetAct(GameClient* client)
{
    MX_CHECK(client != nullptr);
    return client->act;
}

void ClientsMarkOwner(GameClient* client)
{
    MX_CHECK(client != nullptr);
    client->recordFlags |= CLIENT_FLAG_OWNER;
}

bool ClientsIsOwner(const GameClient* client)
{
    MX_CHECK(client != nullptr);
    return (client->recordFlags & CLIENT_FLAG_OWNER) != 0;
}

// Progress counts act steps across difficulties, 5 to a difficulty for an expansion character and
// 4 otherwise. Step 2 in difficulty 1 gives 1 * 5 + 2 = 7 for an expansion character and 6 for
// another.
void ClientsRaiseProgress(GameClient* client, std::uint32_t actStep, std::uint32_t difficulty)
{
    MX_CHECK(client != nullptr);
    const std::uint32_t perDifficulty = (client->flagWord & CLIENT_CHAR_EXPANSION) ? 5 : 4;
    const std::uint32_t progress = difficulty * perDifficulty + actStep;
    const std::uint32_t current = (client->flagWord >> 8) & 0x1F;
    // Bits 8 to 12 hold the progress and the other bits are kept. A lower value is ignored, so
    // progress does not go back, and one above 31 is ignored too because it would spill into the
    // bits above.
    if (progress >= current && progress <= 0x1F)
        client->flagWord = static_cast<std::uint16_t>((client->flagWord & ~0x1F00u) | (progress << 8));
}

// Returns 1 when this chunk completes the image, 0 when more is to come and -1 when it is refused.
// Chunks carry no offset and are appended as they arrive, so they must come in order.
int ClientsStoreSaveData(std::int32_t id, const std::uint8_t* data, std::uint32_t length, std::uint32_t total)
{
    // An upload is one image: its total lies between the header and the limit, every chunk
    // names the same total, and nothing arrives once it is complete.
    if (length == 0 || total < CHAR_SAVE_HEADER_SIZE || total > CHAR_SAVE_MAX)
        return -1;
    GameClient* c = ClientsFindById(id);
    if (!c)
        return -1;
    int result = -1;
    if (!(c->recordFlags & CLIENT_FLAG_SAVE_COMPLETE))
    {
        if (!c->saveBuffer)
        {
            c->saveBuffer = new std::uint8_t[total]();
            c->saveSize = total;
            c->saveReceived = 0;
        }
        // The subtraction cannot wrap, as saveReceived does not pass saveSize. With 600 of 1000
        // bytes received, a chunk of 400 completes the image and one of 401 is refused whole.
        if (c->saveSize == total && length <= c->saveSize - c->saveReceived)
        {
            std::memcpy(c->saveBuffer + c->saveReceived, data, length);
            c->saveReceived += length;
            result = 0;
            if (c->saveReceived == c->saveSize)
            {
                c->recordFlags |= CLIENT_FLAG_SAVE_COMPLETE;
                // Computed once over the finished image, with the id lock held; without a hook the
                // checksum is 0.
                c->imageChecksum = sTables.imageCrc ? sTables.imageCrc(c->saveBuffer, c->saveSize) : 0;
                result = 1;
            }
        }
    }
    ClientsReleaseIdTable();
    return result;
}

const std::uint8_t* ClientsGetSaveData(GameClient* client)
{
    MX_CHECK(client != nullptr);
    return client->saveBuffer;
}

std::uint32_t ClientsGetSaveDataSize(GameClient* client)
{
    MX_CHECK(client != nullptr);
    return client->saveSize;
}

// Resets receiving and sending together, since their counters would otherwise refer to a freed
// buffer. With the complete flag cleared, ClientsStoreSaveData accepts a new image from its first
// byte.
void ClientsFreeSaveData(GameClient* client)
{
    MX_CHECK(client != nullptr);
    delete[] client->saveBuffer;
    client->saveBuffer = nullptr;
    client->saveSize = client->saveReceived = client->chunkCountdown = client->sentOffset = 0;
    client->recordFlags &= static_cast<std::uint8_t>(~(CLIENT_FLAG_SENDING_FILE | CLIENT_FLAG_SAVE_COMPLETE));
}

void ClientsReplaceSaveData(GameClient* client, const std::uint8_t* image, std::uint32_t size)
{
    MX_CHECK(client != nullptr && size <= CHAR_SAVE_MAX);
    // The old buffer goes before the copy, so the image must not point into it. A size of 0 still
    // gets one byte, which keeps saveBuffer non-null.
    delete[] client->saveBuffer;
    client->saveBuffer = new std::uint8_t[size ? size : 1];
    std::memcpy(client->saveBuffer, image, size);
    client->saveSize = client->saveReceived = size;
}

// Sends nothing itself. Calling it during a transfer starts again from offset 0.
void ClientsStartCharFile(GameClient* client)
{
    MX_CHECK(client != nullptr);
    client->recordFlags |= CLIENT_FLAG_SENDING_FILE;
    client->chunkCountdown = 5;
    client->sentOffset = 0;
}

bool ClientsIsSendingCharFile(const GameClient* client)
{
    MX_CHECK(client != nullptr);
    return (client->recordFlags & CLIENT_FLAG_SENDING_FILE) != 0;
}

void ClientsSetImageCrcHook(std::uint32_t (*crc)(const std::uint8_t*, std::uint32_t)) { sTables.imageCrc = crc; }

void ClientsRecordPing(std::int32_t id, std::uint32_t tick, std::uint32_t half)
{
    GameClient* c = ClientsFindById(id);
    if (!c)
        return;
    const std::uint32_t now = ServerNow();
    // With now at 1050, tick 900 and half 50, the trip is 100. Unsigned arithmetic keeps the
    // difference right when the clock wraps.
    const std::uint32_t trip = now - (tick + half);
    if (ClientsIsInGame(c->game, id))
    {
        // In the game the samples go round the ring, a new one replacing the oldest; the mask
        // needs a ring size that is a power of two.
        c->pingRing[c->pingCount & (CLIENT_PING_RING - 1)] = trip;
        ++c->pingCount;
        const std::uint32_t n = c->pingCount < CLIENT_PING_RING ? c->pingCount : CLIENT_PING_RING;
        std::uint64_t sum = 0;
        for (std::uint32_t i = 0; i < n; ++i)
            sum += c->pingRing[i];
        c->pingAverage = sum / n;
    }
    else
    {
        // Before the game the average is a running mean: 40 over 3 samples and a trip of 80 give
        // (40 * 3 + 80) / 4 = 50. After ten samples it stands still, while the count goes on.
        if (c->pingCount < 10)
            c->pingAverage = (c->pingAverage * c->pingCount + trip) / (c->pingCount + 1);
        ++c->pingCount;
    }
    // The id lock from ClientsFindById is still held, so the record cannot leave the id table
    // while the answer is queued.
    SCmdSendPong(c);
    c->lastPacket = now;
    ClientsReleaseIdTable();
}

void ClientsNoteItemPickup(SGAMEDATA* game, GameClient* client)
{
    MX_CHECK(game != nullptr && client != nullptr);
    // A slot is free when it holds 0 or its stamp is at least CLIENT_STAMP_AGE frames old, so
    // slots free themselves with time. The first free one is taken; when all are busy the pickup
    // is not recorded.
    for (std::uint32_t& stamp : client->frameStamps)
        if (stamp == 0 || game->frameCount - stamp >= CLIENT_STAMP_AGE)
        {
            stamp = game->frameCount;
            return;
        }
}

// Uses the same test as ClientsNoteItemPickup. The two must change together, or a pickup could be
// allowed that finds no slot.
bool ClientsItemSlotsBusy(SGAMEDATA* game, GameClient* client)
{
    MX_CHECK(game != nullptr && client != nullptr);
    for (std::uint32_t stamp : client->frameStamps)
        if (stamp == 0 || game->frameCount - stamp >= CLIENT_STAMP_AGE)
            return false;
    return true;
}

void ClientsSetPlayerLoader(PlayerLoaderFn loader) { sTables.loader = loader; }

// Returns 0 for an acceptable header. The size test stands first because the later ones read fixed
// offsets, up to the class at byte 40. The first test that fails gives the logged reason, so
// version 91 is refused as unreadable whatever its size field says.
std::uint32_t ClientsCheckImageHeader(const GameClient* client, const std::uint8_t* image, std::uint32_t size)
{
    const char* why = nullptr;
    if (!image || size < CHAR_SAVE_HEADER_SIZE || size > CHAR_SAVE_MAX)
        why = "its size is outside the image limits";
    else if (ReadLe32(image) != CHAR_SAVE_MAGIC)
        why = "it has no image mark";
    else if (ReadLe32(image + 4) < 92 || ReadLe32(image + 4) > 96)
        why = "its version is not one this server reads";
    else if (ReadLe32(image + 8) != size)
        why = "its size field disagrees with the bytes received";
    else if (image[40] > 6)
        why = "its character class is out of range";
    else
    {
        char name[CLIENT_NAME_SIZE];
        // The name in the image may lack a terminator, so one is added before the comparison. Case
        // does not count: an image of "BOB" fits the client "bob".
        std::memcpy(name, image + 20, CLIENT_NAME_SIZE - 1);
        name[CLIENT_NAME_SIZE - 1] = 0;
        if (!sSameName(name, client->charName))
            why = "its character name is not the client's";
    }
    if (!why)
        return 0;
    NetLogLine("[PLAYER LOAD] %s: character image refused: %s", client->charName, why);
    return JOIN_ERROR_BAD_IMAGE;
}

namespace
{
void sSendSentStats(Unit* player)
{
    // The player is passed both as the unit whose stats are listed and as the receiver, which
    // reaches the callback through its void pointer.
    StatsForEachSentStat(player, player,
                         [](Unit* unit, std::int32_t stat, std::int32_t value, void* receiver) {
        PlrMsgSendStat(unit, stat, static_cast<std::uint32_t>(value), static_cast<Unit*>(receiver));
    });
}

// An empty hand is still sent, as skill 0 with UNIT_NO_ID for its owner.
void sSendActiveSkill(GameClient* client, Unit* player, std::uint8_t side, Skill* skill)
{
    SCmdSendSetActiveSkill(client, UNIT_PLAYER, player->unitId, side,
                           static_cast<std::uint16_t>(skill ? SkillsGetSkillId(skill) : 0),
                           skill ? SkillsGetOwnerIdChecked(skill) : UNIT_NO_ID);
}

// The player's own skills with their base levels: its client starts with the basic attack
// alone and learns the rest here. Skills an item grants reach it with the item's stats.
void sSendOwnSkills(GameClient* client, Unit* player)
{
    BaseSkillEntry entries[BASE_SKILL_LIST_MAX];
    std::uint32_t count = 0;
    // The walk ends when the array is full, so further skills are left out. Levels travel in one
    // byte: a level of 300 goes out as 255 instead of wrapping to 44.
    for (Skill* s = UnitsGetFirstSkill(player); s && count < BASE_SKILL_LIST_MAX; s = SkillsGetNextSkill(s))
        if (SkillsGetOwnerIdChecked(s) == SKILLS_OWN)
            entries[count++] = {static_cast<std::uint16_t>(SkillsGetSkillId(s)),
                                static_cast<std::uint8_t>(std::clamp(SkillsGetSkillLevel(player, s, 0), 0, 255))};
    if (count)
        SCmdSendBaseSkillList(client, player->unitId, entries, count);
}

// What a client needs of its own player before its act and rooms: the unit itself (the
// client makes its player of this alone, still unplaced), that it is the client's own, what it
// knows and carries, the skill in each hand and its status.
void sSendJoiningPlayer(SGAMEDATA* game, GameClient* client, Unit* player)
{
    // Passive skills' states and stats are not saved: they come back before the stats go out.
    if (const PlrMsgSkillHooks& skills = PlrMsgGetSkillHooks(); skills.applyPassiveStates)
        skills.applyPassiveStates(player);
    // Built from the unit, not from the client's record. A player without a stat list counts as
    // level 1.
    const RosterPlayer self{
        player->unitId,
        static_cast<std::uint8_t>(player->classId),
        UnitsGetPlayerName(player),
        static_cast<std::uint16_t>(player->stats ? StatsGetUnitStat(player, kStatLevel, 0) : 1),
        SUnitGetPartyId(player),
        0,
        1};
    // The add message comes before the others because they name the player by the unit id it
    // introduces.
    SCmdSendAddPlayer(client, self, static_cast<std::uint16_t>(UnitsGetX(player)),
                      static_cast<std::uint16_t>(UnitsGetY(player)));
    SCmdSendUnitRef(client, SCMD_PLAYER_ASSIGNED, 0, player->unitId);
    SCmdSendPlayerDataValue(client, UnitsGetPlayerPortalLevels(player));
    sSendSentStats(player);
    if (player->inventory)
        PlayerSendItemsToClient(player, client);
    sSendOwnSkills(client, player);
    SCmdSendSkillHotkeys(client);
    sSendActiveSkill(client, player, 1, UnitsGetLeftSkill(player));
    sSendActiveSkill(client, player, 0, UnitsGetRightSkill(player));
    PlrMsgSendPlayerState(game, client, player, 1);
}
} // namespace

// Returns 0 once the player is accepted, otherwise the join error. On an error playerUnit is null,
// so a later ClientsRemoveClient neither saves nor runs hooks for it; the client record itself
// stays.
std::uint32_t ClientAddPlayerToGame(GameClient* client, SGAMEDATA* game, int loadFlag)
{
    (void)loadFlag;
    // Stays set until ClientsPlaceInRoom has a position for the player.
    client->recordFlags |= CLIENT_FLAG_CACHED_PLAYER;
    // Tested before the loader runs, so this refusal has no unit to remove.
    if ((client->charClass == 5 || client->charClass == 6) && !game->expansion)
    {
        NetLogLine("[PLAYER CREATE]  ClientAddPlayerToGame()  Error Creating:%s  Error:%d=%s", client->charName,
                   24, "nError");
        client->playerUnit = nullptr;
        return JOIN_ERROR_EXPANSION_CHAR;
    }
    Unit* player = nullptr;
    const std::uint32_t code = (sTables.loader ? sTables.loader : sStandInLoader)(game, client, &player);
    if (code != 0 || !player)
    {
        NetLogLine("[PLAYER LOAD]  ClientAddPlayerToGame()  Error Loading:%s  Error:%d=%s", client->charName,
                   static_cast<int>(code), "nError");
        client->playerUnit = nullptr;
        // A loader that reports 0 but gives no unit must not look like success to the caller, so
        // the code is replaced.
        return code ? code : JOIN_ERROR_BAD_IMAGE;
    }
    const bool expansionChar = (client->flagWord & CLIENT_CHAR_EXPANSION) != 0;
    const bool hardcore = (client->flagWord & CLIENT_CHAR_HARDCORE) != 0;
    const bool hardcoreGame = game->arena && (game->arena->optionWord & ARENA_HARDCORE);
    // The first rule that fits decides the code. A dead hardcore character is refused as dead even
    // in a game that is not hardcore, since that test precedes the one for the wrong kind of game.
    // Without an arena the game counts as not hardcore.
    std::uint32_t refusal = 0;
    if (expansionChar && !game->expansion)
        refusal = JOIN_ERROR_EXPANSION_CHAR;
    else if (!expansionChar && game->expansion)
        refusal = JOIN_ERROR_CLASSIC_IN_EXPANSION;
    else if (!hardcore && hardcoreGame)
        refusal = JOIN_ERROR_NOT_HARDCORE;
    else if (hardcore && (client->flagWord & CLIENT_CHAR_DEAD))
        refusal = JOIN_ERROR_DEAD_HARDCORE;
    else if (hardcore && !hardcoreGame)
        refusal = JOIN_ERROR_HARDCORE_ONLY_THERE;
    if (refusal)
    {
        // The loader's unit is in the game's hash already; a refused join leaves nothing.
        SUnitRemoveUnit(game, player);
        client->playerUnit = nullptr;
        return refusal;
    }
    // The unit is attached to the client after all refusals are past; from here on saving and
    // leaving act on it.
    client->playerUnit = player;
    client->playerUnitType = 0;
    client->playerUnitId = player->unitId;
    if (game->arena)
        ArenaCreatePlayerRecord(game, player);
    sSendJoiningPlayer(game, client, player);
    return 0;
}

// The client is left at CLIENT_JOINED, so loops that look for CLIENT_IN_GAME, such as
// GameForEachInGameClient, still pass it over.
void GameSendGameStart(SGAMEDATA* game, GameClient* client)
{
    SCmdSendGameFlags(game, client);
    SCmdQueueByteMessage(client, SCMD_GAME_LOADING);
    ClientsSetState(client, CLIENT_JOINED);
}

void ClientsPickNearPlayers(GameClient* client, std::uint32_t count)
{
    // Cleared first, so a client without a unit or a room ends with an empty list instead of an
    // old one.
    client->positionCount = 0;
    Unit* own = client->playerUnit;
    auto* room = static_cast<DungeonRoom*>(client->currentRoom);
    if (!own || !room)
        return;
    struct Candidate
    {
        std::int32_t distance;
        Unit* unit;
    };
    // Four times the entries that can be kept. Once it is full the search stops, so a nearer
    // player met later is not considered.
    Candidate found[CLIENT_POSITION_ENTRIES * 4];
    std::uint32_t n = 0;
    const std::int32_t ox = UnitsGetX(own), oy = UnitsGetY(own);
    // Distance is the sum of both axes, not a straight line: 3 across and 4 down count as 7.
    for (std::uint32_t i = 0; i < room->nearCount; ++i)
        for (Unit* u = room->nearRooms[i]->units; u && n < std::size(found); u = u->nextInRoom)
            if (u->unitType == UNIT_PLAYER && u != own)
                found[n++] = {std::abs(UnitsGetX(u) - ox) + std::abs(UnitsGetY(u) - oy), u};
    // The stable sort keeps players at equal distance in the order the rooms gave them.
    std::stable_sort(found, found + n,
                     [](const Candidate& a, const Candidate& b) { return a.distance < b.distance; });
    // The requested count is cut to the players found and to the room in the client's array.
    count = std::min({count, n, static_cast<std::uint32_t>(CLIENT_POSITION_ENTRIES)});
    for (std::uint32_t i = 0; i < count; ++i)
        client->positions[i] = {UNIT_PLAYER, found[i].unit->unitId,
                                static_cast<std::uint16_t>(UnitsGetX(found[i].unit)),
                                static_cast<std::uint16_t>(UnitsGetY(found[i].unit))};
    client->positionCount = count;
}
