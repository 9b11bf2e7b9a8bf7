// Every online-service message the client builds and every handler of the service's messages.
// Payload integers are little-endian; a text is 8-bit characters and a NUL, copied through a
// 256-byte bound unless said otherwise. The handler of an id checks its length before it reads.
#pragma once

#include <cstddef>
#include <cstdint>

inline constexpr std::uint32_t VG_PLATFORM_TAG = 0x584D4143u; // the bytes "CAMX" on the wire
inline constexpr int VG_CHAT_COMMAND_MAX = 511;               // UTF-8 bytes with the NUL
inline constexpr int VG_PREFERENCE_TEXT_MAX = 255;            // texts from the network

using VgHandler = void (*)(const std::uint8_t* payload, int length);
// The handler of an id (0..93), or null for an id without one.
VgHandler VgHandlerFor(int id);

// The stored answers, each with its byte count (0 and null when none).
struct VgStoredAnswer
{
    const std::uint8_t* data;
    std::uint32_t size;
};
enum VgStoredKind
{
    VG_STORED_CHANNEL_LIST,
    VG_STORED_GAME_LIST,
    VG_STORED_REALM_LIST,
    VG_STORED_AD_LINK,
    VG_STORED_REALM_LOGON,
    VG_STORED_USER_DATA,
    VG_STORED_KINDS,
};
VgStoredAnswer VgGetStored(VgStoredKind kind);
// A game-list entry as stored (the lobby reads the fields it knows).
struct VgGameEntry
{
    std::uint32_t word0, word4;
    const std::uint8_t* bytes8; // 16 bytes
    std::uint32_t word24, word28;
    const char* name;
    const char* text2;
    const char* text3;
};
// The entries of a stored game list that its bytes hold, at most max (out may be null to count):
// a count that promises more yields the entries that fit.
int VgReadGameList(const VgStoredAnswer& list, VgGameEntry* out, int max);
// Frees the channel list and the game list (the disconnect does).
void VgFreeStoredLists();
void VgFreeAllStored();

// Tokens kept between messages.
std::uint32_t VgServerToken();
std::uint32_t VgLogonType();
std::uint32_t VgLastAdId();
std::uint32_t VgChangePasswordCode();
std::uint32_t VgCreateAccountCode();

// Senders: each returns what the send returned (nonzero when the message went out).
int VgSendClientInfo();
// Builds the client information payload into out (at least 41 + 256 bytes); returns its size.
int VgBuildClientInfo(std::uint8_t* out, std::size_t size);
int VgSendNotify02();
int VgEnterChat(const char* user, const char* stats, std::uint32_t unused, const char* channel,
                std::uint32_t flags);
int VgJoinChannel(const char* channel, int forced, int classic);
const std::uint8_t* VgRequestChannelList(int classic);
const std::uint8_t* VgRequestGameList(const char* nameFilter, const char* passwordFilter);
int VgSendChatCommand(const char* text);
int VgLeaveChat();
int VgRequestAd();
int VgSendAdClick(std::uint32_t adId, std::uint32_t opened);
void VgCreateGame(const char* gameName, const char* password, const char* stats, std::uint32_t flags);
int VgGetCreateGameResult(std::uint32_t* result);
int VgNotifyLeaveGame();
int VgNotifyJoinGame(const char* gameName, const char* password);
int VgRequestUserData(const char* account, std::uint32_t count, std::uint32_t requestId, const char* const* keys);
int VgWriteUserData(const char* account, std::uint32_t count, const char* const* keys, const char* const* values);
int VgGetUserData(std::uint32_t count, std::uint32_t requestId, char** out, const std::uint32_t* sizes);
int VgRequestFileTime(const char* fileName, std::uint32_t requestId);
const std::uint8_t* VgQueryRealms();
const char* VgQueryAdLink(std::uint32_t adId);
int VgSetEmail(const char* address);
int VgSendAccountEmail(const char* account, const char* address);
int VgChangeEmail(const char* account, const char* oldAddress, const char* newAddress);

// The logon family's messages, built from the values the account unit computes (proofs, hashes,
// SRP values); each returns what the send returned.
int VgSendLogon(std::uint32_t clientToken, std::uint32_t serverToken, const std::uint8_t proof[20],
                const char* account);
int VgSendCreateAccount(const std::uint8_t hash[20], const char* account);
int VgSendChangePassword(std::uint32_t clientToken, std::uint32_t serverToken, const std::uint8_t oldProof[20],
                         const std::uint8_t newHash[20], const char* account);
int VgSendRealmLogon(std::uint32_t counter, const std::uint8_t proof[20], const char* realm);
int VgSendSrpCreateAccount(const std::uint8_t salt[32], const std::uint8_t verifier[32], const char* account);
int VgSendSrpLogon(const std::uint8_t clientPublic[32], const char* account);
int VgSendSrpLogonProof(const std::uint8_t proof[20]);
int VgSendSrpChangePassword(const std::uint8_t clientPublic[32], const char* account);
int VgSendSrpChangePasswordProof(const std::uint8_t proof[20], const std::uint8_t salt[32],
                                 const std::uint8_t verifier[32]);
int VgSendSrpUpgrade();
int VgSendSrpUpgradeProof(std::uint32_t clientToken, const std::uint8_t proof[20], const std::uint8_t salt[32],
                          const std::uint8_t verifier[32]);
// The advertisement shown (0x21) and the news asked for since a time stamp (0x46).
int VgSendAdDisplayed();
int VgSendNewsInfo(std::uint32_t newestStamp);

// Where the file-time answer (0x33) and the advertisement answer (0x15) hand their download;
// the download unit installs it. Without one the request is logged and dropped.
struct VgDownloadRequest
{
    std::uint32_t kind;
    std::uint32_t flags;
    std::uint64_t fileTime;
    const char* fileName;
    std::uint32_t adId;
    std::uint32_t adKind;
    const char* link;
};
void VgSetDownloadStarter(void (*start)(const VgDownloadRequest& request));
// Where the news answer (0x46) goes; the news unit installs it.
void VgSetNewsHandler(void (*merge)(const std::uint8_t* payload, int length));
// Where the logon-family answers (0x52 to 0x58) go; the account unit installs it.
void VgSetAccountHandler(void (*handle)(int id, const std::uint8_t* payload, int length));
