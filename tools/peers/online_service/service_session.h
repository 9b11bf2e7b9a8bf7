// What the service keeps per connection and per run, shared by its loop, its message handlers
// and its hostile streams.
#pragma once

#include <cstdint>
#include <cstdio>
#include <list>
#include <set>
#include <string>

#include "online_service.h"
#include "service_accounts.h"
#include "service_wire.h"

// A connection sends at most this much before it is dropped: the client's frames are below
// 8,192 bytes, so anything more is a stream we do not understand.
inline constexpr std::size_t kSessionInLimit = 65536;
// Hostile rounds wait while this much is still unsent, so that a client that stops reading
// never makes the service's memory grow.
inline constexpr std::size_t kSessionOutLimit = 262144;
// Answers pile up only behind a client that sends but never reads; past this it is dropped.
inline constexpr std::size_t kSessionOutMost = 4 * 1048576;

struct ServiceSession
{
    int fd = -1;
    int number = 0;
    int selector = -1; // -1 until the first byte arrives
    Bytes in, out;
    bool closing = false; // close once out is sent
    bool infoAnswered = false;
    bool pingPending = false;
    std::uint32_t pingCookie = 0;
    std::uint32_t serverToken = 0;
    std::uint64_t nextHostileMs = 0;
    std::uint32_t hostileRounds = 0;
    ServiceLogonState logon;
    // Chat: set by enter-chat; the channel is empty until one is joined.
    bool inChat = false;
    std::string chatName; // "character*account", or "*account" without a character
    std::string chatStats;
    std::string channel;
};

struct ServiceContext
{
    const OnlineServiceConfig* config = nullptr;
    std::FILE* journal = nullptr;
    std::uint32_t seedLow = 1, seedHigh = 666;
    ServiceAccounts accounts;
    std::set<std::string> cutFiles;                // files whose first answer was cut (dl-cut)
    std::list<ServiceSession>* sessions = nullptr; // every connection, for chat between them
};

void ServiceJournal(ServiceContext& context, const char* format, ...) __attribute__((format(printf, 2, 3)));
// The next number of the run's seed.
std::uint32_t ServiceRandom(ServiceContext& context);

// Handles one frame the client sent: its journal line and its answer, if any.
void ServiceHandleFrame(ServiceContext& context, ServiceSession& session, const WireFrame& frame);
// The logon family's messages (service_logon.cpp): each writes its journal details and answers.
using ServiceHandler = void (*)(ServiceContext&, ServiceSession&, const WireFrame&, std::string* details);
void ServiceHashedLogon(ServiceContext&, ServiceSession&, const WireFrame&, std::string*);
void ServiceHashedCreate(ServiceContext&, ServiceSession&, const WireFrame&, std::string*);
void ServiceHashedChange(ServiceContext&, ServiceSession&, const WireFrame&, std::string*);
void ServiceSrpCreate(ServiceContext&, ServiceSession&, const WireFrame&, std::string*);
void ServiceSrpStart(ServiceContext&, ServiceSession&, const WireFrame&, std::string*);
void ServiceSrpProof(ServiceContext&, ServiceSession&, const WireFrame&, std::string*);
void ServiceUpgradeStart(ServiceContext&, ServiceSession&, const WireFrame&, std::string*);
void ServiceUpgradeProof(ServiceContext&, ServiceSession&, const WireFrame&, std::string*);
void ServiceEmail(ServiceContext&, ServiceSession&, const WireFrame&, std::string*);
// The realm list and the realm logon (service_realms.cpp).
void ServiceRealmList(ServiceContext&, ServiceSession&, const WireFrame&, std::string*);
void ServiceRealmLogon(ServiceContext&, ServiceSession&, const WireFrame&, std::string*);

// Chat (service_chat.cpp): entering and leaving, the channel list, joining, talk and whispers.
void ServiceEnterChat(ServiceContext&, ServiceSession&, const WireFrame&, std::string*);
void ServiceChannelList(ServiceContext&, ServiceSession&, const WireFrame&, std::string*);
void ServiceJoinChannel(ServiceContext&, ServiceSession&, const WireFrame&, std::string*);
void ServiceChatCommand(ServiceContext&, ServiceSession&, const WireFrame&, std::string*);
void ServiceLeaveChat(ServiceContext&, ServiceSession&, const WireFrame&, std::string*);
// A closed connection leaves its channel.
void ServiceChatClosed(ServiceContext& context, ServiceSession& session);
// Chat events of every id, random flags and names and texts up to the client's cut (chat).
void ServiceHostileChat(ServiceContext& context, ServiceSession& session);

// A download connection's request once it is whole: the answer header and the file's bytes.
void ServiceDownloadRead(ServiceContext& context, ServiceSession& session);
// The file-time answer for a file the client never asked (unasked).
void ServiceUnaskedFileTime(ServiceContext& context, ServiceSession& session);
// Appends one round of the configured hostile streams to the session's output.
void ServiceHostileRound(ServiceContext& context, ServiceSession& session);
