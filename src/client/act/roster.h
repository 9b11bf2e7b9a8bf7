// The client's list of the game's players as the server describes them (name, class, level,
// party, relations, position, life, portal ids, linked ids), kept in the party screen's
// order, and the list of the game's pets (summons, hirelings) with their owners.
#pragma once

#include <cstdint>

inline constexpr std::uint16_t ROSTER_NO_PARTY = 65535;
inline constexpr std::uint32_t ROSTER_NO_ID = 0xFFFFFFFFu;
// Links of players the roster has not seen yet are held for at most this many players.
inline constexpr int ROSTER_PENDING_MAX = 64;

struct RosterRelation
{
    std::uint32_t other = 0, flags = 0;
    RosterRelation* next = nullptr;
};
struct RosterRelations
{
    RosterRelation* head = nullptr;
};
struct RosterLink
{
    std::uint32_t id = 0;
    RosterLink* next = nullptr;
};

struct RosterEntry
{
    char name[16] = {};
    std::uint32_t unitId = 0;
    std::uint32_t life = 0;
    std::int32_t value = 0;
    std::uint32_t classId = 0;
    std::uint16_t level = 0;
    std::uint16_t partyId = ROSTER_NO_PARTY;
    std::uint32_t levelId = 0;
    std::uint32_t x = 0, y = 0;
    std::uint32_t partyState = 0;
    RosterRelations* relations = nullptr;
    RosterLink* links = nullptr;
    std::uint32_t portalId = 0, twinPortalId = 0;
    std::uint16_t extra = 0;
    char tag[4] = {};
    char text[28] = {};
    char displayName[30] = {};
    RosterEntry* next = nullptr;
};

// The relation lists (one per entry): a never has a node for itself.
RosterRelations* ClientPlayerListCreate();
void ClientPlayerListFreeRelations(RosterRelations* head);
void ClientPlayerListAddRelation(std::uint32_t a, std::uint32_t b);
RosterRelation* ClientPlayerListFindRelation(std::uint32_t a, std::uint32_t b);
void ClientPlayerListChangeFlags(std::uint32_t a, std::uint32_t b, std::uint32_t mask, bool set);
std::uint32_t TestPlayerRelation(std::uint32_t a, std::uint32_t b, std::uint32_t mask);
void ClientPlayerListSetLowFlags(std::uint32_t a, std::uint32_t b, std::uint32_t value);

// Changes from the server's messages.
void RosterAddPlayer(std::uint32_t id, std::uint32_t classId, const char* name, std::uint16_t level,
                     std::uint16_t partyId, std::uint16_t ignored, std::uint16_t partyState, std::uint16_t extra,
                     const char* tag, const char* text);
void RosterRemovePlayer(std::uint32_t id);
void RosterSetValue(std::uint32_t id, std::int16_t value);
void RosterSetPlayerInfo(std::uint32_t id, std::uint16_t partyId, std::uint16_t level, std::uint16_t ignored,
                         std::uint16_t partyState);
void RosterSetLifeAndLevel(std::uint32_t id, std::uint32_t life, std::uint32_t levelId);
void RosterSetPosition(std::uint32_t id, std::uint32_t x, std::uint32_t y);
void RosterSetPartyState(std::uint32_t id, std::uint32_t state);
void RosterSetRelationFlags(std::uint32_t a, std::uint32_t b, std::uint16_t flags);
void RosterSetPartyId(std::uint32_t id, std::uint16_t partyId);
void RosterAddLink(std::uint32_t playerId, std::uint32_t linkedId);
void RosterRemoveLink(std::uint32_t playerId, std::uint32_t linkedId);
void RosterSetPortalIds(std::uint32_t owner, std::uint32_t portal, std::uint32_t twin);
void RosterSetLife(std::uint32_t id, std::uint32_t life);
void RosterClear();
// Within a party by name, or by roster value (highest first) under the game's option bit 1.
void RosterSort();

// Queries.
RosterEntry* RosterFindEntry(std::uint32_t id);
RosterEntry* RosterGetNext(RosterEntry* entry);
const char* RosterGetName(const RosterEntry* entry);
std::uint32_t RosterGetUnitId(const RosterEntry* entry);
std::uint16_t RosterGetPartyId(const RosterEntry* entry);
bool RosterIsHostile(const RosterEntry* entry);
bool RosterEntryHostileToLocal(const RosterEntry* entry);
bool RosterIsHostilePair(std::uint32_t a, std::uint32_t b);
bool RosterInSameParty(std::uint32_t a, std::uint32_t b);
bool RosterTestRelation1Pair(std::uint32_t a, std::uint32_t b);
const char* RosterGetDisplayNameById(std::uint32_t id);
const char* RosterGetPortalOwnerName(std::uint32_t objectId);
std::uint32_t RosterGetLifeById(std::uint32_t id);
int RosterCount();
int RosterPendingCount();

// A relation flag of the local player toward an entry, flipped here only (the party screen's
// commands, which also tell the server, are in client/game/roster_commands.h).
void RosterToggleRelation(RosterEntry* entry, std::uint32_t flag);
// The local player out of its party, here only.
void RosterLocalLeaveParty();
// The party screen's rows follow the roster.
void RosterSetRebuildHook(void (*rebuild)());

// Message handlers.
void SCmdRosterAddPlayer(const std::uint8_t* m, int length);
void SCmdRosterRemovePlayer(const std::uint8_t* m, int length);
void SCmdRosterValue(const std::uint8_t* m, int length);
void SCmdRosterPlayerInfo(const std::uint8_t* m, int length);
void SCmdPartyMemberUpdate(const std::uint8_t* m, int length);
void SCmdPlayerPartyState(const std::uint8_t* m, int length);
void SCmdPlayerRelation(const std::uint8_t* m, int length);
void SCmdAssignPlayerToParty(const std::uint8_t* m, int length);
void SCmdRosterLink(const std::uint8_t* m, int length);
void SCmdPartyMemberPosition(const std::uint8_t* m, int length);
void SCmdPetInfo(const std::uint8_t* m, int length);
void SCmdAddPet(const std::uint8_t* m, int length);

// Pets.
struct RosterPet
{
    std::uint32_t classId = 0, petType = 0, petId = 0, ownerId = 0;
    std::uint32_t levelId = 0;
    std::uint32_t life = 100;
    std::uint32_t dead = 0;
    std::uint32_t data[3] = {};
    std::int32_t palette = 1, basePalette = 1;
    RosterPet* next = nullptr;
};
inline constexpr std::uint32_t PET_TYPE_HIRELING = 7;
void RosterPetsAddOrUpdate(std::uint32_t petId, std::uint32_t ownerId, std::uint32_t petType,
                           std::uint32_t classId);
void RosterPetsRemove(std::uint32_t petId);
void RosterPetsAddPet(std::uint32_t petId, std::uint32_t ownerId, std::uint32_t petType, std::uint32_t classId,
                      const std::uint32_t data[3]);
void RosterPetsSetLifeAndLevel(std::uint32_t petId, std::uint32_t life, std::uint32_t levelId);
void RosterPetsClear();
RosterPet* RosterPetsFind(std::uint32_t petId);
std::uint32_t RosterPetsGetOwnerId(std::uint32_t petId);
std::uint32_t RosterPetsGetLife(std::uint32_t petId);
int RosterPetsCountOfType(std::uint32_t ownerId, std::uint32_t petType);
bool RosterPetsHasPets(std::uint32_t ownerId);
std::uint32_t RosterPetsFindPet(std::uint32_t ownerId, std::uint32_t petType, bool includeDead);
int RosterPetsGetAutomapKind(std::uint32_t petId);
bool RosterPetsIsHostileTo(std::uint32_t a, std::uint32_t petId, bool aIsMonster);
bool RosterPetsOwnerHostileToLocal(std::uint32_t petId);
void RosterPetsRefreshType4Palettes();
void RosterPetsRefreshOwnerPalettes(std::uint32_t ownerId);
int RosterPetsCount();
