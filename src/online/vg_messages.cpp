/*
 * Builds the client's messages to the online service and turns the service's messages into local
 * state. Incoming payloads go through a table indexed by message id to small handlers, which store
 * the answer, set a status, keep a code or pass the payload to an installed function. Outgoing
 * messages are assembled in a Writer. Requests that wait clear the id's answer mark, send, wait,
 * and then read what the handler stored. Whole answers are guarded by one critical section; single
 * codes, tokens and function pointers are atomics, because handlers run on the receive thread.
 */
#include "online/vg_messages.h"

#include <array>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <netinet/in.h>

#include "base/registry.h"
#include "base/unicode.h"
#include "lang/language.h"
#include "online/vg_connection.h"
#include "online/vg_download.h"
#include "online/vg_log.h"
#include "online/vg_news.h"
#include "online/vg_queue.h"
#include "platform/byte_order.h"
#include "platform/fatal.h"
#include "platform/locale.h"
#include "platform/sync.h"
#include "tables/ignore_list.h"
#include "util/mem.h"

namespace
{
constexpr const char* kConfigurationKey = "Configuration";
constexpr std::size_t kTextBound = 255;

// A payload built field by field; a field that does not fit marks it failed.
struct Writer
{
    std::uint8_t data[VG_FRAME_MAX - 4];
    int size = 0;
    bool ok = true;

    // Takes a field whole or not at all. After one field fails, later ones are refused too, even
    // if they would fit, so no payload with a gap can be built. The copy is skipped for n = 0
    // because Text passes a null pointer then.
    void Bytes(const void* p, std::size_t n)
    {
        if (!ok || size + n > sizeof data)
        {
            ok = false;
            return;
        }
        if (n)
            std::memcpy(data + size, p, n);
        size += static_cast<int>(n);
    }
    void U8(std::uint8_t v) { Bytes(&v, 1); }
    void U32(std::uint32_t v)
    {
        std::uint8_t b[4];
        WriteLe32(b, v);
        Bytes(b, 4);
    }
    // At most bound characters, then the NUL; null writes an empty text.
    void Text(const char* text, std::size_t bound = kTextBound)
    {
        const std::size_t n = text ? strnlen(text, bound) : 0;
        Bytes(text, n);
        U8(0);
    }
    // A payload that overflowed is not sent and yields 0, the same value callers see for a failed
    // send.
    int Send(std::uint8_t id) { return ok ? VgSendMessage(id, size ? data : nullptr, size) : 0; }
};

// A text inside a payload, bounded by the payload and by bound characters.
std::size_t sTextAt(const std::uint8_t* payload, int length, int offset, char* out, std::size_t outSize,
                    std::size_t bound = kTextBound)
{
    // An offset outside the payload gives an empty text. Without a NUL the text runs to the
    // payload's end: length 10 and offset 4 give 6 characters. The result is then cut to bound and
    // to outSize - 1, so outSize must be at least 1.
    std::size_t n = 0;
    if (offset >= 0 && offset < length)
    {
        const std::size_t room = static_cast<std::size_t>(length - offset);
        const auto* start = payload + offset;
        const auto* nul = static_cast<const std::uint8_t*>(std::memchr(start, 0, room));
        n = nul ? static_cast<std::size_t>(nul - start) : room;
    }
    if (n > bound)
        n = bound;
    if (n >= outSize)
        n = outSize - 1;
    if (n)
        std::memcpy(out, payload + offset, n);
    out[n] = '\0';
    return n;
}

// Owns both blocks, which come from MEM_ALLOC and go back through MEM_FREE. Access needs the lock
// in MessageState.
struct Stored
{
    std::uint8_t* data = nullptr;
    std::uint32_t size = 0;
    // The copy before: a caller still reading it is not left with freed memory.
    std::uint8_t* previous = nullptr;
};

struct MessageState
{
    MessageState() { InitializeCriticalSection(&lock); }
    CRITICAL_SECTION lock;
    Stored stored[VG_STORED_KINDS];
    // Written on the receive thread, read on the caller's.
    std::atomic<std::uint32_t> serverToken{0};
    std::atomic<std::uint32_t> logonType{0};
    std::atomic<std::uint32_t> lastAdId{0};
    std::atomic<std::uint32_t> changePasswordCode{0};
    std::atomic<std::uint32_t> createAccountCode{0};
    // Users load each of these pointers once into a local and test that copy, so a change from
    // another thread cannot put a null between the test and the call.
    std::atomic<void (*)(const VgDownloadRequest&)> download{nullptr};
    std::atomic<void (*)(const std::uint8_t*, int)> news{nullptr};
    std::atomic<void (*)(int, const std::uint8_t*, int)> account{nullptr};
};
MessageState sMsg;

// The caller holds the lock. Both generations go, so a pointer handed out earlier by VgGetStored
// is dead afterwards.
void sFree(Stored& s)
{
    if (s.previous)
        MEM_FREE(s.previous);
    if (s.data)
        MEM_FREE(s.data);
    s = Stored{};
}

// Copies the answer whole, with a NUL behind it so that text readers stay inside.
void sStore(VgStoredKind kind, const void* a, std::uint32_t aSize, const void* b, std::uint32_t bSize)
{
    // Allocation and copying happen before the lock is taken, which keeps the locked part to a
    // pointer swap. If the allocation fails, the older answer stays in place. The extra byte for
    // the NUL is not counted in size.
    auto* copy = static_cast<std::uint8_t*>(MEM_ALLOC(aSize + bSize + 1, 0));
    if (!copy)
        return;
    if (aSize)
        std::memcpy(copy, a, aSize);
    if (bSize)
        std::memcpy(copy + aSize, b, bSize);
    copy[aSize + bSize] = 0;
    EnterCriticalSection(&sMsg.lock);
    Stored& s = sMsg.stored[kind];
    // A reader's pointer outlives one replacement but not two: with answers A, B and C stored in
    // turn, storing B keeps A as previous, and storing C frees A.
    if (s.previous)
        MEM_FREE(s.previous);
    s.previous = s.data;
    s.data = copy;
    s.size = aSize + bSize;
    LeaveCriticalSection(&sMsg.lock);
}

// Gives an id a non-null table entry although its payload is ignored.
void sAccept(const std::uint8_t*, int) {}

void sServerList(const std::uint8_t* p, int n)
{
    // Four leading bytes are skipped, and at least one byte of text must follow them.
    if (n < 5)
        return;
    char text[kTextBound + 1];
    sTextAt(p, n, 4, text, sizeof text, VG_PREFERENCE_TEXT_MAX);
    ZRegSaveString(kConfigurationKey, "Server List", 0, text);
}

void sClientId(const std::uint8_t* p, int n)
{
    // Four words are read below, so a shorter payload must not change any of the saved values.
    if (n < 16)
    {
        VgLogPrintf("ERROR BDClientId: invalid response");
        return;
    }
    ZRegSaveValue(kConfigurationKey, "Registration Version", 0, ReadLe32(p));
    ZRegSaveValue(kConfigurationKey, "Registration Authority", 0, ReadLe32(p + 4));
    ZRegSaveValue(kConfigurationKey, "Client ID", 0, ReadLe32(p + 8));
    ZRegSaveValue(kConfigurationKey, "Client Token", 0, ReadLe32(p + 12));
    // The indentation belongs to the shared log, so the 4 added here has to be taken back after
    // the line.
    VgLogControl(2, 4);
    VgLogPrintf("client acknowledged");
    VgLogControl(2, -4);
}

void sGameList(const std::uint8_t* p, int n) { sStore(VG_STORED_GAME_LIST, p, n, nullptr, 0); }
void sChannelList(const std::uint8_t* p, int n) { sStore(VG_STORED_CHANNEL_LIST, p, n, nullptr, 0); }
void sUserData(const std::uint8_t* p, int n) { sStore(VG_STORED_USER_DATA, p, n, nullptr, 0); }
void sRealmList(const std::uint8_t* p, int n) { sStore(VG_STORED_REALM_LIST, p, n, nullptr, 0); }
void sAdLink(const std::uint8_t* p, int n) { sStore(VG_STORED_AD_LINK, p, n, nullptr, 0); }

void sEnterChat(const std::uint8_t* p, int n)
{
    char name[kTextBound + 1];
    sTextAt(p, n, 0, name, sizeof name);
    // The name first: a caller that takes the queued message finds it stored.
    VgSetUniqueName(name);
    VgQueueText(VG_QUEUE_UNIQUE_NAME, name);
}

void sChatEvent(const std::uint8_t* p, int n)
{
    VgQueueMessage(VG_QUEUE_CHAT_EVENT, p, static_cast<std::uint32_t>(n));
}

void sAdAnswer(const std::uint8_t* p, int n)
{
    // Sixteen bytes of fixed fields, then at least one byte of file name.
    if (n < 17)
        return;
    const std::uint32_t id = ReadLe32(p);
    // An advertisement with the same id as the last one is not handed to the downloader again.
    // VgRequestAd also sends the remembered id with its next request.
    if (id == sMsg.lastAdId)
        return;
    sMsg.lastAdId = id;
    char file[kTextBound + 1];
    char link[kTextBound + 1];
    const std::size_t fileLength = sTextAt(p, n, 16, file, sizeof file);
    // The link follows the file name's NUL, inside the payload.
    const auto* nul = static_cast<const std::uint8_t*>(std::memchr(p + 16, 0, static_cast<std::size_t>(n - 16)));
    // With a 7-character file name at 16, the NUL is at 23 and the link starts at 24. Without a
    // NUL the offset becomes n, which sTextAt turns into an empty link, and the request is
    // dropped.
    const int linkAt = nul ? static_cast<int>(nul - p) + 1 : n;
    const std::size_t linkLength = sTextAt(p, n, linkAt, link, sizeof link);
    if (!fileLength || !linkLength)
        return;
    // The file time is 64 bits with its low word first. The request points at the two local
    // buffers, so a starter that needs the texts after it returns has to copy them.
    VgDownloadRequest r{0x80000003u, 5,  ReadLe32(p + 8) | (static_cast<std::uint64_t>(ReadLe32(p + 12)) << 32),
                        file,        id, ReadLe32(p + 4),
                        link};
    if (auto start = sMsg.download.load())
        start(r);
    else
        VgLogPrintf("advertisement %u (%s) not downloaded: no downloads yet", id, file);
}

void sCreateGame(const std::uint8_t* p, int n)
{
    // Only a zero code records the result 1; VgGetCreateGameResult hands it to the caller.
    if (n >= 4 && ReadLe32(p) == 0)
        VgSetAnswerResult(0x1C, 1);
}

void sLogonAck(const std::uint8_t* p, int n)
{
    if (n < 8)
        return;
    sMsg.serverToken = ReadLe32(p + 4);
    VgLogControl(2, 4);
    VgLogPrintf("logon acknowledged");
    VgLogControl(2, -4);
}

// Answers at once with the same bytes, on the thread that runs the handler.
void sPing(const std::uint8_t* p, int n) { VgSendMessage(0x25, n ? p : nullptr, n); }

void sServerToken(const std::uint8_t* p, int n)
{
    if (n >= 4)
        sMsg.serverToken = ReadLe32(p);
}

void sChangePassword(const std::uint8_t* p, int n)
{
    if (n < 4)
        return;
    // The code is kept for VgChangePasswordCode whatever its value; only 0 also sets a status.
    sMsg.changePasswordCode = ReadLe32(p);
    if (sMsg.changePasswordCode == 0)
        VgSetStatus(VG_STATUS_BAD_PASSWORD);
}

void sFileTime(const std::uint8_t* p, int n)
{
    if (n < 17)
        return;
    // Room for the 259 characters that VgRequestFileTime can send, and the NUL.
    char name[260];
    if (!sTextAt(p, n, 16, name, sizeof name, 259))
        return;
    const std::uint32_t kind = ReadLe32(p);
    VgDownloadRequest r{kind,
                        (kind == 0x80000005u || kind == 0x80000006u) ? 3u : 5u,
                        ReadLe32(p + 8) | (static_cast<std::uint64_t>(ReadLe32(p + 12)) << 32),
                        name,
                        0,
                        0,
                        ""};
    if (auto start = sMsg.download.load())
        start(r);
    else
        VgLogPrintf("file %s (kind 0x%08x) not downloaded: no downloads yet", name, kind);
}

void sLogon(const std::uint8_t* p, int n)
{
    if (n < 4)
        return;
    // Code 0 leaves the status alone. Code 6 brings its own text behind the code word. A code
    // without a case, such as 5, ends in VG_STATUS_LOST.
    switch (ReadLe32(p))
    {
    case 0:
        break;
    case 1:
        VgSetStatus(VG_STATUS_NO_ACCOUNT);
        break;
    case 2:
        VgSetStatus(VG_STATUS_BAD_PASSWORD);
        break;
    case 3:
        VgSetStatus(VG_STATUS_LOGON_CODE3);
        break;
    case 6:
    {
        char text[kTextBound + 1];
        sTextAt(p, n, 4, text, sizeof text);
        VgSetStatusWithText(VG_STATUS_WITH_TEXT, text);
        break;
    }
    default:
        VgSetStatus(VG_STATUS_LOST);
        break;
    }
}

void sCreateAccount(const std::uint8_t* p, int n)
{
    if (n >= 4)
        sMsg.createAccountCode = ReadLe32(p);
}

void sRealmLogon(const std::uint8_t* p, int n)
{
    // Works on a copy because the payload is const and the port is rewritten. The length must not
    // exceed VG_FRAME_MAX.
    std::uint8_t copy[VG_FRAME_MAX];
    std::memcpy(copy, p, static_cast<std::size_t>(n));
    if (n >= 72)
    {
        // The realm server's port comes in network order; the realm client takes a host word.
        const std::uint16_t port = static_cast<std::uint16_t>((copy[20] << 8) | copy[21]);
        // Bytes 12 34 (hex) at offset 20 make the port 0x1234, stored back as 34 12 00 00. The
        // write covers four bytes, so offsets 22 and 23 become zero.
        WriteLe32(copy + 20, port);
    }
    std::uint8_t length[4];
    WriteLe32(length, static_cast<std::uint32_t>(n));
    // The stored answer starts with a length word that counts the payload only, so for a payload
    // of n bytes VgGetStored reports n + 4.
    sStore(VG_STORED_REALM_LOGON, length, 4, copy, static_cast<std::uint32_t>(n));
}

void sNews(const std::uint8_t* p, int n)
{
    // The payload is passed straight on and not stored; with no handler installed it is dropped.
    if (auto merge = sMsg.news.load())
        merge(p, n);
}

void sClientInfo(const std::uint8_t* p, int n)
{
    // The payload must end in a NUL, so one cut off in its last text is ignored whole and neither
    // value below changes.
    if (n < 22 || p[n - 1] != 0)
        return;
    sMsg.logonType = ReadLe32(p);
    sMsg.serverToken = ReadLe32(p + 4);
}

// A VgHandler is not told which id it serves, so each id gets its own instance that passes the
// number on to the one account handler.
template <int Id>
void sAccountId(const std::uint8_t* p, int n)
{
    auto handle = sMsg.account.load();
    if (n >= 4 && handle)
        handle(Id, p, n);
}

void sSetEmail(const std::uint8_t*, int) { VgSetEmailRequested(1); }

constexpr std::array<VgHandler, VG_MESSAGE_IDS> sMakeTable()
{
    // Starts with null for each id, so an id not assigned below has no handler. The table is built
    // at compile time, where an index past its end is an error.
    std::array<VgHandler, VG_MESSAGE_IDS> t{};
    t[0x00] = sAccept;
    t[0x04] = sServerList;
    t[0x05] = sClientId;
    t[0x09] = sGameList;
    t[0x0A] = sEnterChat;
    t[0x0B] = sChannelList;
    t[0x0F] = sChatEvent;
    t[0x15] = sAdAnswer;
    t[0x1C] = sCreateGame;
    t[0x1D] = sLogonAck;
    t[0x20] = sAccept;
    t[0x25] = sPing;
    t[0x26] = sUserData;
    t[0x28] = sServerToken;
    t[0x29] = sAccept;
    t[0x2A] = sAccept;
    t[0x31] = sChangePassword;
    t[0x33] = sFileTime;
    t[0x3A] = sLogon;
    t[0x3D] = sCreateAccount;
    t[0x3E] = sRealmLogon;
    t[0x40] = sRealmList;
    t[0x41] = sAdLink;
    t[0x46] = sNews;
    t[0x4A] = sAccept;
    t[0x4C] = sAccept;
    t[0x50] = sClientInfo;
    t[0x52] = sAccountId<0x52>;
    t[0x53] = sAccountId<0x53>;
    t[0x54] = sAccountId<0x54>;
    t[0x55] = sAccountId<0x55>;
    t[0x56] = sAccountId<0x56>;
    t[0x57] = sAccountId<0x57>;
    t[0x58] = sAccountId<0x58>;
    t[0x59] = sSetEmail;
    return t;
}
constexpr std::array<VgHandler, VG_MESSAGE_IDS> sHandlers = sMakeTable();

// The caller must have cleared the answer mark and sent the request. Returns whatever copy is
// stored once the wait ends, null if there is none; the store keeps ownership.
const std::uint8_t* sWaitStored(int id, VgStoredKind kind)
{
    VgWaitAnswer(id);
    return VgGetStored(kind).data;
}

// The time-zone bias in minutes, positive west of Greenwich.
std::uint32_t sTimeZoneBias()
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    // tm_gmtoff counts seconds east of Greenwich, hence the minus sign. Five hours west is -18000
    // and gives 300; two hours east is 7200 and gives -120, sent as 0xFFFFFF88.
    return static_cast<std::uint32_t>(static_cast<std::int32_t>(-local.tm_gmtoff / 60));
}

// Encodes one 16-bit character in one to three bytes: 0x41 stays 41, 0xE9 becomes C3 A9, and
// 0x20AC becomes E2 82 AC.
void sAppendUtf8(char* out, int& used, int room, std::uint32_t c, bool& fits)
{
    char b[3];
    int n;
    if (c < 0x80)
    {
        b[0] = static_cast<char>(c);
        n = 1;
    }
    else if (c < 0x800)
    {
        b[0] = static_cast<char>(0xC0 | (c >> 6));
        b[1] = static_cast<char>(0x80 | (c & 0x3F));
        n = 2;
    }
    else
    {
        b[0] = static_cast<char>(0xE0 | (c >> 12));
        b[1] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        b[2] = static_cast<char>(0x80 | (c & 0x3F));
        n = 3;
    }
    // A character goes in whole or not at all, so the text never ends in part of a sequence.
    if (used + n > room)
    {
        fits = false;
        return;
    }
    std::memcpy(out + used, b, static_cast<std::size_t>(n));
    used += n;
}
} // namespace

VgHandler VgHandlerFor(int id)
{
    return id >= 0 && id < VG_MESSAGE_IDS ? sHandlers[static_cast<std::size_t>(id)] : nullptr;
}

// Pointer and size are read under one lock so that they belong to the same answer. The bytes are
// not copied: the pointer lasts through one more store of this kind and ends with either of the
// free functions that covers it.
VgStoredAnswer VgGetStored(VgStoredKind kind)
{
    EnterCriticalSection(&sMsg.lock);
    const VgStoredAnswer a{sMsg.stored[kind].data, sMsg.stored[kind].size};
    LeaveCriticalSection(&sMsg.lock);
    return a;
}

void VgFreeStoredLists()
{
    EnterCriticalSection(&sMsg.lock);
    sFree(sMsg.stored[VG_STORED_CHANNEL_LIST]);
    sFree(sMsg.stored[VG_STORED_GAME_LIST]);
    LeaveCriticalSection(&sMsg.lock);
}

void VgFreeAllStored()
{
    EnterCriticalSection(&sMsg.lock);
    for (Stored& s : sMsg.stored)
        sFree(s);
    LeaveCriticalSection(&sMsg.lock);
}

std::uint32_t VgServerToken() { return sMsg.serverToken; }
std::uint32_t VgLogonType() { return sMsg.logonType; }
std::uint32_t VgLastAdId() { return sMsg.lastAdId; }
std::uint32_t VgChangePasswordCode() { return sMsg.changePasswordCode; }
std::uint32_t VgCreateAccountCode() { return sMsg.createAccountCode; }

void VgSetDownloadStarter(void (*start)(const VgDownloadRequest& request)) { sMsg.download = start; }
void VgSetNewsHandler(void (*merge)(const std::uint8_t* payload, int length)) { sMsg.news = merge; }
void VgSetAccountHandler(void (*handle)(int id, const std::uint8_t* payload, int length))
{
    sMsg.account = handle;
}

// Forty bytes of fixed fields come first, then the name and its NUL, so a 13-character name makes
// 40 + 13 + 1 = 54 bytes. Returns 0 and leaves out untouched when the payload does not fit.
int VgBuildClientInfo(std::uint8_t* out, std::size_t size)
{
    Writer w;
    w.U32(0);
    w.U32(VG_PLATFORM_TAG);
    w.U32(VgProductCode());
    w.U32(VG_CLIENT_VERSION);
    std::uint8_t language[4] = {};
    LanguageGetCode(language, LANGUAGE_CODE_LOCALE);
    w.Bytes(language, 4);
    sockaddr_in local{};
    std::uint32_t localSize = sizeof local;
    // As the socket address stores it: the bytes in network order.
    std::uint8_t address[4] = {};
    // If the connection has no local address to give, four zero bytes are sent, which keeps the
    // later fields at their offsets.
    if (VgGetLocalAddress(&local, &localSize))
        std::memcpy(address, &local.sin_addr.s_addr, 4);
    w.Bytes(address, 4);
    w.U32(sTimeZoneBias());
    w.U32(GetSystemDefaultLangID());
    w.U32(GetUserDefaultLangID());
    char country[kTextBound + 1] = {};
    GetLocaleInfo(1024, 7, country, sizeof country);
    std::uint8_t abbreviated[4] = {};
    // Takes at most three characters, so the fourth byte stays zero.
    std::memcpy(abbreviated, country, strnlen(country, 3));
    w.Bytes(abbreviated, 4);
    char name[kTextBound + 1] = {};
    GetLocaleInfo(1024, 4098, name, sizeof name);
    w.Text(name);
    if (!w.ok || static_cast<std::size_t>(w.size) > size)
        return 0;
    std::memcpy(out, w.data, static_cast<std::size_t>(w.size));
    return w.size;
}

int VgSendClientInfo()
{
    std::uint8_t payload[VG_FRAME_MAX];
    const int n = VgBuildClientInfo(payload, sizeof payload);
    return n ? VgSendMessage(0x50, payload, n) : 0;
}

// Reduces the send result to 1 or 0; a negative result counts as 0.
int VgSendNotify02() { return VgSendMessage(0x02, nullptr, 0) > 0 ? 1 : 0; }

int VgEnterChat(const char* user, const char* stats, std::uint32_t, const char* channel, std::uint32_t flags)
{
    // Cleared before anything is sent. The answer arrives on another thread, and clearing after
    // the send could wipe an answer that is already there.
    VgClearAnswer(0x0A);
    Writer list;
    list.U32(VgProductCode());
    list.Send(0x0B);
    VgSelectNewsKey(static_cast<int>(flags & 1));
    Writer w;
    w.Text(user);
    w.Text(stats);
    w.Send(0x0A);
    // The join goes out without waiting for the answer to 0x0A. Bit 0 of flags selects the classic
    // variant here and for the news key, and bit 1 asks for the join, so flags 3 joins as classic.
    if (flags & 2)
        VgJoinChannel(channel, 1, static_cast<int>(flags & 1));
    VgWaitAnswer(0x0A);
    // A connection lost during the wait is reported as a bad password unless a handler has already
    // set a more exact status. The return value is 1 in both cases, so callers have to look at the
    // status.
    if (VgIsDisconnected())
        VgSetStatusIfNone(VG_STATUS_BAD_PASSWORD);
    else
        VgSetStatus(VG_STATUS_NONE);
    return 1;
}

int VgJoinChannel(const char* channel, int forced, int classic)
{
    Writer w;
    // Without a channel name the flag word is 1, or 5 for the expansion when not classic, and a
    // fixed name is sent. With a name it is 2 when forced and 0 otherwise.
    if (!channel || !*channel)
    {
        w.U32(1u | ((VgIsExpansion() && !classic) ? 4u : 0u));
        w.Text("Morvex II");
    }
    else
    {
        w.U32(forced ? 2u : 0u);
        w.Text(channel);
    }
    return w.Send(0x0C);
}

const std::uint8_t* VgRequestChannelList(int classic)
{
    VgClearAnswer(0x0B);
    Writer w;
    // Same choice as in VgJoinChannel: the expansion counts only when classic is not asked for.
    w.U32((VgIsExpansion() && !classic) ? 1u : 0u);
    w.Send(0x0B);
    return sWaitStored(0x0B, VG_STORED_CHANNEL_LIST);
}

// Blocks until the wait for 0x09 ends. A null filter is sent as an empty text. To walk the
// entries, pass the stored answer, with its size, to VgReadGameList.
const std::uint8_t* VgRequestGameList(const char* nameFilter, const char* passwordFilter)
{
    Writer w;
    w.U32(0);
    w.U32(0);
    w.U32(0);
    w.U32(25);
    w.Text(nameFilter);
    w.Text(passwordFilter);
    w.Text("");
    VgClearAnswer(0x09);
    w.Send(0x09);
    return sWaitStored(0x09, VG_STORED_GAME_LIST);
}

int VgSendChatCommand(const char* text)
{
    if (!text || !*text)
        return 0;
    char utf8[VG_CHAT_COMMAND_MAX];
    int used = 0;
    // The cast to unsigned char keeps characters from 0x80 up from becoming negative indexes. Room
    // is 510 bytes: 255 two-byte characters just fit, while 256 clear fits.
    bool fits = true;
    // At most 511 characters of 16-bit text, and with its NUL at most 511 bytes of UTF-8.
    for (int i = 0; text[i] && i < VG_CHAT_COMMAND_MAX && fits; ++i)
        sAppendUtf8(utf8, used, VG_CHAT_COMMAND_MAX - 1, ZStrAnsiTable[static_cast<unsigned char>(text[i])], fits);
    // Text that is too long is refused whole instead of being sent shortened.
    if (!fits)
        return 0;
    utf8[used++] = '\0';
    return VgSendMessage(0x0E, utf8, used);
}

int VgLeaveChat() { return VgSendMessage(0x10, nullptr, 0) > 0 ? 1 : 0; }

int VgRequestAd()
{
    // Noted before the send, so the note is already in place when the answer arrives.
    VgDownloadNoteAdAsked();
    Writer w;
    w.U32(VG_PLATFORM_TAG);
    w.U32(VgProductCode());
    w.U32(sMsg.lastAdId.load());
    w.U32(static_cast<std::uint32_t>(std::time(nullptr)));
    return w.Send(0x15);
}

int VgSendAdClick(std::uint32_t adId, std::uint32_t opened)
{
    Writer w;
    w.U32(adId);
    w.U32(opened ? 1u : 0u);
    return w.Send(0x16);
}

// Does not wait; the caller polls VgGetCreateGameResult. The first word tells whether a password
// is set, and a null password is still written as an empty text so that the stats stay the third
// text.
void VgCreateGame(const char* gameName, const char* password, const char* stats, std::uint32_t flags)
{
    Writer w;
    w.U32(password && *password ? 1u : 0u);
    w.U32(0);
    w.U32(flags);
    w.U32(0);
    w.U32(0);
    w.Text(gameName);
    w.Text(password);
    w.Text(stats);
    w.Send(0x1C);
}

// Does not block. The value put in result means something only when the return value is nonzero.
int VgGetCreateGameResult(std::uint32_t* result)
{
    if (result)
        *result = VgAnswerResult(0x1C);
    return VgAnswerArrived(0x1C);
}

int VgNotifyLeaveGame()
{
    // The name mappings are dropped on leaving the game; there may be no ignore list yet.
    if (ChatIgnoreList* ignore = IgnoreListGetInstance())
        ignore->ClearNameMappings();
    return VgSendMessage(0x1F, nullptr, 0) > 0 ? 1 : 0;
}

int VgNotifyJoinGame(const char* gameName, const char* password)
{
    Writer w;
    w.U32(VgProductCode());
    w.U32(VG_CLIENT_VERSION);
    w.Text(gameName);
    w.Text(password);
    return w.Send(0x22) > 0 ? 1 : 0;
}

int VgRequestUserData(const char* account, std::uint32_t count, std::uint32_t requestId, const char* const* keys)
{
    Writer w;
    w.U32(1);
    w.U32(count);
    w.U32(requestId);
    w.Text(account);
    // A null key becomes an empty text, so the keys after it keep their positions.
    for (std::uint32_t i = 0; i < count && keys; ++i)
        w.Text(keys[i]);
    VgClearAnswer(0x26);
    return w.Send(0x26) > 0 ? 1 : 0;
}

// All keys go first and then all values in the same order, so keys[i] and values[i] pair up by
// index only.
int VgWriteUserData(const char* account, std::uint32_t count, const char* const* keys, const char* const* values)
{
    Writer w;
    w.U32(1);
    w.U32(count);
    w.Text(account);
    for (std::uint32_t i = 0; i < count && keys; ++i)
        w.Text(keys[i]);
    for (std::uint32_t i = 0; i < count && values; ++i)
        w.Text(values[i]);
    VgClearAnswer(0x27);
    return w.Send(0x27) > 0 ? 1 : 0;
}

// Polls without blocking. Returns 0 until an answer has arrived, and also when the stored answer
// has another count or request id than the caller's, so that one request does not take another's
// values.
int VgGetUserData(std::uint32_t count, std::uint32_t requestId, char** out, const std::uint32_t* sizes)
{
    if (!VgAnswerArrived(0x26))
        return 0;
    // Held through the copying, because a new answer could otherwise replace and free the bytes
    // being read.
    EnterCriticalSection(&sMsg.lock);
    const Stored& s = sMsg.stored[VG_STORED_USER_DATA];
    int result = 0;
    if (s.data && s.size >= 12 && ReadLe32(s.data) == 1 && ReadLe32(s.data + 4) == count &&
        ReadLe32(s.data + 8) == requestId)
    {
        // Values past the end of the answer are empty texts.
        std::uint32_t at = 12;
        for (std::uint32_t i = 0; i < count; ++i)
        {
            const char* value = "";
            std::uint32_t length = 0;
            if (at < s.size)
            {
                value = reinterpret_cast<const char*>(s.data + at);
                length = static_cast<std::uint32_t>(strnlen(value, s.size - at));
                // Moves on even when the caller gave no buffer for this value, which keeps the
                // next one aligned. A last value without a NUL leaves at one past the size, and
                // the rest become empty.
                at += length + 1;
            }
            if (out && out[i] && sizes)
            {
                // sizes[i] counts characters without the NUL, so each buffer needs sizes[i] + 1
                // bytes. With size 4, "abcdef" becomes "abcd"; "ab" gets a NUL at index 2 and
                // another at 4.
                const std::uint32_t n = length < sizes[i] ? length : sizes[i];
                std::memcpy(out[i], value, n);
                out[i][n] = '\0';
                out[i][sizes[i]] = '\0';
            }
        }
        result = 1;
    }
    LeaveCriticalSection(&sMsg.lock);
    return result;
}

int VgRequestFileTime(const char* fileName, std::uint32_t requestId)
{
    // The download unit learns of the request before it goes out, ahead of any answer to it.
    VgDownloadNoteAsked(requestId, fileName);
    Writer w;
    w.U32(requestId);
    w.U32(0);
    w.Text(fileName, 259);
    return w.Send(0x33) > 0 ? 1 : 0;
}

const std::uint8_t* VgQueryRealms()
{
    VgClearAnswer(0x40);
    VgSendMessage(0x40, nullptr, 0);
    return sWaitStored(0x40, VG_STORED_REALM_LIST);
}

// Skips the four bytes before the text. An answer of exactly four bytes gives an empty text, a
// shorter one or none gives null. The pointer leads into the stored copy and must not be freed.
const char* VgQueryAdLink(std::uint32_t adId)
{
    VgClearAnswer(0x41);
    Writer w;
    w.U32(adId);
    w.Send(0x41);
    VgWaitAnswer(0x41);
    const VgStoredAnswer a = VgGetStored(VG_STORED_AD_LINK);
    // The stored copy ends in a NUL of its own, so the text stays inside it.
    return a.data && a.size >= 4 ? reinterpret_cast<const char*>(a.data + 4) : nullptr;
}

int VgSetEmail(const char* address)
{
    MX_CHECK(address != nullptr);
    Writer w;
    w.Text(address);
    return w.Send(0x59) > 0 ? 1 : 0;
}

int VgSendAccountEmail(const char* account, const char* address)
{
    // An account name is required by the check, whereas a missing address is an ordinary case that
    // returns 0 and sends nothing.
    MX_CHECK(account != nullptr && *account);
    if (!address || !*address)
        return 0;
    Writer w;
    w.Text(account);
    w.Text(address);
    return w.Send(0x5A) > 0 ? 1 : 0;
}

int VgChangeEmail(const char* account, const char* oldAddress, const char* newAddress)
{
    MX_CHECK(account != nullptr && *account);
    if (!oldAddress || !*oldAddress || !newAddress || !*newAddress)
        return 0;
    Writer w;
    w.Text(account);
    w.Text(oldAddress);
    w.Text(newAddress);
    return w.Send(0x5B) > 0 ? 1 : 0;
}

// Each entry is 32 fixed bytes and three texts with their NULs. Texts of 3, 0 and 1 characters
// make 32 + 4 + 1 + 2 = 39 bytes, so the second entry starts at 4 + 39 = 43. The pointers in out
// lead into list.data and live no longer than it does.
int VgReadGameList(const VgStoredAnswer& list, VgGameEntry* out, int max)
{
    if (!list.data || list.size < 4)
        return 0;
    const std::uint32_t promised = ReadLe32(list.data);
    std::uint32_t at = 4;
    int n = 0;
    auto text = [&](const char** where)
    {
        if (at >= list.size)
            return false;
        const char* start = reinterpret_cast<const char*>(list.data + at);
        const std::size_t length = strnlen(start, list.size - at);
        if (at + length >= list.size)
            return false; // no NUL inside the answer
        *where = start;
        at += static_cast<std::uint32_t>(length + 1);
        return true;
    };
    // The promised count comes from the network and is only an upper limit; the bytes present and
    // max also end the loop.
    while (static_cast<std::uint32_t>(n) < promised && n < max && at + 32 <= list.size)
    {
        VgGameEntry e{};
        const std::uint8_t* p = list.data + at;
        e.word0 = ReadLe32(p);
        e.word4 = ReadLe32(p + 4);
        e.bytes8 = p + 8;
        e.word24 = ReadLe32(p + 24);
        e.word28 = ReadLe32(p + 28);
        at += 32;
        // An entry with an incomplete text is neither written nor counted, and nothing after it
        // can be located.
        if (!text(&e.name) || !text(&e.text2) || !text(&e.text3))
            break;
        if (out)
            out[n] = e;
        ++n;
    }
    return n;
}

// Sends 28 fixed bytes and the account name, and does not wait. sLogon turns the answer into a
// status.
int VgSendLogon(std::uint32_t clientToken, std::uint32_t serverToken, const std::uint8_t proof[20],
                const char* account)
{
    Writer w;
    w.U32(clientToken);
    w.U32(serverToken);
    w.Bytes(proof, 20);
    w.Text(account);
    return w.Send(0x3A);
}

// The answer's code can be read through VgCreateAccountCode once it has arrived.
int VgSendCreateAccount(const std::uint8_t hash[20], const char* account)
{
    Writer w;
    w.Bytes(hash, 20);
    w.Text(account);
    return w.Send(0x3D);
}

// The old password goes as a proof and the new one as a hash, 20 bytes each. The order matters,
// since nothing in the payload labels them.
int VgSendChangePassword(std::uint32_t clientToken, std::uint32_t serverToken, const std::uint8_t oldProof[20],
                         const std::uint8_t newHash[20], const char* account)
{
    Writer w;
    w.U32(clientToken);
    w.U32(serverToken);
    w.Bytes(oldProof, 20);
    w.Bytes(newHash, 20);
    w.Text(account);
    return w.Send(0x31);
}

// The answer is kept as VG_STORED_REALM_LOGON, with its length word in front.
int VgSendRealmLogon(std::uint32_t counter, const std::uint8_t proof[20], const char* realm)
{
    Writer w;
    w.U32(counter);
    w.Bytes(proof, 20);
    w.Text(realm);
    return w.Send(0x3E);
}

// The 32-byte values of this family are sent as given, with no change of byte order. Answers to
// 0x52 through 0x58 go to the handler installed with VgSetAccountHandler.
int VgSendSrpCreateAccount(const std::uint8_t salt[32], const std::uint8_t verifier[32], const char* account)
{
    Writer w;
    w.Bytes(salt, 32);
    w.Bytes(verifier, 32);
    w.Text(account);
    return w.Send(0x52);
}

int VgSendSrpLogon(const std::uint8_t clientPublic[32], const char* account)
{
    Writer w;
    w.Bytes(clientPublic, 32);
    w.Text(account);
    return w.Send(0x53);
}

int VgSendSrpLogonProof(const std::uint8_t proof[20])
{
    Writer w;
    w.Bytes(proof, 20);
    return w.Send(0x54);
}

int VgSendSrpChangePassword(const std::uint8_t clientPublic[32], const char* account)
{
    Writer w;
    w.Bytes(clientPublic, 32);
    w.Text(account);
    return w.Send(0x55);
}

// Proves the old password and brings the new salt and verifier in one payload of 84 bytes.
int VgSendSrpChangePasswordProof(const std::uint8_t proof[20], const std::uint8_t salt[32],
                                 const std::uint8_t verifier[32])
{
    Writer w;
    w.Bytes(proof, 20);
    w.Bytes(salt, 32);
    w.Bytes(verifier, 32);
    return w.Send(0x56);
}

int VgSendSrpUpgrade() { return VgSendMessage(0x57, nullptr, 0); }

// Like the proof for a password change, but with the client token in front, which makes 88 bytes.
int VgSendSrpUpgradeProof(std::uint32_t clientToken, const std::uint8_t proof[20], const std::uint8_t salt[32],
                          const std::uint8_t verifier[32])
{
    Writer w;
    w.U32(clientToken);
    w.Bytes(proof, 20);
    w.Bytes(salt, 32);
    w.Bytes(verifier, 32);
    return w.Send(0x58);
}

// Reports the id that sAdAnswer remembered last, so a newer answer changes what is reported.
int VgSendAdDisplayed()
{
    Writer w;
    w.U32(VG_PLATFORM_TAG);
    w.U32(VgProductCode());
    w.U32(sMsg.lastAdId.load());
    w.U8(0);
    w.U8(0);
    return w.Send(0x21);
}

// The answer comes back under the same id and goes to the installed news handler.
int VgSendNewsInfo(std::uint32_t newestStamp)
{
    Writer w;
    w.U32(newestStamp);
    return w.Send(0x46);
}
