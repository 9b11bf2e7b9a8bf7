// The messages a client sends, by id: each gets a journal line (its name, what it says and its
// bytes); those the service answers so far are the client information, the ping, the keep-alive,
// the file time, news, advertisements and the logon family (service_logon.cpp); realms, downloads and chat have files of their own.
#include <array>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <sys/stat.h>

#include "service_session.h"

namespace
{
// A journal line shows at most this much of a payload.
constexpr std::size_t kJournalHexBytes = 512;
// Longest file name a file-time request may carry.
constexpr std::size_t kMaxFileName = 259;
// 100-ns steps from 1601-01-01 to 1970-01-01, for the file times the client reads.
constexpr std::uint64_t kFileTimeEpoch = 116444736000000000ull;

// What the service says of itself in the answer of the client information.
constexpr const char* kCheckArchive = "checkrev-1.zoq";
constexpr const char* kCheckFormula = "none";

using Handler = ServiceHandler;

std::string sCode(std::uint32_t value)
{
    std::string code(4, '?');
    for (int i = 0; i < 4; ++i)
    {
        const char c = char(value >> (24 - 8 * i));
        code[std::size_t(i)] = c > ' ' && c < 0x7F ? c : '?';
    }
    return code;
}

std::string sPrintable(const std::string& text)
{
    std::string out;
    for (char c : text)
        out += (static_cast<unsigned char>(c) > ' ' && c != 0x7F) ? c : '_';
    return out;
}

void sAnswer(ServiceSession& session, std::uint8_t id, const Bytes& payload)
{
    WireAppendFrame(session.out, id, payload);
}

// Answered in kind, so that a client's test can wait for its keep-alive to have arrived.
void sKeepAlive(ServiceContext&, ServiceSession& session, const WireFrame&, std::string* details)
{
    sAnswer(session, 0x00, Bytes{});
    *details = "answered";
}

void sPing(ServiceContext&, ServiceSession& session, const WireFrame& frame, std::string* details)
{
    const bool echoed = session.pingPending && frame.size == 4 && WireRead32(frame.payload) == session.pingCookie;
    if (echoed)
        session.pingPending = false;
    *details = echoed ? "echoed" : "unexpected";
}

// 41 bytes and the country's name: protocol, platform tag, product, version, language, local
// address, time-zone bias, two language ids, the country's abbreviation.
constexpr std::size_t kClientInfoFixed = 40;

void sClientInfo(ServiceContext& context, ServiceSession& session, const WireFrame& frame, std::string* details)
{
    std::string country;
    if (frame.size < kClientInfoFixed + 1 || !WireText(frame.payload, frame.size, kClientInfoFixed, &country))
    {
        *details = "malformed";
        return;
    }
    const std::uint8_t* p = frame.payload;
    char line[512];
    std::snprintf(line, sizeof line,
                  "protocol=%u platform=%.4s product=%s version=%u language=%s address=%u.%u.%u.%u bias=%d "
                  "system-language=%u user-language=%u country=%s country-name=%s",
                  WireRead32(p), sPrintable(std::string(reinterpret_cast<const char*>(p + 4), 4)).c_str(),
                  sCode(WireRead32(p + 8)).c_str(), WireRead32(p + 12), sCode(WireRead32(p + 16)).c_str(), p[20],
                  p[21], p[22], p[23], int(WireRead32(p + 24)), WireRead32(p + 28), WireRead32(p + 32),
                  sPrintable(std::string(reinterpret_cast<const char*>(p + 36),
                                         strnlen(reinterpret_cast<const char*>(p + 36), 4)))
                      .c_str(),
                  sPrintable(country).c_str());
    *details = line;

    // The answer: logon type, server token, a value the client does not read, the check
    // archive's file time, its name and formula (the client needs 22 bytes ending in a NUL).
    session.serverToken = ServiceRandom(context);
    Bytes answer;
    WirePut32(answer, std::uint32_t(context.config->logonType));
    WirePut32(answer, session.serverToken);
    WirePut32(answer, 0);
    WirePut32(answer, 0);
    WirePut32(answer, 0);
    WirePutText(answer, kCheckArchive);
    WirePutText(answer, kCheckFormula);
    sAnswer(session, 0x50, answer);

    session.pingCookie = ServiceRandom(context);
    session.pingPending = true;
    Bytes ping;
    WirePut32(ping, session.pingCookie);
    sAnswer(session, 0x25, ping);
    session.infoAnswered = true;
}

// A file the service may name: a plain name, no folders.
bool sPlainName(const std::string& name)
{
    return !name.empty() && name.size() <= kMaxFileName && name.find('/') == std::string::npos &&
           name.find('\\') == std::string::npos && name != "." && name != "..";
}

std::uint64_t sFileTime(const OnlineServiceConfig& config, const std::string& name)
{
    if (config.filesDir.empty() || !sPlainName(name))
        return 0;
    struct stat info;
    if (stat((config.filesDir + "/" + name).c_str(), &info) != 0 || !S_ISREG(info.st_mode))
        return 0;
    return kFileTimeEpoch + std::uint64_t(info.st_mtim.tv_sec) * 10000000ull +
           std::uint64_t(info.st_mtim.tv_nsec) / 100;
}

void sFileTimeRequest(ServiceContext& context, ServiceSession& session, const WireFrame& frame,
                      std::string* details)
{
    std::string name;
    if (frame.size < 9 || !WireText(frame.payload, frame.size, 8, &name))
    {
        *details = "malformed";
        return;
    }
    const std::uint32_t request = WireRead32(frame.payload);
    const std::uint64_t time = sFileTime(*context.config, name);
    char line[400];
    std::snprintf(line, sizeof line, "request=0x%08x name=%s %s", request, sPrintable(name).c_str(),
                  time ? "known" : "unknown");
    *details = line;
    Bytes answer;
    WirePut32(answer, request);
    WirePut32(answer, WireRead32(frame.payload + 4));
    WirePut32(answer, std::uint32_t(time));
    WirePut32(answer, std::uint32_t(time >> 32));
    WirePutText(answer, name);
    sAnswer(session, 0x33, answer);
}

// The news file's items at or after the time asked, with its cut-off; one answer holds at most 127.
void sNewsInfo(ServiceContext& context, ServiceSession& session, const WireFrame& frame, std::string* details)
{
    if (frame.size < 4 || context.config->newsFile.empty())
    {
        *details = frame.size < 4 ? "malformed" : "no-news";
        return;
    }
    const std::uint32_t since = WireRead32(frame.payload);
    std::ifstream in(context.config->newsFile);
    std::uint32_t cutOff = 0, newest = 0, count = 0;
    Bytes items;
    std::string line;
    while (std::getline(in, line) && count < 127)
    {
        char* end = nullptr;
        const unsigned long stamp = std::strtoul(line.c_str(), &end, 10);
        if (line.rfind("cutoff ", 0) == 0)
        {
            cutOff = std::uint32_t(std::strtoul(line.c_str() + 7, nullptr, 10));
            continue;
        }
        if (end == line.c_str() || *end != ' ')
            continue;
        if (stamp > newest)
            newest = std::uint32_t(stamp);
        if (stamp != 0 && stamp < since)
            continue;
        WirePut32(items, std::uint32_t(stamp));
        WirePutText(items, std::string(end + 1));
        ++count;
    }
    Bytes answer;
    answer.push_back(std::uint8_t(count));
    WirePut32(answer, cutOff);
    WirePut32(answer, newest);
    answer.insert(answer.end(), items.begin(), items.end());
    sAnswer(session, 0x46, answer);
    char text[96];
    std::snprintf(text, sizeof text, "since=%u items=%u cutoff=%u", since, count, cutOff);
    *details = text;
}

// The advertisement: always id 1, named by its file, with its file time and link.
void sAdRequest(ServiceContext& context, ServiceSession& session, const WireFrame&, std::string* details)
{
    const OnlineServiceConfig& config = *context.config;
    struct stat info;
    if (config.adFile.empty() || stat(config.adFile.c_str(), &info) != 0)
    {
        *details = "no-ad";
        return;
    }
    const std::uint64_t time = kFileTimeEpoch + std::uint64_t(info.st_mtim.tv_sec) * 10000000ull +
                               std::uint64_t(info.st_mtim.tv_nsec) / 100;
    const std::string name = config.adFile.substr(config.adFile.find_last_of('/') + 1);
    Bytes answer;
    WirePut32(answer, 1);
    WirePut32(answer, 0);
    WirePut32(answer, std::uint32_t(time));
    WirePut32(answer, std::uint32_t(time >> 32));
    WirePutText(answer, name);
    WirePutText(answer, config.adLink);
    sAnswer(session, 0x15, answer);
    *details = "name=" + sPrintable(name);
}

void sAdLink(ServiceContext& context, ServiceSession& session, const WireFrame& frame, std::string* details)
{
    if (frame.size < 4)
    {
        *details = "malformed";
        return;
    }
    Bytes answer(4);
    const std::uint32_t id = WireRead32(frame.payload);
    std::memcpy(answer.data(), frame.payload, 4);
    WirePutText(answer, context.config->adLink);
    sAnswer(session, 0x41, answer);
    *details = "id=" + std::to_string(id);
}

void sAdClick(ServiceContext&, ServiceSession&, const WireFrame& frame, std::string* details)
{
    *details = frame.size >= 8 ? "id=" + std::to_string(WireRead32(frame.payload)) +
                                     " opened=" + std::to_string(WireRead32(frame.payload + 4))
                               : "malformed";
}

struct MessageRow
{
    std::uint8_t id;
    const char* name;
    Handler handler; // null: journaled, answered by a later service
};

// The messages of a client, by id.
constexpr MessageRow kMessageRows[] = {
    {0x00, "keep-alive", sKeepAlive},
    {0x02, "notify-02", nullptr},
    {0x09, "game-list", nullptr},
    {0x0A, "enter-chat", ServiceEnterChat},
    {0x0B, "channel-list", ServiceChannelList},
    {0x0C, "join-channel", ServiceJoinChannel},
    {0x0E, "chat-command", ServiceChatCommand},
    {0x10, "leave-chat", ServiceLeaveChat},
    {0x15, "ad-request", sAdRequest},
    {0x16, "ad-click", sAdClick},
    {0x1C, "create-game", nullptr},
    {0x1F, "leave-game", nullptr},
    {0x21, "ad-displayed", nullptr},
    {0x22, "notify-join", nullptr},
    {0x25, "ping", sPing},
    {0x26, "read-user-data", nullptr},
    {0x27, "write-user-data", nullptr},
    {0x31, "change-password", ServiceHashedChange},
    {0x33, "file-time", sFileTimeRequest},
    {0x3A, "logon", ServiceHashedLogon},
    {0x3D, "create-account", ServiceHashedCreate},
    {0x3E, "realm-logon", ServiceRealmLogon},
    {0x40, "query-realms", ServiceRealmList},
    {0x41, "ad-link", sAdLink},
    {0x46, "news-info", sNewsInfo},
    {0x50, "client-info", sClientInfo},
    {0x52, "srp-create-account", ServiceSrpCreate},
    {0x53, "srp-logon", ServiceSrpStart},
    {0x54, "srp-logon-proof", ServiceSrpProof},
    {0x55, "srp-change-password", ServiceSrpStart},
    {0x56, "srp-change-password-proof", ServiceSrpProof},
    {0x57, "srp-upgrade", ServiceUpgradeStart},
    {0x58, "srp-upgrade-proof", ServiceUpgradeProof},
    {0x59, "set-email", ServiceEmail},
    {0x5A, "account-email", ServiceEmail},
    {0x5B, "change-email", ServiceEmail},
};

constexpr std::array<const MessageRow*, 256> sBuildTable()
{
    std::array<const MessageRow*, 256> table{};
    for (const MessageRow& row : kMessageRows)
        table[row.id] = &row;
    return table;
}
constexpr std::array<const MessageRow*, 256> kMessageTable = sBuildTable();
} // namespace

void ServiceHandleFrame(ServiceContext& context, ServiceSession& session, const WireFrame& frame)
{
    const MessageRow* row = kMessageTable[frame.id];
    std::string details;
    if (row && row->handler)
        row->handler(context, session, frame, &details);
    else if (row)
        details = "not-answered";
    ServiceJournal(context, "%d %02x %zu %s%s%s hex=%s", session.number, frame.id, frame.size,
                   row ? row->name : "unknown", details.empty() ? "" : " ", details.c_str(),
                   WireHex(frame.payload, frame.size, kJournalHexBytes).c_str());
}
