// Account logon, creation and password change over the online connection, in the two schemes the
// service picks by its logon type: 0 hashed (0x3A, 0x3D, 0x31), 1 SRP (0x52 to 0x58), with the
// upgrade of an account that has only a hashed password. The table of operations reaches these;
// the answers arrive on the receive thread through the account handler.
#pragma once

#include <cstdint>

// The refusals' messages, shown through status 27 (the status with a text).
inline constexpr const char* VG_ACCOUNT_UNSAFE_TEXT =
    "The service does not allow this safely: it would send the password's hash, which is all a logon needs.";
inline constexpr const char* VG_ACCOUNT_DOWNGRADE_TEXT =
    "This account has logged on with the secure scheme before; the service now asks for the older one. "
    "Not sent.";
inline constexpr const char* VG_ACCOUNT_TOO_LONG_TEXT =
    "Account names and passwords must be shorter than 32 characters.";

// Preferences under "Configuration": the accounts SRP has worked for (upper-cased names, one per
// line), and the switch that allows creation and password change under the hashed scheme.
inline constexpr const char* VG_ACCOUNT_PREF_KEY = "Configuration";
inline constexpr const char* VG_ACCOUNT_PREF_SRP = "Online SRP Accounts";
inline constexpr const char* VG_ACCOUNT_PREF_ALLOW_HASHED = "Online Allow Hashed Account Changes";

int VgLogon(const char* account, const char* password);
int VgGetLogonResult();
int VgCreateAccount(const char* account, const char* password);
int VgGetCreateAccountResult(std::uint32_t* code);
int VgChangePassword(const char* account, const char* oldPassword, const char* newPassword);
int VgGetChangePasswordResult(std::uint32_t* code);
const std::uint8_t* VgRealmLogon(const char* realm, const char* password);

// Installs the handler of 0x52 to 0x58 (the table of operations does it).
void VgAccountInstall();
// The answers of 0x52 to 0x58, on the receive thread.
void VgAccountHandle(int id, const std::uint8_t* payload, int length);

// Whether SRP has worked for the account (a logon, a creation or a password change).
bool VgAccountKnownSrp(const char* account);
// Forgets every account SRP worked for (tests; a player who moved to another service).
void VgAccountForgetSrp();
// The hashed scheme for creation and password change: off unless the preference says 1.
bool VgAccountHashedChangesAllowed();
void VgAccountAllowHashedChanges(bool allow);

// Internal, open to the tests: the hashed logon proof of a password for two tokens.
void VgAccountHashedProof(std::uint32_t clientToken, std::uint32_t serverToken, const char* password,
                          std::uint8_t proof[20]);
// Whether the exchange record, the pending verifier and the kept passwords are all zero.
bool VgAccountSecretsWiped();
