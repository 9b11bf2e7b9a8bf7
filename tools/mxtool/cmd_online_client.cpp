// mxtool online client: runs the online client library without the front end and prints what it
// sees, one line each: "stage N", "status C TEXT", "queued TYPE LENGTH", "answer ID" (hex),
// "log TEXT", "gateways N" and "gateway K HOST ZONE NAME" (" (selected)" behind the selected
// one), from the sample data beside the program. The script's verbs: connect,
// wait stage N [MS], wait answer ID [MS], wait sent ID [MS] (a frame of the id went out),
// wait status C [MS], advance MS (the client's clock),
// disconnect, chat TEXT, join CHANNEL, gateways, select K, quit; the account's verbs logon ACCOUNT
// PASSWORD, create ACCOUNT PASSWORD, passwd ACCOUNT OLD NEW (each prints "logon ok", "create ok",
// "passwd ok", "create code N" or the status line) and allowhashed 0|1 (the preference that lets
// creation and password change use the hashed scheme); cache list ("cached NAME SIZE" per
// stored file of the data folder's cache archive), download NAME [MS] (the download list of one
// name: "download NAME state S" when it ends, and "file PATH SIZE" for the file written),
// wait downloads [MS] (no download thread left); realms ("realm NAME DESCRIPTION" per listed
// realm, then "realms N"), realm NAME (the realm logon and the realm's startup: "realm NAME
// connected", "realm NAME refused CODE" or "status C" of the realm client), realmclock MS (each
// poll of a realm wait moves the realm client's clock MS on; 0 the real clock), chars ("char
// NAME CLASS LEVEL expansion|classic hardcore|softcore" per character, then "chars N"),
// news (asks for the news: "news cleared" when a delivery starts, "news TIME TEXT" per item), wait news N [MS] (N items delivered in all); ad
// (asks for an advertisement: "ad ID KIND NAME SIZE LINK" when it is queued), wait ad [MS], ad link
// ID ("ad link ID TEXT"), ad click ID (the player's click: "ad click ID opened|refused"); quit.
#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <sys/stat.h>
#include <string>
#include <vector>

#include "base/archive/archive.h"
#include "base/registry.h"
#include "command.h"
#include "host_path.h"
#include "online/gateway_list.h"
#include "online/realm_client.h"
#include "online/vg_ads.h"
#include "online/vg_account.h"
#include "online/vg_cache.h"
#include "online/vg_client.h"
#include "online/vg_connection.h"
#include "online/vg_download.h"
#include "online/vg_log.h"
#include "online/vg_messages.h"
#include "online/vg_news.h"
#include "online/vg_queue.h"
#include "platform/byte_order.h"
#include "platform/clock.h"
#include "platform/sync.h"
#include "platform/thread.h"
#include "util/bit_buffer.h"
#include "util/library.h"

namespace
{
constexpr DWORD kPollMs = 5;
constexpr DWORD kDefaultWaitMs = 10000;
constexpr DWORD kDisconnectMs = 10000;

struct Observer
{
    VgClientInterface* vg = nullptr;
    HZARCHIVE archive = nullptr; // the sample data beside the program, for the gateway list
    std::uint32_t stages[VG_STAGE_READY + 1] = {};
    std::uint32_t counts[VG_MESSAGE_IDS] = {};
    std::uint32_t taken[VG_MESSAGE_IDS] = {};
    std::uint32_t sentTaken[VG_MESSAGE_IDS] = {};
    std::uint32_t lastStatus = 0;
    std::uint32_t statuses = 0;              // how many were taken
    std::atomic<std::uint32_t> newsItems{0}; // delivered from the receive thread too
    std::uint32_t ads = 0;
};
Observer sSeen;

// Log lines come from the client's threads; they are printed whole.
CRITICAL_SECTION sPrintLock;

void sPrint(const char* format, ...) __attribute__((format(printf, 1, 2)));
void sPrint(const char* format, ...)
{
    EnterCriticalSection(&sPrintLock);
    va_list args;
    va_start(args, format);
    std::vprintf(format, args);
    va_end(args);
    std::fputc('\n', stdout);
    std::fflush(stdout);
    LeaveCriticalSection(&sPrintLock);
}

void sLogLine(const char* line) { sPrint("log %s", line); }

void sObserve()
{
    // Every stage entered, also one the connection passed between two polls.
    for (std::uint32_t s = VG_STAGE_STARTED; s <= VG_STAGE_READY; ++s)
        for (const std::uint32_t n = VgStageEntries(s); sSeen.stages[s] < n; ++sSeen.stages[s])
            sPrint("stage %u", s);
    for (int id = 0; id < VG_MESSAGE_IDS; ++id)
    {
        const std::uint32_t n = VgAnswerCount(id);
        if (n < sSeen.counts[id])
            sSeen.counts[id] = sSeen.taken[id] = 0; // the answers were reset
        for (; sSeen.counts[id] < n; ++sSeen.counts[id])
            sPrint("answer 0x%02x", id);
    }
    VgStatusRecord status{};
    if (sSeen.vg->takeStatus(&status))
    {
        sSeen.lastStatus = status.code;
        ++sSeen.statuses;
        sPrint("status %u %s", status.code, status.text ? status.text : "");
    }
    std::uint32_t type = 0;
    std::uint8_t data[VG_QUEUE_DATA_SIZE];
    while (int length = sSeen.vg->getMessage(&type, data))
    {
        sPrint("queued %u %d", type, length);
        VgAdRecord ad{};
        if (type == VG_QUEUE_AD_RECORD && length == static_cast<int>(VG_AD_QUEUE_RECORD) &&
            VgTakeAdRecord(ReadLe32(data + 8), &ad))
        {
            sPrint("ad %u %u %s %u %s", ad.adId, ad.adKind, ad.fileName ? ad.fileName : "", ad.size,
                   ad.link ? ad.link : "");
            VgFreeAdRecord(&ad);
            ++sSeen.ads;
        }
    }
}

void sNewsItem(const void* item)
{
    const auto* news = static_cast<const VgNewsItem*>(item);
    sPrint("news %u %s", news->stamp, news->text);
    ++sSeen.newsItems;
}

void sNewsClear() { sPrint("news cleared"); }

// Observes until done() holds or ms pass; whether it held.
template <typename Done>
bool sRunUntil(DWORD ms, Done done)
{
    const DWORD start = GetTickCount();
    for (;;)
    {
        sObserve();
        if (done())
            return true;
        if (GetTickCount() - start >= ms)
            return false;
        Sleep(kPollMs);
    }
}

bool sDisconnect()
{
    const DWORD start = GetTickCount();
    while (!sSeen.vg->disconnect())
        if (GetTickCount() - start >= kDisconnectMs)
            return false;
    sObserve();
    sPrint("disconnected");
    return true;
}

bool sNumber(const char* text, unsigned long lo, unsigned long hi, unsigned long* out, int base = 10)
{
    char* end = nullptr;
    const unsigned long v = std::strtoul(text, &end, base);
    if (!*text || *end || v < lo || v > hi)
        return false;
    *out = v;
    return true;
}

// Runs an account request to its end: "WHAT ok" when its answer came without a status, else the
// status line sObserve prints ("WHAT unavailable" when the service's logon type has no scheme).
int sAccountRequest(const char* what, int started, int (*finished)())
{
    const std::uint32_t before = sSeen.statuses;
    sObserve();
    if (!started && sSeen.statuses == before && !finished())
    {
        // A change under SRP reports its start as 0; anything else that returned 0 sent nothing.
        if (!(std::strcmp(what, "passwd") == 0 && VgLogonType() == 1))
        {
            sPrint("%s unavailable", what);
            return 1;
        }
    }
    if (!sRunUntil(kDefaultWaitMs * 5, [&] { return sSeen.statuses != before || finished(); }))
    {
        sPrint("%s timed out", what);
        return -1;
    }
    sObserve();
    if (sSeen.statuses == before)
        sPrint("%s ok", what);
    return 1;
}

// The realm client's clock: the real one, or one a realm wait moves on by a step each poll, so
// that a realm which never answers its startup ends within a script.
std::atomic<DWORD> sRealmNow{0};
std::atomic<DWORD> sRealmStep{0};
DWORD sRealmClock() { return sRealmNow.load(); }

// The realm logon's answer with its length word first; 8 bytes is a refusal.
int sRealmVerb(const std::string& name)
{
    const std::uint8_t* answer = sSeen.vg->realmLogon(name.c_str(), "");
    sObserve();
    const VgStoredAnswer stored = VgGetStored(VG_STORED_REALM_LOGON);
    if (!answer || stored.size < 4)
    {
        sPrint("realm %s no answer", name.c_str());
        return 1;
    }
    std::uint32_t length = 0;
    std::memcpy(&length, answer, 4);
    if (length > stored.size - 4)
        length = stored.size - 4;
    if (length == 8)
    {
        std::uint32_t code = 0;
        std::memcpy(&code, answer + 8, 4);
        sPrint("realm %s refused 0x%08x", name.c_str(), code);
        return 1;
    }
    McpShutdown();
    if (!McpConnectFromLogonAnswer(answer + 4, static_cast<int>(length)))
    {
        sPrint("realm %s refused", name.c_str());
        return 1;
    }
    const bool ended = sRunUntil(kDefaultWaitMs * 9,
                                 []
                                 {
        sRealmNow += sRealmStep.load();
        DWORD code = 0;
        return GetExitCodeThread(McpGetThread(), &code) && code != STILL_ACTIVE;
    });
    if (!ended)
        return -1;
    if (McpGetStatus() == 0 && McpIsConnected())
        sPrint("realm %s connected", name.c_str());
    else
        sPrint("status %u", McpGetStatus());
    return 1;
}

int sCharsVerb()
{
    McpStoreCharacterList(nullptr, 0);
    if (McpSendCharacterListRequest() < 0)
    {
        sPrint("status %u", McpGetStatus());
        return 1;
    }
    if (!sRunUntil(kDefaultWaitMs,
                   []
                   {
        McpPollMessages();
        return McpGetCharacterList() != nullptr || !McpIsConnected();
        }))
        return -1;
    int length = 0;
    const std::uint8_t* answer = McpGetCharacterList(&length);
    McpCharList list{};
    if (!answer || !McpReadCharacterList(answer, length, &list))
    {
        sPrint("status %u", McpGetStatus());
        return 1;
    }
    for (int i = 0; i < list.count; ++i)
    {
        const McpCharEntry& e = list.entries[i];
        // Class number plus one at 13, the level at 25, the status word at 26.
        if (e.previewSize < 28)
            continue;
        const std::uint32_t status = Decode14Bit(e.preview + 26);
        sPrint("char %s %d %u %s %s", e.name, e.preview[13] - 1, e.preview[25],
               status & 32 ? "expansion" : "classic", status & 4 ? "hardcore" : "softcore");
    }
    sPrint("chars %d", list.count);
    return 1;
}

// One verb; 1 to go on, 0 to stop (quit), -1 on a failure.
int sVerb(const std::string& line)
{
    std::vector<std::string> words;
    std::size_t at = 0;
    while (at < line.size())
    {
        while (at < line.size() && line[at] == ' ')
            ++at;
        std::size_t end = at;
        while (end < line.size() && line[end] != ' ')
            ++end;
        if (end > at)
            words.push_back(line.substr(at, end - at));
        at = end;
    }
    if (words.empty() || words[0][0] == '#')
        return 1;
    const std::string& verb = words[0];
    const std::string rest = line.size() > verb.size() ? line.substr(line.find(verb) + verb.size() + 1) : "";
    unsigned long n = 0, ms = kDefaultWaitMs;
    if (verb == "connect")
    {
        sSeen.vg->connect();
        return 1;
    }
    if (verb == "wait" && (words.size() == 2 || words.size() == 3) && words[1] == "downloads")
    {
        if (words.size() == 3 && !sNumber(words[2].c_str(), 0, 600000, &ms))
            return -1;
        return sRunUntil(ms, [] { return !VgDownloadsRunning(); }) ? 1 : -1;
    }
    if (verb == "wait" && (words.size() == 2 || words.size() == 3) && words[1] == "ad")
    {
        if (words.size() == 3 && !sNumber(words[2].c_str(), 0, 600000, &ms))
            return -1;
        const std::uint32_t before = sSeen.ads;
        if (sRunUntil(ms, [before] { return sSeen.ads > before; }))
            return 1;
        sPrint("timeout %s", rest.c_str());
        return -1;
    }
    if (verb == "wait" && words.size() >= 3)
    {
        if (words.size() > 3 && !sNumber(words[3].c_str(), 0, 600000, &ms))
            return -1;
        bool ok = false;
        if (words[1] == "stage" && sNumber(words[2].c_str(), 0, 4, &n))
            ok = sRunUntil(ms,
                           [&]
                           {
                std::uint32_t stage = 0;
                return sSeen.vg->getConnectStage(&stage) >= n;
            });
        else if (words[1] == "answer" && sNumber(words[2].c_str(), 0, VG_MESSAGE_IDS - 1, &n, 0))
        {
            // Each wait takes one arrival, one that came before it too.
            ok = sRunUntil(ms, [&] { return sSeen.counts[n] > sSeen.taken[n]; });
            if (ok)
                ++sSeen.taken[n];
        }
        else if (words[1] == "sent" && sNumber(words[2].c_str(), 0, VG_MESSAGE_IDS - 1, &n, 0))
        {
            ok = sRunUntil(ms, [&] { return VgSentCount(static_cast<int>(n)) > sSeen.sentTaken[n]; });
            if (ok)
                ++sSeen.sentTaken[n];
        }
        else if (words[1] == "status" && sNumber(words[2].c_str(), 1, 0xFFFFFFFFul, &n))
            ok = sRunUntil(ms, [&] { return sSeen.lastStatus == n; });
        else if (words[1] == "news" && sNumber(words[2].c_str(), 0, 100000, &n))
            ok = sRunUntil(ms, [&] { return sSeen.newsItems.load() >= n; });
        else
            return -1;
        if (!ok)
            sPrint("timeout %s", rest.c_str());
        return ok ? 1 : -1;
    }
    if (verb == "advance" && words.size() == 2 && sNumber(words[1].c_str(), 0, 3600000, &n))
    {
        VgClockAdvance(static_cast<DWORD>(n));
        return 1;
    }
    if (verb == "disconnect")
        return sDisconnect() ? 1 : -1;
    if (verb == "chat" && !rest.empty())
    {
        sPrint("chat %s", sSeen.vg->sendChatCommand(rest.c_str()) > 0 ? "sent" : "not sent");
        return 1;
    }
    if (verb == "join" && !rest.empty())
    {
        sPrint("join %s", sSeen.vg->joinChannel(rest.c_str(), 0, 0) > 0 ? "sent" : "not sent");
        return 1;
    }
    if (verb == "gateways")
    {
        if (!sSeen.archive)
        {
            sPrint("gateways 0");
            return 1;
        }
        VossGatewayList* list = VgGetGatewayList();
        sPrint("gateways %d", list->count);
        for (int k = 1; k <= list->count; ++k)
            sPrint("gateway %d %s %d %s%s", k, VossGwGetGatewayHost(list, k), VossGwGetZone(list, k),
                   VossGwGetGatewayName(list, k), k == list->selected ? " (selected)" : "");
        return 1;
    }
    if (verb == "select" && words.size() == 2 && sNumber(words[1].c_str(), 1, VOSSGW_MAX_GATEWAYS, &n))
    {
        VossGatewayList* list = sSeen.archive ? VgGetGatewayList() : nullptr;
        if (!list || static_cast<int>(n) > list->count)
            return -1;
        VossGwSelectGateway(list, static_cast<int>(n));
        // Kept across runs: written now, as the front end does when it closes the list.
        VossGwSaveGatewayList(list);
        ZRegWriteAll();
        sPrint("selected %lu", n);
        return 1;
    }
    if (verb == "logon" && words.size() == 3)
        return sAccountRequest("logon", sSeen.vg->logon(words[1].c_str(), words[2].c_str()),
                               [] { return sSeen.vg->getLogonResult(); });
    if (verb == "create" && words.size() == 3)
        return sAccountRequest("create", sSeen.vg->createAccount(words[1].c_str(), words[2].c_str()),
                               []
                               {
            std::uint32_t code = 0;
            const int arrived = sSeen.vg->getCreateAccountResult(&code);
            if (arrived && code != 0)
                sPrint("create code %u", code);
            return arrived;
        });
    if (verb == "passwd" && words.size() == 4)
        return sAccountRequest("passwd",
                               sSeen.vg->changePassword(words[1].c_str(), words[2].c_str(), words[3].c_str()),
                               []
                               {
            std::uint32_t code = 0;
            return sSeen.vg->getChangePasswordResult(&code);
        });
    if (verb == "allowhashed" && words.size() == 2 && sNumber(words[1].c_str(), 0, 1, &n))
    {
        VgAccountAllowHashedChanges(n == 1);
        return 1;
    }
    if (verb == "download" && (words.size() == 2 || words.size() == 3))
    {
        if (words.size() == 3 && !sNumber(words[2].c_str(), 0, 600000, &ms))
            return -1;
        if (!VgCacheIsOpen())
            VgCacheOpen();
        std::string list = words[1];
        list.append(2, '\0');
        VgStartUpdateDownload(list.data(), static_cast<std::uint32_t>(list.size()));
        const bool ended = sRunUntil(ms, [] { return VgGetDownloadProgress() == VG_DOWNLOAD_FINISHED; });
        while (VgDownloadsRunning())
            Sleep(5);
        sPrint("download %s state %u", words[1].c_str(), VgGetDownloadProgress());
        char folder[1024];
        struct stat st = {};
        if (VgDownloadPlainName(words[1].c_str()) && VgDownloadFolder(folder, sizeof folder))
        {
            const std::string path = std::string(folder) + words[1];
            if (stat(path.c_str(), &st) == 0)
                sPrint("file %s %lld", path.c_str(), static_cast<long long>(st.st_size));
        }
        return ended ? 1 : -1;
    }
    if (verb == "cache" && words.size() == 2 && words[1] == "list")
    {
        // Connecting opens the archive; without a connection it is opened here.
        if (!VgCacheIsOpen())
            VgCacheOpen();
        VgCacheList([](const char* name, std::uint32_t size, void*) { sPrint("cached %s %u", name, size); },
                    nullptr);
        return 1;
    }
    if (verb == "realms" && words.size() == 1)
    {
        const std::uint8_t* answer = sSeen.vg->queryRealms();
        sObserve();
        const VgStoredAnswer stored = VgGetStored(VG_STORED_REALM_LIST);
        int count = 0;
        if (answer && stored.size >= 8)
        {
            // A skipped word, the count, then per realm a word, the name and the description.
            std::uint32_t listed = 0;
            std::memcpy(&listed, answer + 4, 4);
            std::uint32_t at = 8;
            for (std::uint32_t k = 0; k < listed && at + 4 <= stored.size; ++k)
            {
                at += 4;
                const char* text = reinterpret_cast<const char*>(answer + at);
                const std::size_t nameLength = strnlen(text, stored.size - at);
                if (at + nameLength >= stored.size)
                    break;
                const char* description = text + nameLength + 1;
                const std::uint32_t left = stored.size - at - static_cast<std::uint32_t>(nameLength) - 1;
                const std::size_t descriptionLength = strnlen(description, left);
                if (descriptionLength >= left)
                    break;
                sPrint("realm %s %s", text, description);
                ++count;
                at += static_cast<std::uint32_t>(nameLength + descriptionLength + 2);
            }
        }
        sPrint("realms %d", count);
        return 1;
    }
    if (verb == "realm" && words.size() == 2)
        return sRealmVerb(words[1]);
    if (verb == "realmclock" && words.size() == 2 && sNumber(words[1].c_str(), 0, 600000, &n))
    {
        sRealmNow = GetTickCount();
        sRealmStep = static_cast<DWORD>(n);
        McpSetClock(n ? sRealmClock : nullptr);
        return 1;
    }
    if (verb == "chars" && words.size() == 1)
        return sCharsVerb();
    if (verb == "news" && words.size() == 1)
    {
        sSeen.vg->requestNews(sNewsItem, sNewsClear);
        return 1;
    }
    if (verb == "ad" && words.size() == 1)
    {
        sPrint("ad %s", VgRequestAd() > 0 ? "requested" : "not requested");
        return 1;
    }
    if (verb == "ad" && words.size() == 3 && words[1] == "link" && sNumber(words[2].c_str(), 0, 0xFFFFFFFFul, &n))
    {
        const char* link = VgQueryAdLink(static_cast<std::uint32_t>(n));
        sPrint("ad link %lu %s", n, link ? link : "");
        return 1;
    }
    if (verb == "ad" && words.size() == 3 && words[1] == "click" && sNumber(words[2].c_str(), 0, 0xFFFFFFFFul, &n))
    {
        sPrint("ad click %lu %s", n, VgAdClicked(static_cast<std::uint32_t>(n)) ? "opened" : "refused");
        return 1;
    }
    if (verb == "quit")
        return 0;
    return -1;
}

int sClient(int argc, char** argv)
{
    const char* usage = "usage: mxtool online client ADDRESS [--script FILE] [--seconds N]";
    // argv[0] and argv[1] are "online" and "client".
    if (argc < 3)
    {
        std::fprintf(stderr, "%s\n", usage);
        return 2;
    }
    const char* script = nullptr;
    unsigned long seconds = 0;
    for (int i = 3; i < argc; ++i)
    {
        if (std::strcmp(argv[i], "--script") == 0 && i + 1 < argc)
            script = argv[++i];
        else if (std::strcmp(argv[i], "--seconds") == 0 && i + 1 < argc &&
                 sNumber(argv[i + 1], 0, 86400, &seconds))
            ++i;
        else
        {
            std::fprintf(stderr, "%s\n", usage);
            return 2;
        }
    }
    if (!VgSetAddressOverride(argv[2]))
    {
        std::fprintf(stderr, "mxtool online client: '%s' is not HOST[:PORT]\n", argv[2]);
        return 2;
    }
    std::vector<std::string> lines;
    if (script)
    {
        FILE* f = std::fopen(script, "r");
        if (!f)
        {
            std::fprintf(stderr, "mxtool online client: cannot read %s\n", script);
            return 1;
        }
        char buffer[1024];
        while (std::fgets(buffer, sizeof buffer, f))
        {
            std::string line(buffer);
            while (!line.empty() && (line.back() == '\n' || line.back() == '\r'))
                line.pop_back();
            lines.push_back(line);
        }
        std::fclose(f);
    }
    else
        lines = {"connect", "wait stage 4"};
    InitializeCriticalSection(&sPrintLock);
    // The gateway list comes from the game data; without it the verbs see no gateways.
    std::error_code ec;
    const std::filesystem::path data =
        std::filesystem::read_symlink("/proc/self/exe", ec).parent_path() / "Morvex II Game Data";
    if (!ec && std::filesystem::is_regular_file(data, ec))
    {
        UtilLibraryInit(0, 0);
        if (!ZFileOpenArchive(ZoqWinPath(data.string()).c_str(), 100, 0, &sSeen.archive))
            sSeen.archive = nullptr;
    }
    VgLogSetSink(sLogLine);
    sSeen.vg = VgClientGetInterface();
    int status = 0;
    bool quit = false;
    for (const std::string& line : lines)
    {
        const int r = sVerb(line);
        if (r < 0)
        {
            std::fprintf(stderr, "mxtool online client: '%s' failed\n", line.c_str());
            status = 1;
            break;
        }
        if (r == 0)
        {
            quit = true;
            break;
        }
    }
    if (status == 0 && !quit && seconds)
        sRunUntil(static_cast<DWORD>(seconds * 1000), [] { return false; });
    McpShutdown();
    McpSetClock(nullptr);
    if (!sDisconnect())
    {
        std::fprintf(stderr, "mxtool online client: the disconnect did not finish\n");
        status = 1;
    }
    VgLogSetSink(nullptr);
    if (sSeen.archive)
    {
        VossGwSaveGatewayList(VgGetGatewayList());
        ZRegWriteAll();
        ZFileCloseArchive(sSeen.archive);
    }
    return status;
}
} // namespace

MX_COMMAND(online_client, "online client",
           "online client ADDRESS [--script FILE] [--seconds N]  run the online client against a service",
           sClient);
