// The realm list (0x40) and the realm logon (0x3E). A logon to a listed realm is answered with
// the connect parameters its realm server checks at startup: the 20 bytes at +52 are the SHA-1
// of the 16 bytes at +0 followed by the account name at +72.
#include <arpa/inet.h>
#include <cstring>
#include <openssl/sha.h>

#include "online_service/srp_service.h"
#include "service_session.h"

namespace
{
// The codes of a refused realm logon, in the second word of its 8-byte answer.
constexpr std::uint32_t kRealmUnknown = 0x80000001u;
constexpr std::uint32_t kRealmBadProof = 0x80000002u;
constexpr std::uint32_t kRealmNotLoggedOn = 0x80000003u;
constexpr std::size_t kRealmNameMost = 255;

const OnlineRealmEntry* sFindRealm(const OnlineServiceConfig& config, const std::string& name)
{
    for (const OnlineRealmEntry& realm : config.realms)
        if (ServiceUpper(realm.name) == ServiceUpper(name))
            return &realm;
    return nullptr;
}

void sRefuse(ServiceSession& session, std::uint32_t counter, std::uint32_t code)
{
    Bytes answer;
    WirePut32(answer, counter);
    WirePut32(answer, code);
    WireAppendFrame(session.out, 0x3E, answer);
}
} // namespace

// 0x40, empty: a word the client skips, the count, then per realm a word, its name and its
// description.
void ServiceRealmList(ServiceContext& context, ServiceSession& session, const WireFrame&, std::string* details)
{
    Bytes answer;
    WirePut32(answer, 0);
    WirePut32(answer, std::uint32_t(context.config->realms.size()));
    for (const OnlineRealmEntry& realm : context.config->realms)
    {
        WirePut32(answer, 0);
        WirePutText(answer, realm.name);
        WirePutText(answer, "test realm");
    }
    *details = "realms=" + std::to_string(context.config->realms.size());
    WireAppendFrame(session.out, 0x40, answer);
}

// 0x3E: counter, proof over the counter, the server token and the realm password's hash, the
// realm's name.
void ServiceRealmLogon(ServiceContext& context, ServiceSession& session, const WireFrame& frame,
                       std::string* details)
{
    std::string name;
    if (frame.size < 25 || !WireText(frame.payload, frame.size, 24, &name) || name.size() > kRealmNameMost)
    {
        *details = "malformed";
        return;
    }
    const std::uint32_t counter = WireRead32(frame.payload);
    const std::string& password = context.config->realmPassword;
    std::uint8_t hash[20], expected[20];
    online_service::VgHash(hash, reinterpret_cast<const std::uint8_t*>(password.data()), password.size());
    Bytes block;
    WirePut32(block, counter);
    WirePut32(block, session.serverToken);
    block.insert(block.end(), hash, hash + 20);
    online_service::VgHash(expected, block.data(), block.size());

    const OnlineRealmEntry* realm = sFindRealm(*context.config, name);
    const std::string& account = session.logon.loggedOn;
    in_addr address{};
    if (account.empty())
    {
        *details = "realm=" + name + " not-logged-on";
        sRefuse(session, counter, kRealmNotLoggedOn);
        return;
    }
    if (!realm || inet_pton(AF_INET, realm->host.c_str(), &address) != 1)
    {
        *details = "realm=" + name + " account=" + account + " unknown-realm";
        sRefuse(session, counter, kRealmUnknown);
        return;
    }
    if (std::memcmp(expected, frame.payload + 4, 20) != 0)
    {
        *details = "realm=" + name + " account=" + account + " bad-proof";
        sRefuse(session, counter, kRealmBadProof);
        return;
    }
    Bytes p(72, 0);
    for (int i = 0; i < 4; ++i)
    {
        const std::uint32_t word = ServiceRandom(context);
        std::memcpy(p.data() + 4 * i, &word, 4); // echoed whole, so their order is the realm's affair
    }
    std::memcpy(p.data() + 16, &address.s_addr, 4);
    // The port goes out in network order; the client turns it into a host word.
    p[20] = std::uint8_t(realm->port >> 8);
    p[21] = std::uint8_t(realm->port);
    for (std::size_t i = 24; i < 52; ++i)
        p[i] = std::uint8_t(i);
    std::string seed(reinterpret_cast<const char*>(p.data()), 16);
    seed += account;
    SHA1(reinterpret_cast<const unsigned char*>(seed.data()), seed.size(), p.data() + 52);
    WirePutText(p, account);
    *details = "realm=" + realm->name + " account=" + account + " ok";
    WireAppendFrame(session.out, 0x3E, p);
}
