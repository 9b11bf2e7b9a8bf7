// Parties of a game: the list, joining, leaving and dissolving, the member iterators,
// gold sharing, and the party messages. A party names its members by unit id; the units
// are looked up each time, so a member that left the game is simply skipped.
#include "server/social/party.h"

#include <cstdlib>
#include <vector>

#include "levels/dungeon.h"
#include "model/items/inventory.h"
#include "model/stats/stat_ids.h"
#include "model/stats/stat_list.h"
#include "model/units/unit.h"
#include "model/units/unit_derived.h"
#include "model/units/unit_position.h"
#include "model/units/unit_search.h"
#include "model/units/unit_states.h"
#include "proto/social_fields.h"
#include "server/clients.h"
#include "server/game_table.h"
#include "server/message_blocks.h"
#include "server/server_units.h"
#include "server/social/party_screen.h"
#include "server/social/relations.h"
#include "server/unit_messages.h"

namespace
{
constexpr std::uint32_t kModeDying = 0, kModeDead = 17;
// Stands for a unit without a room. It also seeds a new cache node, so the first update of a
// member that has a room differs from it and goes out at once.
constexpr std::uint32_t kNoLevel = 0xFFFFFFFFu;
// Shared by all games of the process. While it is null, SCmdSendPartyMemberUpdate finds no node
// for a monster and sends nothing.
PartyMonsterCacheFn sMonsterCache = nullptr;

PartyList* sList(SGAMEDATA* game) { return game ? game->partyList : nullptr; }

int sCount(const PartyRecord* p)
{
    int n = 0;
    for (const PartyMember* m = p->members; m; m = m->next)
        ++n;
    return n;
}

void sFreeMembers(PartyMember* m)
{
    while (m)
    {
        PartyMember* next = m->next;
        delete m;
        m = next;
    }
}

// A unit's level: that of its room, or none without one.
std::uint32_t sLevelOf(Unit* unit)
{
    DungeonRoom* room = UnitsGetRoom(unit);
    return room ? static_cast<std::uint32_t>(DungeonGetLevelIdOfRoom(room)) : kNoLevel;
}

// Whole percent of maximum life, rounded down and held to 0..65535 because the message field has
// 16 bits. Life 150 of 400 gives 15000 / 400 = 37. A unit without stats or a positive maximum
// gives 0, which also avoids a division by zero.
std::uint32_t sLifePercent(Unit* unit)
{
    const std::int64_t max = unit->stats ? StatsGetUnitStat(unit, kStatMaxLife, 0) : 0;
    if (max <= 0)
        return 0;
    const std::int64_t percent = std::int64_t{StatsGetUnitStat(unit, kStatLife, 0)} * 100 / max;
    return static_cast<std::uint32_t>(percent < 0 ? 0 : percent > 65535 ? 65535 : percent);
}

void sSendMemberUpdate(GameClient* client, Unit* unit, std::uint32_t percent, std::uint32_t level)
{
    // The level is narrowed to 16 bits, so a unit without a room goes out as level 0xFFFF.
    SCmdQueueFields(client,
                    ProtoPartyMemberUpdate{static_cast<std::uint8_t>(unit->unitType == UNIT_PLAYER ? 1 : 0),
                                           static_cast<std::uint16_t>(percent), unit->unitId,
                                           static_cast<std::uint16_t>(level)});
}

void sSendMemberPosition(GameClient* client, Unit* unit)
{
    SCmdQueueFields(client, ProtoPartyMemberPosition{unit->unitId, static_cast<std::uint32_t>(UnitsGetX(unit)),
                                                     static_cast<std::uint32_t>(UnitsGetY(unit))});
}

bool sAlive(Unit* unit) { return !SUnitIsDead(unit) && unit->mode != kModeDying && unit->mode != kModeDead; }
} // namespace

void PartyInit(SGAMEDATA* game)
{
    if (!game || game->partyList)
        return;
    game->partyList = new PartyList{PARTY_FIRST_ID, nullptr};
    SUnitSetCanAttackHook(PlayerListCanAttack);
}

void PartyFree(SGAMEDATA* game)
{
    if (!game)
        return;
    if (PartyList* list = game->partyList)
    {
        // No client is told here; PartyDissolve is the path that sends messages.
        while (PartyRecord* p = list->parties)
        {
            list->parties = p->next;
            sFreeMembers(p->members);
            delete p;
        }
        delete list;
        game->partyList = nullptr;
    }
    PlayerListFreeAll(game);
}

std::uint16_t PartyCreateParty(SGAMEDATA* game)
{
    if (!game)
        return PARTY_NONE;
    if (!game->partyList)
        game->partyList = new PartyList{PARTY_FIRST_ID, nullptr};
    PartyList* list = game->partyList;
    // Usable ids run from PARTY_FIRST_ID up to, but not including, PARTY_NONE. A stored next id
    // outside that range, such as the PARTY_NONE left after handing out the last id, starts over
    // at the first.
    std::uint16_t id = list->nextId < PARTY_FIRST_ID || list->nextId >= PARTY_NONE ? PARTY_FIRST_ID : list->nextId;
    // After a wrap, older parties may still hold low ids, so ids in use are stepped over. The sum
    // id + 1 is an int, so it is compared before it is cut to 16 bits.
    while (PartyFind(game, id))
        id = id + 1 >= PARTY_NONE ? PARTY_FIRST_ID : static_cast<std::uint16_t>(id + 1);
    list->nextId = static_cast<std::uint16_t>(id + 1);
    list->parties = new PartyRecord{id, nullptr, list->parties};
    return id;
}

int PartyAddPlayer(SGAMEDATA* game, std::uint16_t partyId, Unit* player)
{
    PartyRecord* party = PartyFind(game, partyId);
    if (!party || !player || player->unitType != UNIT_PLAYER)
        return 0;
    const std::uint32_t id = PartyGetMemberId(player);
    PartyRecord* current = PartyFindByMember(game, id, nullptr);
    if (current == party)
        return 1;
    // One party at a time: joining another leaves the old one first.
    if (current)
    {
        // Leaving may dissolve the old party and delete records, so the target is looked up again
        // by id.
        PartyRemovePlayer(game, player);
        party = PartyFind(game, partyId);
        if (!party)
            return 0;
    }
    // The ids present before the join, so that the newcomer is not paired with itself below.
    std::vector<std::uint32_t> before;
    for (const PartyMember* m = party->members; m; m = m->next)
        before.push_back(m->playerId);
    // The member goes in before the broadcast, because that message carries the party found for
    // the player at that moment.
    party->members = new PartyMember{id, party->members};
    SCmdBroadcastAssignPlayerToParty(game, player);
    for (std::uint32_t otherId : before)
        if (Unit* other = GameFindUnit(game, UNIT_PLAYER, otherId))
        {
            // A relation record is one-sided, so hostility is lowered once from each end. A member
            // whose unit is not in the game is skipped.
            PartyClearHostile(game, other, player);
            PartyClearHostile(game, player, other);
        }
    return 1;
}

std::uint16_t PartyRemovePlayer(SGAMEDATA* game, Unit* player)
{
    if (!player)
        return PARTY_NONE;
    // PartyFindByMember also hands back the link that points at the member's node, so the node can
    // be unhooked without a second walk or a special case for the head.
    PartyMember** link = nullptr;
    PartyRecord* party = PartyFindByMember(game, PartyGetMemberId(player), &link);
    if (!party)
        return PARTY_NONE;
    PartyMember* gone = *link;
    *link = gone->next;
    delete gone;
    // Comes after the unlinking, because PartyScreenRefreshStates marks the player as partyless in
    // the relation states.
    PartyScreenRefreshStates(game, player);
    if (GameClient* c = PlayerListClientOf(game, player))
        SCmdSendAssignPlayerToParty(c, player->unitId, PARTY_NONE);
    // A party needs two members. If one of three leaves, 2 remain and the party stays. If one of
    // two leaves, PartyDissolve removes the record and the result is still 1; the party pointer
    // must not be used after that call.
    const int left = sCount(party);
    if (left <= 1)
        PartyDissolve(game, party->partyId);
    return static_cast<std::uint16_t>(left);
}

void PartyDissolve(SGAMEDATA* game, std::uint16_t partyId)
{
    PartyList* list = sList(game);
    if (!list)
        return;
    for (PartyRecord** at = &list->parties; *at; at = &(*at)->next)
    {
        if ((*at)->partyId != partyId)
            continue;
        PartyRecord* party = *at;
        *at = party->next;
        // The record is already off the list but its members are still readable, so each can be
        // refreshed and told PARTY_NONE before the nodes are freed.
        for (PartyMember* m = party->members; m; m = m->next)
            if (Unit* member = GameFindUnit(game, UNIT_PLAYER, m->playerId))
            {
                PartyScreenRefreshStates(game, member);
                if (GameClient* c = PlayerListClientOf(game, member))
                    SCmdSendAssignPlayerToParty(c, member->unitId, PARTY_NONE);
            }
        sFreeMembers(party->members);
        delete party;
        return;
    }
}

int PartyCountRecordMembers(SGAMEDATA* game, std::uint16_t partyId)
{
    const PartyRecord* p = PartyFind(game, partyId);
    return p ? sCount(p) : -1;
}

void PartyForEachMember(SGAMEDATA* game, std::uint16_t partyId, PartyMemberFn fn, void* argument)
{
    const PartyRecord* p = partyId == PARTY_NONE ? nullptr : PartyFind(game, partyId);
    if (!p || !fn)
        return;
    // The callback may change the party; walk a copy of the ids.
    std::vector<std::uint32_t> ids;
    for (const PartyMember* m = p->members; m; m = m->next)
        ids.push_back(m->playerId);
    // Each unit is looked up just before its call, so a member that an earlier callback removed
    // from the game is skipped.
    for (std::uint32_t id : ids)
        if (Unit* member = GameFindUnit(game, UNIT_PLAYER, id))
            fn(game, member, argument);
}

void PartyForEachMemberInLevel(SGAMEDATA* game, Unit* unit, PartyMemberFn fn, void* argument)
{
    if (!unit || !fn)
        return;
    // A unit that is no player is looked up under UNIT_NO_ID; when that finds no party, the
    // callback gets the unit alone.
    const PartyRecord* p =
        PartyFindByMember(game, unit->unitType == UNIT_PLAYER ? PartyGetMemberId(unit) : UNIT_NO_ID, nullptr);
    if (!p)
    {
        fn(game, unit, argument);
        return;
    }
    const std::uint32_t level = sLevelOf(unit);
    std::vector<Unit*> members;
    // The unit itself is taken whatever its level. Others need a real level equal to it, so two
    // members without rooms do not count as together. The list is complete before the first
    // callback, which may therefore change the party but must not free a unit still waiting in it.
    for (const PartyMember* m = p->members; m; m = m->next)
        if (Unit* member = GameFindUnit(game, UNIT_PLAYER, m->playerId))
            if (member == unit || (level != kNoLevel && sLevelOf(member) == level))
                members.push_back(member);
    for (Unit* member : members)
        fn(game, member, argument);
}

int PartyCountMembers(SGAMEDATA* game, Unit* unit)
{
    int n = 0;
    PartyForEachMemberInLevel(
        game, unit, [](SGAMEDATA*, Unit* m, void* arg) { *static_cast<int*>(arg) += sAlive(m) ? 1 : 0; }, &n);
    return n;
}

// Given plus excess equals the amount. With capacity 10000, 9500 held and an amount of 800, given
// is 500 and excess 300. A unit at or over capacity is given 0. The sums are 64-bit so that they
// cannot overflow.
void PartyClampGold(Unit* unit, std::int32_t amount, std::int32_t* given, std::int32_t* excess)
{
    const std::int64_t capacity = UnitsGetStat12Times10000(unit);
    const std::int64_t current = StatsGetUnitStat(unit, kStatGold, 0);
    std::int64_t give = amount;
    if (current + amount > capacity)
        give = capacity > current ? capacity - current : 0;
    *given = static_cast<std::int32_t>(give);
    *excess = static_cast<std::int32_t>(amount - give);
}

std::int32_t PartyShareGold(SGAMEDATA* game, Unit* player, std::int32_t amount)
{
    // Without a player the whole amount comes back as not carried; a negative amount comes back as
    // 0.
    if (!player || amount <= 0)
        return amount < 0 ? 0 : amount;
    std::int32_t remaining = amount;
    const int n = PartyCountMembers(game, player);
    if (n > 1)
    {
        struct Share
        {
            Unit* picker;
            std::int32_t share;
            std::int32_t remaining;
        } s{player, amount / n, amount};
        // The others take equal shares; the division's remainder and whatever they cannot carry go
        // to the picker. With 100 gold and three alive, the share is 33, two others take 66 and
        // the picker is offered 34. If one of them had space for only 20, its excess of 13 would
        // make that 47.
        PartyForEachMemberInLevel(
            game, player,
            [](SGAMEDATA*, Unit* m, void* arg)
            {
            auto* s = static_cast<Share*>(arg);
            if (m == s->picker || !sAlive(m))
                return;
            std::int32_t given = 0, excess = 0;
            PartyClampGold(m, s->share, &given, &excess);
            StatsSetUnitStat(m, kStatGold, StatsGetUnitStat(m, kStatGold, 0) + given, 0);
            s->remaining = s->remaining - s->share + excess;
            },
            &s);
        remaining = s.remaining;
    }
    std::int32_t given = 0, excess = 0;
    PartyClampGold(player, remaining, &given, &excess);
    StatsSetUnitStat(player, kStatGold, StatsGetUnitStat(player, kStatGold, 0) + given, 0);
    return excess;
}

void PartySendMemberUpdates(SGAMEDATA* game, Unit* player)
{
    GameClient* client = PlayerListClientOf(game, player);
    const std::uint16_t partyId = PartyGetPartyId(game, player);
    if (!client || partyId == PARTY_NONE)
        return;
    struct Ctx
    {
        GameClient* client;
        Unit* self;
    } ctx{client, player};
    PartyForEachMember(
        game, partyId,
        [](SGAMEDATA*, Unit* m, void* arg)
        {
        auto* c = static_cast<Ctx*>(arg);
        if (m != c->self)
            SCmdSendPartyMemberUpdate(c->client, m);
        },
        &ctx);
}

void PartyClearHostile(SGAMEDATA* game, Unit* player, Unit* other)
{
    // The record is made first so that there is one to hold the flag. Only the player's side
    // changes; for both sides, call again with the two swapped.
    PlayerListAddRelation(game, player, other);
    PlayerListChangeFlags(game, player, other, RELATION_HOSTILE, 0);
}

void PartyDeclareHostile(SGAMEDATA* game, Unit* player, Unit* other)
{
    PlayerListAddRelation(game, player, other);
    PlayerListChangeFlags(game, player, other, RELATION_HOSTILE, 1);
}

void PartyPlayerLeaves(SGAMEDATA* game, Unit* player)
{
    // A corpse names its owner as member; removing it must not take the owner out.
    if (!game || !player || player->unitType != UNIT_PLAYER || StatesHasState(player, RELATION_CORPSE_STATE))
        return;
    // Comes before the relations are freed, because leaving the party still writes relation states
    // for this player.
    PartyRemovePlayer(game, player);
    PlayerListFreeRelations(game, player);
}

void PartySetMonsterCacheHook(PartyMonsterCacheFn fn) { sMonsterCache = fn; }

void PartyFreeMemberCache(PlrSocialRecord* record)
{
    while (PartyMemberCacheNode* n = record->memberCache)
    {
        record->memberCache = n->next;
        delete n;
    }
}

void PartyForgetMember(PlrSocialRecord* record, std::uint32_t unitId)
{
    // Stops at the first match: SCmdSendPartyMemberUpdate adds a node only after finding none for
    // the id.
    for (PartyMemberCacheNode** at = &record->memberCache; *at; at = &(*at)->next)
        if ((*at)->observedId == unitId)
        {
            PartyMemberCacheNode* gone = *at;
            *at = gone->next;
            delete gone;
            return;
        }
}

void SCmdBroadcastAssignPlayerToParty(SGAMEDATA* game, Unit* player)
{
    const std::uint16_t partyId = PartyGetPartyId(game, player);
    for (GameClient* c = game->clientList; c; c = c->nextInGame)
        if (c->playerUnit)
            SCmdSendAssignPlayerToParty(c, player->unitId, partyId);
}

void SCmdSendAssignPlayerToParty(GameClient* client, std::uint32_t playerId, std::uint16_t partyId)
{
    SCmdQueueFields(client, ProtoAssignPlayerToParty{playerId, partyId});
}

void SCmdSendPartyMemberUpdate(GameClient* client, Unit* unit)
{
    if (!client || !client->playerUnit || !unit)
        return;
    SGAMEDATA* game = client->game;
    Unit* self = client->playerUnit;
    PartyMemberCacheNode* node = nullptr;
    const bool player = unit->unitType == UNIT_PLAYER;
    if (player)
    {
        // Membership is checked here as well, so a player outside the client's own party is never
        // reported to it.
        const std::uint16_t party = PartyGetPartyId(game, self);
        if (party == PARTY_NONE || PartyGetPartyId(game, unit) != party)
            return;
        PlrSocialRecord* s = PlayerListGetRecord(game, self, 1);
        node = s->memberCache;
        while (node && node->observedId != unit->unitId)
            node = node->next;
        if (!node)
        {
            node = new PartyMemberCacheNode{unit->unitId, 0, kNoLevel, 0, s->memberCache};
            s->memberCache = node;
        }
    }
    else if (unit->unitType == UNIT_MONSTER && sMonsterCache)
        node = sMonsterCache(unit, self);
    if (!node)
        return;
    const std::uint32_t percent = sLifePercent(unit), level = sLevelOf(unit);
    // A monster's own record carries no level: only its life is throttled.
    if (player && node->lastLevel != level)
    {
        // A level change goes out at once and carries the life along, so both remembered values
        // are renewed.
        node->lastPercent = percent;
        node->lastLevel = level;
        sSendMemberUpdate(client, unit, percent, level);
    }
    else if (node->lastPercent != percent)
    {
        const std::uint32_t diff =
            percent > node->lastPercent ? percent - node->lastPercent : node->lastPercent - percent;
        // The difference is against the last value sent. From 100 to 91 is 9 and goes out at once;
        // from 100 to 95 is 5 and only raises the counter. If life then stays at 95, the seventh
        // such call sends it, because lastPercent remains 100 until then. The counter thus counts
        // calls that saw a small difference, not separate losses of life.
        const bool small = diff < PARTY_SMALL_CHANGE;
        if (small)
            ++node->smallChanges;
        if (!small || node->smallChanges >= PARTY_SMALL_CHANGE_COUNT)
        {
            node->smallChanges = 0;
            node->lastPercent = percent;
            sSendMemberUpdate(client, unit, percent, level);
        }
    }
    // Not throttled: each call for a far member sends its position, even when life and level are
    // unchanged.
    if (player && UnitsGetEdgeDistance(self, unit) >= PARTY_POSITION_DISTANCE)
        sSendMemberPosition(client, unit);
}
