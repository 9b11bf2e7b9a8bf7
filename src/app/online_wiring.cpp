/*
 * Connects the launcher's online screens to the online client and the realm client by filling one
 * set of hooks. Fetching the client interface also stores it here, and the realm list and the
 * realm logon work through that stored pointer. A successful logon answer is passed on to the
 * realm client, whose thread, status and character list the remaining hooks report.
 */
#include "app/online_wiring.h"

#include <cstring>

#include "online/realm_client.h"
#include "online/vg_client.h"
#include "online/vg_download.h"
#include "online/vg_messages.h"
#include "platform/sync.h"
#include "platform/thread.h"
#include "shell/launcher/online_screens.h"

namespace
{
VgClientInterface* sVg = nullptr;

// Has to run before the realm hooks: until it has set sVg, sRealmNames and sRealmConnect return
// false.
VgClientInterface* sClientInterface()
{
    sVg = VgClientGetInterface();
    return sVg;
}

// A skipped word, the count, then per realm a word, the name and the description.
bool sRealmNames(std::vector<std::string>* names)
{
    names->clear();
    VgClientInterface* vg = sVg;
    const std::uint8_t* answer = vg ? vg->queryRealms() : nullptr;
    const VgStoredAnswer stored = VgGetStored(VG_STORED_REALM_LIST);
    if (!answer || stored.size < 8)
        return false;
    std::uint32_t listed = 0;
    std::memcpy(&listed, answer + 4, 4);
    std::uint32_t at = 8;
    // Each pass needs room for the leading word, and both strings must end inside the stored
    // answer. The list stops at the first entry that does not fit, and the names read before it
    // are kept.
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
        names->emplace_back(text, nameLength);
        // The 2 covers both terminators. A first realm "A" with description "bc" takes at from 8
        // to 12 past its word, then to 17.
        at += static_cast<std::uint32_t>(nameLength + descriptionLength + 2);
    }
    return !names->empty();
}

// The realm logon's answer has its length word first; 8 bytes is a refusal.
bool sRealmConnect(const char* realm)
{
    VgClientInterface* vg = sVg;
    const std::uint8_t* answer = vg ? vg->realmLogon(realm, "") : nullptr;
    const VgStoredAnswer stored = VgGetStored(VG_STORED_REALM_LOGON);
    if (!answer || stored.size < 4)
        return false;
    std::uint32_t length = 0;
    std::memcpy(&length, answer, 4);
    // The length comes from the answer itself, so it is cut to the bytes really stored after the
    // length word.
    if (length > stored.size - 4)
        length = stored.size - 4;
    if (length == 8)
        return false;
    // The previous realm connection is shut down before the new one is begun.
    McpShutdown();
    return McpConnectFromLogonAnswer(answer + 4, static_cast<int>(length));
}

// Gives 3 while the connecting thread still runs, 0 once the status is zero and the connection is
// up, and 2 otherwise.
int sRealmConnectState()
{
    DWORD code = 0;
    const HANDLE thread = McpGetThread();
    if (thread && GetExitCodeThread(thread, &code) && code == STILL_ACTIVE)
        return 3;
    return McpGetStatus() == 0 && McpIsConnected() ? 0 : 2;
}

bool sRealmRequestList()
{
    // Empties the stored list first, so a list from an earlier request cannot be taken for the new
    // answer.
    McpStoreCharacterList(nullptr, 0);
    return McpSendCharacterListRequest() >= 0;
}

const std::uint8_t* sRealmList(int* length) { return McpGetCharacterList(length); }

bool sRealmCreate(const char* name, std::uint32_t charClass, std::uint16_t flags)
{
    return McpSendCharacterCreate(name, charClass, flags) >= 0;
}
} // namespace

void AppInstallOnlineHooks()
{
    LauncherOnlineHooks online;
    online.clientInterface = sClientInterface;
    online.downloadFolder = VgDownloadFolder;
    online.realmShutdown = McpShutdown;
    online.realmNames = sRealmNames;
    online.realmConnect = sRealmConnect;
    online.realmConnectState = sRealmConnectState;
    online.realmStatus = McpGetStatus;
    online.realmPoll = [] { McpPollMessages(); };
    online.realmRequestList = sRealmRequestList;
    online.realmList = sRealmList;
    online.realmCreate = sRealmCreate;
    online.realmCreateDone = [] { return McpGetCharCreateDone() != 0; };
    LauncherSetOnlineHooks(online);
}
