// The realm client: one connection per process to the realm server the online service's
// realm logon named, opened on the thread "sMCPConnect". Requests go out on the caller's
// thread; answers wait in the socket's queue until McpPollMessages dispatches one.
#pragma once

#include <cstdint>

#include "online/realm_formats.h"
#include "platform/win32/win32_types.h"

// Connection.
// The realm logon's answer after its length word; false (nothing started) for a failed logon.
bool McpConnectFromLogonAnswer(const std::uint8_t* answer, int length);
void McpStartConnect(const std::uint8_t params[MCP_CONNECT_PARAMS_SIZE]);
HANDLE McpGetThread();
int McpIsConnected();
int McpPollMessages();
void McpShutdown();
std::uint32_t McpGetStatus();
void McpSetStatus(std::uint32_t status);
// The clock the startup wait reads (GetTickCount by default); null restores it.
void McpSetClock(DWORD (*clock)());

// Requests: the payload bytes handed to the socket, -1 without a connection or for a request
// whose texts reach 1,024 bytes.
int McpSendCharacterCreate(const char* name, std::uint32_t charClass, std::uint16_t flags);
int McpSendCharacterLogon(const char* name);
int McpSendCharacterDelete(const char* name, std::uint16_t requestId);
int McpSendCharacterUpgrade(const char* name);
int McpSendCharacterListRequest();
int McpSendCreateGame(const McpGameSettings& settings, std::uint16_t requestId);
int McpSendJoinGame(const char* name, const char* password, std::uint16_t requestId);
int McpSendGameListRequest(const char* filter, std::uint32_t filterWord, std::uint16_t requestId);
int McpSendGameInfoRequest(const char* name, std::uint16_t requestId);
int McpSendLadderRequest(std::uint8_t type, std::uint16_t start);
int McpSendLadderLookup(const char* name, std::uint32_t first, std::uint32_t second);
int McpSendMotdRequest();
int McpSendCancelGameCreate();
// The next request id of the counter callers draw from; never 0.
std::uint16_t McpNextRequestId();

// Answers.
std::uint32_t McpGetCharCreateDone();
std::uint32_t McpGetCharLogonDone();
std::uint32_t McpGetCharDeleteDone();
std::uint32_t McpGetCharUpgradeDone();
void McpSetCharCreateDone(std::uint32_t v);
void McpSetCharLogonDone(std::uint32_t v);
void McpSetCharDeleteDone(std::uint32_t v);
void McpSetCharUpgradeDone(std::uint32_t v);
std::uint16_t McpGetAnsweredRequestId();
std::uint32_t McpGetGameToken();
std::uint32_t McpGetGameKey();
const char* McpGetGameHost();
McpGameRecord* McpGetGameRecord();
void McpClearGameRecord();
std::uint32_t McpGetCreateWaitFlag();
void McpSetCreateWaitFlag(std::uint32_t v);
std::uint32_t McpGetCreateWaitValue();
// The last character-list answer, whole; null when none. length may be null.
const std::uint8_t* McpGetCharacterList(int* length = nullptr);
// Replaces the stored copy; (null, 0) only frees it.
void McpStoreCharacterList(const std::uint8_t* answer, int length);

using McpLadderSectionFn = void (*)(std::uint32_t first, std::uint32_t count, std::uint32_t width,
                                    std::uint8_t type, const std::uint8_t* entries);
using McpLadderBeginFn = void (*)();
using McpMotdFn = void (*)(std::uint8_t part, std::uint32_t length, const char* text);
void McpSetLadderCallbacks(McpLadderSectionFn section, McpLadderBeginFn begin);
void McpSetMotdCallback(McpMotdFn callback);

// One answer as if it had been polled (the handlers' own entry, for tests of the table).
void McpDispatchMessage(const std::uint8_t* message, int length);
