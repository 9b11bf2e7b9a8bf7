// Player relations: records, flags and states, and their messages. Every operation takes
// the units it names and finds their records through the game; a unit that is no player
// of a game simply has no records.
#include "server/social/relations.h"

#include "model/stats/stat_ids.h"
#include "model/units/unit.h"
#include "model/units/unit_states.h"
#include "proto/social_fields.h"
#include "server/clients.h"
#include "server/game_flow_messages.h"
#include "server/game_table.h"
#include "server/message_blocks.h"
#include "server/server_env.h"
#include "server/server_units.h"
#include "server/social/party.h"
#include "model/stats/stat_list.h"
#include "tables/chat_text.h"

namespace
{
// The game pointer is tested as well because PlayerListFindRelation reaches the records through
// keeper->game; a player unit outside a game counts as no player here.
bool sIsPlayer(const Unit* unit) { return unit && unit->unitType == UNIT_PLAYER && unit->game; }

void sFreeList(RelationRecord* r)
{
    while (r)
    {
        // The link is read before the delete, since r is gone afterwards.
        RelationRecord* next = r->next;
        delete r;
        r = next;
    }
}

// Frees a record and all it owns but does not unlink it: callers take it off game->socialPlayers
// first, or the list would keep a dangling pointer.
void sFreeRecord(PlrSocialRecord* s)
{
    sFreeList(s->relations);
    PartyFreeMemberCache(s);
    if (s->overhead)
        ChatFreeText(0, s->overhead);
    delete s;
}

// Calls fn for every player unit of the game, hash chain by hash chain; fn may not
// remove units.
template <typename Fn>
void sForEachPlayerUnit(SGAMEDATA* game, Fn fn)
{
    // The next link is read from u after fn returns, so u must still exist then.
    for (Unit* chain : game->unitHash[UNIT_PLAYER])
        for (Unit* u = chain; u; u = u->nextInHash)
            fn(u);
}

// A null keeper counts as an empty list, so callers can pass the result of a lookup that found
// nothing.
RelationRecord* sFind(PlrSocialRecord* keeper, std::uint32_t otherId)
{
    for (RelationRecord* r = keeper ? keeper->relations : nullptr; r; r = r->next)
        if (r->other == otherId)
            return r;
    return nullptr;
}

bool sCorpse(const Unit* unit) { return StatesHasState(unit, RELATION_CORPSE_STATE) != 0; }
} // namespace

// Searches the game's list by unit id, not by pointer. With create set, a missing record is added
// at the head, so there is at most one per id.
PlrSocialRecord* PlayerListGetRecord(SGAMEDATA* game, Unit* player, int create)
{
    if (!game || !player || player->unitType != UNIT_PLAYER)
        return nullptr;
    for (PlrSocialRecord* s = game->socialPlayers; s; s = s->next)
        if (s->playerId == player->unitId)
            return s;
    if (!create)
        return nullptr;
    // The braces zero the record: no relations, stamp 0, no cached members and no overhead line.
    auto* s = new PlrSocialRecord{};
    s->playerId = player->unitId;
    s->next = game->socialPlayers;
    game->socialPlayers = s;
    return s;
}

void PlayerListFreeAll(SGAMEDATA* game)
{
    while (PlrSocialRecord* s = game->socialPlayers)
    {
        // The head is moved on before the free, which also ends the loop once the list is empty.
        game->socialPlayers = s->next;
        sFreeRecord(s);
    }
}

void PlayerListAddRelation(SGAMEDATA* game, Unit* keeper, Unit* other)
{
    // Both the pointer and the id are compared, so nobody gets a record about itself.
    if (!sIsPlayer(keeper) || !sIsPlayer(other) || keeper == other || keeper->unitId == other->unitId ||
        sCorpse(keeper) || sCorpse(other))
        return;
    PlrSocialRecord* s = PlayerListGetRecord(game, keeper, 1);
    // An existing record stays as it is, flags and state included, so adding twice is harmless and
    // each id appears once in a list.
    if (sFind(s, other->unitId))
        return;
    auto* r = new RelationRecord{};
    r->other = other->unitId;
    // IN_PARTY here means that the other is in some party, not necessarily the keeper's.
    r->state = PartyGetPartyId(game, other) != PARTY_NONE ? PARTYSTATE_IN_PARTY : PARTYSTATE_NONE;
    r->next = s->relations;
    s->relations = r;
}

// Never creates anything: a keeper without a record, an unknown other and the keeper itself all
// give null, which the operations below take as nothing to do.
RelationRecord* PlayerListFindRelation(Unit* keeper, Unit* other)
{
    if (!sIsPlayer(keeper) || !other || keeper->unitId == other->unitId)
        return nullptr;
    return sFind(PlayerListGetRecord(keeper->game, keeper, 0), other->unitId);
}

void PlayerListRemoveRelation(SGAMEDATA* game, Unit* keeper, Unit* other)
{
    PlrSocialRecord* s = PlayerListGetRecord(game, keeper, 0);
    if (!s || !other)
        return;
    // Walks the links rather than the records, so the first record is unlinked the same way as a
    // later one.
    for (RelationRecord** at = &s->relations; *at; at = &(*at)->next)
        if ((*at)->other == other->unitId)
        {
            RelationRecord* gone = *at;
            *at = gone->next;
            delete gone;
            return;
        }
}

// Removes the player by id in two passes: first what others keep about it, cached party membership
// included, then its own record. No client is told.
void PlayerListFreeRelations(SGAMEDATA* game, Unit* player)
{
    if (!game || !player)
        return;
    for (PlrSocialRecord* s = game->socialPlayers; s; s = s->next)
    {
        PartyForgetMember(s, player->unitId);
        for (RelationRecord** at = &s->relations; *at;)
            if ((*at)->other == player->unitId)
            {
                // The link already points at the following record after the unlink, so it is
                // advanced only when nothing was removed.
                RelationRecord* gone = *at;
                *at = gone->next;
                delete gone;
            }
            else
                at = &(*at)->next;
    }
    for (PlrSocialRecord** at = &game->socialPlayers; *at; at = &(*at)->next)
        if ((*at)->playerId == player->unitId)
        {
            PlrSocialRecord* gone = *at;
            *at = gone->next;
            sFreeRecord(gone);
            // Ids are unique in this list, so the first match is the only one.
            return;
        }
}

// Without a relation nothing is stored or sent. With one, the broadcast goes out even if the flags
// did not change. Setting mask 8 on flags 1 gives 9; clearing it again gives 1.
void PlayerListChangeFlags(SGAMEDATA* game, Unit* keeper, Unit* other, std::uint32_t mask, int set)
{
    RelationRecord* r = PlayerListFindRelation(keeper, other);
    if (!r)
        return;
    r->flags = set ? r->flags | mask : r->flags & ~mask;
    SCmdBroadcastPlayerRelation(game, keeper->unitId, other->unitId, static_cast<std::uint16_t>(r->flags));
}

// Returns the matching bits, not 0 or 1: flags 9 tested with mask 8 give 8.
std::uint32_t PlayerListTestRelation(Unit* keeper, Unit* other, std::uint32_t mask)
{
    const RelationRecord* r = PlayerListFindRelation(keeper, other);
    return r ? r->flags & mask : 0;
}

std::uint16_t PlayerListGetFlags(Unit* keeper, Unit* other)
{
    const RelationRecord* r = PlayerListFindRelation(keeper, other);
    return r ? static_cast<std::uint16_t>(r->flags) : 0;
}

// Only stores the state; the keeper's client learns of it through a separate PlayerListSendState.
void PlayerListSetState(Unit* keeper, Unit* other, std::uint32_t state)
{
    if (RelationRecord* r = PlayerListFindRelation(keeper, other))
        r->state = state;
}

std::uint32_t PlayerListGetState(Unit* keeper, Unit* other)
{
    // Must come before the lookup, which finds nothing for equal ids. A player therefore counts as
    // in its own party even when it has none.
    if (keeper && other && keeper->unitId == other->unitId && keeper->unitType == other->unitType)
        return PARTYSTATE_IN_PARTY;
    const RelationRecord* r = PlayerListFindRelation(keeper, other);
    return r ? r->state & 0xFFFF : PARTYSTATE_NONE;
}

// Goes to the keeper's client alone, unlike the flags, which every client with a player unit
// receives.
void PlayerListSendState(SGAMEDATA* game, Unit* keeper, Unit* other)
{
    const RelationRecord* r = PlayerListFindRelation(keeper, other);
    if (!r)
        return;
    if (GameClient* c = PlayerListClientOf(game, keeper))
        SCmdSendPlayerPartyState(c, other->unitId, static_cast<std::uint8_t>(r->state));
}

void PlayerListSendFlags(SGAMEDATA* game, Unit* keeper, Unit* other)
{
    if (const RelationRecord* r = PlayerListFindRelation(keeper, other))
        SCmdBroadcastPlayerRelation(game, keeper->unitId, other->unitId, static_cast<std::uint16_t>(r->flags));
}

std::uint32_t PlayerListGetRelationValue(Unit* player, Unit* other)
{
    if (!other)
    {
        const PlrSocialRecord* s = sIsPlayer(player) ? PlayerListGetRecord(player->game, player, 0) : nullptr;
        return s ? s->hostileStamp : 0;
    }
    const RelationRecord* r = PlayerListFindRelation(player, other);
    return r ? r->value : 0;
}

// The two writes are independent: without a relation the value is dropped, but the stamp is still
// set, on a record made for it if need be.
void PlayerListSetValue(Unit* keeper, Unit* other, std::uint32_t value)
{
    if (RelationRecord* r = PlayerListFindRelation(keeper, other))
        r->value = value;
    if (PlrSocialRecord* s = sIsPlayer(keeper) ? PlayerListGetRecord(keeper->game, keeper, 1) : nullptr)
        s->hostileStamp = ServerNow();
}

// Sets up relations in both directions between the newcomer and each player unit that is no
// corpse. Without a client for the newcomer the records are still made and the others still told;
// only its own messages are left out.
void PlayerListIntroducePlayer(SGAMEDATA* game, Unit* newPlayer)
{
    if (!game || !sIsPlayer(newPlayer) || sCorpse(newPlayer))
        return;
    GameClient* own = PlayerListClientOf(game, newPlayer);
    sForEachPlayerUnit(game,
                       [&](Unit* p)
                       {
        if (sCorpse(p))
            return;
        // The walk may also meet the newcomer itself. The relation calls then do nothing because
        // the ids are equal, but its client still gets its own party id.
        PlayerListAddRelation(game, p, newPlayer);
        PlayerListAddRelation(game, newPlayer, p);
        if (own)
            SCmdSendAssignPlayerToParty(own, p->unitId, PartyGetPartyId(game, p));
        // Set explicitly because PlayerListAddRelation leaves the state of an existing record
        // alone.
        PlayerListSetState(p, newPlayer, PARTYSTATE_NONE);
        PlayerListSetState(newPlayer, p,
                           PartyGetPartyId(game, p) != PARTY_NONE ? PARTYSTATE_IN_PARTY : PARTYSTATE_NONE);
        PlayerListSendState(game, p, newPlayer);
        PlayerListSendState(game, newPlayer, p);
        // Flags are broadcast when they change, so the newcomer is sent everything p already
        // keeps, about third players too.
        const PlrSocialRecord* s = own ? PlayerListGetRecord(game, p, 0) : nullptr;
        for (const RelationRecord* r = s ? s->relations : nullptr; r; r = r->next)
            SCmdSendPlayerRelation(own, p->unitId, r->other, static_cast<std::uint16_t>(r->flags));
    });
}

// Clears received invitations only; PARTYSTATE_INVITING stays. State 2 becomes 1 if the inviter is
// in a party, otherwise 0.
void PlayerListRefreshStates(SGAMEDATA* game, Unit* player)
{
    PlrSocialRecord* s = PlayerListGetRecord(game, player, 0);
    GameClient* own = PlayerListClientOf(game, player);
    for (RelationRecord* r = s ? s->relations : nullptr; r; r = r->next)
    {
        if (r->state != PARTYSTATE_INVITED_BY)
            continue;
        Unit* other = GameFindUnit(game, UNIT_PLAYER, r->other);
        // An inviter that is no longer found leaves the state at 2.
        if (!other)
            continue;
        r->state = PartyGetPartyId(game, other) != PARTY_NONE ? PARTYSTATE_IN_PARTY : PARTYSTATE_NONE;
        if (own)
            SCmdSendPlayerPartyState(own, r->other, static_cast<std::uint8_t>(r->state));
    }
}

// One direction only: the defender's own flag about the attacker is not looked at, and no relation
// means 0.
int PlayerListCanAttack(SGAMEDATA*, Unit* attacker, Unit* defender)
{
    return PlayerListTestRelation(attacker, defender, RELATION_HOSTILE) ? 1 : 0;
}

GameClient* PlayerListClientOf(SGAMEDATA* game, Unit* player)
{
    if (!game || !player)
        return nullptr;
    // Compares unit pointers, so another unit with the same id does not match.
    for (GameClient* c = game->clientList; c; c = c->nextInGame)
        if (c->playerUnit == player)
            return c;
    return nullptr;
}

void SCmdSendPlayerPartyState(GameClient* client, std::uint32_t otherId, std::uint8_t state)
{
    SCmdQueueFields(client, ProtoPlayerPartyState{otherId, state});
}

void SCmdSendPlayerRelation(GameClient* client, std::uint32_t keeperId, std::uint32_t otherId, std::uint16_t flags)
{
    SCmdQueueFields(client, ProtoPlayerRelation{keeperId, otherId, flags});
}

void SCmdBroadcastPlayerRelation(SGAMEDATA* game, std::uint32_t keeperId, std::uint32_t otherId,
                                 std::uint16_t flags)
{
    // The keeper and the other get the message too; clients that have no player unit yet are
    // passed over.
    for (GameClient* c = game->clientList; c; c = c->nextInGame)
        if (c->playerUnit)
            SCmdSendPlayerRelation(c, keeperId, otherId, flags);
}

void SCmdSendRelationRoster(SGAMEDATA* game, Unit* receiver, Unit* described)
{
    GameClient* to = PlayerListClientOf(game, receiver);
    if (!to || !described)
        return;
    GameClient* theirs = PlayerListClientOf(game, described);
    const RosterPlayer info{
        described->unitId,
        static_cast<std::uint8_t>(described->classId),
        theirs ? theirs->charName : "",
        static_cast<std::uint16_t>(described->stats ? StatsGetUnitStat(described, kStatLevel, 0) : 0),
        PartyGetPartyId(game, described),
        PlayerListGetFlags(receiver, described),
        static_cast<std::uint16_t>(PlayerListGetState(receiver, described))};
    SCmdSendRosterPlayerInfo(to, info);
}

namespace
{
// The same bit as RELATION_HOSTILE; the two must stay equal.
constexpr std::uint32_t kHostileRelation = 8;

struct HostileSearch
{
    Unit* target;
    bool found;
};
} // namespace

// Looks at what the others declared about this unit; its own declarations do not count.
int PlayerHasHostilePlayer(SGAMEDATA* game, Unit* unit)
{
    if (!game || !unit || unit->unitType != UNIT_PLAYER)
        return 0;
    HostileSearch search{unit, false};
    SUnitForEachPlayer(
        game,
        [](SGAMEDATA*, Unit* u, void* a)
        {
        auto* s = static_cast<HostileSearch*>(a);
        // The walk cannot stop early, so found latches, and once it is set no more relations are
        // looked up.
        s->found = s->found || (u != s->target && PlayerListTestRelation(u, s->target, kHostileRelation));
        },
        &search);
    return search.found ? 1 : 0;
}
