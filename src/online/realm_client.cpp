/*
 * Runs the connection to a realm server: a connect thread opens the socket and waits for the
 * startup answer, and the caller's thread then sends requests and polls for their answers.
 * Everything lives in one shared RealmState. The send functions note the request id where there is
 * one and reset the status; McpPollMessages takes one message and passes it through a handler
 * table, whose handlers leave results for the getters. Only the socket, status, event and clock
 * are atomic; the other results are meant for the polling thread. McpShutdown must come before a
 * second connect.
 */
#include "online/realm_client.h"

#include <arpa/inet.h>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <netinet/in.h>

#include "platform/byte_order.h"
#include "platform/clock.h"
#include "platform/sync.h"
#include "platform/thread.h"
#include "platform/win32/kernel_object.h"
#include "util/transport/net_log.h"
#include "util/transport/qs_socket.h"

namespace
{
constexpr DWORD kStartupWaitMs = 60000;
constexpr DWORD kStartupPollMs = 10;

DWORD sSystemClock() { return GetTickCount(); }

struct RealmState
{
    // The socket is read by the connect thread, the receive thread's filter and the caller's
    // thread; the status word is written by all three.
    std::atomic<QSSocket*> socket{nullptr};
    std::atomic<std::uint32_t> status{0};
    std::atomic<HANDLE> wake{0};
    std::atomic<DWORD (*)()> clock{sSystemClock};
    HANDLE thread = 0;
    McpConnectParams params{};
    // An answer counts only when its id equals currentId; answeredId then tells the caller which
    // create or join request was answered, and nextId is the last id handed out.
    std::uint16_t currentId = 0, answeredId = 0, nextId = 0;
    std::uint32_t token = 0, key = 0;
    char host[MCP_GAME_HOST_SIZE] = {};
    McpGameRecord record{};
    std::uint32_t createDone = 0, logonDone = 0, deleteDone = 0, upgradeDone = 0;
    std::uint32_t waitFlag = 0, waitValue = 0;
    std::uint8_t* list = nullptr;
    int listLength = 0;
    McpLadder ladder{};
    McpLadderCallbacks ladderCallbacks{};
    McpMotdFn motd = nullptr;
};

// Built on first use, which the language makes happen once even when two threads arrive together.
RealmState& sRealm()
{
    static RealmState state;
    return state;
}

void sSetHost(std::uint32_t networkAddress)
{
    in_addr a{};
    a.s_addr = networkAddress;
    char text[INET_ADDRSTRLEN] = {};
    inet_ntop(AF_INET, &a, text, sizeof text);
    std::snprintf(sRealm().host, sizeof sRealm().host, "%s", text);
}

// Copies the four bytes unchanged, because s_addr takes them in network order. A short message
// clears ok, so the handler's later check drops the whole message.
std::uint32_t sRawAddress(McpReader& r)
{
    if (r.Left() < 4)
    {
        r.ok = false;
        return 0;
    }
    std::uint32_t v;
    std::memcpy(&v, r.bytes + r.at, 4);
    r.at += 4;
    return v;
}

// Consumes the startup answer on the receive thread, before it is queued.
int sOnReceive(const std::uint8_t* payload, int length, void*)
{
    if (length <= 0 || payload[0] != MCP_STARTUP)
        return 0;
    std::uint8_t word[4] = {};
    // Takes at most four status bytes and leaves the rest zero: a payload of 3 bytes gives two of
    // them, and 02 00 reads as 2. A payload of just the id reads as 0.
    std::memcpy(word, payload + 1, static_cast<std::size_t>(length - 1 < 4 ? length - 1 : 4));
    // The status is stored before the event is set, so the woken connect thread reads this answer
    // and not the value from before.
    sRealm().status.store(ReadLe32(word));
    if (const HANDLE wake = sRealm().wake.load())
        SetEvent(wake);
    return 1;
}

// Success needs both a signalled event and an accepting status; a failed wait or a refusal gives
// 0, and the refusal's code stays in the status word.
DWORD sEndWait(DWORD result)
{
    const DWORD status = sRealm().status.load();
    return result == WAIT_OBJECT_0 && status == MCP_STATUS_OK ? 1 : 0;
}

DWORD sConnect(void* parameter)
{
    RealmState& r = sRealm();
    r.status.store(MCP_STATUS_OK);
    // Made before the connection so that an answer that comes at once still wakes the wait.
    if (!r.wake.load())
        r.wake.store(CreateEvent(nullptr, FALSE, FALSE, nullptr));
    QSSocket* s = static_cast<QSSocket*>(parameter);
    QSSocketConnect(s);
    SafesockSocket* connection = QSSocketGetSocket(s);
    std::int32_t state = 0;
    if (connection)
        SafesockGetCounters(connection, &state, nullptr);
    // QSSocketConnect's result is not used here; the outcome is read from the connection and its
    // state, where anything but 0 counts as failed.
    if (!connection || state != 0)
    {
        r.status.store(MCP_STATUS_FAILED);
        return 0;
    }
    // McpShutdown took the socket away while the connect was running. The thread closes it but
    // does not destroy it, as McpShutdown does that once this thread has ended.
    if (r.socket.load() != s)
    {
        QSSocketClose(s);
        return 0;
    }
    const std::uint8_t selector = 0x01;
    QSSocketSendRaw(s, &selector, 1);
    std::uint8_t startup[MCP_REQUEST_SIZE];
    const int n = McpBuildStartup(r.params, startup);
    if (n < 0 || QSSocketSend(s, startup, n) == QS_SEND_NO_CONNECTION)
    {
        r.status.store(MCP_STATUS_REFUSED);
        return 0;
    }
    const HANDLE wake = r.wake.load();
    const DWORD t0 = r.clock.load()();
    while (McpIsConnected())
    {
        // The unsigned difference stays right when the tick count wraps: from 0xFFFFFFF0 to 0x10
        // is 0x20, or 32 ms.
        if (r.clock.load()() - t0 >= kStartupWaitMs)
            break;
        // Polled with a zero timeout and a short sleep instead of one long wait, so that a lost
        // connection or a shutdown, which makes McpIsConnected return 0, ends the loop within
        // about one poll step. The event resets itself, so a successful wait uses up the signal.
        const DWORD w = WaitForSingleObject(wake, 0);
        if (w == WAIT_TIMEOUT)
        {
            Sleep(kStartupPollMs);
            continue;
        }
        return sEndWait(w);
    }
    // A realm that answers and hangs up at once is still answered.
    if (r.socket.load() == s && WaitForSingleObject(wake, 0) == WAIT_OBJECT_0)
        return sEndWait(WAIT_OBJECT_0);
    // Reached on timeout, on a lost connection and after a shutdown, in each case without an
    // answer.
    r.status.store(MCP_STATUS_FAILED);
    return 0;
}

int sSend(const std::uint8_t* bytes, int length)
{
    RealmState& r = sRealm();
    // Cleared before sending, so an error from an earlier request is not taken for this one's and
    // the new answer's status is not overwritten. It is cleared even when the call then returns
    // -1, so callers need the return value as well as the status.
    r.status.store(MCP_STATUS_OK);
    if (length < 0)
        return -1;
    QSSocket* s = r.socket.load();
    if (!s)
        return -1;
    return QSSocketSend(s, bytes, length);
}

// Reads the id at the front of an answer and moves the reader past it. A late answer to an earlier
// request fails here and changes nothing.
bool sMatches(McpReader& r)
{
    const std::uint16_t id = r.U16();
    return r.ok && id == sRealm().currentId;
}

// Shared by the answers that hold just a status. A message too short for it leaves both status and
// flag alone, so the caller goes on waiting; a null done means that nobody waits on a flag.
void sOnStatusDone(const std::uint8_t* m, int length, std::uint32_t* done)
{
    McpReader r(m, length);
    const std::uint32_t status = r.U32();
    if (!r.ok)
        return;
    sRealm().status.store(status);
    if (done)
        *done = 1;
}

void sOnCharCreate(const std::uint8_t* m, int n) { sOnStatusDone(m, n, &sRealm().createDone); }
void sOnCharLogon(const std::uint8_t* m, int n) { sOnStatusDone(m, n, &sRealm().logonDone); }
void sOnCharUpgrade(const std::uint8_t* m, int n) { sOnStatusDone(m, n, &sRealm().upgradeDone); }
void sOnStatusOnly(const std::uint8_t* m, int n) { sOnStatusDone(m, n, nullptr); }
void sOnNothing(const std::uint8_t*, int) {}

void sOnCreateGame(const std::uint8_t* m, int length)
{
    McpReader r(m, length);
    if (!sMatches(r))
        return;
    const std::uint32_t token = r.U32(), status = r.U32();
    // All fields are read before any is stored, so a truncated answer never leaves half a result.
    if (!r.ok)
        return;
    sRealm().status.store(status);
    sRealm().token = token;
    sRealm().answeredId = sRealm().currentId;
}

void sOnJoinGame(const std::uint8_t* m, int length)
{
    McpReader r(m, length);
    if (!sMatches(r))
        return;
    const std::uint32_t token = r.U32();
    const std::uint32_t address = sRawAddress(r);
    const std::uint32_t key = r.U32(), status = r.U32();
    if (!r.ok)
        return;
    RealmState& s = sRealm();
    s.answeredId = s.currentId;
    s.token = token;
    s.key = key;
    // A zero address means there is no game to reach: the old host text stays, and the status
    // becomes the message's own, or MCP_STATUS_NO_ADDRESS when that is 0. With an address, the
    // status keeps the value sSend set.
    if (address)
        sSetHost(address);
    else
        s.status.store(status ? status : MCP_STATUS_NO_ADDRESS);
}

// Carries no request id, so it is taken whatever request is current and leaves answeredId
// unchanged. Unlike sOnJoinGame it stores the message's status even when an address came.
void sOnGameAddress(const std::uint8_t* m, int length)
{
    McpReader r(m, length);
    const std::uint32_t token = r.U32(), key = r.U32();
    const std::uint32_t address = sRawAddress(r);
    const std::uint32_t status = r.U32();
    if (!r.ok)
        return;
    RealmState& s = sRealm();
    s.status.store(status);
    s.token = token;
    s.key = key;
    if (address)
        sSetHost(address);
    else
        s.status.store(status ? status : MCP_STATUS_NO_ADDRESS);
}

// Two values in the record's status field are marks about the list and not game states; any other
// value leaves the status word as it was.
void sListStatus(const McpGameRecord& g)
{
    if (g.status == 0xFFFFFFFFu)
        sRealm().status.store(MCP_STATUS_LIST_END);
    else if (g.status == 0xFFFFFFFEu)
        sRealm().status.store(MCP_STATUS_LIST_FULL);
}

void sOnGameList(const std::uint8_t* m, int length)
{
    McpReader r(m, length);
    // The reader serves only the id check; the parser starts again from the whole message. The id
    // is tested first so that a stale entry cannot overwrite the record, which holds just the
    // latest one.
    if (sMatches(r) && McpReadGameListEntry(m, length, &sRealm().record))
        sListStatus(sRealm().record);
}

void sOnGameInfo(const std::uint8_t* m, int length)
{
    McpReader r(m, length);
    if (sMatches(r) && McpReadGameDetails(m, length, &sRealm().record))
        sListStatus(sRealm().record);
}

void sOnCharDelete(const std::uint8_t* m, int length)
{
    McpReader r(m, length);
    if (!sMatches(r))
        return;
    const std::uint32_t status = r.U32();
    if (!r.ok)
        return;
    sRealm().status.store(status);
    sRealm().deleteDone = 1;
}

// The ladder state is kept between messages, so an answer can arrive in several chunks.
void sOnLadder(const std::uint8_t* m, int length)
{
    McpLadderChunk(&sRealm().ladder, m, length, sRealm().ladderCallbacks);
}

void sOnMotd(const std::uint8_t* m, int length)
{
    if (length < 2 || !sRealm().motd)
        return;
    // The text is counted by the message, not by a NUL; the callback gets one all the same.
    char text[MCP_RECEIVE_SIZE + 1];
    // Two bytes precede the text: a message of 7 bytes has 5 characters and the NUL goes to
    // text[5]. The buffer fits messages up to MCP_RECEIVE_SIZE, the limit McpPollMessages receives
    // with. It is on the stack, so the callback must copy what it keeps.
    const int n = length - 2;
    std::memcpy(text, m + 2, static_cast<std::size_t>(n));
    text[n] = 0;
    sRealm().motd(m[1], static_cast<std::uint32_t>(n), text);
}

void sOnCreateWait(const std::uint8_t* m, int length)
{
    McpReader r(m, length);
    const std::uint32_t value = r.U32();
    if (!r.ok)
        return;
    sRealm().waitValue = value;
    // Stays 1 until McpSetCreateWaitFlag clears it.
    sRealm().waitFlag = 1;
}

// Parsing here is only a check: the raw bytes are what is stored, and a malformed answer leaves
// the previous list in place.
void sOnCharacterList(const std::uint8_t* m, int length)
{
    McpCharList list;
    if (McpReadCharacterList(m, length, &list))
        McpStoreCharacterList(m, length);
}

using Handler = void (*)(const std::uint8_t*, int);
// Indexed by message id, so position matters: sOnCharCreate is at 2 and sOnCharacterList at both
// 23 and 25. A null entry makes McpDispatchMessage drop the message.
constexpr Handler kHandlers[MCP_LAST_ID + 1] = {
    sOnNothing,   nullptr,       sOnCharCreate,    sOnCreateGame,  sOnJoinGame,      sOnGameList,   sOnGameInfo,
    sOnCharLogon, nullptr,       nullptr,          sOnCharDelete,  sOnStatusOnly,    sOnStatusOnly, sOnStatusOnly,
    nullptr,      sOnStatusOnly, sOnGameAddress,   sOnLadder,      sOnMotd,          nullptr,       sOnCreateWait,
    nullptr,      nullptr,       sOnCharacterList, sOnCharUpgrade, sOnCharacterList,
};
} // namespace

// True means that the parameters were found and handed on, not that the realm is connected; the
// status and McpIsConnected tell that later.
bool McpConnectFromLogonAnswer(const std::uint8_t* answer, int length)
{
    McpConnectParams p;
    if (!McpConnectParamsFromAnswer(answer, length, &p))
    {
        NetLogLine("realm: logon answer of %d bytes holds no connect parameters", length);
        return false;
    }
    McpStartConnect(p.bytes);
    return true;
}

void McpStartConnect(const std::uint8_t params[MCP_CONNECT_PARAMS_SIZE])
{
    RealmState& r = sRealm();
    // The handle stays set after the thread has ended, so another connect does nothing until
    // McpShutdown clears it.
    if (r.thread)
        return;
    std::memcpy(r.params.bytes, params, MCP_CONNECT_PARAMS_SIZE);
    r.params.bytes[MCP_CONNECT_PARAMS_SIZE - 1] = 0;
    // The socket is current before the thread runs, so a shutdown at any moment detaches it.
    char host[INET_ADDRSTRLEN] = {};
    in_addr a{};
    a.s_addr = McpParamsAddress(r.params);
    inet_ntop(AF_INET, &a, host, sizeof host);
    QSSocket* s = QSSocketCreate(host, McpParamsPort(r.params), "clt->mcp");
    // The filter is in place before the thread connects, so even an immediate startup answer
    // reaches sOnReceive.
    QSSocketSetUserData(s, sOnReceive, nullptr);
    r.status.store(MCP_STATUS_OK);
    r.socket.store(s);
    r.thread = CreateNamedThread(nullptr, 0, sConnect, s, 0, nullptr, "sMCPConnect");
}

HANDLE McpGetThread() { return sRealm().thread; }

int McpIsConnected()
{
    QSSocket* s = sRealm().socket.load();
    if (!s)
        return 0;
    SafesockSocket* connection = QSSocketGetSocket(s);
    if (!connection)
        return 0;
    sockaddr_in peer{};
    socklen_t size = sizeof peer;
    return SafesockGetPeerName(connection, reinterpret_cast<sockaddr*>(&peer), &size) ? 1 : 0;
}

// Handles at most one message per call. The result 1 says that a socket exists, not that a message
// came.
int McpPollMessages()
{
    QSSocket* s = sRealm().socket.load();
    if (!s)
        return 0;
    std::uint8_t message[MCP_RECEIVE_SIZE];
    const int n = QSSocketReceive(s, message, sizeof message);
    if (n > 0)
        McpDispatchMessage(message, n);
    return 1;
}

void McpDispatchMessage(const std::uint8_t* message, int length)
{
    if (length <= 0 || message[0] > MCP_LAST_ID || !kHandlers[message[0]])
        return;
    kHandlers[message[0]](message, length);
}

void McpShutdown()
{
    RealmState& r = sRealm();
    // Detaching comes first because it ends the connect thread's wait loop. The thread is then
    // waited for before the socket is destroyed, since it still holds the raw pointer, and the
    // event goes last because sOnReceive sets it. A second call finds everything null and does
    // nothing.
    QSSocket* s = r.socket.exchange(nullptr);
    if (r.thread)
    {
        WaitForSingleObject(r.thread, INFINITE);
        CloseHandle(r.thread);
        r.thread = 0;
    }
    if (s)
        QSSocketDestroy(s);
    if (const HANDLE wake = r.wake.exchange(0))
        CloseHandle(wake);
}

std::uint32_t McpGetStatus() { return sRealm().status.load(); }
void McpSetStatus(std::uint32_t status) { sRealm().status.store(status); }
// Null restores the system clock. The connect loop loads the clock anew on each pass, so it should
// not change while a connect is running, or times from two clocks are subtracted.
void McpSetClock(DWORD (*clock)()) { sRealm().clock.store(clock ? clock : sSystemClock); }

std::uint16_t McpNextRequestId()
{
    std::uint16_t& id = sRealm().nextId;
    // Skips 0 when the 16 bits wrap: 65535 is followed by 1. That keeps 0 free as the value
    // answeredId holds before any answer.
    if (++id == 0)
        ++id;
    return id;
}

int McpSendCharacterCreate(const char* name, std::uint32_t charClass, std::uint16_t flags)
{
    // Only this flag is cleared by its own send; before a logon, delete or upgrade the caller
    // clears the flag through its setter, or the last answer's 1 is still there.
    sRealm().createDone = 0;
    std::uint8_t m[MCP_REQUEST_SIZE];
    return sSend(m, McpBuildCharCreate(m, name, charClass, flags));
}

int McpSendCharacterLogon(const char* name)
{
    std::uint8_t m[MCP_REQUEST_SIZE];
    return sSend(m, McpBuildCharLogon(m, name));
}

int McpSendCharacterDelete(const char* name, std::uint16_t requestId)
{
    // Set before sending so that the answer matches. All requests with an id share this one field:
    // sending id 8 while 7 is open means the answer to 7 is ignored.
    sRealm().currentId = requestId;
    std::uint8_t m[MCP_REQUEST_SIZE];
    return sSend(m, McpBuildCharDelete(m, name, requestId));
}

int McpSendCharacterUpgrade(const char* name)
{
    std::uint8_t m[MCP_REQUEST_SIZE];
    return sSend(m, McpBuildCharUpgrade(m, name));
}

int McpSendCharacterListRequest()
{
    std::uint8_t m[MCP_REQUEST_SIZE];
    return sSend(m, McpBuildCharListRequest(m));
}

int McpSendCreateGame(const McpGameSettings& settings, std::uint16_t requestId)
{
    sRealm().currentId = requestId;
    // Zeroed so that a token left from an earlier game is not read as this request's answer.
    sRealm().token = 0;
    std::uint8_t m[MCP_REQUEST_SIZE];
    return sSend(m, McpBuildCreateGame(m, settings, requestId));
}

int McpSendJoinGame(const char* name, const char* password, std::uint16_t requestId)
{
    sRealm().currentId = requestId;
    std::uint8_t m[MCP_REQUEST_SIZE];
    return sSend(m, McpBuildJoinGame(m, name, password, requestId));
}

int McpSendGameListRequest(const char* filter, std::uint32_t filterWord, std::uint16_t requestId)
{
    sRealm().currentId = requestId;
    std::uint8_t m[MCP_REQUEST_SIZE];
    return sSend(m, McpBuildGameList(m, filter, filterWord, requestId));
}

int McpSendGameInfoRequest(const char* name, std::uint16_t requestId)
{
    sRealm().currentId = requestId;
    std::uint8_t m[MCP_REQUEST_SIZE];
    return sSend(m, McpBuildGameInfo(m, name, requestId));
}

// Ladder requests take no request id, so an open create or join request stays current.
int McpSendLadderRequest(std::uint8_t type, std::uint16_t start)
{
    std::uint8_t m[MCP_REQUEST_SIZE];
    return sSend(m, McpBuildLadder(m, type, start));
}

int McpSendLadderLookup(const char* name, std::uint32_t first, std::uint32_t second)
{
    std::uint8_t m[MCP_REQUEST_SIZE];
    return sSend(m, McpBuildLadderLookup(m, name, first, second));
}

int McpSendMotdRequest()
{
    std::uint8_t m[MCP_REQUEST_SIZE];
    return sSend(m, McpBuildMotd(m));
}

int McpSendCancelGameCreate()
{
    std::uint8_t m[MCP_REQUEST_SIZE];
    return sSend(m, McpBuildCancelGameCreate(m));
}

std::uint32_t McpGetCharCreateDone() { return sRealm().createDone; }
std::uint32_t McpGetCharLogonDone() { return sRealm().logonDone; }
std::uint32_t McpGetCharDeleteDone() { return sRealm().deleteDone; }
std::uint32_t McpGetCharUpgradeDone() { return sRealm().upgradeDone; }
void McpSetCharCreateDone(std::uint32_t v) { sRealm().createDone = v; }
void McpSetCharLogonDone(std::uint32_t v) { sRealm().logonDone = v; }
void McpSetCharDeleteDone(std::uint32_t v) { sRealm().deleteDone = v; }
void McpSetCharUpgradeDone(std::uint32_t v) { sRealm().upgradeDone = v; }
std::uint16_t McpGetAnsweredRequestId() { return sRealm().answeredId; }
std::uint32_t McpGetGameToken() { return sRealm().token; }
std::uint32_t McpGetGameKey() { return sRealm().key; }
// Points into the shared state: empty until an address arrives, and overwritten by the next one.
const char* McpGetGameHost() { return sRealm().host; }
McpGameRecord* McpGetGameRecord() { return &sRealm().record; }
void McpClearGameRecord() { std::memset(&sRealm().record, 0, sizeof sRealm().record); }
std::uint32_t McpGetCreateWaitFlag() { return sRealm().waitFlag; }
void McpSetCreateWaitFlag(std::uint32_t v) { sRealm().waitFlag = v; }
std::uint32_t McpGetCreateWaitValue() { return sRealm().waitValue; }

// The list stays owned here and the pointer holds only until the next McpStoreCharacterList.
// Without a list the result is null and the length 0.
const std::uint8_t* McpGetCharacterList(int* length)
{
    if (length)
        *length = sRealm().listLength;
    return sRealm().list;
}

void McpStoreCharacterList(const std::uint8_t* answer, int length)
{
    RealmState& r = sRealm();
    // The old list is freed before the new bytes are copied, so answer must not point into it.
    // Null or an empty length just forgets the list, and clearing the pointer first leaves no
    // dangling one if the allocation throws.
    delete[] r.list;
    r.list = nullptr;
    r.listLength = 0;
    if (!answer || length <= 0)
        return;
    r.list = new std::uint8_t[static_cast<std::size_t>(length)];
    std::memcpy(r.list, answer, static_cast<std::size_t>(length));
    r.listLength = length;
}

void McpSetLadderCallbacks(McpLadderSectionFn section, McpLadderBeginFn begin)
{
    sRealm().ladderCallbacks = {section, begin};
}

// Null switches the callback off; sOnMotd then drops the message. The callback runs inside
// McpPollMessages, on the polling thread.
void McpSetMotdCallback(McpMotdFn callback) { sRealm().motd = callback; }
