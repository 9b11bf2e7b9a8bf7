#include "shell/launcher/realm_rows.h"

#include <strings.h>

#include <cstdio>
#include <cstring>

#include "base/registry.h"
#include "lang/unicode_text.h"
#include "platform/clock.h"
#include "platform/play_notes.h"
#include "shell/launcher/char_select.h"
#include "shell/launcher/launcher.h"
#include "shell/launcher/online_screens.h"
#include "shell/launcher/screen_kit.h"
#include "shell/play/play.h"
#include "ui/ui_window.h"

namespace
{
constexpr const char* kPreferredValue = "Preferred Realm";
constexpr std::uint32_t kCacheMs = 300000;
constexpr const char* kRetired[] = {"TestRealm1",  "OldRealm",    "TrialWest", "TrialEurope",
                                    "TrialUSWest", "TrialUSEast", "TrialAsia"};

struct CachedAnswer
{
    std::string realm;
    std::vector<std::uint8_t> bytes;
    std::uint32_t expiry;
};

struct Rows
{
    std::string current;
    std::string connectedTo;
    std::vector<CachedAnswer> cache;
    int state = 0;
    bool failed = false;
    bool created = false;
};
Rows sRows;

const LauncherOnlineHooks& sHooks() { return LauncherGetOnlineHooks(); }

std::uint16_t sU16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | (p[1] << 8)); }

void sListFrame(int)
{
    const LauncherOnlineHooks& h = sHooks();
    if (IsWaitCancelled())
    {
        sRows.failed = true;
        VrWinStopLoop();
        return;
    }
    if (sRows.state == 2)
    {
        const int st = h.realmConnectState ? h.realmConnectState() : 2;
        if (st == 3)
            return;
        if (st != 0 || !h.realmRequestList || !h.realmRequestList())
        {
            sRows.failed = true;
            VrWinStopLoop();
            return;
        }
        sRows.connectedTo = sRows.current;
        sRows.state = 3;
    }
    if (sRows.state == 3)
    {
        if (h.realmPoll)
            h.realmPoll();
        if (h.realmList && h.realmList(nullptr))
            VrWinStopLoop();
        else if (h.realmConnectState && h.realmConnectState() != 0)
        {
            sRows.failed = true;
            VrWinStopLoop();
        }
    }
}

void sCreateFrame(int)
{
    const LauncherOnlineHooks& h = sHooks();
    if (h.realmPoll)
        h.realmPoll();
    if (h.realmCreateDone && h.realmCreateDone())
    {
        sRows.created = h.realmStatus && h.realmStatus() == 0;
        VrWinStopLoop();
        return;
    }
    if (IsWaitCancelled() || !h.realmConnectState || h.realmConnectState() != 0)
        VrWinStopLoop();
}

void sFailedMessage()
{
    const std::uint32_t status = sHooks().realmStatus ? sHooks().realmStatus() : 0;
    int id = 11066;
    if (status == 2)
        id = 5211;
    else if (status == 126)
        id = 11161;
    else if (status == 127)
        id = 11162;
    ShowOkMessage(LauncherString(id),
                  []
                  {
        ClearPopup();
        PlayNoteScreen("charsel");
    });
}
} // namespace

std::string RealmRowsSettlePreferred(const std::vector<std::string>& realms, const char* stored)
{
    if (realms.empty())
        return {};
    if (stored && stored[0])
        for (const std::string& r : realms)
            if (strcasecmp(r.c_str(), stored) == 0)
                return r;
    ZRegSaveString(LAUNCHER_PREFS_KEY, kPreferredValue, 0, realms.front().c_str());
    return realms.front();
}

const std::string& RealmRowsCurrent() { return sRows.current; }

bool RealmRowsRead(const std::uint8_t* answer, int length, RealmRowList* out)
{
    *out = {};
    if (!answer || length < 9 || (answer[0] != 0x19 && answer[0] != 0x17))
        return false;
    const bool expiries = answer[0] == 0x19;
    out->limit = sU16(answer + 1);
    out->total = sU16(answer + 3);
    out->listed = sU16(answer + 7);
    const int wanted = out->listed < out->total ? out->listed : out->total;
    std::size_t at = 9;
    const std::size_t end = static_cast<std::size_t>(length);
    for (int k = 0; k < wanted; ++k)
    {
        RealmRowEntry e{};
        if (expiries)
        {
            if (at + 4 > end)
                break;
            e.expiry = answer[at] | (answer[at + 1] << 8) | (answer[at + 2] << 16) |
                       (static_cast<std::uint32_t>(answer[at + 3]) << 24);
            at += 4;
        }
        const std::uint8_t* name = answer + at;
        const std::size_t nameLength = strnlen(reinterpret_cast<const char*>(name), end - at);
        if (at + nameLength >= end)
            break;
        const std::size_t previewAt = at + nameLength + 1;
        const std::size_t previewLength =
            strnlen(reinterpret_cast<const char*>(answer + previewAt), end - previewAt);
        if (previewAt + previewLength >= end)
            break;
        e.name.assign(reinterpret_cast<const char*>(name), nameLength);
        e.preview.assign(answer + previewAt, answer + previewAt + previewLength);
        at = previewAt + previewLength + 1;
        out->entries.push_back(std::move(e));
        out->used = at;
    }
    if (out->entries.empty())
        out->used = at;
    return true;
}

bool RealmRowsFailed() { return sRows.failed; }

bool RealmRowsIsRetired(const char* realm)
{
    for (const char* r : kRetired)
        if (realm && std::strcmp(r, realm) == 0)
            return true;
    return false;
}

void RealmRowsClearCache() { sRows.cache.clear(); }

void RealmRowsForget()
{
    sRows.cache.clear();
    sRows.connectedTo.clear();
}

bool RealmRowsLoad(RealmRowList* out)
{
    *out = {};
    sRows.failed = false;
    const LauncherOnlineHooks& h = sHooks();
    if (!OnlineIsConnected() || !h.realmNames || !h.realmConnect)
    {
        ShowOkMessage(LauncherString(5347), ShowMainMenu);
        return false;
    }
    std::vector<std::string> realms;
    h.realmNames(&realms);
    char stored[256] = {};
    ZRegLoadString(LAUNCHER_PREFS_KEY, kPreferredValue, 0, stored, sizeof stored);
    stored[sizeof stored - 1] = 0;
    sRows.current = RealmRowsSettlePreferred(realms, stored);
    if (sRows.current.empty())
    {
        sRows.failed = true;
        ShowOkMessage(LauncherString(11066), ClearPopup);
        return false;
    }
    const std::uint32_t now = GetTickCount();
    for (const CachedAnswer& c : sRows.cache)
        if (c.realm == sRows.current && now <= c.expiry)
            return RealmRowsRead(c.bytes.data(), static_cast<int>(c.bytes.size()), out);
    sRows.failed = false;
    ShowPleaseWait();
    const bool connected = sRows.connectedTo == sRows.current && h.realmConnectState && h.realmConnectState() == 0;
    sRows.state = 2;
    if (!connected)
    {
        sRows.connectedTo.clear();
        if (!h.realmConnect(sRows.current.c_str()))
            sRows.failed = true;
    }
    if (!sRows.failed)
        VrWinRunLoop(sListFrame);
    const bool cancelled = IsWaitCancelled();
    sRows.state = 0;
    ClearPopup();
    int length = 0;
    const std::uint8_t* answer = !sRows.failed && h.realmList ? h.realmList(&length) : nullptr;
    if (!answer || !RealmRowsRead(answer, length, out))
    {
        sRows.failed = !cancelled;
        if (!cancelled)
            sFailedMessage();
        return false;
    }
    CachedAnswer c{sRows.current, std::vector<std::uint8_t>(answer, answer + out->used), now + kCacheMs};
    for (auto it = sRows.cache.begin(); it != sRows.cache.end(); ++it)
        if (it->realm == c.realm)
        {
            sRows.cache.erase(it);
            break;
        }
    sRows.cache.insert(sRows.cache.begin(), std::move(c));
    return true;
}

bool RealmRowsCreate(const char* name, int charClass, std::uint32_t status)
{
    const LauncherOnlineHooks& h = sHooks();
    if (!h.realmCreate || !h.realmConnectState || h.realmConnectState() != 0 || sRows.connectedTo.empty())
        return false;
    sRows.created = false;
    ShowPleaseWait();
    if (h.realmCreate(name, static_cast<std::uint32_t>(charClass), static_cast<std::uint16_t>(status)))
        VrWinRunLoop(sCreateFrame);
    ClearPopup();
    if (sRows.created)
        RealmRowsClearCache();
    return sRows.created;
}

RealmRowsState RealmRowsGetState()
{
    const LauncherOnlineHooks& h = sHooks();
    RealmRowsState st{};
    st.state = sRows.state;
    st.status = h.realmStatus ? h.realmStatus() : 0;
    st.connected = h.realmConnectState && h.realmConnectState() == 0 && !sRows.connectedTo.empty();
    return st;
}

namespace
{
bool sNoWords(PlayStep* step, std::string* reason)
{
    if (step->words.empty())
        return true;
    *reason = "takes no words";
    return false;
}

PlayStepResult sRealmPump(PlayStep*, std::string*)
{
    const RealmRowsState st = RealmRowsGetState();
    char line[256];
    std::snprintf(line, sizeof line, "realm state %d status %u connected %d realm %s", st.state, st.status,
                  st.connected ? 1 : 0, sRows.current.empty() ? "-" : sRows.current.c_str());
    PlayPrint(line);
    return PLAY_STEP_DONE;
}

PlayStepResult sCharsPump(PlayStep*, std::string*)
{
    const int n = CharSelRowCount();
    int shown = 0;
    for (int i = 0; i < n; ++i)
    {
        CharSelRow row{};
        if (!CharSelGetRow(i, &row))
            continue;
        char line[256];
        std::snprintf(line, sizeof line, "char %s %d %d %s %s", row.name, row.classId, row.level,
                      row.status & 32 ? "expansion" : "classic", row.status & 4 ? "hardcore" : "softcore");
        PlayPrint(line);
        ++shown;
    }
    char line[32];
    std::snprintf(line, sizeof line, "chars %d", shown);
    PlayPrint(line);
    return PLAY_STEP_DONE;
}
} // namespace

void RealmRowsRegisterPlayVerbs()
{
    static const PlayVerb realm{"realm", "realm", sNoWords, sRealmPump};
    static const PlayVerb chars{"chars", "chars", sNoWords, sCharsPump};
    PlayRegisterVerb(&realm);
    PlayRegisterVerb(&chars);
}
