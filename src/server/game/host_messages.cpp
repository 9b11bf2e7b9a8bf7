/*
 * Takes packets that start with a client id, checks them, and turns them into changes to the
 * single game numbered 1. A client moves through states: a create or join request makes its
 * record, save chunks may then upload a character, player-ready adds and places the player, and
 * leave saves and removes it. Handlers lock the game before they touch its clients and unlock it
 * on each way out. Refusals raise a shared counter, which the entry point compares to tell a
 * refused system message from a taken one. Game commands take a separate way in and go to the
 * player's unit.
 */
#include "server/game/host_messages.h"

#include <cstring>
#include <string_view>
#include <strings.h>

#include "model/units/unit.h"
#include "platform/byte_order.h"
#include "proto/chat_fields.h"
#include "proto/command_fields.h"
#include "server/act_rooms.h"
#include "server/arena.h"
#include "server/client_join_leave.h"
#include "server/unit_messages.h"
#include "server/clients.h"
#include "server/game_flow_messages.h"
#include "server/game_table.h"
#include "server/message_blocks.h"
#include "server/server_env.h"
#include "server/game/server_frame.h"
#include "server/game/game_lifecycle.h"
#include "server/game/player_entry.h"
#include "server/players/client_commands.h"
#include "util/transport/net_log.h"

namespace
{
// A fixed 16-byte name field: copied only when its terminator lies inside it.
bool sNameField(const ProtoName<16>& field, char* out)
{
    // On failure out is left untouched. On success all 16 bytes are copied, so out must have room
    // for 16 and may hold leftover bytes after the terminator.
    if (!CCmdHasTerminator(reinterpret_cast<const std::uint8_t*>(field.text), 16))
        return false;
    std::memcpy(out, field.text, 16);
    return true;
}

// Counts and logs the refusal but sends the client nothing and leaves the connection open. The
// counter must be raised here, because CCmdHandleHostMessage takes an unchanged count to mean that
// the message was accepted.
void sRefuse(std::int32_t clientId, const char* why)
{
    ++ServerGetCounters().messagesRefused;
    NetLogLine("[SERVER] client %d: %s", static_cast<int>(clientId), why);
}

// The checks run from the message's size to its fields and then to the server's state, and nothing
// is changed until all have passed. A difficulty above 2 is not refused but replaced by 0, so a
// request for 7 asks GameCreateGame for 0.
void sCreateGame(std::int32_t id, const std::uint8_t* m, int size)
{
    ProtoCmdCreateGame f;
    if (size != CCMD_SYS_CREATE_GAME_SIZE || !ProtoDecode(m, static_cast<std::size_t>(size), f))
        return sRefuse(id, "create request of the wrong size");
    char gameName[16], charName[16];
    if (!sNameField(f.gameName, gameName) || !sNameField(f.playerName, charName))
        return sRefuse(id, "create request with an unterminated name");
    const std::uint8_t charClass = f.charClass;
    const std::uint32_t options = f.flags;
    const std::uint8_t locale = f.language;
    // At least one of the two option bits in 0x6 must be set, and the class must be 0 to 6.
    if (locale >= 15 || !(options & 0x6) || charClass >= 7)
        return sRefuse(id, "create request with a bad locale, option word or class");
    // The creator's name may become part of a save path: it follows the character-name rule too.
    if (!CCmdIsValidCharName(charName, 16) || !CCmdIsValidGameName(gameName, 16))
        return sRefuse(id, "create request with a bad game or character name");
    if (!ClientsIsNewId(id, nullptr) || !ClientsIsNewName(charName, nullptr))
        return sRefuse(id, "create request from a known client or for a name in use");
    // Creation is limited to one game at a time: while number 1 has a handle, another create
    // request is refused.
    if (GameNumberToHandle(1) != 0)
        return sRefuse(id, "create request while the game exists");
    // The request's game type is not trusted: the host decides (see GameSetServerGameType).
    GameCreateGame(id, gameName, GameGetServerGameType(), charClass, charName, options, f.byte525,
                   f.difficulty <= 2 ? f.difficulty : 0, locale);
}

// Unlike sRefuse, this answers the client with an error code and reports the connection to the
// transport. It has to raise the same counter, or the message would be counted as taken.
void sJoinRefused(std::int32_t id, std::uint32_t code)
{
    ++ServerGetCounters().messagesRefused;
    SCmdSysSendJoinError(id, code);
    ServerGetTransport().hackList(id, __FILE__, __LINE__);
}

// The game stays locked from the lookup to the end, so the client count and the name list cannot
// change between the checks and the new client record. Each return after the lock has to unlock
// first.
void sJoinGame(std::int32_t id, const std::uint8_t* m, int size)
{
    ProtoCmdJoinGame f;
    if (size != CCMD_SYS_JOIN_GAME_SIZE || !ProtoDecode(m, static_cast<std::size_t>(size), f))
        return sRefuse(id, "join request of the wrong size");
    const std::uint16_t number = f.joinId;
    const std::uint8_t charClass = f.charClass;
    const std::uint32_t version = f.version;
    const std::uint8_t locale = f.language;
    char name[16] = {};
    // The buffer starts as zeros and at most 15 bytes are copied from an unterminated field, so
    // the text compared below ends inside the buffer in both cases.
    const bool terminated = sNameField(f.playerName, name);
    if (!terminated)
        std::memcpy(name, f.playerName.text, 15); // compared over 16 characters below; never used as a name
    // Only number 1 is looked up. Any other number becomes handle 0, the value that sCreateGame
    // reads as no game.
    const HSGAMEDATA handle = number == 1 ? GameNumberToHandle(1) : 0;
    SGAMEDATA* game = GameLockGame(handle);
    if (!game)
        return sJoinRefused(id, JOIN_ERROR_BAD_GAME);
    std::uint32_t code = 0;
    const std::size_t length = strnlen(name, 16);
    // The first check that fails picks the answer, so a client of another version hears about its
    // version even when the game is also full. An unterminated field may measure 15 characters
    // here, so the terminated flag, not the length, is what catches it. Names are compared without
    // regard to case: "Bob" is refused while "bOB" is in the game.
    if (version != CLIENT_VERSION)
        code = JOIN_ERROR_VERSION;
    else if (game->clientCount > GAME_MAX_CLIENTS - 1)
        code = JOIN_ERROR_GAME_FULL;
    else if (!terminated || length < 2 || length > 15)
        code = JOIN_ERROR_BAD_GAME;
    else
        for (GameClient* c = game->clientList; c; c = c->nextInGame)
            if (strncasecmp(c->charName, name, 16) == 0)
                code = JOIN_ERROR_BAD_GAME;
    // A class, locale or name outside the rules is a bad join too, answered the same way.
    if (!code && (charClass > 6 || locale > 13 || !CCmdIsValidCharName(name, 16)))
        code = JOIN_ERROR_BAD_GAME;
    if (code)
    {
        GameUnlockGame(game);
        return sJoinRefused(id, code);
    }
    // These clashes reach beyond this game's own list, and they are logged without a join error
    // being sent.
    if (!ClientsIsNewId(id, nullptr) || !ClientsIsNewName(name, nullptr))
    {
        GameUnlockGame(game);
        return sRefuse(id, "join request from a known client or for a name in use");
    }
    ServerGetTransport().setClientData(id, handle);
    GameClient* client = ClientsNewClient(game, id, charClass, name, "", 0, locale);
    if (!client)
    {
        GameUnlockGame(game);
        // The connection already carries the game's handle but has no client record, so the client
        // is told that the server is closing and is cut off.
        SCmdSysSendServerClosing(id);
        ServerGetTransport().close(id);
        return;
    }
    // The same order as for a game's creator: the start message, the act, then the acceptance. The
    // player itself is added only when the client answers with player-ready.
    GameSendGameStart(game, client);
    ClientsSetAct(client, static_cast<std::uint8_t>(GameGetStartAct()));
    SCmdQueueByteMessage(client, SCMD_JOIN_ACCEPTED);
    ++ServerGetCounters().clientsJoined;
    GameUnlockGame(game);
}

// Takes a client from CLIENT_JOINED to CLIENT_PLACED: the player is added, its act is started,
// then it is placed. A second player-ready is refused, because the state has moved on. A step that
// fails removes the client from the game.
void sPlayerReady(std::int32_t id)
{
    SGAMEDATA* game = GameLockClientGame(id);
    if (!game)
        return sRefuse(id, "player-ready from a client in no game");
    GameClient* client = ClientsFindInGame(game, id);
    if (!client || client->state != CLIENT_JOINED)
    {
        GameUnlockGame(game);
        return sRefuse(id, "player-ready out of state");
    }
    const std::uint32_t code = ClientAddPlayerToGame(client, game, 1);
    // Any code but zero is the join error itself and goes to the client as it is.
    if (code)
    {
        ++ServerGetCounters().messagesRefused;
        SCmdSysSendJoinError(id, code);
        ClientsRemoveClient(game, id, 1);
        ServerGetTransport().hackList(id, __FILE__, __LINE__);
        GameUnlockGame(game);
        return;
    }
    GameStartClientAct(game, client);
    // The state shows whether GameStartClientAct worked. Placing is tried only if it did, because
    // the || stops at the first failure.
    if (client->state != CLIENT_ACT_STARTED ||
        !ClientsPlacePlayer(client, client->playerUnit, game, nullptr, 0, 0))
    {
        // The act or its start comes from the level data: without them the join is refused.
        ++ServerGetCounters().messagesRefused;
        SCmdSysSendJoinError(id, JOIN_ERROR_BAD_GAME);
        ClientsRemoveClient(game, id, 0);
        GameUnlockGame(game);
        return;
    }
    // Placed is not yet in the game: sLeaveGame still refuses this client until its state is
    // CLIENT_IN_GAME.
    ClientsSetState(client, CLIENT_PLACED);
    GameUnlockGame(game);
}

void sSaveChunk(std::int32_t id, const std::uint8_t* m, int size)
{
    ProtoCmdSaveChunkHead f;
    if (size < CCMD_SYS_SAVE_CHUNK_HEADER || !ProtoDecode(m, static_cast<std::size_t>(size), f))
        return sRefuse(id, "save chunk without its header");
    const std::uint32_t chunk = f.chunk;
    const std::uint32_t total = f.total;
    if (chunk == 0 || static_cast<std::uint32_t>(size) < CCMD_SYS_SAVE_CHUNK_HEADER + chunk)
        return sRefuse(id, "save chunk shorter than it says");
    // Only a joined client waiting for its player to be added uploads a character.
    SGAMEDATA* game = GameLockClientGame(id);
    if (!game)
        return sRefuse(id, "save chunk from a client in no game");
    GameClient* client = ClientsFindInGame(game, id);
    // Once player-ready has moved the client on, further chunks are out of state. Games of other
    // types take no upload at all.
    const bool expected = client && client->state == CLIENT_JOINED &&
                          (game->gameType == GAME_TYPE_HOSTED_OWNER || game->gameType == GAME_TYPE_HOSTED);
    int stored = -1;
    if (expected)
        stored = ClientsStoreSaveData(id, m + CCMD_SYS_SAVE_CHUNK_HEADER, chunk, total);
    // The results are kept in locals so that one unlock serves all outcomes and the refusals are
    // logged without the lock.
    GameUnlockGame(game);
    if (!expected)
        return sRefuse(id, "save chunk out of state");
    if (stored < 0)
        sRefuse(id, "save chunk refused: size outside the limits, inconsistent with the first, or past the end");
}

void sPing(std::int32_t id, const std::uint8_t* m, int size)
{
    ProtoCmdPing f;
    if (size != CCMD_SYS_PING_SIZE || !ProtoDecode(m, static_cast<std::size_t>(size), f))
        return sRefuse(id, "ping of the wrong size");
    SGAMEDATA* game = GameLockClientGame(id);
    if (!game)
        return sRefuse(id, "ping from a client in no game");
    // Any client state will do, as long as the client belongs to a game.
    ClientsRecordPing(id, f.tick, f.halfRoundTrip);
    GameUnlockGame(game);
}

void sSendGameInfo(std::int32_t id)
{
    if (SGAMEDATA* game = GameLockGame(GameNumberToHandle(1)))
    {
        char name[16];
        // The fields are copied out under the lock so that the message can be sent after it is
        // released. The last byte is forced to zero, which ends the text even if the field were
        // full.
        std::memcpy(name, game->gameName, 16);
        name[15] = 0;
        const std::uint16_t count = static_cast<std::uint16_t>(game->clientCount);
        const std::int16_t number = static_cast<std::int16_t>(game->gameNumber);
        GameUnlockGame(game);
        SCmdSysSendGameInfo(id, name, count, number);
    }
    SCmdSysSendGameInfo(id, "", 0, -1);
}

// The leave sequence for one client, and for every client when it is the owner; the id
// of the last client handled, whose connection the caller closes.
std::int32_t sLeave(SGAMEDATA* game, GameClient* client, bool announce)
{
    // Read once at the start, because the owner's own record is gone after the first pass while
    // the loop still depends on the answer.
    const bool owner = ClientsIsOwner(client);
    std::int32_t last = client->clientId;
    for (GameClient* c = client; c;)
    {
        const std::int32_t id = c->clientId;
        last = id;
        SCmdQueueByteMessage(c, SCMD_UNLOAD_GAME);
        // The unload goes out before the final data, which the system messages carry at once.
        SCmdSendQueuedBlocks(game, c);
        // The final save comes before the file goes back: a hosted client keeps its
        // character only as the host sends it, so saving after the send lost the session.
        if (owner)
            ClientsSavePlayer(game, c, 1);
        else
            GameSaveOnLeave(game, c);
        if (game->gameType == GAME_TYPE_HOSTED_OWNER || game->gameType == GAME_TYPE_HOSTED)
            GameFlushCharFile(game, c);
        // Only the pointer value is compared, since the record may already be freed. If it is
        // gone, the rest of the sequence is skipped for this client.
        if (ClientsFindInGame(game, id) != c)
        {
            c = owner ? game->clientList : nullptr; // dropped while its file went out
            continue;
        }
        // The leave's end, then the closing notice last.
        SCmdQueueByteMessage(c, SCMD_LEAVE_GAME_DONE);
        SCmdSendQueuedBlocks(game, c);
        SCmdSysSendServerClosing(id);
        // The name is copied out first because the record must not be read after
        // ClientsRemoveClient, and the others are told of the departure only after that.
        char name[16];
        std::memcpy(name, c->charName, 16);
        const bool own = announce && c == client;
        ClientsRemoveClient(game, id, 0);
        if (own)
            for (GameClient* other = game->clientList; other; other = other->nextInGame)
                if (other->state == CLIENT_IN_GAME)
                {
                    ProtoPlayerEvent event{3, 4, 0, 0, {}, {}};
                    event.name.Set(std::string_view(name, strnlen(name, sizeof name)));
                    SCmdQueueFields(other, event);
                }
        // An owner's leave starts again from the head of the list, which the removal has just
        // shortened, until the list is empty. For anyone else one pass is enough.
        c = owner ? game->clientList : nullptr;
    }
    return last;
}

void sLeaveGame(std::int32_t id)
{
    SGAMEDATA* game = GameLockClientGame(id);
    if (!game)
        return sRefuse(id, "leave from a client in no game");
    GameClient* client = ClientsFindInGame(game, id);
    if (!client || client->state != CLIENT_IN_GAME)
    {
        GameUnlockGame(game);
        return sRefuse(id, "leave out of state");
    }
    // The id is kept because the client record no longer exists afterwards. The connection is
    // closed once the game is unlocked.
    const std::int32_t last = sLeave(game, client, true);
    GameUnlockGame(game);
    ServerGetTransport().close(last);
}

// Only marks the client; nothing is saved or removed here. The id table is released after the flag
// is written, which pairs with the successful lookup.
void sConnectionLost(std::int32_t id)
{
    GameClient* c = ClientsFindById(id);
    if (!c)
        return;
    c->connectionLost = 1;
    ClientsReleaseIdTable();
}
} // namespace

int CCmdHasTerminator(const std::uint8_t* bytes, int n)
{
    for (int i = 0; i < n; ++i)
        if (bytes[i] == 0)
            return 1;
    return 0;
}

// The scan stops at size, so an unterminated 16-byte name measures 16 and fails the length check.
// "Al-Bo" passes with one mark, "A-b_c" fails with two, and "-Al" fails because of its first
// character.
bool CCmdIsValidCharName(const char* name, int size)
{
    int length = 0, marks = 0;
    for (; length < size && name[length]; ++length)
    {
        const char ch = name[length];
        if ((ch >= 'A' && ch <= 'Z') || (ch >= 'a' && ch <= 'z'))
            continue;
        if (ch != '\'' && ch != '-' && ch != '_')
            return false;
        ++marks;
    }
    // The length check has to come before the end checks, which read name[length - 1].
    if (length < 1 || length > 15 || marks > 1)
        return false;
    auto isMark = [](char ch) { return ch == '\'' || ch == '-' || ch == '_'; };
    return !isMark(name[0]) && !isMark(name[length - 1]);
}

// Spaces are allowed inside the name but not at its ends. The length is tested first, so an empty
// name does not reach name[length - 1].
bool CCmdIsValidGameName(const char* name, int size)
{
    int length = 0;
    for (; length < size && name[length]; ++length)
        if (static_cast<unsigned char>(name[length]) < 0x20 || static_cast<unsigned char>(name[length]) > 0x7E)
            return false;
    return length >= 1 && length <= 15 && name[0] != ' ' && name[length - 1] != ' ';
}

namespace
{
void sDispatch(std::int32_t id, const std::uint8_t* m, int size);
}

void CCmdHandleHostMessage(const std::uint8_t* packet, int length)
{
    // Five bytes are the four of the client id and at least one of the message, so sDispatch can
    // read m[0]. A shorter packet is dropped without being counted.
    if (!packet || length < 5)
        return;
    const auto id = static_cast<std::int32_t>(ReadLe32(packet));
    const std::uint8_t* m = packet + 4;
    const int size = length - 4;
    // Handlers return nothing, so the refusal count before and after the call tells the outcome,
    // and a message that raised it is not counted as taken.
    const std::uint32_t refusedBefore = ServerGetCounters().messagesRefused;
    sDispatch(id, m, size);
    if (ServerGetCounters().messagesRefused == refusedBefore)
        ++ServerGetCounters().messagesTaken;
}

namespace
{
void sDispatch(std::int32_t id, const std::uint8_t* m, int size)
{
    switch (m[0])
    {
    case CCMD_SYS_CREATE_GAME:
        return sCreateGame(id, m, size);
    case CCMD_SYS_JOIN_GAME:
        return sJoinGame(id, m, size);
    case CCMD_SYS_LEAVE_GAME:
        return sLeaveGame(id);
    case CCMD_SYS_GAME_INFO_REQUEST:
        return sSendGameInfo(id);
    case CCMD_SYS_PLAYER_READY:
        return sPlayerReady(id);
    case CCMD_SYS_SAVE_CHUNK:
        return sSaveChunk(id, m, size);
    case CCMD_SYS_PING:
        return sPing(id, m, size);
    case CCMD_SYS_REMOVE_CLIENT:
        return; // removes only an absent client: nothing to do
    case CCMD_SYS_CONNECTION_LOST:
        return sConnectionLost(id);
    default:
        return sRefuse(id, "unknown system message");
    }
}
} // namespace

void CCmdHandleGameCommand(const std::uint8_t* packet, int length)
{
    if (!packet || length < 5)
        return;
    const auto id = static_cast<std::int32_t>(ReadLe32(packet));
    SGAMEDATA* game = GameLockClientGame(id);
    if (!game)
        return sRefuse(id, "command from a client in no game");
    GameClient* client = ClientsFindInGame(game, id);
    client->lastPacket = ServerNow();
    // Commands act on a player unit, so before player-ready has added one they are counted as
    // refused, though not logged. The command runs with the game's lock held.
    if (client->playerUnit && client->playerUnit->unitType == UNIT_PLAYER)
    {
        ++ServerGetCounters().messagesTaken;
        PlrMsgRunCommand(game, client->playerUnit, packet + 4, length - 4);
    }
    else
        ++ServerGetCounters().messagesRefused;
    GameUnlockGame(game);
}

void GameHandleControl(const std::uint8_t*, int)
{
    // Control replies need a host that this server does not have; the messages are drained.
}

// The choice goes from the owner, to the given client, to the first client in the game. A later
// step runs only when the earlier ones found nobody, and with nobody chosen nothing is closed. The
// remaining clients get no departure message, as announce is false.
void GameLeaveFirstClient(SGAMEDATA* game, GameClient* client)
{
    GameClient* chosen = nullptr;
    for (GameClient* c = game->clientList; c && !chosen; c = c->nextInGame)
        if (c->state == CLIENT_IN_GAME && ClientsIsOwner(c))
            chosen = c;
    if (!chosen)
        chosen = client;
    for (GameClient* c = game->clientList; c && !chosen; c = c->nextInGame)
        if (c->state == CLIENT_IN_GAME)
            chosen = c;
    if (chosen)
        ServerGetTransport().close(sLeave(game, chosen, false));
}
