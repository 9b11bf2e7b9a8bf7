/*
 * Gathers the online client's functions into one static table and hands out a pointer to it. Most
 * slots point straight at functions of the other online units, while the small wrappers here
 * forward a call, give a fixed answer or keep the settings pointer. Fetching the table also runs
 * the queue and account set-up and sends the gateway list's log lines to the client log.
 */
#include "online/vg_client.h"

#include <cstdarg>
#include <cstdio>

#include "online/gateway_list.h"
#include "online/vg_account.h"
#include "online/vg_cache.h"
#include "online/vg_connection.h"
#include "online/vg_download.h"
#include "online/vg_log.h"
#include "online/vg_messages.h"
#include "online/vg_news.h"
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
    // Only the pointer is kept, not a copy of the record.
    sSettings = settings;
    return 1;
}
int sInstallUpdate(int* restart)
{
    if (restart)
        *restart = 0;
    return sNotAvailable("update install");
}
// The download list: the terms of use and an update's files come through it.
std::uint32_t sGetDownloadProgress() { return VgGetDownloadProgress(); }
int sStartUpdateDownload(const char* list, std::uint32_t length) { return VgStartUpdateDownload(list, length); }
int sCancelDownloads()
{
    VgCancelDownloads();
    return 1;
}
void sLogPrintf(const char* format, ...)
{
    // A variadic call can't be passed on as it is, so the text is built here first; anything past
    // 511 characters is cut.
    char line[512];
    va_list args;
    va_start(args, format);
    std::vsnprintf(line, sizeof line, format, args);
    va_end(args);
    // Passed through "%s" so that a percent sign in the finished text is not read as a format
    // again.
    VgLogPrintf("%s", line);
}
const void* sGetGatewayList() { return VgGetGatewayList(); }
int sRequestNews(void (*item)(const void*), void (*clear)()) { return VgRequestNews(item, clear); }
void sStopNews() { VgStopNews(); }
// The entries are positional: their order must follow the members of VgClientInterface.
VgClientInterface sTable = {
    sInit,
    VgConnect,
    VgLogon,
    VgGetLogonResult,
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
    VgRealmLogon,
    sInstallUpdate,
    sGetDownloadProgress,
    sStartUpdateDownload,
    VgEnterChat,
    VgLeaveChat,
    VgGetClientVersion,
    VgCreateAccount,
    VgGetCreateAccountResult,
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
    VgChangePassword,
    VgGetChangePasswordResult,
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
    VgAccountInstall();
    VossGwSetLogSink([](const char* line) { VgLogPrintf("%s", line); });
    return &sTable;
}

void* VgGetSettings() { return sSettings; }
