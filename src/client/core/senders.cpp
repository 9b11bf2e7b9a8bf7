// The client's senders. Game commands pass the repeat gate; system messages go out directly.
// The bytes of the system messages are built by the wire vocabulary's builders, which the
// test bot uses too.
#include "client/core/senders.h"

#include <cstdio>
#include <cstring>
#include <vector>

#include "client/core/client_env.h"
#include "client/core/client_main.h"
#include "client/core/dispatch.h"
#include "client/core/hosted_game.h"
#include "client/core/message_loop.h"
#include "client/game/game_session.h"
#include "lang/language.h"
#include "net/net_client.h"
#include "net/net_server.h"
#include "platform/byte_order.h"
#include "platform/clock.h"
#include "platform/fatal.h"
#include "platform/path.h"
#include "proto/chat_commands.h"
#include "proto/char_image_layout.h"
#include "proto/client_commands.h"
#include "proto/client_messages.h"
#include "proto/message_fields.h"
#include "util/folders.h"
#include "util/log_thread.h"

namespace
{
// Builds the client's outgoing messages, and connects to and leaves the game server. Game commands
// go through SendGameMessage, which drops quick repeats, while system messages skip that gate;
// both count only sends the transport accepted. ClientStateConnect starts the transport, waits for
// the receive thread, starts a local server if the game type needs one, then waits for the server
// to be ready. ClientStateLeave waits for that readiness to end before it shuts the client and any
// local server down. The waits are frame functions for RunMessageLoop and share waitStart and
// connectFailed through sSend, so callers set these before the loop begins.
struct SenderState
{
    std::uint8_t last[GAME_MESSAGE_MAX] = {};
    int lastLength = 0;
    DWORD lastTick = 0;
    bool haveLast = false;
    ClientSendStats stats;
    DWORD pingTick = 0;
    bool pinged = false;
    std::uint32_t uploadProgress = 0;
    DWORD waitStart = 0;
    bool connectFailed = false;
    bool localServerStarted = false;
} sSend;

// Two separate id ranges count as skills, so an id lying between them gets the window for other
// commands. Both tests rely on the skill ids of each hand being numbered in one run.
bool sIsSkillCommand(std::uint8_t id)
{
    return (id >= CCMD_LEFT_SKILL_AT_XY && id <= CCMD_LEFT_SKILL_ON_UNIT_B_HOLD) ||
           (id >= CCMD_RIGHT_SKILL_AT_XY && id <= CCMD_RIGHT_SKILL_ON_UNIT_B_HOLD);
}

// System messages are sent with 0 as the second argument where game commands use 1. Nothing is
// remembered for the repeat gate, so identical system messages in a row all go out.
void sSendSystem(const std::vector<std::uint8_t>& m)
{
    if (NetSendToServer(static_cast<int>(m.size()), 0, m.data()))
    {
        sSend.stats.bytesSent += static_cast<std::uint32_t>(m.size());
        ++sSend.stats.messagesSent;
    }
}

void sSendGame(std::initializer_list<std::uint8_t> bytes)
{
    SendGameMessage(std::data(bytes), static_cast<int>(bytes.size()));
}

void sPut16(std::uint8_t* at, std::uint32_t v) { WriteLe16(at, static_cast<std::uint16_t>(v)); }

// A non-zero template takes the place of the class, in both the create and the join message.
std::uint8_t sClassOrTemplate()
{
    const ClientLaunchState& launch = ClientGetLaunchState();
    return launch.charTemplate ? launch.charTemplate : launch.charClass;
}

bool sExpansion()
{
    const LaunchSettings* s = GetLaunchSettings();
    return s && s->ExpansionInstalled;
}

// The connection's first wait: until the receive thread runs, or the connect fails.
std::uint32_t sWaitConnection(std::uint32_t)
{
    const int started = NetClientStartReceiveThread();
    // A non-zero return only ends the loop. Success and failure both return 1, so
    // ClientStateConnect reads connectFailed to tell them apart.
    if (started == NET_START_READY)
        return 1;
    if (started == NET_START_FAILED)
    {
        SetGameExitState(EXIT_REASON_CONNECT_FAILED);
        sSend.connectFailed = true;
        SetServerReady(false);
        return 1;
    }
    return 0;
}

// The timeout runs from waitStart, which must be set just before the loop. A lost connection ends
// the wait at once instead of using up the time.
std::uint32_t sWaitServerReady(std::uint32_t)
{
    if (GetTickCount() - sSend.waitStart >= CONNECT_READY_TIMEOUT_MS || !NetClientIsConnected())
    {
        SetGameExitState(EXIT_REASON_CONNECT_FAILED);
        sSend.connectFailed = true;
        return 1;
    }
    // One system packet is taken per frame, and readiness is tested after it is handled, so the
    // packet that makes the server ready also ends the wait in that frame.
    std::uint8_t packet[NET_MAX_PACKET];
    const int length = NetClientPopSystemPacket(packet, sizeof packet);
    HandleSystemMessage(packet, length);
    return IsServerReady() ? 1 : 0;
}

// Ends when the server is no longer ready, or after LEAVE_TIMEOUT_MS if that never happens.
std::uint32_t sWaitLeave(std::uint32_t)
{
    const ClientLocalServer& server = ClientGetLocalServer();
    const int type = GetGameType();
    // The in-process server has no thread of its own here, so the wait itself must pump it and run
    // a frame; otherwise the leave message would sit unanswered until the timeout.
    if ((type == GAME_SINGLE || type == GAME_SINGLE_DELAYED) && server.pump)
    {
        server.pump();
        if (server.runFrame)
            server.runFrame(1);
    }
    std::uint8_t packet[NET_MAX_PACKET];
    HandleSystemMessage(packet, NetClientPopSystemPacket(packet, sizeof packet));
    return GetTickCount() - sSend.waitStart > LEAVE_TIMEOUT_MS || !IsServerReady() ? 1 : 0;
}

// The transport's connection for a game type; false when it cannot start.
bool sStartTransport(int type)
{
    const ClientLaunchState& launch = ClientGetLaunchState();
    const ClientLocalServer& server = ClientGetLocalServer();
    char host[SERVER_ADDRESS_SIZE];
    std::uint16_t port = 0;
    // Single player needs no address. The server side is created before the client side, and both
    // must use the same mode.
    if (type == GAME_SINGLE || type == GAME_SINGLE_DELAYED)
    {
        const NetMode mode = type == GAME_SINGLE ? NET_MODE_IN_PROCESS : NET_MODE_IN_PROCESS_DELAYED;
        NetServerCreate(mode, 1);
        NetClientInit(mode, nullptr);
        return true;
    }
    // The second-server type reads address 1, and the other types that get this far read address
    // 0.
    const char* address = launch.serverAddress[type == GAME_SECOND_SERVER ? 1 : 0];
    const bool hosting = IsHostingGame(type);
    if (!ClientParseServerAddress(address, host, sizeof host, &port, hosting))
    {
        LogMessage("the server address '%s' is not HOST or HOST:PORT", address);
        return false;
    }
    // Port and listen address are both set before NetServerCreate, which starts the listening.
    NetSetServerPort(port);
    // Only a host gets here with port 0 allowed. The port is read back after the server is
    // created, so the listening sink is told the one really in use, not the 0 that asked the
    // kernel to choose.
    if (hosting)
    {
        // A host on a loopback address serves this machine only.
        if (std::strncmp(host, "127.", 4) == 0)
            NetSetListenAddress(0x0100007F);
        if (!NetServerCreate(NET_MODE_REMOTE, 1))
        {
            LogMessage("cannot host a game on port %u", port);
            return false;
        }
        NetServerSetMaxConnectionsPerAddress(8);
        NetServerEnableHackList(0);
        port = NetGetServerPort();
        if (ClientGetSinks().listening)
            ClientGetSinks().listening(host, port);
    }
    (void)server;
    return NetClientInit(NET_MODE_REMOTE, host) != 0;
}
} // namespace

const ClientSendStats& ClientGetSendStats() { return sSend.stats; }

// A reset clears the repeat gate, the counters and the ping times, but keeps the local server
// mark. Without it ShutdownLocalServer would return early and leave a started server running.
void ClientSendersReset()
{
    const bool started = sSend.localServerStarted;
    sSend = SenderState{};
    sSend.localServerStarted = started;
}

// The gate remembers one message only, so A, B, A all pass while A, A inside the window sends one.
// The message is remembered before the send, whether or not the transport accepts it.
void SendGameMessage(const std::uint8_t* message, int length)
{
    MX_CHECK(length > 0 && length < GAME_MESSAGE_MAX);
    const DWORD now = GetTickCount();
    const std::uint8_t id = message[0];
    // Stat points are exempt because several identical requests in quick succession are each meant
    // to count.
    if (sSend.haveLast && id != CCMD_ADD_STAT_POINT)
    {
        const DWORD window = sIsSkillCommand(id) ? SKILL_REPEAT_MS : OTHER_REPEAT_MS;
        // Only the new message's own length is compared, so the stored one must be at least as
        // long. A dropped repeat leaves lastTick alone: a command repeated without pause goes out
        // again once the window since its last accepted copy has passed.
        if (now - sSend.lastTick <= window && length <= sSend.lastLength &&
            std::memcmp(message, sSend.last, static_cast<std::size_t>(length)) == 0)
            return;
    }
    std::memcpy(sSend.last, message, static_cast<std::size_t>(length));
    sSend.lastLength = length;
    sSend.lastTick = now;
    sSend.haveLast = true;
    if (NetSendToServer(length, 1, message))
    {
        sSend.stats.bytesSent += static_cast<std::uint32_t>(length);
        ++sSend.stats.messagesSent;
    }
}

void MsgSendId(std::uint8_t id) { sSendGame({id}); }

// The wire form is the id byte followed by the values in little-endian order without padding: id
// 0x10 with 0x1234 becomes 10 34 12. The array's size is the message length here and in the
// variants below, so a changed field needs a changed size.
void MsgSendIdWord(std::uint8_t id, std::uint16_t a)
{
    std::uint8_t m[3] = {id};
    sPut16(m + 1, a);
    SendGameMessage(m, sizeof m);
}

void MsgSendIdTwoWords(std::uint8_t id, std::uint16_t a, std::uint16_t b)
{
    std::uint8_t m[5] = {id};
    sPut16(m + 1, a);
    sPut16(m + 3, b);
    SendGameMessage(m, sizeof m);
}

void MsgSendIdThreeWords(std::uint8_t id, std::uint16_t a, std::uint16_t b, std::uint16_t c)
{
    std::uint8_t m[7] = {id};
    sPut16(m + 1, a);
    sPut16(m + 3, b);
    sPut16(m + 5, c);
    SendGameMessage(m, sizeof m);
}

void MsgSendIdDword(std::uint8_t id, std::uint32_t a)
{
    std::uint8_t m[5] = {id};
    WriteLe32(m + 1, a);
    SendGameMessage(m, sizeof m);
}

void MsgSendIdTwoDwords(std::uint8_t id, std::uint32_t a, std::uint32_t b)
{
    std::uint8_t m[9] = {id};
    WriteLe32(m + 1, a);
    WriteLe32(m + 5, b);
    SendGameMessage(m, sizeof m);
}

void MsgSendIdThreeDwords(std::uint8_t id, std::uint32_t a, std::uint32_t b, std::uint32_t c)
{
    std::uint8_t m[13] = {id};
    WriteLe32(m + 1, a);
    WriteLe32(m + 5, b);
    WriteLe32(m + 9, c);
    SendGameMessage(m, sizeof m);
}

void MsgSendIdFourDwords(std::uint8_t id, std::uint32_t a, std::uint32_t b, std::uint32_t c, std::uint32_t d)
{
    std::uint8_t m[17] = {id};
    WriteLe32(m + 1, a);
    WriteLe32(m + 5, b);
    WriteLe32(m + 9, c);
    WriteLe32(m + 13, d);
    SendGameMessage(m, sizeof m);
}

// Any non-zero flag is sent as 1, so a caller may pass a plain truth value.
void MsgSendPartyRelation(std::uint8_t command, int flag, std::uint32_t playerId)
{
    MsgSendFields(ProtoCmdPartyRelation{command, static_cast<std::uint8_t>(flag ? 1 : 0), playerId});
}

void MsgSendPartyAction(std::uint8_t command, std::uint32_t playerId)
{
    MsgSendFields(ProtoCmdPartyAction{command, playerId});
}

// strnlen stops at the end of each field, so a text that fills its array without a terminator is
// not read past it. The views point into the record, which is fine because the command is written
// out before this returns.
void MsgSendChatText(const ChatRecord& record)
{
    std::uint8_t m[PROTO_CHAT_COMMAND_MAX];
    ProtoChatCommand c{record.id, record.chatType, record.setting,
                       std::string_view(record.text, strnlen(record.text, sizeof record.text)),
                       std::string_view(record.targetName, strnlen(record.targetName, sizeof record.targetName))};
    SendGameMessage(m, ProtoWriteChatCommand(c, m));
}

void MsgSendCreateGame()
{
    const ClientLaunchState& launch = ClientGetLaunchState();
    LaunchSettings* s = GetLaunchSettings();
    const int type = GetGameType();
    ProtoCreateGame m;
    // A game started without a name (single player from the command line) takes the player's.
    m.gameName = launch.gameName[0] ? launch.gameName : ClientPlayerName();
    m.playerName = ClientPlayerName();
    m.typeCode = type == GAME_SINGLE      ? GAME_TYPE_SINGLE
                 : type == GAME_HOST_OPEN ? 1
                 : type == GAME_HOST_TCP  ? 2
                                          : 0;
    m.charClass = sClassOrTemplate();
    // The default flags are written back into the shell's record, so later readers of the settings
    // see the value that was sent. Without settings the same default goes into the message alone.
    if (s)
    {
        if (!s->StartGameFlags)
            s->StartGameFlags = 0x100004;
        m.byte525 = s->StartGameByte525;
        m.difficulty = s->StartGameByte528;
        m.arena = s->ARENA;
        m.flags = s->StartGameFlags;
        m.byte526a = s->StartGameBytes526[0];
        m.byte526b = s->StartGameBytes526[1];
    }
    else
        m.flags = 0x100004;
    m.language = static_cast<std::uint8_t>(LanguageGetId());
    sSendSystem(ProtoBuildCreateGame(m));
}

void MsgSendJoinGame()
{
    const ClientLaunchState& launch = ClientGetLaunchState();
    ProtoJoinGame m;
    m.value553 = launch.value553;
    m.joinId = launch.joinId;
    m.charClass = sClassOrTemplate();
    // Without an online service the version is the one the server was built with.
    VgClientInterface* online = GetOnlineInterface();
    m.version = online && online->clientVersion ? online->clientVersion() : CLIENT_VERSION;
    m.expansion = sExpansion();
    m.language = static_cast<std::uint8_t>(LanguageGetId());
    m.playerName = ClientPlayerName();
    sSendSystem(ProtoBuildJoinGame(m));
}

// The leave message goes out first, while the connection is still up. The realm types then mark
// the game as left at once, without waiting for an answer; for open games the online service is
// told, if it offers the call.
void MsgSendLeaveGame()
{
    sSendSystem({CCMD_SYS_LEAVE_GAME});
    const int type = GetGameType();
    if (type >= GAME_REALM_CREATE && type <= 5)
    {
        SetGameQuitFlag(true);
        SetInGame(false);
        SetServerReady(false);
        return;
    }
    VgClientInterface* online = GetOnlineInterface();
    if ((type == GAME_HOST_OPEN || type == GAME_JOIN_OPEN) && online && online->sendNotify02)
        online->sendNotify02();
}

void MsgSendPlayerReady() { sSendSystem({CCMD_SYS_PLAYER_READY}); }

// May be called every frame, since calls inside PING_PERIOD_MS do nothing. The pinged flag lets
// the first ping out whatever the tick count is, because pingTick starts at 0.
void MsgSendPing()
{
    const DWORD now = GetTickCount();
    if (sSend.pinged && now - sSend.pingTick < PING_PERIOD_MS)
        return;
    sSend.pinged = true;
    sSend.pingTick = now;
    sSendSystem(ProtoBuildPing(now, GetAveragePing() / 2, PongAsksForAnswer() ? CLIENT_PING_ANSWER : 0));
}

// Accepts 1 to 15 characters: ASCII letters and at most one mark, which may be neither first nor
// last. "Ann-Lee" passes; "-Ann" and "A-b-c" do not.
bool ClientIsValidCharName(const char* name)
{
    int length = 0, marks = 0;
    for (; name[length]; ++length)
    {
        const char ch = name[length];
        // The test comes before the character is accepted, so the sixteenth character fails the
        // name and the fifteenth still passes.
        if (length >= 15)
            return false;
        if ((ch >= 'A' && ch <= 'Z') || (ch >= 'a' && ch <= 'z'))
            continue;
        if (ch != '\'' && ch != '-' && ch != '_')
            return false;
        ++marks;
    }
    auto isMark = [](char ch) { return ch == '\'' || ch == '-' || ch == '_'; };
    // The length test must stay first: for an empty name, name[length - 1] would read before the
    // buffer.
    return length >= 1 && marks <= 1 && !isMark(name[0]) && !isMark(name[length - 1]);
}

// The name check runs before the path is built, so no dot or separator from the name can reach it.
// The folder is joined without a separator, so GetSaveFolder has to supply the trailing one.
bool ClientCharFilePath(const char* name, char* path, int size)
{
    if (!ClientIsValidCharName(name))
        return false;
    char folder[1024];
    if (!GetSaveFolder(folder, sizeof folder))
        return false;
    char winPath[1100];
    std::snprintf(winPath, sizeof winPath, "%s%s.vrs", folder, name);
    return WinPathToPosixPath(winPath, path, static_cast<std::size_t>(size)) == MAC_NO_ERR;
}

std::uint32_t GetUploadProgress() { return sSend.uploadProgress; }

// Progress is a fraction of 256: 3 of 4 gives 192. A total of 0 gives 0 rather than a division by
// zero.
void SetUploadProgress(std::uint32_t done, std::uint32_t total)
{
    sSend.uploadProgress = total ? done * 256 / total : 0;
}

// Each chunk's share is 256 / chunks and the value shown is seven eighths into it. With 4 chunks,
// chunk 0 gives 1792 / 32 = 56 and chunk 3 gives 7936 / 32 = 248, so the full 256 is set by
// MsgSendCharFile at the end.
void ShowUploadProgress(std::uint32_t chunk, std::uint32_t chunks)
{
    // The eight steps of a chunk are only worth one drawing; nothing waits between them.
    const std::uint32_t lastStep = 1792;
    sSend.uploadProgress = chunks ? (chunk * 2048 + lastStep) / (chunks * 8) : 0;
    if (ClientGetSinks().uploadProgress)
        ClientGetSinks().uploadProgress(sSend.uploadProgress);
}

bool MsgSendCharFile(bool showProgress)
{
    const char* name = ClientPlayerName();
    char path[1200];
    std::vector<std::uint8_t> file;
    bool read = false;
    if (ClientCharFilePath(name, path, sizeof path))
        if (FILE* f = std::fopen(path, "rb"))
        {
            std::uint8_t buffer[4096];
            std::size_t n = 0;
            // Reading stops soon after the limit is passed, so a huge file is not loaded whole.
            // The size is tested again below, which makes a file over the limit a failed read
            // instead of a cut-off upload.
            while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0 && file.size() <= CHAR_IMAGE_LIMIT)
                file.insert(file.end(), buffer, buffer + n);
            read = !std::ferror(f) && file.size() <= CHAR_IMAGE_LIMIT;
            std::fclose(f);
        }
    if (!read)
    {
        // The name and the file are the player's: the game ends before it starts.
        LogMessage("cannot upload the character '%s': %s", name,
                   ClientIsValidCharName(name) ? "its file cannot be read" : "not a character name");
        SetGameExitState(EXIT_REASON_CONNECT_FAILED);
        return false;
    }
    if (showProgress)
        ShowUploadProgress(0, 0);
    const std::uint32_t size = static_cast<std::uint32_t>(file.size());
    // Counts whole chunks only. Messages beyond that number are still sent but draw no progress.
    const std::uint32_t chunks = size / CHAR_UPLOAD_CHUNK;
    const std::vector<std::vector<std::uint8_t>> messages = ProtoBuildCharUpload(file);
    for (std::uint32_t i = 0; i < messages.size(); ++i)
    {
        sSendSystem(messages[i]);
        if (showProgress && i < chunks)
            ShowUploadProgress(i, chunks);
    }
    sSend.uploadProgress = size >= CHAR_UPLOAD_CHUNK ? 256 : 0;
    return true;
}

// Returns the next pending state on success and failure alike; DidConnectFail tells which it was.
// Readiness and the failure mark are cleared first, so nothing left from an earlier game can end
// or skip the waits.
int ClientStateConnect()
{
    SetServerReady(false);
    const int type = GetGameType();
    const ClientLocalServer& server = ClientGetLocalServer();
    sSend.connectFailed = false;
    if (!sStartTransport(type))
    {
        SetGameExitState(EXIT_REASON_CONNECT_FAILED);
        sSend.connectFailed = true;
        return PopPendingState();
    }
    RunMessageLoop(sWaitConnection);
    // The local server is started only once the connection is up, and before the wait for
    // readiness, which it has to bring about. The mark is set ahead of init so that
    // ShutdownLocalServer will act from then on.
    if (!sSend.connectFailed && IsLocalServerGame(type))
    {
        NetServerEnableHackList(0);
        sSend.localServerStarted = true;
        if (server.init)
            server.init(type);
    }
    if (!sSend.connectFailed)
    {
        sSend.waitStart = GetTickCount();
        RunMessageLoop(sWaitServerReady);
    }
    return PopPendingState();
}

// The client side is shut down before the server side, after the wait has given the server time to
// take in the leave.
int ClientStateLeave()
{
    sSend.waitStart = GetTickCount();
    RunMessageLoop(sWaitLeave);
    // The in-process game ends with the player's leave; a hosting thread ended its own.
    const int type = GetGameType();
    const ClientLocalServer& server = ClientGetLocalServer();
    if ((type == GAME_SINGLE || type == GAME_SINGLE_DELAYED) && server.endGame)
    {
        server.endGame();
        if (server.housekeeping)
            server.housekeeping(0, 1);
    }
    NetClientShutdown();
    if (IsLocalServerGame(GetGameType()))
        NetServerShutdown();
    return PopPendingState();
}

bool DidConnectFail() { return sSend.connectFailed; }
DWORD ClientLastPingTick() { return sSend.pingTick; }

// The mark is cleared before the callback, so a second call, even one made from inside it, does
// nothing.
void ShutdownLocalServer()
{
    if (!sSend.localServerStarted)
        return;
    sSend.localServerStarted = false;
    if (ClientGetLocalServer().shutdown)
        ClientGetLocalServer().shutdown();
}
