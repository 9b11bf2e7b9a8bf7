/*
 * Runs logons, account creations and password changes over one of two schemes, chosen by the
 * connection's logon type: 0 sends hashes and hashed proofs, 1 runs SRP. For SRP the caller's
 * thread starts an exchange, VgAccountHandle advances it as messages come in on the receive
 * thread, and the caller polls the matching result function. Both threads share sAcc under its
 * lock. Accounts that SRP worked for are remembered, and the hashed scheme is then refused for
 * them. VgRealmLogon is separate and waits for its own answer.
 */
#include "online/vg_account.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <set>
#include <string>

#include "base/registry.h"
#include "online/srp_client.h"
#include "online/vg_connection.h"
#include "online/vg_hash.h"
#include "online/vg_log.h"
#include "online/vg_messages.h"
#include "online/vg_queue.h"
#include "platform/byte_order.h"
#include "platform/crt.h"

namespace
{
constexpr std::size_t kTextMost = 255; // the longest account or password the schemes take

// The exchange whose answers are awaited; the challenge, proof and upgrade handlers drop messages
// that do not belong to it. Creation has no flow, since it keeps its state in createAccount and
// createCode.
enum Flow
{
    FLOW_NONE,
    FLOW_LOGON,
    FLOW_CHANGE,
};

struct AccountState
{
    std::mutex lock; // the caller's thread starts an exchange, the receive thread carries it on
    Flow flow = FLOW_NONE;
    std::uint32_t upgrades = 0;
    char account[256] = {};       // as typed, for the repeated SRP logon and the SRP memory
    char createAccount[256] = {}; // the account a creation waits for
    SrpExchange exchange{};
    std::uint8_t pendingSalt[SRP_NUMBER_SIZE] = {};
    std::uint8_t pendingVerifier[SRP_NUMBER_SIZE] = {};
    // The new password's verifier, kept while an upgrade during a change replaces the pending one.
    std::uint8_t changeSalt[SRP_NUMBER_SIZE] = {};
    std::uint8_t changeVerifier[SRP_NUMBER_SIZE] = {};
    std::uint32_t createCode = 0;
    // 0 while the change is open or after it failed, 1 after a matching service proof, 2 when the
    // upgrade step ended with status 2.
    std::uint32_t changeCode = 0;
    bool changeEnded = false; // a change that ended without its 0x56 (an upgrade refused it)
    bool proven = false;      // the service proved the key of the current exchange
    std::uint32_t realmCounter = 0;
    // The accounts SRP worked for: read from the preferences and written back on the caller's
    // thread only (the preferences are not shared with the receive thread).
    std::set<std::string> knownSrp;
    bool knownLoaded = false;
    bool knownChanged = false;
};
AccountState sAcc;

// Writes through a volatile pointer, so the compiler may not drop the stores even when the buffer
// is about to go out of scope.
void sWipe(void* p, std::size_t n)
{
    volatile auto* b = static_cast<volatile std::uint8_t*>(p);
    for (std::size_t i = 0; i < n; ++i)
        b[i] = 0;
}

void sWipePending()
{
    sWipe(sAcc.pendingSalt, sizeof sAcc.pendingSalt);
    sWipe(sAcc.pendingVerifier, sizeof sAcc.pendingVerifier);
}

void sWipeChange()
{
    sWipe(sAcc.changeSalt, sizeof sAcc.changeSalt);
    sWipe(sAcc.changeVerifier, sizeof sAcc.changeVerifier);
}

// Clears the secrets and returns to FLOW_NONE, after which the handlers ignore further SRP answers
// until a new start. proven, changeCode and changeEnded are left alone, because the result
// functions read them after the exchange has ended.
void sEndExchange()
{
    SrpWipeExchange(&sAcc.exchange);
    sWipePending();
    sWipeChange();
    sAcc.flow = FLOW_NONE;
}

// Sets the shared group on first use. The callers here hold sAcc.lock, which also keeps the two
// threads from using the process's object at the same time.
SrpObject* sSrp()
{
    SrpObject* object = SrpProcessObject();
    if (!object->initialised)
        SrpSetSharedGroup(object);
    return object;
}

// The passwords' 8-bit lower-casing, into a buffer the caller wipes.
std::size_t sLower(const char* text, char out[kTextMost + 1])
{
    const std::size_t n = strnlen(text, kTextMost);
    std::memcpy(out, text, n);
    out[n] = '\0';
    CharLowerBuff(out, static_cast<DWORD>(n));
    return n;
}

void sPasswordHash(const char* password, std::uint8_t hash[VG_HASH_SIZE])
{
    char lower[kTextMost + 1];
    const std::size_t n = sLower(password, lower);
    VgHash160(hash, lower, static_cast<std::uint32_t>(n));
    sWipe(lower, sizeof lower);
}

// H(token || token || hash): the hashed scheme's proof of a password hash.
void sTokenProof(std::uint32_t first, std::uint32_t second, const std::uint8_t hash[VG_HASH_SIZE],
                 std::uint8_t proof[VG_HASH_SIZE])
{
    // The callers here pass the client's token or counter first and the service's value second;
    // swapping them would give a different proof.
    std::uint8_t block[8 + VG_HASH_SIZE];
    WriteLe32(block, first);
    WriteLe32(block + 4, second);
    std::memcpy(block + 8, hash, VG_HASH_SIZE);
    VgHash160(proof, block, sizeof block);
    sWipe(block, sizeof block);
}

bool sFits(const char* text) { return text && std::strlen(text) < SRP_TEXT_FIELD_SIZE; }

int sRefuse(const char* text)
{
    VgSetStatusWithText(VG_STATUS_WITH_TEXT, text);
    VgLogPrintf("account request refused: %s", text);
    return 0;
}

// The set's names are stored and looked up in upper case, so "Bob" and "BOB" count as one account.
std::string sUpper(const char* account)
{
    std::string s(account, strnlen(account, kTextMost));
    for (char& c : s)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

std::string sSrpList()
{
    char text[4096] = {};
    if (!ZRegLoadString(VG_ACCOUNT_PREF_KEY, VG_ACCOUNT_PREF_SRP, 0, text, sizeof text))
        return {};
    return text;
}

// On the caller's thread, with the lock held.
void sLoadKnown()
{
    if (sAcc.knownLoaded)
        return;
    // Set before the read, so an absent or empty preference is not read again on every request.
    sAcc.knownLoaded = true;
    const std::string list = sSrpList();
    // Names are separated by newlines. For ANN and BOB, each followed by one, the first runs from
    // 0 to 3 and the second from 4 to 7; at is then 8, the size, and the loop ends. Blank lines
    // are skipped, and a last name without a newline still counts.
    for (std::size_t at = 0; at < list.size();)
    {
        std::size_t end = list.find('\n', at);
        if (end == std::string::npos)
            end = list.size();
        if (end > at)
            sAcc.knownSrp.insert(list.substr(at, end - at));
        at = end + 1;
    }
}

// On the caller's thread, with the lock held.
void sSaveKnown()
{
    // The receive thread only sets this flag; the write waits for the next request or result poll
    // on the caller's thread.
    if (!sAcc.knownChanged)
        return;
    sAcc.knownChanged = false;
    std::string list;
    for (const std::string& name : sAcc.knownSrp)
        if (list.size() + name.size() + 1 < 4096) // the preference's room
            list.append(name).push_back('\n');
    ZRegSaveString(VG_ACCOUNT_PREF_KEY, VG_ACCOUNT_PREF_SRP, 0, list.c_str());
}

// With the lock held; the set was loaded when the exchange started.
bool sKnown(const char* account) { return account[0] && sAcc.knownSrp.count(sUpper(account)) != 0; }

void sRememberSrp(const char* account)
{
    if (account[0] && sAcc.knownSrp.insert(sUpper(account)).second)
        sAcc.knownChanged = true;
}

// Proves the kept password with the hashed scheme and sends the pending verifier (0x57's answer).
void sUpgradeProof(std::uint32_t challenge)
{
    std::uint8_t hash[VG_HASH_SIZE];
    std::uint8_t proof[VG_HASH_SIZE];
    // The kept password is upper-cased, but sPasswordHash lower-cases it: "Secret", kept as
    // "SECRET", is hashed as "secret", just as in a plain hashed logon.
    sPasswordHash(sAcc.exchange.password, hash);
    const std::uint32_t token = VgClockNow();
    sTokenProof(token, challenge, hash, proof);
    VgSendSrpUpgradeProof(token, proof, sAcc.pendingSalt, sAcc.pendingVerifier);
    sWipe(hash, sizeof hash);
    sWipe(proof, sizeof proof);
    sWipePending();
}

// The service asked for the hashed proof (status 5); whether the upgrade started.
bool sStartUpgrade()
{
    // One upgrade per exchange: a second request returns false and sChallenge ends the exchange,
    // so the two sides cannot go round in a loop. VgLogon and VgChangePassword reset the count.
    if (++sAcc.upgrades > 1)
        return false;
    if (sKnown(sAcc.account))
    {
        VgSetStatusWithText(VG_STATUS_WITH_TEXT, VG_ACCOUNT_DOWNGRADE_TEXT);
        VgLogPrintf("account request refused: %s", VG_ACCOUNT_DOWNGRADE_TEXT);
        sEndExchange();
        return true; // refused with its own message, not with status 18
    }
    // The password is still in the record, because an answer with status 5 does not run
    // SrpProcessChallenge, which would wipe it. During a change it is the old password, and its
    // verifier replaces the new one's in the pending pair until sUpgradeAnswer restores that from
    // the change pair.
    if (!SrpMakeVerifier(sSrp(), sAcc.exchange.account, sAcc.exchange.password, sAcc.pendingSalt,
                         sAcc.pendingVerifier))
        return false;
    VgSendSrpUpgrade();
    return true;
}

void sFail(std::uint32_t status)
{
    VgSetStatusIfNone(status);
    sEndExchange();
}

// 0x53 and 0x55: the salt and B, or a status.
void sChallenge(int id, const std::uint8_t* p, int n)
{
    const Flow wanted = id == 0x53 ? FLOW_LOGON : FLOW_CHANGE;
    // The 68 bytes are the status (4), the salt (32) and B (32), which puts the salt at offset 4
    // and B at offset 36.
    if (n < 68 || sAcc.flow != wanted)
        return;
    switch (ReadLe32(p))
    {
    case 0:
        // A refused B ends the exchange now rather than at the caller's time-out.
        if (!SrpProcessChallenge(sSrp(), &sAcc.exchange, p + 4, p + 36))
            return sFail(VG_STATUS_LOST);
        if (wanted == FLOW_LOGON)
            VgSendSrpLogonProof(sAcc.exchange.M1);
        else
        {
            VgSendSrpChangePasswordProof(sAcc.exchange.M1, sAcc.pendingSalt, sAcc.pendingVerifier);
            sWipePending();
        }
        return;
    case 1:
        return sFail(VG_STATUS_NO_ACCOUNT);
    case 5:
        if (!sStartUpgrade())
            sFail(VG_STATUS_LOST);
        return;
    default:
        return sFail(VG_STATUS_LOST);
    }
}

// 0x54 and 0x56: the service's proof, or a status.
void sServerProof(int id, const std::uint8_t* p, int n)
{
    const Flow wanted = id == 0x54 ? FLOW_LOGON : FLOW_CHANGE;
    if (n < 24 || sAcc.flow != wanted)
        return;
    const std::uint32_t status = ReadLe32(p);
    // The check runs only for status 0, and it wipes the whole exchange whatever the outcome, so
    // nothing in the record can be used after this line.
    const bool proven = status == 0 && SrpCheckServerProof(sSrp(), &sAcc.exchange, p + 4);
    if (wanted == FLOW_CHANGE)
        sAcc.changeCode = proven ? 1 : 0;
    if (proven)
    {
        sAcc.proven = true;
        sRememberSrp(sAcc.account);
        sEndExchange();
        return;
    }
    sFail(status == 2 ? VG_STATUS_BAD_PASSWORD : VG_STATUS_LOST);
}

// Carries an upgrade on: 0x57 brings a status and a challenge for sUpgradeProof, 0x58 the outcome.
// VgAccountHandle has already checked that the four status bytes are there.
void sUpgradeAnswer(int id, const std::uint8_t* p, int n)
{
    if (sAcc.flow == FLOW_NONE)
        return;
    const std::uint32_t status = ReadLe32(p);
    if (id == 0x57)
    {
        if (n < 8)
            return;
        if (status != 0)
            return sFail(VG_STATUS_LOST);
        sUpgradeProof(ReadLe32(p + 4));
        return;
    }
    if (status == 0 && sAcc.flow == FLOW_LOGON)
    {
        // The logon is asked for again with the same A. The password and a are still in the
        // exchange, ready for the next 0x53.
        VgSendSrpLogon(sAcc.exchange.A, sAcc.account);
        return;
    }
    if (status == 0)
    {
        // The account has its verifier for the old password now: carry on with the change itself,
        // on the same A, so that the player's new password is the one that ends up kept.
        std::memcpy(sAcc.pendingSalt, sAcc.changeSalt, sizeof sAcc.pendingSalt);
        std::memcpy(sAcc.pendingVerifier, sAcc.changeVerifier, sizeof sAcc.pendingVerifier);
        sWipeChange();
        VgSendSrpChangePassword(sAcc.exchange.A, sAcc.account);
        return;
    }
    if (status == 2)
    {
        if (sAcc.flow == FLOW_CHANGE)
        {
            sAcc.changeCode = 2;
            // No 0x56 is awaited after a failed upgrade; this flag lets VgGetChangePasswordResult
            // report the end without one.
            sAcc.changeEnded = true;
        }
        return sFail(VG_STATUS_BAD_PASSWORD);
    }
    if (sAcc.flow == FLOW_CHANGE)
        sAcc.changeEnded = true;
    sFail(VG_STATUS_LOST);
}

// Status 7, for example, becomes code 1 and status 10 becomes code 6; an unlisted status becomes
// 4. Only status 0 gives 0, which VgAccountHandle takes as a created account.
std::uint32_t sCreateCode(std::uint32_t status)
{
    switch (status)
    {
    case 0:
        return 0;
    case 7:
        return 1;
    case 8:
        return 2;
    case 9:
        return 3;
    case 10:
        return 6;
    case 11:
        return 7;
    case 12:
        return 8;
    default:
        return 4;
    }
}
} // namespace

// Holds the lock for the whole message, so the functions it calls must not take it again:
// std::mutex is not recursive. Each message's length is checked before its bytes are read, here or
// in the function it goes to.
void VgAccountHandle(int id, const std::uint8_t* p, int n)
{
    std::lock_guard<std::mutex> guard(sAcc.lock);
    switch (id)
    {
    case 0x52:
        if (n < 4)
            return;
        sAcc.createCode = sCreateCode(ReadLe32(p));
        if (sAcc.createCode == 0)
            sRememberSrp(sAcc.createAccount);
        return;
    case 0x53:
    case 0x55:
        return sChallenge(id, p, n);
    case 0x54:
    case 0x56:
        return sServerProof(id, p, n);
    case 0x57:
    case 0x58:
        if (n >= 4)
            sUpgradeAnswer(id, p, n);
        return;
    default:
        return;
    }
}

void VgAccountInstall() { VgSetAccountHandler(VgAccountHandle); }

int VgLogon(const char* account, const char* password)
{
    if (!account || !password)
        return 0;
    if (!VgIsConnected())
        return 0; // the logon type is the last connection's
    const std::uint32_t type = VgLogonType();
    if (type > 1)
        return 0;
    if (!sFits(account) || !sFits(password))
        return sRefuse(VG_ACCOUNT_TOO_LONG_TEXT);
    std::lock_guard<std::mutex> guard(sAcc.lock);
    sLoadKnown();
    sSaveKnown();
    if (type == 0)
    {
        if (sKnown(account))
            return sRefuse(VG_ACCOUNT_DOWNGRADE_TEXT);
        // An answer left over from an earlier request could be taken for this one's, so it is
        // cleared before sending.
        VgClearAnswer(0x3A);
        std::uint8_t hash[VG_HASH_SIZE];
        std::uint8_t proof[VG_HASH_SIZE];
        const std::uint32_t token = VgClockNow();
        sPasswordHash(password, hash);
        sTokenProof(token, VgServerToken(), hash, proof);
        VgSendLogon(token, VgServerToken(), proof, account);
        sWipe(hash, sizeof hash);
        sWipe(proof, sizeof proof);
        return 1;
    }
    VgClearAnswer(0x54);
    sEndExchange();
    sAcc.upgrades = 0;
    sAcc.proven = false;
    std::snprintf(sAcc.account, sizeof sAcc.account, "%s", account);
    if (!SrpStartLogon(sSrp(), &sAcc.exchange, account, password))
        return sRefuse(VG_ACCOUNT_TOO_LONG_TEXT);
    // The lock is still held here, so VgAccountHandle cannot look at an answer before the flow is
    // set.
    sAcc.flow = FLOW_LOGON;
    VgSendSrpLogon(sAcc.exchange.A, account);
    return 1;
}

// Returns 1 once the logon has ended, well or badly, and 0 while it is open. A failed SRP logon
// also returns 1 and shows in the status; a lost connection returns 0 and sets VG_STATUS_LOST if
// there is no status yet.
int VgGetLogonResult()
{
    std::lock_guard<std::mutex> guard(sAcc.lock);
    sSaveKnown();
    if (VgIsDisconnected())
    {
        VgSetStatusIfNone(VG_STATUS_LOST);
        return 0;
    }
    switch (VgLogonType())
    {
    case 0:
        return VgAnswerArrived(0x3A);
    case 1:
        if (!VgAnswerArrived(0x54))
            return 0;
        // An answer without the service's proof (too short, or none asked for) is no logon.
        if (!sAcc.proven)
        {
            VgSetStatusIfNone(VG_STATUS_LOST);
            sEndExchange();
        }
        return 1;
    default:
        return 0;
    }
}

int VgCreateAccount(const char* account, const char* password)
{
    if (!account || !password)
        return 0;
    if (!VgIsConnected())
        return 0; // the logon type is the last connection's
    const std::uint32_t type = VgLogonType();
    if (type > 1)
        return 0;
    if (!sFits(account) || !sFits(password))
        return sRefuse(VG_ACCOUNT_TOO_LONG_TEXT);
    std::lock_guard<std::mutex> guard(sAcc.lock);
    sLoadKnown();
    sSaveKnown();
    if (type == 0)
    {
        // This request carries the password's hash itself, not a proof bound to tokens, and goes
        // out only when the preference allows it.
        if (!VgAccountHashedChangesAllowed())
            return sRefuse(VG_ACCOUNT_UNSAFE_TEXT);
        if (sKnown(account))
            return sRefuse(VG_ACCOUNT_DOWNGRADE_TEXT);
        VgClearAnswer(0x3D);
        std::uint8_t hash[VG_HASH_SIZE];
        sPasswordHash(password, hash);
        VgSendCreateAccount(hash, account);
        sWipe(hash, sizeof hash);
        return 1;
    }
    // Local buffers are used rather than the pending pair, so a creation does not disturb an
    // exchange under way.
    std::uint8_t salt[SRP_NUMBER_SIZE];
    std::uint8_t verifier[SRP_NUMBER_SIZE];
    if (!SrpMakeVerifier(sSrp(), account, password, salt, verifier))
        return sRefuse(VG_ACCOUNT_TOO_LONG_TEXT);
    VgClearAnswer(0x52);
    sAcc.createCode = 4;
    std::snprintf(sAcc.createAccount, sizeof sAcc.createAccount, "%s", account);
    VgSendSrpCreateAccount(salt, verifier, account);
    sWipe(salt, sizeof salt);
    sWipe(verifier, sizeof verifier);
    return 1;
}

// For both schemes code is written on every call, even before the answer is there, so it counts
// only when the function returns 1.
int VgGetCreateAccountResult(std::uint32_t* code)
{
    switch (VgLogonType())
    {
    case 0:
        if (code)
            *code = VgCreateAccountCode();
        return VgAnswerArrived(0x3D);
    case 1:
    {
        std::lock_guard<std::mutex> guard(sAcc.lock);
        sSaveKnown();
        if (code)
            *code = sAcc.createCode;
        return VgAnswerArrived(0x52);
    }
    default:
        return 0;
    }
}

// An SRP change uses both passwords at once: the old one proves the account, the new one becomes
// the verifier to store. The return value differs by scheme: a started hashed change gives 1,
// while a started SRP change gives 0, as a refusal does, so its outcome has to be read from
// VgGetChangePasswordResult.
int VgChangePassword(const char* account, const char* oldPassword, const char* newPassword)
{
    if (!account || !oldPassword || !newPassword)
        return 0;
    if (!VgIsConnected())
        return 0; // the logon type is the last connection's
    const std::uint32_t type = VgLogonType();
    if (type > 1)
        return 0;
    if (!sFits(account) || !sFits(oldPassword) || !sFits(newPassword))
        return sRefuse(VG_ACCOUNT_TOO_LONG_TEXT);
    std::lock_guard<std::mutex> guard(sAcc.lock);
    sLoadKnown();
    sSaveKnown();
    if (type == 0)
    {
        if (!VgAccountHashedChangesAllowed())
            return sRefuse(VG_ACCOUNT_UNSAFE_TEXT);
        if (sKnown(account))
            return sRefuse(VG_ACCOUNT_DOWNGRADE_TEXT);
        VgClearAnswer(0x31);
        std::uint8_t hashOld[VG_HASH_SIZE], proof[VG_HASH_SIZE], hashNew[VG_HASH_SIZE];
        const std::uint32_t token = VgClockNow();
        sPasswordHash(oldPassword, hashOld);
        sTokenProof(token, VgServerToken(), hashOld, proof);
        sPasswordHash(newPassword, hashNew);
        VgSendChangePassword(token, VgServerToken(), proof, hashNew, account);
        sWipe(hashOld, sizeof hashOld);
        sWipe(proof, sizeof proof);
        sWipe(hashNew, sizeof hashNew);
        return 1;
    }
    VgClearAnswer(0x56);
    // This also wipes the pending pair, so it must come before SrpMakeVerifier fills it.
    sEndExchange();
    sAcc.upgrades = 0;
    sAcc.proven = false;
    sAcc.changeEnded = false;
    sAcc.changeCode = 0;
    std::snprintf(sAcc.account, sizeof sAcc.account, "%s", account);
    if (!SrpMakeVerifier(sSrp(), account, newPassword, sAcc.pendingSalt, sAcc.pendingVerifier) ||
        !SrpStartLogon(sSrp(), &sAcc.exchange, account, oldPassword))
    {
        sEndExchange();
        return sRefuse(VG_ACCOUNT_TOO_LONG_TEXT);
    }
    std::memcpy(sAcc.changeSalt, sAcc.pendingSalt, sizeof sAcc.changeSalt);
    std::memcpy(sAcc.changeVerifier, sAcc.pendingVerifier, sizeof sAcc.changeVerifier);
    sAcc.flow = FLOW_CHANGE;
    VgSendSrpChangePassword(sAcc.exchange.A, account);
    // The SRP change reports its start as 0; its end comes through the result.
    return 0;
}

int VgGetChangePasswordResult(std::uint32_t* code)
{
    switch (VgLogonType())
    {
    case 0:
        if (code)
            *code = VgChangePasswordCode();
        return VgAnswerArrived(0x31);
    case 1:
    {
        std::lock_guard<std::mutex> guard(sAcc.lock);
        sSaveKnown();
        if (code)
            *code = sAcc.changeCode;
        if (sAcc.changeEnded)
            return 1;
        if (!VgAnswerArrived(0x56))
            return 0;
        if (!sAcc.proven)
        {
            // A status that sFail has already set is kept; this one applies when 0x56 came without
            // settling the change.
            VgSetStatusIfNone(VG_STATUS_LOST);
            sEndExchange();
        }
        return 1;
    }
    default:
        return 0;
    }
}

// Logs on to a realm and waits for the answer on the caller's thread. The counter serves as the
// client's token, so successive calls use different ones, and a null password is hashed as an
// empty text. The result is null for a null realm or a failed send; otherwise it points into the
// stored answers and is not the caller's to free.
const std::uint8_t* VgRealmLogon(const char* realm, const char* password)
{
    if (!realm)
        return nullptr;
    std::uint32_t counter;
    {
        // The lock covers the counter alone. Held across VgWaitAnswer, it would block the receive
        // thread as soon as VgAccountHandle needed it.
        std::lock_guard<std::mutex> guard(sAcc.lock);
        counter = ++sAcc.realmCounter;
    }
    // The realm password is hashed as given, not lower-cased.
    std::uint8_t hash[VG_HASH_SIZE], proof[VG_HASH_SIZE];
    const char* text = password ? password : "";
    VgHash160(hash, text, static_cast<std::uint32_t>(strnlen(text, kTextMost)));
    sTokenProof(counter, VgServerToken(), hash, proof);
    VgClearAnswer(0x3E);
    const int sent = VgSendRealmLogon(counter, proof, realm);
    sWipe(hash, sizeof hash);
    sWipe(proof, sizeof proof);
    if (sent <= 0)
        return nullptr;
    VgWaitAnswer(0x3E);
    return VgGetStored(VG_STORED_REALM_LOGON).data;
}

bool VgAccountKnownSrp(const char* account)
{
    if (!account)
        return false;
    std::lock_guard<std::mutex> guard(sAcc.lock);
    sLoadKnown();
    sSaveKnown();
    return sKnown(account);
}

void VgAccountForgetSrp()
{
    std::lock_guard<std::mutex> guard(sAcc.lock);
    // Marking the list as loaded keeps it from being read again, and clearing knownChanged drops a
    // write that was still due, which would save a list again after the value is deleted.
    sAcc.knownSrp.clear();
    sAcc.knownLoaded = true;
    sAcc.knownChanged = false;
    ZRegDeleteValue(VG_ACCOUNT_PREF_KEY, VG_ACCOUNT_PREF_SRP, 0);
}

// A missing value counts as no, and so does any number but 1. No lock is taken, because
// VgCreateAccount and VgChangePassword call this while they hold sAcc.lock.
bool VgAccountHashedChangesAllowed()
{
    DWORD value = 0;
    return ZRegLoadValue(VG_ACCOUNT_PREF_KEY, VG_ACCOUNT_PREF_ALLOW_HASHED, 0, &value) && value == 1;
}

void VgAccountAllowHashedChanges(bool allow)
{
    ZRegSaveValue(VG_ACCOUNT_PREF_KEY, VG_ACCOUNT_PREF_ALLOW_HASHED, 0, allow ? 1 : 0);
}

// Both tokens come from the caller rather than from the clock and the connection, so the same
// input gives the same proof.
void VgAccountHashedProof(std::uint32_t clientToken, std::uint32_t serverToken, const char* password,
                          std::uint8_t proof[20])
{
    std::uint8_t hash[VG_HASH_SIZE];
    sPasswordHash(password, hash);
    sTokenProof(clientToken, serverToken, hash, proof);
    sWipe(hash, sizeof hash);
}

// In a logon this holds once SrpProcessChallenge has wiped the password and a. In a change the
// changeSalt and changeVerifier pair has to be wiped as well, which happens at the end of the
// exchange or after a successful upgrade.
bool VgAccountSecretsWiped()
{
    std::lock_guard<std::mutex> guard(sAcc.lock);
    auto zero = [](const void* p, std::size_t n)
    {
        const auto* b = static_cast<const std::uint8_t*>(p);
        for (std::size_t i = 0; i < n; ++i)
            if (b[i])
                return false;
        return true;
    };
    return zero(sAcc.exchange.password, sizeof sAcc.exchange.password) &&
           zero(sAcc.exchange.a, sizeof sAcc.exchange.a) && zero(sAcc.pendingSalt, sizeof sAcc.pendingSalt) &&
           zero(sAcc.pendingVerifier, sizeof sAcc.pendingVerifier) &&
           zero(sAcc.changeSalt, sizeof sAcc.changeSalt) && zero(sAcc.changeVerifier, sizeof sAcc.changeVerifier);
}
