// Names, tags and texts come from the server as strings it promises to end: every copy here
// stops at the message's end and at its field, and stays terminated.
#include "client/act/roster.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include "client/looks/unit_gfx_info.h"
#include "client/act/game_act.h"
#include "client/units/unit_data.h"
#include "client/units/monster.h"
#include "client/units/unit_store.h"
#include "model/stats/stat_ids.h"
#include "platform/byte_order.h"
#include "proto/game_flow_fields.h"
#include "proto/pet_trade_fields.h"
#include "proto/social_fields.h"
#include "tables/general_tables.h"

namespace
{
// Holds the game's players and pets in linked lists that one file-level state owns. The SCmd
// handlers decode a message and pass its fields to the Roster functions, which look up the record,
// change it and, where the order or the rows depend on it, sort the list and call the rebuild
// hook. Links that arrive before their player wait in a second list until RosterAddPlayer takes
// the entry over. Relations belong to the entry of the player who holds them, so a's flags toward
// b and b's toward a are separate values, and the order of arguments matters in each test.
struct RosterState
{
    RosterEntry* head = nullptr;
    // Entries made by RosterAddLink for ids without a player yet. RosterFindEntry does not look
    // here, so the setters and queries built on it cannot reach them.
    RosterEntry* pending = nullptr;
    // Must match the length of the pending list: it is raised and lowered with each insertion and
    // removal, and the limit is tested against it.
    int pendingCount = 0;
    RosterPet* pets = nullptr;
} sRoster;


// Without a player unit this gives ROSTER_NO_ID, which RosterFindEntry refuses, so a lookup by the
// local id then simply finds nothing.
std::uint32_t sLocalId()
{
    const CUnit* p = GetPlayerUnit();
    return p ? p->id : ROSTER_NO_ID;
}

// A null source gives an empty field. The size must be at least 1, since the terminator is written
// even when nothing is copied; a field of 4 keeps "ABC" of "ABCDE".
void sCopy(char* out, std::size_t size, const char* in)
{
    std::size_t n = 0;
    while (in && n + 1 < size && in[n])
    {
        out[n] = in[n];
        ++n;
    }
    out[n] = 0;
}

// Copies a string the message ends with 0 into a field, never past the message's end.
const std::uint8_t* sCopyBounded(char* out, std::size_t size, const std::uint8_t* at, const std::uint8_t* end)
{
    std::size_t n = 0;
    while (at < end && *at)
    {
        // Characters beyond the field are dropped but still walked over, so that the returned
        // position is the start of the next string and not the rest of this one.
        if (n + 1 < size)
            out[n++] = static_cast<char>(*at);
        ++at;
    }
    out[n] = 0;
    // Without a terminator the result is end, and a following copy from there reads nothing and
    // leaves its field empty.
    return at < end ? at + 1 : end;
}

void sFreeLinks(RosterLink* l)
{
    while (l)
    {
        RosterLink* next = l->next;
        delete l;
        l = next;
    }
}

// The entry must already be out of its list; its relations and links are owned by it and go with
// it.
void sFreeEntry(RosterEntry* e)
{
    ClientPlayerListFreeRelations(e->relations);
    sFreeLinks(e->links);
    delete e;
}

bool sHasLink(const RosterEntry* e, std::uint32_t id)
{
    for (const RosterLink* l = e->links; l; l = l->next)
        if (l->id == id)
            return true;
    return false;
}

void (*sRebuildHook)() = nullptr;

// Called once the list is linked again, so the hook may walk the roster.
void sRebuild()
{
    if (sRebuildHook)
        sRebuildHook();
}

void sFill(RosterEntry* e, std::uint32_t id, std::uint32_t cls, const char* name, std::uint16_t level,
           std::uint16_t party, std::uint16_t state, std::uint16_t extra, const char* tag, const char* text)
{
    sCopy(e->name, sizeof e->name, name);
    e->unitId = id;
    e->classId = cls;
    e->level = level;
    e->partyId = party;
    e->partyState = state;
    e->extra = extra;
    sCopy(e->tag, sizeof e->tag, tag);
    sCopy(e->text, sizeof e->text, text);
    // The longest case is 15 name characters, 3 tag characters and the 3 of " {}", 21 in all,
    // which fits the 30 of displayName with its terminator.
    if (e->tag[0])
        std::snprintf(e->displayName, sizeof e->displayName, "%s {%s}", e->name, e->tag);
    else
        sCopy(e->displayName, sizeof e->displayName, e->name);
}

RosterPet* sPetRemoveEntry(std::uint32_t petId, bool onlyHireling)
{
    // Walks the address of the pointer that leads to each pet, so the first one is unlinked in the
    // same way as a later one.
    for (RosterPet** at = &sRoster.pets; *at; at = &(*at)->next)
        if ((*at)->petId == petId && (!onlyHireling || (*at)->petType == PET_TYPE_HIRELING))
        {
            RosterPet* p = *at;
            *at = p->next;
            delete p;
            return nullptr;
        }
    return nullptr;
}

bool sPetHostileToLocal(const RosterPet* p)
{
    const std::uint32_t local = sLocalId();
    // A pet without a record, or a client without a player, counts as hostile.
    if (!p || local == ROSTER_NO_ID)
        return true;
    // Reads the owner's flags toward the local player, not the local player's toward the owner.
    return TestPlayerRelation(p->ownerId, local, 8) != 0;
}
} // namespace

// ---- relations
RosterRelations* ClientPlayerListCreate() { return new RosterRelations; }

void ClientPlayerListFreeRelations(RosterRelations* head)
{
    if (!head)
        return;
    for (RosterRelation* r = head->head; r;)
    {
        RosterRelation* next = r->next;
        delete r;
        r = next;
    }
    delete head;
}

// The holder a must be in the roster. A pair that already has a node keeps its flags; a new node
// starts with none.
void ClientPlayerListAddRelation(std::uint32_t a, std::uint32_t b)
{
    RosterEntry* e = RosterFindEntry(a);
    if (!e || a == b || ClientPlayerListFindRelation(a, b))
        return;
    if (!e->relations)
        e->relations = ClientPlayerListCreate();
    e->relations->head = new RosterRelation{b, 0, e->relations->head};
}

RosterRelation* ClientPlayerListFindRelation(std::uint32_t a, std::uint32_t b)
{
    RosterEntry* e = a == b ? nullptr : RosterFindEntry(a);
    if (!e || !e->relations)
        return nullptr;
    for (RosterRelation* r = e->relations->head; r; r = r->next)
        if (r->other == b)
            return r;
    return nullptr;
}

// Does nothing when the pair has no node, so a caller that wants a flag set must add the relation
// first.
void ClientPlayerListChangeFlags(std::uint32_t a, std::uint32_t b, std::uint32_t mask, bool set)
{
    if (RosterRelation* r = ClientPlayerListFindRelation(a, b))
        r->flags = set ? (r->flags | mask) : (r->flags & ~mask);
}

std::uint32_t TestPlayerRelation(std::uint32_t a, std::uint32_t b, std::uint32_t mask)
{
    const RosterRelation* r = ClientPlayerListFindRelation(a, b);
    return r ? (r->flags & mask) : 0;
}

void ClientPlayerListSetLowFlags(std::uint32_t a, std::uint32_t b, std::uint32_t value)
{
    // The upper 16 bits stay as they are: 0x00050008 with a value of 1 becomes 0x00050001.
    if (RosterRelation* r = ClientPlayerListFindRelation(a, b))
        r->flags = (r->flags & 0xFFFF0000u) | (value & 0xFFFFu);
}

// ---- order

void RosterSort()
{
    // Groups by party, each holding its entries in the reverse of their roster order.
    std::vector<std::pair<std::uint16_t, std::vector<RosterEntry*>>> groups;
    // Collects pointers to the entries without touching their links; the list stays whole until
    // the new order is complete. Entries C, A, B of one party are gathered as B, A, C.
    for (RosterEntry* e = sRoster.head; e; e = e->next)
    {
        auto g = std::find_if(groups.begin(), groups.end(), [&](const auto& x) { return x.first == e->partyId; });
        if (g == groups.end())
            groups.push_back({e->partyId, {e}});
        else
            g->second.insert(g->second.begin(), e);
    }
    const bool byValue = GameOptionsTestBit1();
    for (auto& g : groups)
    {
        auto& v = g.second;
        // Insertion, after every equal key.
        for (std::size_t i = 1; i < v.size(); ++i)
        {
            RosterEntry* x = v[i];
            std::size_t j = i;
            // The comparison is strict, so x stops behind an equal key. By value 3, 7, 5 becomes
            // 7, 3, 5 and then 7, 5, 3. Names compare by character code, which puts "B" before
            // "a".
            while (j > 0 && (byValue ? v[j - 1]->value < x->value
                                     : std::strncmp(v[j - 1]->name, x->name, sizeof x->name) > 0))
            {
                v[j] = v[j - 1];
                --j;
            }
            v[j] = x;
        }
    }
    // Parties go by rising id. ROSTER_NO_PARTY is the largest 16-bit number, so players without a
    // party come last.
    std::stable_sort(groups.begin(), groups.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    const std::uint32_t local = sLocalId();
    RosterEntry* mine = local != ROSTER_NO_ID ? RosterFindEntry(local) : nullptr;
    // The local player leads its own party, and that party leads the list.
    if (mine && mine->partyId < ROSTER_NO_PARTY)
    {
        auto g =
            std::find_if(groups.begin(), groups.end(), [&](const auto& x) { return x.first == mine->partyId; });
        if (g != groups.end())
        {
            auto& v = g->second;
            v.erase(std::find(v.begin(), v.end(), mine));
            v.insert(v.begin(), mine);
            // Brings the one group to the front and keeps the others in order: parties 2, 5, 9
            // with the local player in 5 become 5, 2, 9.
            std::rotate(groups.begin(), g, g + 1);
        }
    }
    std::vector<RosterEntry*> all;
    for (auto& g : groups)
        all.insert(all.end(), g.second.begin(), g.second.end());
    // A local player without a party goes to the top alone; the others without one stay at the
    // end. This works on the flat list because moving the whole group would bring them along.
    if (mine && mine->partyId >= ROSTER_NO_PARTY)
    {
        all.erase(std::find(all.begin(), all.end(), mine));
        all.insert(all.begin(), mine);
    }
    sRoster.head = nullptr;
    // Pushing to the front from last to first gives the order of the vector. The entries are
    // relinked, not copied, so pointers to them stay valid through a sort.
    for (auto it = all.rbegin(); it != all.rend(); ++it)
    {
        (*it)->next = sRoster.head;
        sRoster.head = *it;
    }
    sRebuild();
}

// ---- changes
void RosterAddPlayer(std::uint32_t id, std::uint32_t cls, const char* name, std::uint16_t level,
                     std::uint16_t party, std::uint16_t, std::uint16_t state, std::uint16_t extra, const char* tag,
                     const char* text)
{
    if (id == ROSTER_NO_ID)
        return;
    RosterEntry* e = nullptr;
    // A match by name lets a player who comes back under another id take over the old entry, with
    // its relations and links. Linked ids are not compared here.
    for (RosterEntry* r = sRoster.head; r && !e; r = r->next)
        if (r->unitId == id || (name && std::strncmp(r->name, name, sizeof r->name) == 0))
            e = r;
    if (!e)
    {
        // The waiting entry is moved, not copied, so links received before the player are kept. It
        // has to leave the pending list before its next pointer is used for the roster.
        for (RosterEntry** at = &sRoster.pending; *at; at = &(*at)->next)
            if ((*at)->unitId == id)
            {
                e = *at;
                *at = e->next;
                --sRoster.pendingCount;
                break;
            }
        if (!e)
            e = new RosterEntry;
        ClientPlayerListFreeRelations(e->relations);
        e->relations = ClientPlayerListCreate();
        e->next = sRoster.head;
        sRoster.head = e;
    }
    // Must come before the sort, which orders by the party and name set here.
    sFill(e, id, cls, name, level, party, state, extra, tag, text);
    RosterSort();
    sRebuild();
}

void RosterRemovePlayer(std::uint32_t id)
{
    if (id == ROSTER_NO_ID)
        return;
    // Compares the entry's own id only, so a linked id does not remove the player it leads to.
    for (RosterEntry** at = &sRoster.head; *at; at = &(*at)->next)
        if ((*at)->unitId == id)
        {
            RosterEntry* e = *at;
            *at = e->next;
            sFreeEntry(e);
            break;
        }
    RosterSort();
    sRebuild();
}

void RosterSetValue(std::uint32_t id, std::int16_t value)
{
    if (RosterEntry* e = RosterFindEntry(id))
    {
        e->value = value;
        // The value is the sort key within a party when the option bit is set, so a change can
        // move the entry.
        RosterSort();
    }
}

void RosterSetPlayerInfo(std::uint32_t id, std::uint16_t party, std::uint16_t level, std::uint16_t,
                         std::uint16_t state)
{
    RosterEntry* e = RosterFindEntry(id);
    // RosterFindEntry also finds a player by a linked id; such a match is refused here, so party
    // and level change only under the player's own id.
    if (!e || e->unitId != id)
        return;
    e->partyId = party;
    e->level = level;
    e->partyState = state;
    // Has to follow the new party id: members of one party are not hostile to each other, so the
    // palette of a type 4 pet can change with its owner's party.
    RosterPetsRefreshType4Palettes();
    RosterSort();
}

void RosterSetLifeAndLevel(std::uint32_t id, std::uint32_t life, std::uint32_t levelId)
{
    if (RosterEntry* e = RosterFindEntry(id))
    {
        e->life = life;
        e->levelId = levelId;
        // Neither field is a sort key, but the sort ends in the rebuild hook, which lets the rows
        // follow the new life and level.
        RosterSort();
    }
}

void RosterSetPosition(std::uint32_t id, std::uint32_t x, std::uint32_t y)
{
    if (RosterEntry* e = RosterFindEntry(id))
        e->x = x, e->y = y;
}

void RosterSetPartyState(std::uint32_t id, std::uint32_t state)
{
    // Neither sorts nor calls the rebuild hook, as RosterSetPosition does not either.
    if (RosterEntry* e = RosterFindEntry(id))
        e->partyState = state;
}

void RosterSetRelationFlags(std::uint32_t a, std::uint32_t b, std::uint16_t flags)
{
    if (!RosterFindEntry(a))
        return;
    // The node has to exist before the flags are written, since ClientPlayerListSetLowFlags
    // ignores a pair without one.
    ClientPlayerListAddRelation(a, b);
    ClientPlayerListSetLowFlags(a, b, flags);
    // The palettes refreshed here depend on the owner's flags toward the local player, so a
    // relation toward anyone else leaves them alone.
    if (b == sLocalId())
        RosterPetsRefreshOwnerPalettes(a);
    sRebuild();
}

void RosterSetPartyId(std::uint32_t id, std::uint16_t party)
{
    if (RosterEntry* e = RosterFindEntry(id))
    {
        e->partyId = party;
        RosterSort();
    }
}

void RosterAddLink(std::uint32_t playerId, std::uint32_t linkedId)
{
    RosterEntry* e = RosterFindEntry(playerId);
    // The player may not be announced yet, so the links already waiting under its id are searched
    // too.
    if (!e)
        for (RosterEntry* p = sRoster.pending; p && !e; p = p->next)
            if (p->unitId == playerId)
                e = p;
    if (!e)
    {
        // A host cannot grow the pending list without end.
        if (sRoster.pendingCount >= ROSTER_PENDING_MAX)
            return;
        e = new RosterEntry;
        e->unitId = playerId;
        e->next = sRoster.pending;
        sRoster.pending = e;
        ++sRoster.pendingCount;
    }
    // A repeated link is dropped, so one removal is enough to take it out.
    if (!sHasLink(e, linkedId))
        e->links = new RosterLink{linkedId, e->links};
}

void RosterRemoveLink(std::uint32_t playerId, std::uint32_t linkedId)
{
    RosterEntry* e = RosterFindEntry(playerId);
    if (!e)
        return;
    for (RosterLink** at = &e->links; *at; at = &(*at)->next)
        if ((*at)->id == linkedId)
        {
            RosterLink* l = *at;
            *at = l->next;
            delete l;
            return;
        }
}

void RosterSetPortalIds(std::uint32_t owner, std::uint32_t portal, std::uint32_t twin)
{
    if (RosterEntry* e = RosterFindEntry(owner))
        e->portalId = portal, e->twinPortalId = twin;
}

void RosterSetLife(std::uint32_t id, std::uint32_t life)
{
    // Keeps the low byte only: 0x164 is stored as 0x64, which is 100.
    if (RosterEntry* e = RosterFindEntry(id))
        e->life = life & 0xFF;
}

void RosterClear()
{
    // Waiting entries own links as well, so both lists are freed alike. The rebuild hook stays set
    // but is not called.
    for (RosterEntry** list : {&sRoster.head, &sRoster.pending})
        while (*list)
        {
            RosterEntry* e = *list;
            *list = e->next;
            sFreeEntry(e);
        }
    sRoster.pendingCount = 0;
    RosterPetsClear();
}

// ---- queries
RosterEntry* RosterFindEntry(std::uint32_t id)
{
    if (id == ROSTER_NO_ID)
        return nullptr;
    // An entry answers to its own id and to each id linked to it, so most setters and queries
    // accept either. The first match in roster order wins.
    for (RosterEntry* e = sRoster.head; e; e = e->next)
        if (e->unitId == id || sHasLink(e, id))
            return e;
    return nullptr;
}

// Null gives the first entry and the last entry gives null, so a walk begins with null and ends
// when null comes back.
RosterEntry* RosterGetNext(RosterEntry* entry) { return entry ? entry->next : sRoster.head; }
const char* RosterGetName(const RosterEntry* e) { return e ? e->displayName : ""; }
std::uint32_t RosterGetUnitId(const RosterEntry* e) { return e ? e->unitId : ROSTER_NO_ID; }

std::uint16_t RosterGetPartyId(const RosterEntry* entry)
{
    if (!entry || entry->partyId >= ROSTER_NO_PARTY)
        return ROSTER_NO_PARTY;
    int n = 0;
    // A party counts once two roster entries share it. With parties 3, 3 and 5, the player in 5 is
    // reported as having none.
    for (const RosterEntry* e = sRoster.head; e; e = e->next)
        n += e->partyId == entry->partyId ? 1 : 0;
    return n >= 2 ? entry->partyId : ROSTER_NO_PARTY;
}

// The local player's flags toward the entry; RosterEntryHostileToLocal reads the other direction,
// and the two can differ.
bool RosterIsHostile(const RosterEntry* e) { return e && TestPlayerRelation(sLocalId(), e->unitId, 8) != 0; }
bool RosterEntryHostileToLocal(const RosterEntry* e)
{
    return e && TestPlayerRelation(e->unitId, sLocalId(), 8) != 0;
}

bool RosterIsHostilePair(std::uint32_t a, std::uint32_t b)
{
    const RosterEntry* ea = RosterFindEntry(a);
    const RosterEntry* eb = RosterFindEntry(b);
    // A player the roster does not know is taken as hostile.
    if (!ea || !eb)
        return true;
    // A shared party outweighs the hostile flag. The stored party ids are compared, without the
    // two-member rule of RosterGetPartyId.
    if (ea->partyId < ROSTER_NO_PARTY && ea->partyId == eb->partyId)
        return false;
    return TestPlayerRelation(a, b, 8) != 0;
}

bool RosterInSameParty(std::uint32_t a, std::uint32_t b)
{
    const RosterEntry* ea = RosterFindEntry(a);
    const RosterEntry* eb = RosterFindEntry(b);
    return ea && eb && ea->partyId < ROSTER_NO_PARTY && ea->partyId == eb->partyId;
}

bool RosterTestRelation1Pair(std::uint32_t a, std::uint32_t b)
{
    const RosterEntry* eb = RosterFindEntry(b);
    if (!eb)
        return false;
    // True for b itself, or when b holds flag 1 toward a; what a holds toward b plays no part.
    return eb->unitId == a || TestPlayerRelation(b, a, 1) != 0;
}

const char* RosterGetDisplayNameById(std::uint32_t id)
{
    const RosterEntry* e = RosterFindEntry(id);
    // An unknown id gives null, unlike RosterGetName, so the caller has to check before using the
    // text.
    return e ? e->displayName : nullptr;
}

const char* RosterGetPortalOwnerName(std::uint32_t objectId)
{
    for (const RosterEntry* e = sRoster.head; e; e = e->next)
        if (e->portalId == objectId || e->twinPortalId == objectId)
            return e->displayName;
    return nullptr;
}

std::uint32_t RosterGetLifeById(std::uint32_t id)
{
    const RosterEntry* e = RosterFindEntry(id);
    return e ? e->life : 0;
}

int RosterCount()
{
    int n = 0;
    for (const RosterEntry* e = sRoster.head; e; e = e->next)
        ++n;
    return n;
}
int RosterPendingCount() { return sRoster.pendingCount; }

// ---- party screen
void RosterToggleRelation(RosterEntry* entry, std::uint32_t flag)
{
    const std::uint32_t l = sLocalId();
    if (!entry || l == ROSTER_NO_ID)
        return;
    ClientPlayerListAddRelation(l, entry->unitId);
    // The present state decides the change, so a second call undoes the first: flags 1 with flag 8
    // become 9, then 1 again.
    ClientPlayerListChangeFlags(l, entry->unitId, flag, TestPlayerRelation(l, entry->unitId, flag) == 0);
}

void RosterLocalLeaveParty()
{
    RosterEntry* mine = RosterFindEntry(sLocalId());
    if (!mine)
        return;
    mine->partyId = ROSTER_NO_PARTY;
    mine->partyState = 1;
    // With its party gone, the sort places the local player alone at the top and calls the rebuild
    // hook.
    RosterSort();
}

void RosterSetRebuildHook(void (*rebuild)()) { sRebuildHook = rebuild; }

// ---- handlers
void SCmdRosterAddPlayer(const std::uint8_t* m, int length)
{
    ProtoRosterAddPlayerHead h;
    if (!ProtoDecode(m, length, h))
        return;
    const std::uint8_t* end = m + length;
    char name[16] = {}, tag[4] = {}, text[28] = {};
    // The name is a field of fixed size in the decoded head, so its copy is bounded by that field
    // and not by the message's end.
    const auto* nameAt = reinterpret_cast<const std::uint8_t*>(h.name.text);
    sCopyBounded(name, sizeof name, nameAt, nameAt + sizeof h.name.text);
    // Tag and text follow the fixed part one after the other. The end of the first copy is the
    // start of the second, so a tag too long for its field does not shift the text.
    const std::uint8_t* at = sCopyBounded(tag, sizeof tag, m + ProtoFixedSize<ProtoRosterAddPlayerHead>(), end);
    sCopyBounded(text, sizeof text, at, end);
    // word28 lands in the parameter RosterAddPlayer ignores; word30 becomes the party state.
    RosterAddPlayer(h.playerId, h.charClass, name, h.level, h.partyId, h.word28, h.word30, h.saveWord, tag, text);
}

void SCmdRosterRemovePlayer(const std::uint8_t* m, int length)
{
    if (ProtoRosterRemovePlayer f; ProtoDecode(m, length, f))
        RosterRemovePlayer(f.playerId);
}
void SCmdRosterValue(const std::uint8_t* m, int length)
{
    // The score is taken as signed 16 bits, so 0xFFFF is stored as -1 and sorts below 0.
    if (ProtoRosterValue f; ProtoDecode(m, length, f))
        RosterSetValue(f.playerId, static_cast<std::int16_t>(f.score));
}
void SCmdRosterPlayerInfo(const std::uint8_t* m, int length)
{
    if (ProtoRosterPlayerInfo f; ProtoDecode(m, length, f))
        RosterSetPlayerInfo(f.playerId, f.partyId, f.level, f.relationFlags, f.relationState);
}
void SCmdPartyMemberUpdate(const std::uint8_t* m, int length)
{
    ProtoPartyMemberUpdate f;
    if (!ProtoDecode(m, length, f))
        return;
    // The unit id is looked up among the players or the pets, as the message says; its level field
    // is stored as levelId in both.
    if (f.isPlayer)
        RosterSetLifeAndLevel(f.unitId, f.lifePercent, f.level);
    else
        RosterPetsSetLifeAndLevel(f.unitId, f.lifePercent, f.level);
}
void SCmdPlayerPartyState(const std::uint8_t* m, int length)
{
    if (ProtoPlayerPartyState f; ProtoDecode(m, length, f))
        RosterSetPartyState(f.otherId, f.state);
}
void SCmdPlayerRelation(const std::uint8_t* m, int length)
{
    if (ProtoPlayerRelation f; ProtoDecode(m, length, f))
        RosterSetRelationFlags(f.keeperId, f.otherId, f.flags);
}
void SCmdAssignPlayerToParty(const std::uint8_t* m, int length)
{
    if (ProtoAssignPlayerToParty f; ProtoDecode(m, length, f))
        RosterSetPartyId(f.playerId, f.partyId);
}
void SCmdRosterLink(const std::uint8_t* m, int length)
{
    ProtoLink f;
    if (!ProtoDecode(m, length, f))
        return;
    if (f.flag)
        RosterAddLink(f.ownerId, f.unitId);
    else
        RosterRemoveLink(f.ownerId, f.unitId);
}
void SCmdPartyMemberPosition(const std::uint8_t* m, int length)
{
    if (ProtoPartyMemberPosition f; ProtoDecode(m, length, f))
        RosterSetPosition(f.unitId, f.x, f.y);
}
void SCmdPetInfo(const std::uint8_t* m, int length)
{
    ProtoPetInfo f;
    if (!ProtoDecode(m, length, f))
        return;
    if (f.added)
        RosterPetsAddOrUpdate(f.monsterId, f.ownerId, f.petType, f.monsterClass);
    else
        RosterPetsRemove(f.monsterId);
}
void SCmdAddPet(const std::uint8_t* m, int length)
{
    ProtoAddPet f;
    if (!ProtoDecode(m, length, f))
        return;
    // The message carries two data words; the third is filled with 0 because the record holds
    // three.
    const std::uint32_t data[3] = {f.data0, f.data1, 0};
    RosterPetsAddPet(f.monsterId, f.ownerId, f.petType, f.monsterClass, data);
}

// ---- pets
void RosterPetsAddOrUpdate(std::uint32_t petId, std::uint32_t owner, std::uint32_t type, std::uint32_t cls)
{
    // A hireling's old record is dropped rather than updated, so the new one starts with the
    // defaults, such as a life of 100.
    if (type == PET_TYPE_HIRELING)
        sPetRemoveEntry(petId, true);
    if (RosterPet* p = RosterPetsFind(petId))
    {
        // An update revives the record but keeps its life, level, data and palettes.
        p->ownerId = owner, p->petType = type, p->classId = cls, p->dead = 0;
        return;
    }
    auto* p = new RosterPet;
    p->petId = petId, p->ownerId = owner, p->petType = type, p->classId = cls;
    p->next = sRoster.pets;
    sRoster.pets = p;
}

void RosterPetsRemove(std::uint32_t petId)
{
    RosterPet* p = RosterPetsFind(petId);
    if (!p)
        return;
    const std::uint32_t local = sLocalId();
    // The local player's own hireling stays in the list marked dead, so RosterPetsFindPet can
    // still return it when dead pets are included. Other pets are deleted.
    if (p->petType == PET_TYPE_HIRELING && p->ownerId == local)
    {
        p->dead = 1;
        return;
    }
    sPetRemoveEntry(petId, false);
}

void RosterPetsAddPet(std::uint32_t petId, std::uint32_t owner, std::uint32_t type, std::uint32_t cls,
                      const std::uint32_t data[3])
{
    if (type == PET_TYPE_HIRELING)
        sPetRemoveEntry(petId, true);
    RosterPetsAddOrUpdate(petId, owner, type, cls);
    RosterPet* p = RosterPetsFind(petId);
    if (!p)
        return;
    for (int i = 0; i < 3; ++i)
        p->data[i] = data ? data[i] : 0;
    // The record is stored even when the monster unit does not exist on the client; the setup
    // below is then left out.
    if (type == PET_TYPE_HIRELING)
        if (CUnit* u = FindUnit(petId, CUNIT_MONSTER))
        {
            // The server's pet data: the offer's roll value, then the name's string.
            CMonsterSetupHireling(u, static_cast<std::uint16_t>(p->data[1] & 0xFFFF), p->data[0]);
            u->flags1 |= 0x4u;
            CMonsterCreateLight(u);
            CUnitSetMode(u, 1);
        }
}

void RosterPetsSetLifeAndLevel(std::uint32_t petId, std::uint32_t life, std::uint32_t levelId)
{
    RosterPet* p = RosterPetsFind(petId);
    if (!p)
        return;
    p->life = life;
    p->levelId = levelId;
    // Life arrives as a percentage. It is multiplied before the division, in 64 bits, to keep
    // precision and avoid overflow: a maximum of 12800 at 50 gives 6400.
    if (p->petType == PET_TYPE_HIRELING)
        if (CUnit* u = FindUnit(petId, CUNIT_MONSTER))
            CStatsSetUnitStat(u, kStatLife,
                              static_cast<std::int32_t>(std::int64_t{CStatsGetUnitStat(u, kStatMaxLife)} *
                                                        static_cast<std::int64_t>(life) / 100));
}

void RosterPetsClear()
{
    while (sRoster.pets)
    {
        RosterPet* p = sRoster.pets;
        sRoster.pets = p->next;
        delete p;
    }
}

RosterPet* RosterPetsFind(std::uint32_t petId)
{
    for (RosterPet* p = sRoster.pets; p; p = p->next)
        if (p->petId == petId)
            return p;
    return nullptr;
}

std::uint32_t RosterPetsGetOwnerId(std::uint32_t petId)
{
    const RosterPet* p = RosterPetsFind(petId);
    return p ? p->ownerId : ROSTER_NO_ID;
}
std::uint32_t RosterPetsGetLife(std::uint32_t petId)
{
    const RosterPet* p = RosterPetsFind(petId);
    return p ? p->life : 0;
}

int RosterPetsCountOfType(std::uint32_t owner, std::uint32_t type)
{
    int n = 0;
    // Dead hirelings still in the list are counted too.
    for (const RosterPet* p = sRoster.pets; p; p = p->next)
        n += p->ownerId == owner && p->petType == type ? 1 : 0;
    return n;
}

bool RosterPetsHasPets(std::uint32_t owner)
{
    for (const RosterPet* p = sRoster.pets; p; p = p->next)
        if (p->ownerId == owner)
            return true;
    return false;
}

std::uint32_t RosterPetsFindPet(std::uint32_t owner, std::uint32_t type, bool includeDead)
{
    // New records go to the front of the list, so among several matches the latest added is
    // returned.
    for (const RosterPet* p = sRoster.pets; p; p = p->next)
        if (p->ownerId == owner && p->petType == type && (includeDead || !p->dead))
            return p->petId;
    return ROSTER_NO_ID;
}

int RosterPetsGetAutomapKind(std::uint32_t petId)
{
    const RosterPet* p = RosterPetsFind(petId);
    if (!p)
        return 0;
    // This test comes before ownership, so a pet whose type lacks the automap flag gives 3 even
    // for its owner. After it, 1 is the local player's pet, 2 a party member's and 0 another's.
    const PetTypeRecord* row = DataTblsGetPetTypeRecord(static_cast<std::int32_t>(p->petType));
    if (!row || !(row->nFlags & PETTYPE_FLAG_AUTOMAP))
        return 3;
    const std::uint32_t local = sLocalId();
    if (p->ownerId == local)
        return 1;
    const RosterEntry* mine = RosterFindEntry(local);
    // Taken through RosterGetPartyId, so a party with the local player as its sole roster entry
    // counts as none.
    const std::uint16_t party = RosterGetPartyId(mine);
    const RosterEntry* owner = RosterFindEntry(p->ownerId);
    if (party != ROSTER_NO_PARTY && owner && owner->partyId == party)
        return 2;
    return 0;
}

bool RosterPetsIsHostileTo(std::uint32_t a, std::uint32_t petId, bool aIsMonster)
{
    const RosterPet* p = RosterPetsFind(petId);
    if (!p)
        return !aIsMonster; // two monsters are on one side
    // An owner is not hostile to its own pet; for others the owner stands in for the pet, and an
    // owner missing from the roster counts as hostile.
    if (p->ownerId == a)
        return false;
    return RosterIsHostilePair(a, p->ownerId);
}

bool RosterPetsOwnerHostileToLocal(std::uint32_t petId) { return sPetHostileToLocal(RosterPetsFind(petId)); }

namespace
{
// The pet's monster is drawn with its palettes; the record keeps a copy for the panels.
void sSetPalettes(RosterPet* p, CUnit* monster, std::int32_t palette, bool base)
{
    UnitGfxInfo* g = GetUnitGfxInfo(monster);
    // Without graphics data the record is left unchanged as well, so it does not run ahead of the
    // monster.
    if (!g)
        return;
    g->paletteIndex = p->palette = palette;
    if (base)
        g->basePaletteIndex = p->basePalette = palette;
}
} // namespace

void RosterPetsRefreshType4Palettes()
{
    const std::uint32_t local = sLocalId();
    // Here the local player's side decides: 0 when the owner is hostile to it by
    // RosterIsHostilePair, otherwise 1, for both the current and the base palette.
    for (RosterPet* p = sRoster.pets; p; p = p->next)
        if (CUnit* m = p->petType == 4 ? FindUnit(p->petId, CUNIT_MONSTER) : nullptr)
            sSetPalettes(p, m, RosterPetsIsHostileTo(local, p->petId, false) ? 0 : 1, true);
}

void RosterPetsRefreshOwnerPalettes(std::uint32_t owner)
{
    for (RosterPet* p = sRoster.pets; p; p = p->next)
        if (p->ownerId == owner && (p->classId == 363 || p->classId == 364))
            if (CUnit* m = FindUnit(p->petId, CUNIT_MONSTER))
            {
                const UnitGfxInfo* g = GetUnitGfxInfo(m);
                // Must be read before sSetPalettes overwrites the current palette. The base moves
                // along only if the two were equal: 1 and 1 become 0 and 0 for a hostile owner,
                // while a base of 2 under a current 1 stays 2.
                const bool followed = g && g->basePaletteIndex == g->paletteIndex;
                sSetPalettes(p, m, sPetHostileToLocal(p) ? 0 : 1, followed);
            }
}

int RosterPetsCount()
{
    int n = 0;
    for (const RosterPet* p = sRoster.pets; p; p = p->next)
        ++n;
    return n;
}
