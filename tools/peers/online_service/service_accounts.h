// The service's accounts and its side of both logon schemes: the hashed messages (0x3A, 0x3D,
// 0x31), SRP (0x52 to 0x56) and the upgrade of a hashed account to SRP (0x57, 0x58), and the
// e-mail requests. Accounts come from --accounts FILE and are written back to it on a change.
//
// The file: one account a line, "NAME FIELD=VALUE...", '#' starts a comment. Fields:
//   hash=HEX (the 20-byte password hash), salt=HEX verifier=HEX (32 bytes each, SRP),
//   email=ADDRESS; and, read only, password=PASS (sets hash) or srp-password=PASS (a salt and
//   verifier of the service's). Names are matched without case.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "online_service/srp_service.h"
#include "service_wire.h"

struct ServiceAccount
{
    std::string name; // as first given
    bool hashed = false;
    std::uint8_t hash[20] = {};
    bool srp = false;
    std::uint8_t salt[32] = {};
    std::uint8_t verifier[32] = {};
    std::string email;
};

struct ServiceAccounts
{
    std::map<std::string, ServiceAccount> byName; // upper-cased name
};

// What a connection's logon exchange holds between its messages.
struct ServiceLogonState
{
    std::string account; // upper-cased
    std::string shown;   // as the client sent it, for the journal
    bool change = false; // the exchange is a password change
    std::unique_ptr<online_service::SrpSession> srp;
    bool upgradeAsked = false; // status 5 was sent
    bool upgradeChallenged = false;
    std::uint32_t upgradeChallenge = 0;
    int upgradesAsked = 0; // for the upgrade-twice fault
    std::string loggedOn;  // the account a logon proved, as the client sent it; the realms need it
};

// False, with a line in *error, when the file cannot be read or a line is not understood.
bool ServiceLoadAccounts(const std::string& path, ServiceAccounts* accounts, std::string* error);
bool ServiceSaveAccounts(const std::string& path, const ServiceAccounts& accounts);
std::string ServiceUpper(const std::string& text);
