// The service's accounts file and its side of the logon family. Every journal line of these
// messages says the scheme the request used (scheme=hashed, scheme=srp or scheme=upgrade), the
// account and what the service made of it.
#include <cctype>
#include <cstring>
#include <fstream>
#include <openssl/rand.h>
#include <sstream>

#include "online_service/srp_service.h"
#include "service_session.h"

using online_service::SrpSession;

namespace
{
constexpr std::size_t kNameMost = 255;

std::string sHexOf(const std::uint8_t* p, std::size_t n)
{
    static const char digits[] = "0123456789abcdef";
    std::string s;
    for (std::size_t i = 0; i < n; ++i)
    {
        s += digits[p[i] >> 4];
        s += digits[p[i] & 15];
    }
    return s;
}

bool sFromHex(const std::string& text, std::uint8_t* out, std::size_t n)
{
    if (text.size() != 2 * n)
        return false;
    for (std::size_t i = 0; i < n; ++i)
    {
        int v = 0;
        for (int k = 0; k < 2; ++k)
        {
            const char c = char(std::tolower(static_cast<unsigned char>(text[2 * i + std::size_t(k)])));
            const int d = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
            if (d < 0)
                return false;
            v = v * 16 + d;
        }
        out[i] = std::uint8_t(v);
    }
    return true;
}

// The hashed scheme's password hash: the password lower-cased, hashed.
void sPasswordHash(const std::string& password, std::uint8_t out[20])
{
    std::string lower = password;
    for (char& c : lower)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    online_service::VgHash(out, reinterpret_cast<const std::uint8_t*>(lower.data()), lower.size());
}

void sTokenProof(std::uint32_t first, std::uint32_t second, const std::uint8_t hash[20], std::uint8_t out[20])
{
    Bytes block;
    WirePut32(block, first);
    WirePut32(block, second);
    block.insert(block.end(), hash, hash + 20);
    online_service::VgHash(out, block.data(), block.size());
}

void sSave(ServiceContext& context)
{
    if (!context.config->accountsFile.empty())
        ServiceSaveAccounts(context.config->accountsFile, context.accounts);
}

ServiceAccount* sFind(ServiceContext& context, const std::string& name)
{
    auto it = context.accounts.byName.find(ServiceUpper(name));
    return it == context.accounts.byName.end() ? nullptr : &it->second;
}

void sAnswerStatus(ServiceSession& session, std::uint8_t id, std::uint32_t status, std::size_t size = 4)
{
    Bytes answer;
    WirePut32(answer, status);
    answer.resize(size, 0);
    WireAppendFrame(session.out, id, answer);
}

void sAfterLogon(ServiceContext& context, ServiceSession& session, const std::string& account)
{
    session.logon.loggedOn = account;
    if (context.config->emailRequest)
        WireAppendFrame(session.out, 0x59, Bytes{});
}

std::string sDetails(const char* scheme, const std::string& account, const char* result)
{
    return std::string("scheme=") + scheme + " account=" + account + " " + result;
}

bool sAccountAt(const WireFrame& frame, std::size_t at, std::string* account)
{
    return frame.size > at && WireText(frame.payload, frame.size, at, account) && !account->empty() &&
           account->size() <= kNameMost;
}

void sGiveSrp(ServiceAccount& account, const std::uint8_t salt[32], const std::uint8_t verifier[32])
{
    account.srp = true;
    std::memcpy(account.salt, salt, 32);
    std::memcpy(account.verifier, verifier, 32);
}
} // namespace

std::string ServiceUpper(const std::string& text)
{
    std::string s = text;
    for (char& c : s)
        c = char(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

bool ServiceLoadAccounts(const std::string& path, ServiceAccounts* accounts, std::string* error)
{
    std::ifstream in(path);
    if (!in)
        return true; // a file still to be made
    std::string line;
    int number = 0;
    while (std::getline(in, line))
    {
        ++number;
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        std::istringstream words(line);
        std::string name, field;
        if (!(words >> name) || name[0] == '#')
            continue;
        ServiceAccount account;
        account.name = name;
        bool ok = name.size() <= kNameMost;
        while (ok && words >> field)
        {
            const std::size_t eq = field.find('=');
            const std::string key = field.substr(0, eq),
                              value = eq == std::string::npos ? "" : field.substr(eq + 1);
            if (key == "hash")
                ok = account.hashed = sFromHex(value, account.hash, 20);
            else if (key == "salt")
                ok = sFromHex(value, account.salt, 32);
            else if (key == "verifier")
                ok = account.srp = sFromHex(value, account.verifier, 32);
            else if (key == "email")
                account.email = value;
            else if (key == "password" && !value.empty())
            {
                sPasswordHash(value, account.hash);
                account.hashed = true;
            }
            else if (key == "srp-password" && !value.empty())
            {
                ok = RAND_bytes(account.salt, 32) == 1;
                online_service::SrpVerifier(name.c_str(), value.c_str(), account.salt, account.verifier);
                account.srp = true;
            }
            else
                ok = false;
        }
        if (!ok || (!account.hashed && !account.srp))
        {
            *error = path + ":" + std::to_string(number) + ": not an account line";
            return false;
        }
        accounts->byName[ServiceUpper(name)] = account;
    }
    return true;
}

bool ServiceSaveAccounts(const std::string& path, const ServiceAccounts& accounts)
{
    const std::string temporary = path + ".new";
    {
        std::ofstream out(temporary, std::ios::trunc);
        if (!out)
            return false;
        out << "# The test service's accounts: NAME hash=HEX salt=HEX verifier=HEX email=ADDRESS\n";
        for (const auto& [key, account] : accounts.byName)
        {
            out << account.name;
            if (account.hashed)
                out << " hash=" << sHexOf(account.hash, 20);
            if (account.srp)
                out << " salt=" << sHexOf(account.salt, 32) << " verifier=" << sHexOf(account.verifier, 32);
            if (!account.email.empty())
                out << " email=" << account.email;
            out << "\n";
        }
        if (!out)
            return false;
    }
    return std::rename(temporary.c_str(), path.c_str()) == 0;
}

// 0x3A: client token, server token, proof, account; answered with a status (0 ok, 1 no such
// account, 2 wrong password).
void ServiceHashedLogon(ServiceContext& context, ServiceSession& session, const WireFrame& frame,
                        std::string* details)
{
    std::string name;
    if (frame.size < 29 || !sAccountAt(frame, 28, &name))
    {
        *details = "scheme=hashed malformed";
        return;
    }
    const ServiceAccount* account = sFind(context, name);
    std::uint8_t expected[20];
    if (account && account->hashed)
        sTokenProof(WireRead32(frame.payload), session.serverToken, account->hash, expected);
    const std::uint32_t status =
        !account           ? 1
        : !account->hashed ? 2
        : WireRead32(frame.payload + 4) != session.serverToken || std::memcmp(expected, frame.payload + 8, 20) != 0
            ? 2
            : 0;
    *details = sDetails("hashed", name, status == 0 ? "ok" : status == 1 ? "no-account" : "bad-password");
    sAnswerStatus(session, 0x3A, status);
    if (status == 0)
        sAfterLogon(context, session, name);
}

// 0x3D: the password hash and the account; answered 0 (made) or 1 (the name is taken).
void ServiceHashedCreate(ServiceContext& context, ServiceSession& session, const WireFrame& frame,
                         std::string* details)
{
    std::string name;
    if (frame.size < 21 || !sAccountAt(frame, 20, &name))
    {
        *details = "scheme=hashed malformed";
        return;
    }
    const bool taken = sFind(context, name) != nullptr;
    if (!taken)
    {
        ServiceAccount& account = context.accounts.byName[ServiceUpper(name)];
        account.name = name;
        account.hashed = true;
        std::memcpy(account.hash, frame.payload, 20);
        sSave(context);
    }
    *details = sDetails("hashed", name, taken ? "taken" : "created");
    sAnswerStatus(session, 0x3D, taken ? 1 : 0);
}

// 0x31: client token, server token, old proof, new hash, account; answered 1 (changed) or 0.
void ServiceHashedChange(ServiceContext& context, ServiceSession& session, const WireFrame& frame,
                         std::string* details)
{
    std::string name;
    if (frame.size < 49 || !sAccountAt(frame, 48, &name))
    {
        *details = "scheme=hashed malformed";
        return;
    }
    ServiceAccount* account = sFind(context, name);
    bool ok = false;
    if (account && account->hashed && WireRead32(frame.payload + 4) == session.serverToken)
    {
        std::uint8_t expected[20];
        sTokenProof(WireRead32(frame.payload), session.serverToken, account->hash, expected);
        ok = std::memcmp(expected, frame.payload + 8, 20) == 0;
    }
    if (ok)
    {
        std::memcpy(account->hash, frame.payload + 28, 20);
        account->srp = false; // the old verifier no longer matches
        sSave(context);
    }
    *details = sDetails("hashed", name, ok ? "changed" : "refused");
    sAnswerStatus(session, 0x31, ok ? 1 : 0);
}

// 0x52: salt, verifier, account; answered 0 (made) or 7 (the name is taken).
void ServiceSrpCreate(ServiceContext& context, ServiceSession& session, const WireFrame& frame,
                      std::string* details)
{
    std::string name;
    if (frame.size < 65 || !sAccountAt(frame, 64, &name))
    {
        *details = "scheme=srp malformed";
        return;
    }
    const bool taken = sFind(context, name) != nullptr;
    if (!taken)
    {
        ServiceAccount& account = context.accounts.byName[ServiceUpper(name)];
        account.name = name;
        sGiveSrp(account, frame.payload, frame.payload + 32);
        sSave(context);
    }
    *details = sDetails("srp", name, taken ? "taken" : "created");
    sAnswerStatus(session, 0x52, taken ? 7 : 0);
}

// 0x53 (logon) and 0x55 (password change): A and the account; answered with a status, the salt
// and B (68 bytes). An account with only a hashed password is asked to upgrade (status 5).
void ServiceSrpStart(ServiceContext& context, ServiceSession& session, const WireFrame& frame,
                     std::string* details)
{
    std::string name;
    if (frame.size < 33 || !sAccountAt(frame, 32, &name))
    {
        *details = "scheme=srp malformed";
        return;
    }
    ServiceLogonState& logon = session.logon;
    logon.srp.reset();
    logon.change = frame.id == 0x55;
    if (ServiceUpper(name) != logon.account)
    {
        logon.account = ServiceUpper(name);
        logon.upgradesAsked = 0;
    }
    logon.shown = name;
    logon.upgradeAsked = logon.upgradeChallenged = false;
    const ServiceAccount* account = sFind(context, name);
    const std::string& fault = context.config->logonFault;
    if (!account)
    {
        *details = sDetails("srp", name, "no-account");
        sAnswerStatus(session, frame.id, 1, 68);
        return;
    }
    if (!account->srp || (fault == "upgrade-twice" && logon.upgradesAsked > 0))
    {
        ++logon.upgradesAsked;
        logon.upgradeAsked = true;
        *details = sDetails("srp", name, "upgrade-asked");
        sAnswerStatus(session, frame.id, 5, 68);
        return;
    }
    logon.srp = std::make_unique<SrpSession>(name.c_str(), account->salt, account->verifier, frame.payload);
    if (!logon.srp->Ok())
    {
        logon.srp.reset();
        *details = sDetails("srp", name, "bad-a");
        sAnswerStatus(session, frame.id, 3, 68);
        return;
    }
    Bytes answer;
    WirePut32(answer, 0);
    answer.insert(answer.end(), account->salt, account->salt + 32);
    if (fault == "zero-b")
        answer.resize(answer.size() + 32, 0);
    else
        answer.insert(answer.end(), logon.srp->B(), logon.srp->B() + 32);
    *details = sDetails("srp", name, fault == "zero-b" ? "challenged zero-b" : "challenged");
    WireAppendFrame(session.out, frame.id, answer);
}

// 0x54: M1; 0x56: M1, the new salt and verifier. Answered with a status and M2 (24 bytes).
void ServiceSrpProof(ServiceContext& context, ServiceSession& session, const WireFrame& frame,
                     std::string* details)
{
    ServiceLogonState& logon = session.logon;
    const bool change = frame.id == 0x56;
    if (frame.size < (change ? 84u : 20u) || !logon.srp || logon.change != change)
    {
        *details = "scheme=srp unexpected";
        sAnswerStatus(session, frame.id, 3, 24);
        return;
    }
    std::uint8_t proof[20] = {};
    const bool ok = logon.srp->CheckClientProof(frame.payload, proof);
    logon.srp.reset();
    ServiceAccount* account = sFind(context, logon.account);
    if (ok && change && account)
    {
        sGiveSrp(*account, frame.payload + 20, frame.payload + 52);
        account->hashed = false; // the old hash no longer matches
        sSave(context);
    }
    if (ok && context.config->logonFault == "wrong-proof")
        proof[0] ^= 1;
    Bytes answer;
    WirePut32(answer, ok ? 0 : 2);
    if (context.config->logonFault != "short-proof")
        answer.insert(answer.end(), proof, proof + 20);
    *details = sDetails("srp", logon.shown, ok ? (change ? "changed" : "ok") : "bad-password");
    WireAppendFrame(session.out, frame.id, answer);
    if (ok && !change)
        sAfterLogon(context, session, logon.shown);
}

// 0x57: no payload; after a status 5, answered 0 and a challenge word.
void ServiceUpgradeStart(ServiceContext& context, ServiceSession& session, const WireFrame&, std::string* details)
{
    ServiceLogonState& logon = session.logon;
    if (!logon.upgradeAsked)
    {
        *details = "scheme=upgrade unexpected";
        sAnswerStatus(session, 0x57, 1, 8);
        return;
    }
    logon.upgradeChallenged = true;
    logon.upgradeChallenge = ServiceRandom(context);
    Bytes answer;
    WirePut32(answer, 0);
    WirePut32(answer, logon.upgradeChallenge);
    *details = sDetails("upgrade", logon.shown, "challenged");
    WireAppendFrame(session.out, 0x57, answer);
}

// 0x58: client token, the hashed proof over the challenge, the new salt and verifier; answered
// 0 (upgraded) or 2 (wrong password).
void ServiceUpgradeProof(ServiceContext& context, ServiceSession& session, const WireFrame& frame,
                         std::string* details)
{
    ServiceLogonState& logon = session.logon;
    ServiceAccount* account = sFind(context, logon.account);
    if (frame.size < 88 || !logon.upgradeChallenged || !account)
    {
        *details = "scheme=upgrade unexpected";
        sAnswerStatus(session, 0x58, 3);
        return;
    }
    logon.upgradeAsked = logon.upgradeChallenged = false;
    std::uint8_t expected[20];
    bool ok = false;
    if (account->hashed)
    {
        sTokenProof(WireRead32(frame.payload), logon.upgradeChallenge, account->hash, expected);
        ok = std::memcmp(expected, frame.payload + 4, 20) == 0;
    }
    if (ok)
    {
        sGiveSrp(*account, frame.payload + 24, frame.payload + 56);
        sSave(context);
    }
    *details = sDetails("upgrade", logon.shown, ok ? "upgraded" : "bad-password");
    sAnswerStatus(session, 0x58, ok ? 0 : 2);
}

// 0x59 (the address of the logged-on account), 0x5A (account, address), 0x5B (account, old, new).
void ServiceEmail(ServiceContext& context, ServiceSession& session, const WireFrame& frame, std::string* details)
{
    std::string first, second, third;
    const bool a = WireText(frame.payload, frame.size, 0, &first);
    const bool b = a && WireText(frame.payload, frame.size, first.size() + 1, &second);
    const bool c = b && WireText(frame.payload, frame.size, first.size() + second.size() + 2, &third);
    std::string account = session.logon.account, address = first;
    if (frame.id == 0x5A && b)
        account = first, address = second;
    else if (frame.id == 0x5B && c)
        account = first, address = third;
    else if (frame.id != 0x59 || !a)
    {
        *details = "malformed";
        return;
    }
    ServiceAccount* known = sFind(context, account);
    if (known)
    {
        known->email = address;
        sSave(context);
    }
    *details = "account=" + account + " email=" + address + (known ? " kept" : " no-account");
}
