// The online-service client's table of operations (the launch settings' COMINT word). The front
// end, the lobby and the client module call the client only through it; VgClientGetInterface
// (online/vg_client.h) fills every slot. A record shared across layers: it includes nothing.
#pragma once

#include <cstddef>
#include <cstdint>

// What VgTakeStatus hands out: the code and its text (the service's explanation for code 27).
struct VgStatusRecord
{
    std::uint32_t code;
    // A plain pointer without ownership: copying the record copies the pointer and not the text,
    // so both copies depend on the same characters staying alive.
    const char* text;
};

// Slots in the order the callers count them, from 0.
struct VgClientInterface
{
    // A slot's offset is its number times the pointer size, so with 8-byte pointers slot 10 sits
    // at byte 80. A new slot belongs at the end, because one put in the middle moves every later
    // slot away from the number its callers count.
    int (*init)(void* settings);                                           // 0
    std::intptr_t (*connect)();                                            // 1
    int (*logon)(const char* account, const char* password);               // 2
    int (*getLogonResult)();                                               // 3
    int (*disconnect)();                                                   // 4
    int (*sendChatCommand)(const char* text);                              // 5
    char* (*getUniqueName)();                                              // 6
    int (*joinChannel)(const char* channel, int forced, int classic);      // 7
    const std::uint8_t* (*requestChannelList)(int classic);                // 8
    // No capacity goes with the buffer, so its size is an agreement between caller and client that
    // the signature cannot express.
    int (*getMessage)(std::uint32_t* type, std::uint8_t* buffer);          // 9
    std::uint32_t (*takeStatus)(VgStatusRecord* out);                      // 10
    int (*requestFileTime)(const char* fileName, std::uint32_t requestId); // 11
    int (*requestAd)();                                                    // 12
    // Lists the hosted game (again).
    void (*createGame)(const char* gameName, const char* password, const char* stats, std::uint32_t flags); // 13
    const std::uint8_t* (*requestGameList)(const char* nameFilter, const char* passwordFilter);             // 14
    int (*notifyJoinGame)(const char* gameName, const char* password);                                      // 15
    const std::uint8_t* (*queryRealms)();                                                                   // 16
    const std::uint8_t* (*realmLogon)(const char* realm, const char* password);                             // 17
    int (*installUpdate)(int* restart);                                                                     // 18
    std::uint32_t (*getDownloadProgress)();                                                                 // 19
    int (*startUpdateDownload)(const char* names, std::uint32_t length);                                    // 20
    // The parameter named unused still holds a place in the call: dropping it would shift the
    // channel and the flags for every caller.
    int (*enterChat)(const char* user, const char* stats, std::uint32_t unused, const char* channel,
                     std::uint32_t flags);                           // 21
    int (*leaveChat)();                                              // 22
    std::uint32_t (*clientVersion)();                                // 23
    int (*createAccount)(const char* account, const char* password); // 24
    // The outcome goes through the pointer and the return value is separate, so a caller has to
    // look at both. Slots 35 and 39 have the same shape.
    int (*getCreateAccountResult)(std::uint32_t* result);            // 25
    int (*isConnected)();                                            // 26
    int (*sendAdClick)(std::uint32_t adId, std::uint32_t opened);    // 27
    int (*cancelDownloads)();                                        // 28
    // One count is passed for both arrays, so keys and values need the same number of entries.
    int (*writeUserData)(const char* account, std::uint32_t count, const char* const* keys,
                         const char* const* values); // 29
    int (*requestUserData)(const char* account, std::uint32_t count, std::uint32_t requestId,
                           const char* const* keys);                                                          // 30
    // The sizes are const, so the client can read them but cannot report through them how much it
    // wrote.
    int (*getUserData)(std::uint32_t count, std::uint32_t requestId, char** out, const std::uint32_t* sizes); // 31
    std::uint32_t (*getConnectStage)(std::uint32_t* stage);                                                   // 32
    // A variadic pointer: the compiler does not check the arguments against the format through
    // this type, and the function put here must itself be variadic.
    void (*logPrintf)(const char* format, ...);                                                               // 33
    int (*logControl)(int command, int value);                                                                // 34
    int (*getCreateGameResult)(std::uint32_t* result);                                                        // 35
    // The hosted game is full or no longer hosted.
    int (*sendNotify02)();                                                                           // 36
    // The untyped pointer keeps the record's type out of this header; the caller has to cast it to
    // the layout both sides agree on.
    const void* (*getGatewayList)();                                                                 // 37
    int (*changePassword)(const char* account, const char* oldPassword, const char* newPassword);    // 38
    int (*getChangePasswordResult)(std::uint32_t* result);                                           // 39
    const char* (*queryAdLink)(std::uint32_t adId);                                                  // 40
    // Neither callback gets a context pointer, so whatever state they need must be reachable
    // without one.
    int (*requestNews)(void (*item)(const void*), void (*done)());                                   // 41
    void (*stopNews)();                                                                              // 42
    std::uint32_t (*getValue71)();                                                                   // 43
    int (*isEmailRequested)();                                                                       // 44
    int (*setEmail)(const char* address);                                                            // 45
    int (*sendAccountEmail)(const char* account, const char* address);                               // 46
    int (*changeEmail)(const char* account, const char* oldAddress, const char* newAddress);         // 47
    int (*notifyLeaveGame)();                                                                        // 48
    int (*freeBuffer)(void* buffer);                                                                 // 49
    // The double pointer lets the client set the caller's buffer pointer, unlike getMessage, where
    // the caller brings the buffer.
    int (*cacheRead)(const char* name, std::uint64_t* fileTime, void** buffer, std::uint32_t* size); // 50
    // The two durations at the end have the same type, so swapping them compiles without a
    // warning.
    int (*cacheWrite)(const char* name, const void* data, std::uint32_t size, std::uint64_t fileTime,
                      std::uint32_t keepSeconds, std::uint32_t expirySeconds); // 51
};

// The numbers run from 0 to 51, so the count is one more than the last slot's number.
inline constexpr std::size_t VG_INTERFACE_SLOTS = 52;
// With 8-byte pointers the table is 52 * 8 = 416 bytes. Adding or removing a slot without changing
// the constant stops the build, but two slots that trade places keep the size and pass, so the
// order has to be checked by eye.
static_assert(sizeof(VgClientInterface) == VG_INTERFACE_SLOTS * sizeof(void*));
