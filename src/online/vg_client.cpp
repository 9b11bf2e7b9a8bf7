#include "online/vg_client.h"

#include <cstdarg>
#include <cstdio>

#include "online/gateway_list.h"
#include "online/vg_cache.h"
#include "online/vg_connection.h"
#include "online/vg_log.h"
#include "online/vg_messages.h"
#include "online/vg_queue.h"

namespace
{
void* sSettings = nullptr;

int sNotAvailable(const char* what)
{
    VgLogPrintf("%s: not available", what);
    return 0;
}

int sInit(void* settings)
{
    sSettings = settings;
    return 1;
}
int sLogon(const char*, const char*) { return sNotAvailable("logon"); }
int sGetLogonResult() { return 0; }
const std::uint8_t* sRealmLogon(const char*, const char*)
{
    sNotAvailable("realm logon");
    return nullptr;
}
int sInstallUpdate(int* restart)
{
    if (restart)
        *restart = 0;
    return sNotAvailable("update install");
}
std::uint32_t sGetDownloadProgress() { return 0; }
int sStartUpdateDownload(const char*, std::uint32_t) { return sNotAvailable("update download"); }
int sCreateAccount(const char*, const char*) { return sNotAvailable("account creation"); }
int sGetCreateAccountResult(std::uint32_t* result)
{
    if (result)
        *result = 0;
    return 0;
}
int sCancelDownloads() { return 1; }
void sLogPrintf(const char* format, ...)
{
    char line[512];
    va_list args;
    va_start(args, format);
    std::vsnprintf(line, sizeof line, format, args);
    va_end(args);
    VgLogPrintf("%s", line);
}
const void* sGetGatewayList() { return VgGetGatewayList(); }
int sChangePassword(const char*, const char*, const char*) { return sNotAvailable("password change"); }
int sGetChangePasswordResult(std::uint32_t* result)
{
    if (result)
        *result = 0;
    return 0;
}
int sRequestNews(void (*)(const void*), void (*done)())
{
    if (done)
        done();
    return sNotAvailable("news");
}
void sStopNews() {}
VgClientInterface sTable = {
    sInit,
    VgConnect,
    sLogon,
    sGetLogonResult,
    VgDisconnect,
    VgSendChatCommand,
    VgGetUniqueName,
    VgJoinChannel,
    VgRequestChannelList,
    VgGetMessage,
    VgTakeStatus,
    VgRequestFileTime,
    VgRequestAd,
    VgCreateGame,
    VgRequestGameList,
    VgNotifyJoinGame,
    VgQueryRealms,
    sRealmLogon,
    sInstallUpdate,
    sGetDownloadProgress,
    sStartUpdateDownload,
    VgEnterChat,
    VgLeaveChat,
    VgGetClientVersion,
    sCreateAccount,
    sGetCreateAccountResult,
    VgIsConnected,
    VgSendAdClick,
    sCancelDownloads,
    VgWriteUserData,
    VgRequestUserData,
    VgGetUserData,
    VgGetConnectStage,
    sLogPrintf,
    VgLogControl,
    VgGetCreateGameResult,
    VgSendNotify02,
    sGetGatewayList,
    sChangePassword,
    sGetChangePasswordResult,
    VgQueryAdLink,
    sRequestNews,
    sStopNews,
    VgGetValue71,
    VgIsEmailRequested,
    VgSetEmail,
    VgSendAccountEmail,
    VgChangeEmail,
    VgNotifyLeaveGame,
    VgFreeBuffer,
    VgCacheRead,
    VgCacheWrite,
};
} // namespace

VgClientInterface* VgClientGetInterface()
{
    VgQueueInit();
    VossGwSetLogSink([](const char* line) { VgLogPrintf("%s", line); });
    return &sTable;
}

void* VgGetSettings() { return sSettings; }
