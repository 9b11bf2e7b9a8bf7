// The realm half of character selection: the preferred realm, the realm logon and the request
// for its characters with a cache of the answers, the rows filled from an answer, and
// characters created on the realm.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// "Preferred Realm" under "Morvex II" when the service still lists it, else the first realm
// listed (saved then); empty without realms.
std::string RealmRowsSettlePreferred(const std::vector<std::string>& realms, const char* stored);
const std::string& RealmRowsCurrent();

// One character of a list answer.
struct RealmRowEntry
{
    std::string name;
    std::vector<std::uint8_t> preview;
    std::uint32_t expiry;
};
struct RealmRowList
{
    std::uint16_t limit, total, listed;
    std::vector<RealmRowEntry> entries;
    std::size_t used; // the bytes up to the end of the last entry read
};
// Reads a list answer (id 0x19 or 0x17); false for a short one. The entries stop where the
// bytes do, and at min(listed, total).
bool RealmRowsRead(const std::uint8_t* answer, int length, RealmRowList* out);
bool RealmRowsIsRetired(const char* realm);

// In realm play, the selection's list: from the cache, or the realm's answer after a wait under
// the please-wait pop-up; false when the realm failed (its message is shown).
bool RealmRowsLoad(RealmRowList* out);
// Whether the last load failed (its message is up).
bool RealmRowsFailed();
void RealmRowsClearCache();
// A new or dropped connection: the cache and the realm connected to are forgotten.
void RealmRowsForget();
// Creates the character on the current realm; true when the realm made it.
bool RealmRowsCreate(const char* name, int charClass, std::uint32_t status);

// The realm frame with its picker button and the realm's name, on the selection screen; the
// picker pop-up (a line chosen and OK keeps it as the preferred realm and lists its characters).
void RealmRowsAddScreenRows();
void RealmRowsOpenPicker();
struct UiControlDescriptor;
void LauncherRowsRealm(UiControlDescriptor* t);

// The state the `realm` verb prints.
struct RealmRowsState
{
    int state; // 0 idle, 2 connecting, 3 waiting for the list
    std::uint32_t status;
    bool connected;
};
RealmRowsState RealmRowsGetState();
void RealmRowsRegisterPlayVerbs();
