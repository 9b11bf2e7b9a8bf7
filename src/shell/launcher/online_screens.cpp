/*
 * Takes the player from the main menu through connecting, login and the account forms to the
 * character screens, over the client interface kept in the launch settings. ShowLoginScreen calls
 * OnlineConnect when there is no connection; the forms store their fields in the settings and call
 * OnlineLogon, which creates an account or changes a password first if asked. Both run nested
 * loops whose frame callbacks poll the client and stop the loop on an answer, a cancel or a lost
 * connection. The callbacks and button handlers talk to the waiting code through the flags in sOn.
 * Failures end in OnlineShowStatus, which maps a status code to texts and a next screen.
 */
#include "shell/launcher/online_screens.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "base/registry.h"
#include "base/strings.h"
#include "lang/language.h"
#include "lang/unicode_text.h"
#include "platform/clock.h"
#include "platform/fatal.h"
#include "platform/play_notes.h"
#include "platform/sync.h"
#include "shell/launcher/char_files.h"
#include "shell/launcher/launcher.h"
#include "shell/launcher/launcher_rows.h"
#include "shell/launcher/realm_rows.h"
#include "shell/launcher/screen_kit.h"
#include "shell/play/play.h"
#include "ui/ui_controls.h"
#include "ui/ui_window.h"
#include "util/folders.h"

namespace
{
constexpr const char* kLastAccountValue = "Last Voss";
// Progress values of the client's downloads: 101 ends the waits below, while 102, like 0, tells
// OnlineConnect that there is nothing to wait for.
constexpr std::uint32_t kDownloadDone = 101;
constexpr std::uint32_t kDownloadIdle = 102;

// State shared by the pop-ups, the waits and the forms. It lives as long as the program, and a
// disconnect does not reset it: loggedOn is cleared only by the next OnlineConnect, so it means
// something only together with sConnected.
struct Online
{
    LauncherOnlineHooks hooks;
    bool connecting = false;
    bool cancel = false; // the connecting pop-up's Cancel
    bool loggedOn = false;
    // Unlike cancel, which OnlineConnect clears once it has acted on it, this stays set after a
    // cancelled connect until a login, a creation or a password change is started.
    std::uint32_t cancelled = 0;
    std::intptr_t thread = 0;
    bool threadTried = false;
    std::uint32_t popupStart = 0;
    // The stage text now in the pop-up, 0 to 6; -1 is none, and -2 forces the next update to
    // redraw.
    int stage = -1;
    char lastFailed[ACCOUNT_NAME_MAX + 1] = {};
    std::uint32_t failCount = 1;
    bool hint = false;
    // Filled by sChange and read once by OnlineLogon; it is wiped on each way out, so the password
    // doesn't stay in memory.
    char oldPassword[256] = {};
    bool emailDeclined = false;
    std::uint32_t lastCode = 0;
    char lastText[256] = {};
};
Online sOn;

// Null before the settings exist or a client is attached, so callers test it.
VgClientInterface* sVg()
{
    LaunchSettings* s = Launcher().settings;
    return s ? static_cast<VgClientInterface*>(s->COMINT) : nullptr;
}

bool sConnected()
{
    VgClientInterface* vg = sVg();
    return vg && vg->isConnected() != 0;
}

// The cast trusts the row number: it must be a row made by RowEdit. Null when that row isn't on
// the screen.
UiEditBox* sEdit(int row) { return reinterpret_cast<UiEditBox*>(FindControlOfRow(row)); }

std::size_t sEditLength(int row)
{
    UiEditBox* e = sEdit(row);
    return e ? UnicodeLength(VrWinEditBoxGetText(e)) : 0;
}

void sEnable(int row, bool on)
{
    if (UiControl* c = FindControlOfRow(row))
        VrWinControlSetEnabled(c, on ? 1 : 0);
}

void sTopLayerPopup()
{
    for (int i = 0; i < PopupControlCount(); ++i)
        VrWinControlSetTopLayer(PopupControlAt(i), 1);
}

// Keeps what a status message said, for `mxtool play online`.
void sNoteStatus(std::uint32_t code, const UChar* heading, const UChar* body)
{
    sOn.lastCode = code;
    char h[128] = {}, b[128] = {};
    if (heading)
        UnicodeToUtf8(h, heading, sizeof h);
    if (body)
        UnicodeToUtf8(b, body, sizeof b);
    // The colon goes in only when both parts are there, so a message without a heading is kept as
    // its body alone. Longer texts are cut to the buffer.
    std::snprintf(sOn.lastText, sizeof sOn.lastText, "%s%s%s", h, h[0] && b[0] ? ": " : "", b);
}

// Noted as code 18, whose body text is the same, but without going through OnlineShowStatus, so
// nothing is disconnected here.
void sShowOk5347()
{
    sNoteStatus(18, nullptr, LauncherString(5347));
    ShowOkMessage(LauncherString(5347), ShowMainMenu);
}

// ---- The connecting pop-up ------------------------------------------------------------------

int sConnectCancel(ZMsgParams*)
{
    // Only raises the flag; sConnectFrame sees it on its next call, drops the connection and ends
    // the loop.
    sOn.cancel = true;
    return 1;
}

void sUpdateConnectPopup()
{
    VgClientInterface* vg = sVg();
    // This start value is kept when there is no client, and shows as no stage.
    std::uint32_t stage = 0xFFFFFFFFu;
    if (vg)
        vg->getConnectStage(&stage);
    if (auto* box = reinterpret_cast<UiTextBox*>(FindControlOfRow(229)))
    {
        // Stages 0 to 6 use the strings 5171 to 5177, so stage 3 shows 5174; a higher value clears
        // the line.
        const int shown = stage <= 6 ? static_cast<int>(stage) : -1;
        // The text is rebuilt only when the stage changes, as this runs on each frame.
        if (shown != sOn.stage)
        {
            VrWinTextBoxClear(box);
            if (shown >= 0)
                AddTextLines(&box->header, LauncherString(5171 + shown), 0);
            sOn.stage = shown;
        }
    }
    if (auto* dots = reinterpret_cast<UiTextBox*>(FindControlOfRow(230)))
    {
        // One more dot each 250 ms, starting again after 20: one dot at 0 ms, five at 1000 ms, one
        // again at 5000 ms.
        const int n = static_cast<int>(((GetTickCount() - sOn.popupStart) / 250) % 20 + 1);
        char line[24];
        std::snprintf(line, sizeof line, "%.*s", n, "....................");
        VrWinTextBoxClear(dots);
        VrWinTextBoxAddAsciiLine(dots, line);
    }
}

void sShowConnectPopup()
{
    sOn.popupStart = GetTickCount();
    ClearPopup();
    if (UiControl* bg = AddPopupControl(226))
        VrWinSetModalRoot(bg, 0);
    AddPopupControl(227);
    for (int row : {228, 229, 230})
        AddPopupControl(row);
    sTopLayerPopup();
    // No stage ever maps to -2, so the update below always clears and fills the stage line of the
    // new pop-up.
    sOn.stage = -2;
    sOn.thread = 0;
    // Makes the first frame of the coming loop start a new attempt.
    sOn.threadTried = false;
    sUpdateConnectPopup();
    PlayNoteScreen("connecting");
}

// Runs once a frame while OnlineConnect waits. The first call starts the attempt, later ones watch
// its thread and the Cancel button. It doesn't judge the outcome: OnlineConnect reads the flag and
// the client's status after the loop.
void sConnectFrame(int)
{
    VgClientInterface* vg = sVg();
    sUpdateConnectPopup();
    if (!sOn.threadTried)
    {
        sOn.threadTried = true;
        // Cleared before the attempt starts, so a press left over from an earlier pop-up can't end
        // this one.
        sOn.cancel = false;
        sOn.thread = vg ? vg->connect() : 0;
        // Without a thread there is nothing to wait for, so the loop ends and OnlineConnect asks
        // the client for the reason.
        if (!sOn.thread)
        {
            VrWinStopLoop();
            return;
        }
    }
    // A timeout of zero only asks whether the thread has ended; a longer wait would freeze the
    // pop-up and its Cancel button.
    if (WaitForSingleObject(static_cast<HANDLE>(sOn.thread), 0) == WAIT_OBJECT_0)
        VrWinStopLoop();
    if (sOn.cancel)
    {
        if (vg)
            vg->disconnect();
        VrWinStopLoop();
    }
}

void sDownloadFrame(int)
{
    VgClientInterface* vg = sVg();
    if (!vg || vg->getDownloadProgress() == kDownloadDone || IsWaitCancelled())
        VrWinStopLoop();
}

// ---- The waits of the account requests ------------------------------------------------------

enum class Await
{
    Create,
    Change,
    Logon,
};
// Which answer sAccountFrame polls for. OnlineLogon sets it before each loop, and zeroes sAnswer
// first where the request fills it.
Await sAwait = Await::Logon;
std::uint32_t sAnswer = 0;

// Ends the wait for one account request. An answer that has arrived wins over a cancel in the same
// frame, because it is tested first.
void sAccountFrame(int)
{
    VgClientInterface* vg = sVg();
    if (!vg)
    {
        VrWinStopLoop();
        return;
    }
    bool arrived = false;
    switch (sAwait)
    {
    case Await::Create:
        arrived = vg->getCreateAccountResult(&sAnswer) != 0;
        break;
    case Await::Change:
        arrived = vg->getChangePasswordResult(&sAnswer) != 0;
        break;
    case Await::Logon:
        // A logon reports only that it has finished; whether it worked comes from takeStatus
        // afterwards.
        arrived = vg->getLogonResult() != 0;
        break;
    }
    if (arrived)
    {
        VrWinStopLoop();
        return;
    }
    const bool stop = sOn.cancel || IsWaitCancelled() || !vg->isConnected();
    if (stop)
    {
        // A cancel drops a creation or a change; a logon's wait only ends.
        if (sAwait != Await::Logon)
            vg->disconnect();
        VrWinStopLoop();
    }
}

// Does nothing, because the e-mail form's own handlers stop this loop.
void sEmailFrame(int) {}

} // namespace

void LauncherSetOnlineHooks(const LauncherOnlineHooks& hooks) { sOn.hooks = hooks; }
const LauncherOnlineHooks& LauncherGetOnlineHooks() { return sOn.hooks; }

// Needs the hooks set before it and does nothing without a client hook. A client already in the
// settings is kept, so a repeated call makes no second one. A hook that returns null ends the
// program.
void OnlineAttachClient(LaunchSettings* settings)
{
    if (!settings || settings->COMINT || !sOn.hooks.clientInterface)
        return;
    VgClientInterface* vg = sOn.hooks.clientInterface();
    if (!vg)
        FatalErrorExit("Unrecoverable internal error %08x line %d", GetCallerAddress(), __LINE__);
    // Stored before init, which gets these settings and so already finds the client in them.
    settings->COMINT = vg;
    vg->init(settings);
}

bool OnlineIsLoggedOn() { return sOn.loggedOn; }
bool OnlineIsConnected() { return sConnected(); }
std::uint32_t& OnlineConnectCancelled() { return sOn.cancelled; }
bool OnlineLoginHint() { return sOn.hint; }

OnlineScreenState OnlineGetScreenState()
{
    OnlineScreenState st{};
    st.stage = sOn.stage < 0 ? -1 : sOn.stage;
    st.lastCode = sOn.lastCode;
    std::memcpy(st.lastText, sOn.lastText, sizeof st.lastText);
    return st;
}

// Connects while the connecting pop-up is up, and returns only when the attempt is over. True
// means connected with no status pending; otherwise the player has cancelled, or a message or the
// main menu is already showing, so the caller just returns.
bool OnlineConnect()
{
    VgClientInterface* vg = sVg();
    if (!vg)
        return false;
    // The nested loops below still handle input, so a handler could call this again; a second
    // attempt inside the first ends the program. Each return from here on therefore has to clear
    // connecting.
    if (sOn.connecting)
        FatalErrorExit("Unrecoverable internal error %08x line %d", GetCallerAddress(), __LINE__);
    sOn.connecting = true;
    CharCreateSetHardcoreOffered(true);
    if (!vg->disconnect())
    {
        sOn.connecting = false;
        OnlineShowStatus({0, nullptr});
        return false;
    }
    // A new connection starts with nobody logged on and no realm rows, whatever the last one left
    // behind.
    sOn.loggedOn = false;
    RealmRowsForget();
    sShowConnectPopup();
    VrWinRunLoop(sConnectFrame);
    // Tested before the client's status, so a cancel never brings up an error message.
    if (sOn.cancel)
    {
        sOn.cancelled = 1;
        ClearPopup();
        vg->disconnect();
        sOn.connecting = false;
        sOn.cancel = false;
        return false;
    }
    // An update on its way: wait for it under the please-wait pop-up; installing one is not offered.
    const std::uint32_t progress = vg->getDownloadProgress();
    if (progress != kDownloadIdle && progress != 0)
    {
        ShowPleaseWait();
        VrWinRunLoop(sDownloadFrame);
        // Asked again because the loop also ends on a cancel, and that must not count as a
        // finished download.
        const bool finished = vg->getDownloadProgress() == kDownloadDone && !IsWaitCancelled();
        ClearPopup();
        int restart = 0;
        if (!finished)
        {
            vg->disconnect();
            sOn.connecting = false;
            ShowMainMenu();
            return false;
        }
        if (!vg->installUpdate(&restart))
        {
            sOn.connecting = false;
            OnlineShowStatus({18, nullptr});
            return false;
        }
    }
    ClearPopup();
    // A code of 0 means that the client has nothing to report; the result then rests on the
    // connection itself.
    VgStatusRecord record{0, nullptr};
    vg->takeStatus(&record);
    sOn.connecting = false;
    if (record.code == 0)
        return vg->isConnected() != 0;
    OnlineShowStatus(record);
    return false;
}

// Logs on with the name and password in the settings, after creating the account or changing its
// password when asked. create wins if both are set. True means that the player may go on to the
// characters; on false the reason has been shown, unless the player cancelled.
bool OnlineLogon(LaunchSettings* settings, bool create, bool change)
{
    VgClientInterface* vg = sVg();
    if (!vg || !settings || !vg->isConnected())
    {
        sShowOk5347();
        return false;
    }
    // An earlier logon on this connection still holds, so no request is sent.
    if (sOn.loggedOn)
        return true;
    ShowPleaseWait();
    VgStatusRecord record{0, nullptr};
    // A status already waiting, such as a dropped connection, makes the code skip all three
    // requests and go straight to its message.
    const std::uint32_t pending = vg->takeStatus(&record) ? record.code : 0;
    if (create && pending == 0)
    {
        sAwait = Await::Create;
        sAnswer = 0;
        vg->createAccount(settings->AccountName, settings->AccountPassword);
        VrWinRunLoop(sAccountFrame);
        if (sOn.cancel)
        {
            ClearPopup();
            return false;
        }
        VgStatusRecord st{0, nullptr};
        vg->takeStatus(&st);
        if (st.code != 0)
        {
            ClearPopup();
            OnlineShowStatus(st);
            return false;
        }
        // Here 0 is success. If the connection has gone, the answer is passed over and the checks
        // further down report the loss.
        if (sAnswer != 0 && vg->isConnected())
        {
            ClearPopup();
            // Answers 2 to 8 become the codes 20 to 26, others code 19. Answer 5 gives code 23,
            // whose body is string 5234.
            OnlineShowStatus({sAnswer >= 2 && sAnswer <= 8 ? 18 + sAnswer : 19u, nullptr});
            return false;
        }
    }
    else if (change && pending == 0)
    {
        sAwait = Await::Change;
        sAnswer = 0;
        vg->changePassword(settings->AccountName, sOn.oldPassword, settings->AccountPassword);
        // Wiped as soon as the request is made, before the wait, so no exit below can leave it
        // behind.
        std::memset(sOn.oldPassword, 0, sizeof sOn.oldPassword);
        VrWinRunLoop(sAccountFrame);
        if (sOn.cancel)
        {
            ClearPopup();
            return false;
        }
        VgStatusRecord st{0, nullptr};
        vg->takeStatus(&st);
        if (st.code != 0)
        {
            ClearPopup();
            OnlineShowStatus(st);
            return false;
        }
        // For a change 1 is success, not 0. Anything else is shown as code 14, which also counts
        // as a wrong password for this account.
        if (sAnswer != 1 && vg->isConnected())
        {
            ClearPopup();
            OnlineShowStatus({14, nullptr});
            return false;
        }
    }
    if (vg->isConnected() && pending == 0)
    {
        sAwait = Await::Logon;
        vg->logon(settings->AccountName, settings->AccountPassword);
        // The password doesn't outlive the request, so another attempt has to go through
        // StoreAccountFields again. This is also why the new account form can come up with an
        // empty password box.
        std::memset(settings->AccountPassword, 0, sizeof settings->AccountPassword);
        VrWinRunLoop(sAccountFrame);
        if (sOn.cancel || IsWaitCancelled())
        {
            ClearPopup();
            return false;
        }
    }
    // A status taken at the start is carried over, because takeStatus already fetched it; only
    // without one is the client asked for the logon's result.
    VgStatusRecord st{pending, record.text};
    if (pending == 0)
        vg->takeStatus(&st);
    ClearPopup();
    if (st.code != 0)
    {
        OnlineShowStatus(st);
        return false;
    }
    sOn.loggedOn = true;
    if (!vg->isConnected())
    {
        OnlineShowStatus({18, nullptr});
        return false;
    }
    if (vg->isEmailRequested())
    {
        // Cleared first, since the form only ever sets it; an old refusal would otherwise end this
        // logon too.
        sOn.emailDeclined = false;
        ShowEmailRegistration();
        VrWinRunLoop(sEmailFrame);
        ClearPopup();
        if (sOn.emailDeclined)
        {
            OnlineDisconnect();
            ShowMainMenu();
            return false;
        }
        if (!vg->isConnected())
        {
            OnlineShowStatus({18, nullptr});
            return false;
        }
    }
    // Success ends the reminder about forgotten passwords and empties the noted status.
    sOn.hint = false;
    sOn.lastCode = 0;
    sOn.lastText[0] = 0;
    return true;
}

// Drops the connection along with what hangs on it: the channels, the realm connection and the
// realm rows. The realm goes first, while the client is still connected.
void OnlineDisconnect()
{
    VgClientInterface* vg = sVg();
    LaunchSettings* s = Launcher().settings;
    if (!vg || !s)
        return;
    CharCreateSetHardcoreOffered(true);
    s->LastChannel = 0;
    s->FirstChannel = 0;
    if (sOn.hooks.realmShutdown)
        sOn.hooks.realmShutdown();
    RealmRowsForget();
    vg->disconnect();
}

OnlineStatusTexts OnlineStatusTextsFor(std::uint32_t code)
{
    // Bodies for the codes 20 to 26, in order; the default branch below indexes it with the code
    // less 20.
    static constexpr int kCreateBodies[7] = {5232, 5233, 5239, 5234, 5235, 5236, 5237};
    switch (code)
    {
    case 11:
        return {5247, 5356, 0, false, true};
    case 12:
        return {5247, 5189, 5190, true, true};
    case 13:
        return {5244, 5208, 0, false, false};
    case 14:
        return {5244, 5207, 0, false, false};
    case 15:
        return {5244, 5209, 0, false, false};
    case 17:
        return {5248, 5354, 0, false, true};
    case 18:
        return {5248, 5347, 0, false, true};
    case 19:
        return {5249, 5231, 0, false, false};
    case 27:
        // No body id: OnlineShowStatus puts in the text that came with the status.
        return {5244, 0, 0, false, false};
    default:
        if (code >= 20 && code <= 26)
            return {5249, kCreateBodies[code - 20], 0, false, false};
        // Unknown codes, 0 among them, get the general message in the large box.
        return {5248, 5189, 5190, true, true};
    }
}

// Counts wrong passwords in a row for one account. The first for a name gives false, the second
// true and sets the hint; another name, or an empty one, starts again at 1. The hint itself stays
// until a logon succeeds.
bool OnlineCountWrongPassword(const char* account)
{
    char name[ACCOUNT_NAME_MAX + 1] = {};
    // The copy stops at ACCOUNT_NAME_MAX and the array starts zeroed, so the name is always
    // terminated, and null counts as empty.
    if (account)
        std::memcpy(name, account, strnlen(account, ACCOUNT_NAME_MAX));
    if (name[0] && std::strcmp(name, sOn.lastFailed) == 0)
        ++sOn.failCount;
    else
    {
        sOn.failCount = 1;
        std::memcpy(sOn.lastFailed, name, sizeof name);
    }
    if (sOn.failCount >= 2)
        sOn.hint = true;
    return sOn.failCount >= 2;
}

void OnlineShowStatus(const VgStatusRecord& record)
{
    const std::uint32_t code = record.code;
    const OnlineStatusTexts t = OnlineStatusTextsFor(code);
    int body = t.body;
    if (code == 14)
    {
        // From the second failure in a row for the same account the message changes to string
        // 11107.
        LaunchSettings* s = Launcher().settings;
        if (OnlineCountWrongPassword(s ? s->AccountName : ""))
            body = 11107;
    }
    UChar serviceText[256] = {};
    // Points at the buffer before it is filled just below. For code 27 without a text the body
    // stays empty.
    const UChar* bodyText = body ? LauncherString(body) : serviceText;
    if (code == 27 && record.text)
        UnicodeFromSystem(serviceText, record.text, 256);
    // Where the player is sent when they press OK.
    PopupFn next = ShowMainMenu;
    if (code == 13 || code == 14 || code == 15 || code == 27)
        next = ShowLoginScreen;
    else if (code >= 19 && code <= 26)
        next = ShowNewAccountScreen;
    sNoteStatus(code, LauncherString(t.heading), bodyText);
    if (t.large)
        ShowLargeMessage(LauncherString(t.heading), bodyText, LauncherString(t.second), next);
    else
        ShowWideMessage(LauncherString(t.heading), bodyText, next);
    PlayNoteScreen("status");
    if (t.drop)
        OnlineDisconnect();
}

// ---- Field rules ---------------------------------------------------------------------------

bool AccountNameCharAllowed(int c)
{
    // Leaves printable ASCII without the space: a letter passes, while a tab, a space or an
    // accented letter is refused.
    if (c < 33 || c > 126)
        return false;
    return std::strchr("\"#%*,/<>?\\", c) == nullptr;
}

// Asked twice: by sLoginCheck for the button, and by sLogin itself, because Return in an edit box
// starts a login without the button.
bool LoginOffered(std::size_t nameLength, std::size_t passwordLength)
{
    return nameLength >= 1 && nameLength <= 50 && passwordLength >= 1 && passwordLength <= 13;
}

// Gives the string id of the first rule broken, or 0 when the fields are fine. The name comes
// first, so a name of one character gives 5216 even if the passwords differ as well. A name may
// have 2 to 15 characters and a password 2 to 20.
int AccountFieldsError(const UChar* name, const UChar* password, const UChar* confirmation)
{
    const std::size_t n = UnicodeLength(name), p = UnicodeLength(password);
    if (n < 2)
        return 5216;
    if (n >= 16)
        return 5217;
    if (UnicodeCompareNoCase(password, confirmation) != 0)
        return 5218;
    if (p < 2)
        return 5219;
    if (p >= 21)
        return 5220;
    return 0;
}

bool LooksLikeEmail(const char* text)
{
    if (!text)
        return false;
    const char* at = std::strchr(text, '@');
    if (!at || at == text)
        return false;
    const char* dot = std::strchr(at + 1, '.');
    return dot && dot != at + 1 && dot[1] != 0;
}

// Copies the typed fields into the settings, where OnlineLogon reads them. A null box leaves its
// part unchanged, which is how sAccountOptions keeps the password out.
void StoreAccountFields(UiControl* name, UiControl* password)
{
    LaunchSettings* s = Launcher().settings;
    if (!s)
        return;
    if (name)
        UnicodeToUtf8(s->AccountName, VrWinEditBoxGetText(reinterpret_cast<UiEditBox*>(name)),
                      sizeof s->AccountName);
    if (password)
    {
        UnicodeToUtf8(s->AccountPassword, VrWinEditBoxGetText(reinterpret_cast<UiEditBox*>(password)),
                      sizeof s->AccountPassword);
        // Hash and length are taken from the converted text, so the length counts bytes, not typed
        // characters.
        s->AccountPasswordHash = ZStrHashPath(s->AccountPassword);
        s->AccountPasswordLength = static_cast<std::uint32_t>(std::strlen(s->AccountPassword));
    }
}

// ---- The screens ---------------------------------------------------------------------------

namespace
{
int sNameFilter(UiEditBox*, int, UChar* c) { return AccountNameCharAllowed(*c) ? 1 : 0; }

void sAfterLogon()
{
    LaunchSettings* s = Launcher().settings;
    if (s)
        ZRegSaveString(LAUNCHER_PREFS_KEY, kLastAccountValue, 0, s->AccountName);
    // Open play uses the characters saved on this machine, so with none there is nothing to select
    // and creation comes first.
    if (Launcher().playMode == PLAY_OPEN && !HasSavedCharacters())
    {
        CharCreateBuild();
        return;
    }
    ClearScreen();
    CharSelBuild();
}

void sLoginCheck(int) { sEnable(38, LoginOffered(sEditLength(34), sEditLength(35))); }

void sLogin()
{
    if (!LoginOffered(sEditLength(34), sEditLength(35)))
        return;
    // Stored before the box is emptied; the other way round an empty password would be sent.
    StoreAccountFields(FindControlOfRow(34), FindControlOfRow(35));
    if (UiEditBox* p = sEdit(35))
        VrWinEditBoxSetAsciiText(p, "");
    sOn.cancelled = 0;
    if (OnlineLogon(Launcher().settings, false, false))
        sAfterLogon();
}

int sLoginButton(ZMsgParams*)
{
    sLogin();
    return 1;
}
void sLoginReturn(const UChar* text)
{
    if (text)
        sLogin();
}

// What was typed at login goes into the settings, and ShowNewAccountScreen fills its boxes from
// there once the terms are accepted.
int sNewAccount(ZMsgParams*)
{
    StoreAccountFields(FindControlOfRow(34), FindControlOfRow(35));
    ShowTermsOfUse();
    return 1;
}

int sAccountOptions(ZMsgParams*)
{
    StoreAccountFields(FindControlOfRow(34), nullptr);
    ShowAccountOptions();
    return 1;
}

int sToMainMenu(ZMsgParams*)
{
    ShowMainMenu();
    return 1;
}

int sToLogin(ZMsgParams*)
{
    ShowLoginScreen();
    return 1;
}

int sAgree(ZMsgParams*)
{
    ShowNewAccountScreen();
    return 1;
}

// New account.
void sCreate()
{
    UiEditBox *name = sEdit(84), *password = sEdit(85), *confirm = sEdit(86);
    if (!name || !password || !confirm)
        return;
    // Stored before the check, so that a refused form comes back with the entries still in it.
    StoreAccountFields(&name->header, &password->header);
    const int error =
        AccountFieldsError(VrWinEditBoxGetText(name), VrWinEditBoxGetText(password), VrWinEditBoxGetText(confirm));
    if (error)
    {
        sNoteStatus(0, nullptr, LauncherString(error));
        ShowOkMessage(LauncherString(error), ShowNewAccountScreen);
        return;
    }
    // Nothing is sent yet: this screen asks for a confirmation, and sConfirmCreate makes the
    // request.
    ClearScreen();
    SetScreenPalette(PALETTE_SKY_DAT, PALETTE_SKY_PL2);
    for (int row : {77, 95, 96, 97, 98, 99, 100})
        AddScreenControl(row);
    PlayNoteScreen("newaccount-confirm");
}

int sCreateButton(ZMsgParams*)
{
    sCreate();
    return 1;
}
void sCreateReturn(const UChar* text)
{
    if (text)
        sCreate();
}

int sConfirmCreate(ZMsgParams*)
{
    sOn.cancelled = 0;
    if (OnlineLogon(Launcher().settings, true, false))
        sAfterLogon();
    return 1;
}

// Change password.
void sChange()
{
    UiEditBox *name = sEdit(89), *old = sEdit(90), *fresh = sEdit(91), *confirm = sEdit(92);
    if (!name || !old || !fresh || !confirm)
        return;
    // The settings have room for one password and take the new one; the old one is kept in sOn,
    // and OnlineLogon passes both.
    StoreAccountFields(&name->header, &fresh->header);
    UnicodeToUtf8(sOn.oldPassword, VrWinEditBoxGetText(old), sizeof sOn.oldPassword);
    const int error =
        AccountFieldsError(VrWinEditBoxGetText(name), VrWinEditBoxGetText(fresh), VrWinEditBoxGetText(confirm));
    if (error)
    {
        std::memset(sOn.oldPassword, 0, sizeof sOn.oldPassword);
        sNoteStatus(0, nullptr, LauncherString(error));
        ShowOkMessage(LauncherString(error), ShowChangePasswordScreen);
        return;
    }
    sOn.cancelled = 0;
    if (OnlineLogon(Launcher().settings, false, true))
    {
        LaunchSettings* s = Launcher().settings;
        ZRegSaveString(LAUNCHER_PREFS_KEY, kLastAccountValue, 0, s->AccountName);
        ClearPopup();
        ClearScreen();
        CharSelBuild();
    }
    // Covers the returns of OnlineLogon that come before its own wipe, such as a lost connection.
    std::memset(sOn.oldPassword, 0, sizeof sOn.oldPassword);
}

int sChangeButton(ZMsgParams*)
{
    sChange();
    return 1;
}
void sChangeReturn(const UChar* text)
{
    if (text)
        sChange();
}

int sToAccountOptions(ZMsgParams*)
{
    ShowAccountOptions();
    return 1;
}

int sToChangePassword(ZMsgParams*)
{
    ShowChangePasswordScreen();
    return 1;
}

// E-mail registration.
void sEmailCheck(int) { sEnable(296, sEditLength(294) > 0 || sEditLength(295) > 0); }

// Only a matching pair that looks like an address stops the loop in OnlineLogon. After an error
// the dialog closes back to the form and the wait goes on.
int sEmailRegister(ZMsgParams*)
{
    UiEditBox *a = sEdit(294), *b = sEdit(295);
    if (!a || !b)
        return 1;
    if (UnicodeCompare(VrWinEditBoxGetText(a), VrWinEditBoxGetText(b)) != 0)
    {
        ShowChoiceDialog(nullptr, LauncherString(11099), 5102, 0, ClearPopup, nullptr, true, false);
        return 1;
    }
    char address[256];
    UnicodeToUtf8(address, VrWinEditBoxGetText(a), sizeof address);
    if (!LooksLikeEmail(address))
    {
        ShowChoiceDialog(LauncherString(11100), LauncherString(11101), 5102, 0, ClearPopup, nullptr, true, false);
        return 1;
    }
    if (VgClientInterface* vg = sVg())
        vg->setEmail(address);
    VrWinStopLoop();
    return 1;
}

void sEmailReturn(const UChar* text)
{
    if (text)
        sEmailRegister(nullptr);
}

void sEmailDeclineForNow()
{
    if (VgClientInterface* vg = sVg())
        vg->setEmail("");
    // emailDeclined stays false here, so OnlineLogon carries on and the logon succeeds.
    VrWinStopLoop();
}

int sEmailLater(ZMsgParams*)
{
    ShowChoiceDialog(nullptr, LauncherString(11102), 11105, 5103, sEmailDeclineForNow, ClearPopup, false, false);
    return 1;
}

int sEmailCancel(ZMsgParams*)
{
    // Read by OnlineLogon after the loop: it then disconnects and goes back to the main menu.
    sOn.emailDeclined = true;
    VrWinStopLoop();
    return 1;
}

// The terms of use: 8-bit text or UTF-16 of either order, laid out in lines.
std::vector<std::u16string> sTermsLines(const std::vector<std::uint8_t>& bytes)
{
    std::u16string text;
    if (bytes.size() >= 3)
    {
        // The first two bytes, read low byte first, tell the order: FF FE gives 0xFEFF and is
        // taken as it stands, FE FF gives 0xFFFE and has its bytes swapped. Without such a mark
        // each byte becomes one character.
        const unsigned first = bytes[0] | (bytes[1] << 8);
        if (first == 0xFFFE || first == 0xFEFF)
        {
            const bool swapped = first == 0xFFFE;
            // Starts behind the mark and stops before a lone last byte.
            for (std::size_t i = 2; i + 1 < bytes.size(); i += 2)
                text.push_back(static_cast<char16_t>(swapped ? (bytes[i] << 8) | bytes[i + 1]
                                                             : bytes[i] | (bytes[i + 1] << 8)));
        }
        else
            for (std::uint8_t b : bytes)
                text.push_back(static_cast<char16_t>(b));
    }
    std::vector<std::u16string> lines;
    std::u16string line;
    auto flush = [&]
    {
        // Blank lines are dropped, which also swallows the empty one between \r and \n.
        if (line.find_first_not_of(u' ') != std::u16string::npos)
            lines.push_back(line);
        line.clear();
    };
    for (char16_t c : text)
    {
        if (c == u'\r' || c == u'\n')
        {
            flush();
            continue;
        }
        line.push_back(c == u'\t' ? u' ' : c);
        // Caps a line at 200 characters, so text without breaks is cut there, even within a word.
        if (line.size() >= 200)
            flush();
    }
    // Takes the last line when the text doesn't end in a break.
    flush();
    return lines;
}

void sTermsFrame(int)
{
    VgClientInterface* vg = sVg();
    if (!vg || vg->getDownloadProgress() == kDownloadDone || IsWaitCancelled())
        VrWinStopLoop();
}

} // namespace

std::vector<std::u16string> OnlineTermsLines(const std::vector<std::uint8_t>& bytes) { return sTermsLines(bytes); }

// The row numbers are the only link between this table and the screens, which add and find
// controls by them; a renumbered row must change in both. Rows at the same place belong to
// different screens: 23 is the new account's third box and 24 the password change's.
void LauncherRowsOnline(UiControlDescriptor* t)
{
    // Login.
    t[21] = RowImage(319, 347, 169, 26, CEL_TEXTBOX2);
    t[22] = RowImage(319, 401, 169, 26, CEL_TEXTBOX2);
    t[23] = RowImage(319, 455, 169, 26, CEL_TEXTBOX2);
    t[24] = RowImage(319, 455, 169, 26, CEL_TEXTBOX2);
    t[25] = RowImage(319, 509, 169, 26, CEL_TEXTBOX2);
    t[26] = RowText(321, 340, 300, 32, kFontNormal, 0);
    t[27] = RowText(321, 394, 300, 32, kFontNormal, 0);
    t[28] = RowText(321, 448, 300, 32, kFontNormal, 0);
    t[29] = RowText(321, 448, 300, 32, kFontNormal, 0);
    t[30] = RowText(321, 502, 300, 32, kFontNormal, 0);
    t[31] = RowText(0, 260, 800, 50, kFontHeading, TEXT_CENTRE);
    t[32] = RowText(200, 350, 400, 100, kFontNormal, TEXT_CENTRE);
    t[33] = RowText(0, 310, 800, 50, kFontHeading, TEXT_CENTRE);
    // Return in either login box goes through the same sLogin as the button in row 38.
    t[34] = RowEdit(322, 342, 162, 19, -1, 0, 0, sLoginReturn, kFontFormal12, 0);
    t[35] = RowEdit(322, 396, 162, 19, -1, 0, 0, sLoginReturn, kFontFormal12, EDIT_PASSWORD | EDIT_ALLOW_FF);
    t[36] = RowButton(264, 572, 272, 35, CEL_WIDE_BUTTON, 5221, 0, sNewAccount);
    t[37] = RowButton(264, 528, 272, 35, CEL_WIDE_BUTTON, 11108, 0, sAccountOptions);
    t[38] = RowButton(264, 484, 272, 35, CEL_3WIDE_BUTTON, 5288, 13, sLoginButton, BUTTON_DISABLED_FRAMES);
    t[39] = RowButton(33, 572, 128, 35, CEL_MEDIUM_BUTTON, 5101, 27, sToMainMenu);
    t[40] = RowText(590, 545, 205, 32, kFontNormal, TEXT_CENTRE);
    SetRowText(26, 5224, 0);
    SetRowText(27, 5225, 0);
    SetRowText(31, 5204, 0);
    SetRowText(32, 5205, 0);
    SetRowText(40, 11106, 0);
    // Terms of use and the creation's confirmation.
    t[77] = RowImage(103, 526, 593, 451, CEL_TERMS);
    t[78] = RowText(120, 467, 560, 318, kFontFormal10, TEXT_SCROLL_BAR);
    t[79] = RowButton(525, 513, 128, 35, CEL_MEDIUM_BUTTON, 5181, 0, sAgree);
    t[80] = RowButton(133, 513, 128, 35, CEL_MEDIUM_BUTTON, 5182, 13, sToLogin);
    t[81] = RowText(103, 173, 570, 69, kFontTitle, TEXT_CENTRE);
    SetRowText(81, 5180, 0);
    // New account.
    t[84] = RowEdit(322, 342, 162, 19, -1, 0, 0, sCreateReturn, kFontFormal12, 0);
    t[85] = RowEdit(322, 396, 162, 19, -1, 0, 0, sCreateReturn, kFontFormal12, EDIT_PASSWORD | EDIT_ALLOW_FF);
    t[86] = RowEdit(322, 450, 162, 19, -1, 0, 0, sCreateReturn, kFontFormal12, EDIT_PASSWORD | EDIT_ALLOW_FF);
    t[87] = RowButton(627, 572, 128, 35, CEL_MEDIUM_BUTTON, 5102, 13, sCreateButton);
    t[88] = RowButton(33, 572, 128, 35, CEL_MEDIUM_BUTTON, 5101, 27, sToLogin);
    // Change password.
    t[89] = RowEdit(322, 342, 162, 19, -1, 0, 0, sChangeReturn, kFontFormal12, 0);
    t[90] = RowEdit(322, 396, 162, 19, -1, 0, 0, sChangeReturn, kFontFormal12, EDIT_PASSWORD | EDIT_ALLOW_FF);
    t[91] = RowEdit(322, 450, 162, 19, -1, 0, 0, sChangeReturn, kFontFormal12, EDIT_PASSWORD | EDIT_ALLOW_FF);
    t[92] = RowEdit(322, 504, 162, 19, -1, 0, 0, sChangeReturn, kFontFormal12, EDIT_PASSWORD | EDIT_ALLOW_FF);
    t[93] = RowButton(627, 572, 128, 35, CEL_MEDIUM_BUTTON, 5102, 13, sChangeButton);
    t[94] = RowButton(33, 572, 128, 35, CEL_MEDIUM_BUTTON, 5101, 27, sToAccountOptions);
    t[95] = RowText(103, 173, 570, 69, kFontTitle, TEXT_CENTRE);
    t[96] = RowText(120, 300, 560, 100, kFontFormal12, TEXT_CENTRE);
    t[97] = RowText(120, 400, 560, 100, kFontFormal12, TEXT_CENTRE);
    t[98] = RowText(120, 460, 560, 50, kFontNormal, TEXT_CENTRE);
    t[99] = RowButton(525, 513, 128, 35, CEL_MEDIUM_BUTTON, 5102, 13, sConfirmCreate);
    t[100] = RowButton(133, 513, 128, 35, CEL_MEDIUM_BUTTON, 5103, 27, sToLogin);
    SetRowText(28, 10834, 0);
    SetRowText(29, 11053, 0);
    SetRowText(30, 11054, 0);
    SetRowText(95, 5227, 0);
    SetRowText(96, 5228, 0);
    SetRowText(97, 5229, 0);
    SetRowText(98, 11127, 0);
    // The connecting pop-up.
    t[226] = RowImage(222, 426, 340, 224, CEL_POPUP_340);
    t[227] = RowButton(330, 416, 128, 35, CEL_MEDIUM_BUTTON, 5103, 27, sConnectCancel);
    t[228] = RowText(222, 280, 340, 60, kFontLarge, TEXT_CENTRE);
    // Texts 229 and 230 are refilled by sUpdateConnectPopup while the pop-up is up, so they get no
    // fixed text here.
    t[229] = RowText(222, 360, 340, 70, kFontNormal, TEXT_CENTRE, 10, 8);
    t[230] = RowText(222, 370, 340, 20, kFontFormal12, TEXT_CENTRE, 10, 4);
    SetRowText(228, 5171, 0);
    // E-mail registration.
    t[288] = RowImage(250, 347, 300, 26, CEL_EDIT_WIDE);
    t[289] = RowImage(250, 401, 300, 26, CEL_EDIT_WIDE);
    t[290] = RowText(200, 350, 400, 100, kFontNormal, TEXT_CENTRE);
    t[291] = RowText(200, 515, 400, 100, kFontNormal, TEXT_CENTRE);
    t[292] = RowText(252, 340, 300, 32, kFontNormal, 0);
    t[293] = RowText(252, 394, 300, 32, kFontNormal, 0);
    t[294] = RowEdit(253, 342, 293, 19, -1, 8, 4, sEmailReturn, kFontFormal12, 0);
    t[295] = RowEdit(253, 396, 293, 19, -1, 8, 4, sEmailReturn, kFontFormal12, 0);
    t[296] = RowButton(265, 527, 272, 35, CEL_WIDE_BUTTON, 11097, 13, sEmailRegister, BUTTON_DISABLED_FRAMES);
    t[297] = RowButton(265, 572, 272, 35, CEL_WIDE_BUTTON, 11098, 0, sEmailLater);
    t[298] = RowButton(33, 572, 128, 35, CEL_MEDIUM_BUTTON, 5103, 27, sEmailCancel);
    SetRowText(290, 11093, 0);
    SetRowText(291, 11094, 0);
    SetRowText(292, 11095, 4);
    SetRowText(293, 11096, 4);
    // Account options.
    t[309] = RowText(0, 285, 800, 35, kFontLarge, TEXT_CENTRE);
    t[313] = RowButton(264, 335, 272, 35, CEL_3WIDE_BUTTON, 11050, 0, sToChangePassword);
    t[316] = RowButton(33, 572, 128, 35, CEL_MEDIUM_BUTTON, 5103, 27, sToLogin);
    SetRowText(309, 11109, 0);
}

// Shows the login form, connecting first if need be. A session that is still logged on is dropped,
// so the form always leads to a new logon.
void ShowLoginScreen()
{
    if (sConnected() && sOn.loggedOn)
        OnlineDisconnect();
    if (!sConnected())
    {
        // The main menu is put up first, so the connecting pop-up stands over it while
        // OnlineConnect runs its loop.
        ShowMainMenu();
        if (!OnlineConnect())
        {
            // A cancelled connect leaves the main menu standing.
            if (sOn.cancelled)
                PlayNoteScreen("main");
            return;
        }
    }
    ShowCommonBackground();
    for (int row : {21, 22, 26, 27})
        AddScreenControl(row);
    if (!IsExpansionInstalled())
        AddScreenControl(31);
    AddScreenControl(32);
    UiEditBox* name = reinterpret_cast<UiEditBox*>(AddScreenControl(34));
    UiEditBox* password = reinterpret_cast<UiEditBox*>(AddScreenControl(35));
    if (name && password)
    {
        VrWinEditBoxSetMaxLength(name, ACCOUNT_NAME_MAX);
        VrWinEditBoxSetCharFilter(name, sNameFilter);
        VrWinEditBoxSetMaxLength(password, ACCOUNT_PASSWORD_MAX);
        VrWinEditBoxSetChangeHandler(name, sLoginCheck);
        VrWinEditBoxSetChangeHandler(password, sLoginCheck);
        VrWinEditBoxLinkTab(name, password);
        VrWinEditBoxLinkTab(password, name);
        char last[1024] = {};
        const bool filled = ZRegLoadString(LAUNCHER_PREFS_KEY, kLastAccountValue, 0, last, sizeof last) && last[0];
        if (filled)
        {
            // The stored value may be longer than a name is allowed to be, so it is cut before it
            // goes into the box.
            last[ACCOUNT_NAME_MAX] = 0;
            VrWinEditBoxSetAsciiText(name, last);
        }
        // With a remembered account only the password is left to type.
        VrWinSetFocus(filled ? &password->header : &name->header);
    }
    for (int row : {36, 37, 38, 39})
        AddScreenControl(row);
    if (sOn.hint)
        AddScreenControl(40);
    // The handlers run on changes only, so the button's first state is set by hand. This has to
    // follow the loop that adds row 38.
    sLoginCheck(0);
    PlayNoteScreen("login");
}

// Downloads the terms in the player's language and shows them in a scrolling box. False means they
// aren't shown: nothing happens without a client, a cancel leads to the main menu, and a failed
// download or a lost connection to a message.
bool ShowTermsOfUse()
{
    VgClientInterface* vg = sVg();
    if (!vg)
        return false;
    ShowPleaseWait();
    char code[16] = {};
    LanguageGetCode(code, LANGUAGE_CODE_2);
    if (!code[0])
        std::snprintf(code, sizeof code, "ENG");
    char file[128];
    std::snprintf(file, sizeof file, "tos-unicode_%s.txt", code);
    std::string list = file;
    // The list of files ends in two zeros, and the size passed below counts them.
    list.append(2, '\0');
    if (vg->startUpdateDownload(list.data(), static_cast<std::uint32_t>(list.size())))
        VrWinRunLoop(sTermsFrame);
    if (IsWaitCancelled())
    {
        ClearPopup();
        vg->cancelDownloads();
        ShowMainMenu();
        return false;
    }
    std::vector<std::uint8_t> bytes;
    bool opened = false;
    char folder[1024];
    if (sOn.hooks.downloadFolder && sOn.hooks.downloadFolder(folder, sizeof folder))
    {
        // The name is added directly, so the hook's folder has to end in a separator.
        const std::string path = std::string(folder) + file;
        if (std::FILE* f = std::fopen(path.c_str(), "rb"))
        {
            opened = true;
            std::uint8_t buffer[4096];
            std::size_t n;
            // Stops reading at 1 MB, which bounds the memory used whatever the file's size.
            while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0 && bytes.size() < (1u << 20))
                bytes.insert(bytes.end(), buffer, buffer + n);
            std::fclose(f);
            // Removed once read, so the next visit can't show an old copy.
            std::remove(path.c_str());
        }
    }
    ClearPopup();
    if (!vg->isConnected() || !opened)
    {
        sShowOk5347();
        return false;
    }
    ClearScreen();
    SetScreenPalette(PALETTE_SKY_DAT, PALETTE_SKY_PL2);
    for (int row : {6, 7, 8, 77})
        AddScreenControl(row);
    if (auto* box = reinterpret_cast<UiTextBox*>(AddScreenControl(78)))
        for (const std::u16string& line : sTermsLines(bytes))
        {
            std::vector<UChar> text(line.begin(), line.end());
            // The box takes a terminated string, and the line's own characters carry no zero at
            // the end.
            text.push_back(0);
            VrWinTextBoxAddLine(box, text.data(), 0, 0, 0);
        }
    for (int row : {79, 80, 81})
        AddScreenControl(row);
    PlayNoteScreen("terms");
    return true;
}


namespace
{
// The account's name box and its password boxes from the rows that follow: their lengths, the
// name's filter, Tab from each to the next in a ring; false when a row is missing.
bool sAccountBoxes(UiEditBox** boxes, int count, int firstRow)
{
    for (int i = 0; i < count; ++i)
    {
        boxes[i] = reinterpret_cast<UiEditBox*>(AddScreenControl(firstRow + i));
        // Rows added before the missing one stay on the screen; the callers just return.
        if (!boxes[i])
            return false;
        VrWinEditBoxSetMaxLength(boxes[i], i == 0 ? ACCOUNT_NAME_MAX : ACCOUNT_PASSWORD_MAX);
    }
    VrWinEditBoxSetCharFilter(boxes[0], sNameFilter);
    for (int i = 0; i < count; ++i)
        VrWinEditBoxLinkTab(boxes[i], boxes[(i + 1) % count]);
    return true;
}
} // namespace

void ShowNewAccountScreen()
{
    LaunchSettings* s = Launcher().settings;
    ShowCommonBackground();
    for (int row : {21, 22, 23, 26, 27, 28})
        AddScreenControl(row);
    if (!IsExpansionInstalled())
        if (UiTextBox* b = reinterpret_cast<UiTextBox*>(AddScreenControl(31)))
        {
            VrWinTextBoxClear(b);
            AddTextLines(&b->header, LauncherString(5222), 0);
        }
    if (UiTextBox* b = reinterpret_cast<UiTextBox*>(AddScreenControl(32)))
    {
        VrWinTextBoxClear(b);
        AddTextLines(&b->header, LauncherString(5223), 0);
    }
    UiEditBox* boxes[3] = {};
    if (!sAccountBoxes(boxes, 3, 84))
        return;
    if (s)
    {
        VrWinEditBoxSetAsciiText(boxes[0], s->AccountName);
        VrWinEditBoxSetAsciiText(boxes[1], s->AccountPassword);
    }
    // Focus goes to the first empty box, or to the confirmation when none is empty. Coming from
    // the login form with both fields typed, the player only has to repeat the password.
    UiEditBox* focus = boxes[2];
    for (UiEditBox* b : boxes)
        if (!UnicodeLength(VrWinEditBoxGetText(b)))
        {
            focus = b;
            break;
        }
    VrWinSetFocus(&focus->header);
    AddScreenControl(87);
    AddScreenControl(88);
    PlayNoteScreen("newaccount");
}

void ShowChangePasswordScreen()
{
    LaunchSettings* s = Launcher().settings;
    if (!sConnected())
    {
        sShowOk5347();
        return;
    }
    ShowCommonBackground();
    for (int row : {21, 22, 24, 25, 26, 27, 29, 30})
        AddScreenControl(row);
    if (UiTextBox* b = reinterpret_cast<UiTextBox*>(AddScreenControl(IsExpansionInstalled() ? 33 : 31)))
    {
        VrWinTextBoxClear(b);
        AddTextLines(&b->header, LauncherString(11051), 0);
    }
    // Row 27 carries the login form's label, so its text is replaced for this screen.
    if (UiTextBox* b = reinterpret_cast<UiTextBox*>(FindControlOfRow(27)))
    {
        VrWinTextBoxClear(b);
        AddTextLines(&b->header, LauncherString(11052), 0);
    }
    UiEditBox* boxes[4] = {};
    if (!sAccountBoxes(boxes, 4, 89))
        return;
    if (s)
        VrWinEditBoxSetAsciiText(boxes[0], s->AccountName);
    VrWinSetFocus(s && s->AccountName[0] ? &boxes[1]->header : &boxes[0]->header);
    AddScreenControl(93);
    AddScreenControl(94);
    PlayNoteScreen("changepassword");
}

void ShowAccountOptions()
{
    if (!sConnected())
    {
        sShowOk5347();
        return;
    }
    ShowCommonBackground();
    for (int row : {309, 313, 316})
        AddScreenControl(row);
    PlayNoteScreen("accountoptions");
}

// Only builds the form; OnlineLogon runs the loop that waits for it and clears it away.
void ShowEmailRegistration()
{
    ShowCommonBackground();
    for (int row : {290, 291, 288, 289, 292, 293})
        AddScreenControl(row);
    UiEditBox* a = reinterpret_cast<UiEditBox*>(AddScreenControl(294));
    UiEditBox* b = reinterpret_cast<UiEditBox*>(AddScreenControl(295));
    if (a && b)
    {
        VrWinEditBoxSetMaxLength(a, EDIT_MAX_CHARS);
        VrWinEditBoxSetMaxLength(b, EDIT_MAX_CHARS);
        VrWinEditBoxSetChangeHandler(a, sEmailCheck);
        VrWinEditBoxSetChangeHandler(b, sEmailCheck);
        VrWinEditBoxLinkTab(a, b);
        VrWinEditBoxLinkTab(b, a);
        VrWinSetFocus(&a->header);
    }
    for (int row : {296, 297, 298})
        AddScreenControl(row);
    sEmailCheck(0);
    PlayNoteScreen("email");
}

bool EmailIsDeclined() { return sOn.emailDeclined; }

// ---- mxtool play ---------------------------------------------------------------------------

namespace
{
bool sOnlineParse(PlayStep* step, std::string* reason)
{
    if (step->words.empty())
        return true;
    *reason = "takes no words";
    return false;
}

PlayStepResult sOnlinePump(PlayStep*, std::string*)
{
    const LaunchSettings* s = Launcher().settings;
    char line[512];
    // Logged is printed as 1 only while connected too, since the flag outlives the connection.
    // Empty texts print as "-", so the line keeps its fields in place.
    std::snprintf(line, sizeof line, "online stage %d connected %d status %u logged %d account %s text %s",
                  sOn.stage < 0 ? -1 : sOn.stage, sConnected() ? 1 : 0, sOn.lastCode,
                  sOn.loggedOn && sConnected() ? 1 : 0, s && s->AccountName[0] ? s->AccountName : "-",
                  sOn.lastText[0] ? sOn.lastText : "-");
    PlayPrint(line);
    return PLAY_STEP_DONE;
}
} // namespace

void OnlineRegisterPlayVerbs()
{
    // Static because its address is handed over and has to stay valid after this function returns.
    static const PlayVerb verb{"online", "online", sOnlineParse, sOnlinePump};
    PlayRegisterVerb(&verb);
    RealmRowsRegisterPlayVerbs();
}
