/*
 * Gets the character list of the preferred realm, from a cache or by waiting on the online hooks,
 * and decodes the answer's bytes into rows. RealmRowsLoad settles the realm and runs a nested
 * window loop, in which sListFrame goes from connecting to waiting for the list until an answer, a
 * failure or a cancel ends it. Creation works the same way with sCreateFrame and needs a realm
 * that an earlier load connected to. The picker and the play verbs read the same sRows, so the
 * picker offers the realms found by the last load.
 */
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
#include "shell/launcher/launcher_rows.h"
#include "shell/launcher/online_screens.h"
#include "shell/launcher/screen_kit.h"
#include "shell/play/play.h"
#include "ui/ui_controls.h"
#include "ui/ui_window.h"
#include "util/folders.h"

namespace
{
constexpr const char* kPreferredValue = "Preferred Realm";
// Five minutes, counted from the moment a load begins.
constexpr std::uint32_t kCacheMs = 300000;
constexpr const char* kRetired[] = {"TestRealm1",  "OldRealm",    "TrialWest", "TrialEurope",
                                    "TrialUSWest", "TrialUSEast", "TrialAsia"};

// The bytes are the raw answer up to the last whole entry, so a cached list goes through
// RealmRowsRead again on each use. The expiry is a tick count in milliseconds, not a date.
struct CachedAnswer
{
    std::string realm;
    std::vector<std::uint8_t> bytes;
    std::uint32_t expiry;
};

// current is the realm settled on for display and requests. connectedTo follows it only once the
// connection is up and the list request was accepted, so the two differ after a failed or
// cancelled connect.
struct Rows
{
    std::string current;
    std::string connectedTo;
    std::vector<CachedAnswer> cache;
    std::vector<std::string> realms;
    std::string picked;
    int state = 0;
    bool failed = false;
    bool created = false;
};
Rows sRows;

const LauncherOnlineHooks& sHooks() { return LauncherGetOnlineHooks(); }

// Low byte first: the bytes 0x34 0x12 give 0x1234.
std::uint16_t sU16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | (p[1] << 8)); }

void sListFrame(int)
{
    const LauncherOnlineHooks& h = sHooks();
    // Tested before either state, so the wait can be cancelled while connecting and while waiting
    // for the list.
    if (IsWaitCancelled())
    {
        sRows.failed = true;
        VrWinStopLoop();
        return;
    }
    if (sRows.state == 2)
    {
        // Without the hook the value 2 is used, which is neither pending (3) nor connected (0) and
        // so ends the wait as a failure.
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
        // There is no return here: the new state is handled by the next block at once, so the
        // first poll happens in the same frame as the request.
        sRows.state = 3;
    }
    if (sRows.state == 3)
    {
        if (h.realmPoll)
            h.realmPoll();
        // The list is looked for before the connection is tested, so an answer that has arrived is
        // still used when the connection has since dropped. The null argument asks only whether
        // there is one.
        if (h.realmList && h.realmList(nullptr))
            VrWinStopLoop();
        else if (h.realmConnectState && h.realmConnectState() != 0)
        {
            sRows.failed = true;
            VrWinStopLoop();
        }
    }
}

// Leaves sRows.created at the false set by RealmRowsCreate unless the realm reports an end with
// status 0. A cancel or a lost connection therefore counts as not created.
void sCreateFrame(int)
{
    const LauncherOnlineHooks& h = sHooks();
    if (h.realmPoll)
        h.realmPoll();
    // Completion is tested before the cancel, so a character the realm has already made is
    // reported even if the button was pressed in the same frame.
    if (h.realmCreateDone && h.realmCreateDone())
    {
        sRows.created = h.realmStatus && h.realmStatus() == 0;
        VrWinStopLoop();
        return;
    }
    if (IsWaitCancelled() || !h.realmConnectState || h.realmConnectState() != 0)
        VrWinStopLoop();
}

// Three status values have their own message; any other status, or no status hook, gets the
// general one.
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
    // The callback closes the box and sets the noted screen back to the character selection that
    // lies under it.
    ShowOkMessage(LauncherString(id),
                  []
                  {
        ClearPopup();
        PlayNoteScreen("charsel");
    });
}
} // namespace

// Returns the list's spelling, not the stored one: with "west" stored and "West" listed, the
// result is "West" and the registry is left alone. When nothing matches, the first realm replaces
// the stored value.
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

// The id is at byte 0, then little-endian words: limit at 1, total at 3 and listed at 7. From byte
// 9 each entry is a four-byte expiry (id 0x19 only), a null-ended name and a null-ended preview. A
// cut-off entry ends the reading but the result is still true, with the entries before it.
bool RealmRowsRead(const std::uint8_t* answer, int length, RealmRowList* out)
{
    *out = {};
    if (!answer || length < 9 || (answer[0] != 0x19 && answer[0] != 0x17))
        return false;
    const bool expiries = answer[0] == 0x19;
    out->limit = sU16(answer + 1);
    out->total = sU16(answer + 3);
    out->listed = sU16(answer + 7);
    // With listed 8 and total 3, at most 3 entries are read.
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
        // The search is bounded by the bytes left. If a name starts at 9, the end is 20 and there
        // is no null, the length is 11 and 9 + 11 reaches the end, so the entry is dropped.
        const std::size_t nameLength = strnlen(reinterpret_cast<const char*>(name), end - at);
        if (at + nameLength >= end)
            break;
        // The name's null lies before the end, so this is at most the end itself. In that case the
        // preview length is 0 and the next test stops the loop.
        const std::size_t previewAt = at + nameLength + 1;
        const std::size_t previewLength =
            strnlen(reinterpret_cast<const char*>(answer + previewAt), end - previewAt);
        if (previewAt + previewLength >= end)
            break;
        e.name.assign(reinterpret_cast<const char*>(name), nameLength);
        e.preview.assign(answer + previewAt, answer + previewAt + previewLength);
        at = previewAt + previewLength + 1;
        out->entries.push_back(std::move(e));
        // Advances only after a whole entry. For id 0x17, the name "Abc" and a preview of two
        // bytes, it becomes 9 + 4 + 3 = 16.
        out->used = at;
    }
    // With no entries this is the nine-byte header, or 13 when an expiry was read before the bytes
    // ran out.
    if (out->entries.empty())
        out->used = at;
    return true;
}

bool RealmRowsFailed() { return sRows.failed; }

// The match is exact in case, unlike that of the preferred realm, and null gives false.
bool RealmRowsIsRetired(const char* realm)
{
    for (const char* r : kRetired)
        if (realm && std::strcmp(r, realm) == 0)
            return true;
    return false;
}

void RealmRowsClearCache() { sRows.cache.clear(); }

// With connectedTo empty, the next load that the cache can't answer connects again, and
// RealmRowsCreate refuses until one has done so.
void RealmRowsForget()
{
    sRows.cache.clear();
    sRows.connectedTo.clear();
}

// Blocks in a window loop when the cache has no fresh answer. On false, RealmRowsFailed tells a
// realm failure from a cancelled wait.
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
    std::vector<std::string>& realms = sRows.realms;
    h.realmNames(&realms);
    char stored[256] = {};
    ZRegLoadString(LAUNCHER_PREFS_KEY, kPreferredValue, 0, stored, sizeof stored);
    // Ends the text even if the registry value fills the whole buffer.
    stored[sizeof stored - 1] = 0;
    sRows.current = RealmRowsSettlePreferred(realms, stored);
    if (sRows.current.empty())
    {
        sRows.failed = true;
        ShowOkMessage(LauncherString(11066), ClearPopup);
        return false;
    }
    // Taken before the wait, so the time spent waiting counts against the cache: a load begun at
    // tick 1000 is good up to and including tick 301000.
    const std::uint32_t now = GetTickCount();
    for (const CachedAnswer& c : sRows.cache)
        if (c.realm == sRows.current && now <= c.expiry)
            return RealmRowsRead(c.bytes.data(), static_cast<int>(c.bytes.size()), out);
    sRows.failed = false;
    ShowPleaseWait();
    const bool connected = sRows.connectedTo == sRows.current && h.realmConnectState && h.realmConnectState() == 0;
    // Also set when the realm is already connected: sListFrame then finds connection state 0 in
    // its first frame and sends the list request without a new connect.
    sRows.state = 2;
    if (!connected)
    {
        // Cleared before the attempt, so a failed or cancelled connect can't leave the former
        // realm marked as connected.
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
        // sListFrame marks a cancel as a failure too. That is undone here, so a cancelled load
        // returns false without a message.
        sRows.failed = !cancelled;
        if (!cancelled)
            sFailedMessage();
        return false;
    }
    // Only the bytes up to the end of the last whole entry are kept, so a trailing fragment is not
    // cached.
    CachedAnswer c{sRows.current, std::vector<std::uint8_t>(answer, answer + out->used), now + kCacheMs};
    // Keeps one answer per realm by removing the old one, expired or not. The loop must stop after
    // the erase because the iterator is no longer valid.
    for (auto it = sRows.cache.begin(); it != sRows.cache.end(); ++it)
        if (it->realm == c.realm)
        {
            sRows.cache.erase(it);
            break;
        }
    sRows.cache.insert(sRows.cache.begin(), std::move(c));
    return true;
}

// Works on the open connection and never makes one, so a load must have connected to a realm
// first. Only the low 16 bits of the status are sent.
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
    // The cached lists were taken before this character existed, so the next load has to ask the
    // realm again.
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
    // Needs connectedTo as well as the hook's answer, so after RealmRowsForget it is false even if
    // the hook still reports 0.
    st.connected = h.realmConnectState && h.realmConnectState() == 0 && !sRows.connectedTo.empty();
    return st;
}

namespace
{
// The cast holds only for rows made by RowText. Null means that the row has no control at present.
UiTextBox* sBoxOf(int row) { return reinterpret_cast<UiTextBox*>(FindControlOfRow(row)); }

// Only remembers the line; nothing is saved until OK. The rows 112 and 118 are the fourth of each
// picker block, 109 + 3 and 115 + 3.
int sPickerList(ZMsgParams*)
{
    const bool expansion = IsExpansionInstalled();
    UiTextBox* list = sBoxOf(expansion ? 112 : 118);
    const UChar* text = list ? VrWinTextBoxGetSelectedText(list) : nullptr;
    if (text)
    {
        char name[256];
        UnicodeToUtf8(name, text, sizeof name);
        sRows.picked = name;
    }
    return 1;
}

// The choice travels through the registry: RealmRowsLoad reads the preference back and sets
// sRows.current from it.
int sPickerOk(ZMsgParams*)
{
    if (!sRows.picked.empty())
        ZRegSaveString(LAUNCHER_PREFS_KEY, kPreferredValue, 0, sRows.picked.c_str());
    ClearPopup();
    CharSelBuild();
    return 1;
}

int sPickerCancel(ZMsgParams*)
{
    ClearPopup();
    PlayNoteScreen("charsel");
    return 1;
}

int sOpenPicker(ZMsgParams*)
{
    RealmRowsOpenPicker();
    return 1;
}
} // namespace

void LauncherRowsRealm(UiControlDescriptor* t)
{
    // The realm frame, its button, name and label: classic, then the expansion.
    t[101] = RowImage(513, 80, 272, 73, CEL_CUR_REALM);
    t[103] = RowButton(513, 105, 272, 25, CEL_REALM_BUTTON, 11057, 0, sOpenPicker);
    t[104] = RowText(528, 96, 246, 47, kFontLarge, TEXT_CENTRE);
    t[102] = RowText(559, 33, 183, 18, kFontSmall, TEXT_CENTRE);
    t[105] = RowImage(609, 83, 182, 71, CEL_CUR_REALM);
    t[107] = RowButton(609, 113, 182, 30, CEL_REALM_BUTTON, 11057, 0, sOpenPicker);
    t[108] = RowText(626, 100, 151, 44, kFontNormal, TEXT_CENTRE);
    t[106] = RowText(629, 44, 145, 21, kFontSmall, TEXT_CENTRE);
    SetRowText(102, 11058, 4);
    SetRowText(106, 11058, 4);
    // The picker, expansion (109-114) and classic (115-120).
    for (int edition = 0; edition < 2; ++edition)
    {
        // Both blocks keep the same order, because RealmRowsOpenPicker adds first to first + 5 and
        // takes first + 3 as the list.
        const int first = edition ? 109 : 115;
        const int x = edition ? 451 : 127;
        t[first] = RowImage(x, 455, 340, 340, CEL_GWLIST);
        t[first + 1] = RowText(x, 173, 340, 35, kFontNormal, TEXT_CENTRE);
        t[first + 2] = RowText(x + 10, 230, 320, 70, kFontSmall, TEXT_CENTRE);
        t[first + 3] = RowText(x + 20, 400, 292, 160, kFontFormal12, TEXT_SELECTABLE | TEXT_CLICK_BELOW_LAST);
        // RowText has no parameter for a callback, so it is set in the row directly.
        t[first + 3].c = reinterpret_cast<std::intptr_t>(sPickerList);
        t[first + 4] = RowButton(x + 44, 438, 96, 32, CEL_CANCEL_BUTTON, 5102, 13, sPickerOk);
        t[first + 5] = RowButton(x + 199, 438, 96, 32, CEL_CANCEL_BUTTON, 5103, 27, sPickerCancel);
        SetRowText(first + 1, 11057, 0);
    }
}

void RealmRowsAddScreenRows()
{
    const bool expansion = IsExpansionInstalled();
    static constexpr int kRows[2][4] = {{101, 103, 104, 102}, {105, 107, 108, 106}};
    for (int row : kRows[expansion ? 1 : 0])
        AddScreenControl(row);
    if (UiTextBox* name = sBoxOf(expansion ? 108 : 104))
    {
        VrWinTextBoxClear(name);
        if (!sRows.current.empty())
            VrWinTextBoxAddAsciiLine(name, sRows.current.c_str());
    }
}

// Relies on an earlier load for the realm names and the current realm; without one the list is
// empty.
void RealmRowsOpenPicker()
{
    const bool expansion = IsExpansionInstalled();
    const int first = expansion ? 109 : 115;
    // OK without a click on the list therefore saves the current realm again.
    sRows.picked = sRows.current;
    ClearPopup();
    if (UiControl* bg = AddPopupControl(first))
        VrWinSetModalRoot(bg, 1);
    for (int row = first + 1; row <= first + 5; ++row)
        AddPopupControl(row);
    if (UiTextBox* list = sBoxOf(first + 3))
    {
        // Each realm adds one line, so the index matches the line number that the selection takes.
        int index = 0;
        for (const std::string& r : sRows.realms)
        {
            VrWinTextBoxAddAsciiLine(list, r.c_str());
            if (strcasecmp(r.c_str(), sRows.current.c_str()) == 0)
                VrWinTextBoxSetSelection(list, index);
            ++index;
        }
    }
    // Done after the last row is added, so that it reaches the background, the texts and both
    // buttons alike.
    for (int i = 0; i < PopupControlCount(); ++i)
        VrWinControlSetTopLayer(PopupControlAt(i), 1);
    PlayNoteScreen("realmpicker");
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
    // A dash stands in for an empty realm name, so the line always has a word in that place.
    std::snprintf(line, sizeof line, "realm state %d status %u connected %d realm %s", st.state, st.status,
                  st.connected ? 1 : 0, sRows.current.empty() ? "-" : sRows.current.c_str());
    PlayPrint(line);
    return PLAY_STEP_DONE;
}

// Rows that can't be read are skipped, so the final count is that of the lines printed and may be
// lower than CharSelRowCount.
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
    // The verbs are static because they are registered by address, which must stay valid after
    // this function returns.
    static const PlayVerb realm{"realm", "realm", sNoWords, sRealmPump};
    static const PlayVerb chars{"chars", "chars", sNoWords, sCharsPump};
    PlayRegisterVerb(&realm);
    PlayRegisterVerb(&chars);
}
