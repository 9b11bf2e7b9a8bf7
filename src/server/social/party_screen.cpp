// The party screen's commands: each names another player of the game and switches a
// relation flag, hostility or an invitation state, telling the players involved. The
// other player is looked up in the game; the sender cannot name itself.
#include "server/social/party_screen.h"

#include <vector>

#include "levels/dungeon.h"
#include "model/stats/stat_ids.h"
#include "model/stats/stat_list.h"
#include "model/units/unit.h"
#include "model/units/unit_position.h"
#include "proto/command_fields.h"
#include "proto/message_fields.h"
#include "server/arena.h"
#include "server/clients.h"
#include "server/game_table.h"
#include "server/command_results.h"
#include "server/player_queries.h"
#include "server/server_env.h"
#include "server/chat_messages.h"
#include "server/social/party.h"
#include "server/social/relations.h"
#include "server/stat_messages.h"

namespace
{
// Notice codes of event 7, as the client's table reads them.
constexpr std::uint8_t kNoticeLootOn = PARTY_NOTICE_LOOT_ON_HIS, kNoticeLootOnClassic = PARTY_NOTICE_LOOT_ON_HERS,
                       kNoticeHostile = PARTY_NOTICE_HOSTILE, kNoticePeace = PARTY_NOTICE_PEACE,
                       kNoticeInvited = PARTY_NOTICE_INVITED,
                       kNoticeInviteCancelled = PARTY_NOTICE_INVITE_CANCELLED,
                       kNoticeMemberJoined = PARTY_NOTICE_MEMBER_JOINED, kNoticeJoined = PARTY_NOTICE_JOINED,
                       kNoticeLeft = PARTY_NOTICE_LEFT, kNoticeLootOff = PARTY_NOTICE_LOOT_OFF_HIS,
                       kNoticeLootOffClassic = PARTY_NOTICE_LOOT_OFF_HERS;

// Reads the base stat, while sLevel reads the total; sHostility uses both. A unit without stats
// counts as level 0.
std::int32_t sBaseLevel(Unit* u) { return u->stats ? StatsGetUnitBaseStat(u, kStatLevel, 0) : 0; }
std::int32_t sLevel(Unit* u) { return u->stats ? StatsGetUnitStat(u, kStatLevel, 0) : 0; }
bool sInParty(SGAMEDATA* game, Unit* u) { return PartyGetPartyId(game, u) != PARTY_NONE; }

// Flags and states are kept per direction, so both records are made before a command touches
// either.
void sBothRecords(SGAMEDATA* game, Unit* a, Unit* b)
{
    PlayerListAddRelation(game, a, b);
    PlayerListAddRelation(game, b, a);
}

void sBothStates(SGAMEDATA* game, Unit* a, Unit* b)
{
    PlayerListSendState(game, a, b);
    PlayerListSendState(game, b, a);
}

void sNotice(SGAMEDATA* game, Unit* to, Unit* about, std::uint8_t code)
{
    if (GameClient* c = PlayerListClientOf(game, to))
        PartyScreenSendNotice(c, about->unitId, code);
}

// The connected players of the game, taken before anything changes.
std::vector<Unit*> sPlayers(SGAMEDATA* game)
{
    std::vector<Unit*> out;
    for (GameClient* c = game->clientList; c; c = c->nextInGame)
        if (c->playerUnit)
            out.push_back(c->playerUnit);
    return out;
}

std::vector<Unit*> sMembers(SGAMEDATA* game, std::uint16_t partyId)
{
    std::vector<Unit*> out;
    PartyForEachMember(
        game, partyId, [](SGAMEDATA*, Unit* m, void* arg) { static_cast<std::vector<Unit*>*>(arg)->push_back(m); },
        &out);
    return out;
}

// Only the player's record about the other changes, and only when the flag differs. Both roster
// messages go out either way, so a repeated command still refreshes both clients.
void sChangeFlag(SGAMEDATA* game, Unit* player, Unit* other, std::uint8_t value, std::uint32_t mask)
{
    sBothRecords(game, player, other);
    const bool on = value != 0;
    if ((PlayerListTestRelation(player, other, mask) != 0) != on)
        PlayerListChangeFlags(game, player, other, mask, on ? 1 : 0);
    SCmdSendRelationRoster(game, player, other);
    SCmdSendRelationRoster(game, other, player);
}

void sSetLootFlag(SGAMEDATA* game, Unit* player, Unit* other, std::uint8_t value, int*)
{
    // Corpses can be looted only in hardcore games.
    GameClient* own = PlayerListClientOf(game, player);
    // Without the hardcore flag on the sender's client the command is dropped silently; refused
    // stays 0, so PartyScreenRun still answers CCMD_DONE.
    if (!own || !(own->flagWord & CLIENT_CHAR_HARDCORE))
        return;
    sChangeFlag(game, player, other, value, RELATION_LOOT);
    const std::uint32_t cls = player->classId;
    // Picks the notice: classes 0, 1 and 6 take the codes made from the HERS constants, the rest
    // the HIS ones. Class 6 with value 0 sends PARTY_NOTICE_LOOT_OFF_HERS.
    const bool classic = cls == 0 || cls == 1 || cls == 6;
    sNotice(game, other, player,
            value ? (classic ? kNoticeLootOnClassic : kNoticeLootOn)
                  : (classic ? kNoticeLootOffClassic : kNoticeLootOff));
}

void sSetFlag2(SGAMEDATA* game, Unit* player, Unit* other, std::uint8_t value, int*)
{
    sChangeFlag(game, player, other, value, RELATION_HIDE_OWN_CHAT);
}

void sSetFlag4(SGAMEDATA* game, Unit* player, Unit* other, std::uint8_t value, int*)
{
    sChangeFlag(game, player, other, value, RELATION_HIDE_CHAT);
}

void sResendFlags(SGAMEDATA* game, Unit* player, Unit* other)
{
    PlayerListSendFlags(game, player, other);
    PlayerListSendFlags(game, other, player);
}

// Hostility is set from both ends, but the notice goes only to the player it was declared on.
void sDeclareBoth(SGAMEDATA* game, Unit* player, Unit* other)
{
    PartyDeclareHostile(game, player, other);
    PartyDeclareHostile(game, other, player);
    sNotice(game, other, player, kNoticeHostile);
}

void sHostility(SGAMEDATA* game, Unit* player, Unit* other, std::uint8_t value, int* refused)
{
    // The player must stand in town and both must have the base level. This gate covers making
    // peace too, and it is the one place where a handler sets refused.
    if (!DungeonIsTownRoom(UnitsGetRoom(player)) || sBaseLevel(player) < PARTY_HOSTILE_MIN_LEVEL ||
        sBaseLevel(other) < PARTY_HOSTILE_MIN_LEVEL)
    {
        *refused = 1;
        return;
    }
    sBothRecords(game, player, other);
    const bool on = value != 0;
    if ((PlayerListTestRelation(player, other, RELATION_HOSTILE) != 0) == on)
    {
        sResendFlags(game, player, other);
        return;
    }
    if (!on)
    {
        // Lowers only the player's own side; the other's record keeps its flag. No delay is
        // checked, and one already running is not reset.
        PartyClearHostile(game, player, other);
        sNotice(game, other, player, kNoticePeace);
        return;
    }
    if (sLevel(other) < PARTY_HOSTILE_MIN_LEVEL)
        return;
    const std::uint32_t now = ServerNow();
    // The relation value is the time before which no new declaration is accepted. The signed
    // difference keeps this right when the 32-bit clock wraps: a limit of 0x10 with now at
    // 0xFFFFFFF0 gives 32, so the delay still runs.
    if (static_cast<std::int32_t>(PlayerListGetRelationValue(player, other) - now) > 0)
    {
        if (GameClient* own = PlayerListClientOf(game, player))
        {
            SCmdSendUnitPlaySound(own, UNIT_PLAYER, player->unitId, PARTY_SOUND_REFUSED);
            PlayerEventRecord r{};
            r.event = PLAYER_EVENT_HOSTILE_TOO_SOON;
            SCmdSendPlayerEvent(own, r);
        }
        sResendFlags(game, player, other);
        return;
    }
    // Set for this pair only: members drawn in below through their party get no delay of their
    // own.
    PlayerListSetValue(player, other, now + PARTY_HOSTILE_DELAY_MS);
    // The target's party decides the reach: with none, one pair turns hostile; otherwise each
    // member with the base level is included. The player is left out of that loop because it may
    // belong to the same party.
    const std::uint16_t theirParty = PartyGetPartyId(game, other);
    if (theirParty == PARTY_NONE)
        sDeclareBoth(game, player, other);
    else if (sBaseLevel(player) >= PARTY_HOSTILE_MIN_LEVEL)
        for (Unit* m : sMembers(game, theirParty))
            if (m != player && sBaseLevel(m) >= PARTY_HOSTILE_MIN_LEVEL)
                sDeclareBoth(game, player, m);
    // A portal home is no way out for a player who has just declared hostility.
    PlayerRemovePortal(game, player);
    // Declaring on a fellow member ends the membership. The notices go out while the party still
    // exists, since PartyRemovePlayer may dissolve it.
    if (theirParty != PARTY_NONE && PartyGetPartyId(game, player) == theirParty)
    {
        for (Unit* m : sMembers(game, theirParty))
            if (m != player)
                sNotice(game, m, player, kNoticeLeft);
        PartyRemovePlayer(game, player);
    }
}

void sInvite(SGAMEDATA* game, Unit* player, Unit* other, std::uint8_t, int*)
{
    sBothRecords(game, player, other);
    // An invitation starts only from NONE. If the other is marked IN_PARTY or an invitation is
    // open either way, the states are just sent again.
    if (PlayerListGetState(player, other) == PARTYSTATE_NONE)
    {
        PlayerListSetState(player, other, PARTYSTATE_INVITING);
        PlayerListSetState(other, player, PARTYSTATE_INVITED_BY);
        sNotice(game, other, player, kNoticeInvited);
    }
    sBothStates(game, player, other);
}

void sCancelInvite(SGAMEDATA* game, Unit* player, Unit* other, std::uint8_t, int*)
{
    sBothRecords(game, player, other);
    if (PlayerListGetState(player, other) == PARTYSTATE_INVITING)
    {
        // Each side falls back to whether the opposite player has a party. If the inviter has one
        // and the other has none, the inviter's state becomes NONE and the other's IN_PARTY.
        PlayerListSetState(player, other, sInParty(game, other) ? PARTYSTATE_IN_PARTY : PARTYSTATE_NONE);
        PlayerListSetState(other, player, sInParty(game, player) ? PARTYSTATE_IN_PARTY : PARTYSTATE_NONE);
        sNotice(game, other, player, kNoticeInviteCancelled);
    }
    sBothStates(game, player, other);
}

// After an accepted invitation every player sees the new party: the inviter and the one
// who accepted, their states about each player, and each player's party.
void sRefreshAfterJoin(SGAMEDATA* game, Unit* q, Unit* inviter, Unit* accepter, std::uint16_t partyId)
{
    sBothRecords(game, q, inviter);
    sBothRecords(game, q, accepter);
    const bool qInParty = sInParty(game, q);
    for (Unit* x : {inviter, accepter})
    {
        if (x == q)
            continue;
        if (qInParty)
        {
            PlayerListSetState(x, q, PARTYSTATE_IN_PARTY);
            PlayerListSetState(q, x, PARTYSTATE_IN_PARTY);
        }
        else if (PlayerListGetState(x, q) != PARTYSTATE_INVITING)
        {
            // Here q has no party while x now has one, so q sees x as IN_PARTY and x sees q as
            // NONE. An open invitation from x to q is kept instead by the last branch, as
            // INVITED_BY on q's side.
            PlayerListSetState(x, q, PARTYSTATE_NONE);
            PlayerListSetState(q, x, PARTYSTATE_IN_PARTY);
        }
        else
            PlayerListSetState(q, x, PARTYSTATE_INVITED_BY);
    }
    // Goes to the other members, the inviter included; the accepter got its own notice in
    // sAcceptInvite.
    if (q != accepter && PartyGetPartyId(game, q) == partyId)
        sNotice(game, q, accepter, kNoticeMemberJoined);
    PlayerListSendState(game, q, inviter);
    PlayerListSendState(game, q, accepter);
    // Each call tells everybody about q's party, so after the loop in sAcceptInvite the clients
    // know the party of each connected player.
    SCmdBroadcastAssignPlayerToParty(game, q);
}

void sAcceptInvite(SGAMEDATA* game, Unit* player, Unit* other, std::uint8_t, int*)
{
    sBothRecords(game, player, other);
    // The invitation is tested before any joining, because PartyAddPlayer may make the accepter
    // leave an old party, which overwrites its relation states.
    if (PlayerListGetState(player, other) != PARTYSTATE_INVITED_BY)
    {
        sBothStates(game, player, other);
        return;
    }
    // Read at acceptance, so the accepter joins the party the inviter is in now. With none, a new
    // party takes the inviter first and then the accepter.
    std::uint16_t partyId = PartyGetPartyId(game, other);
    if (partyId != PARTY_NONE)
        PartyAddPlayer(game, partyId, player);
    else
    {
        partyId = PartyCreateParty(game);
        PartyAddPlayer(game, partyId, other);
        PartyAddPlayer(game, partyId, player);
        PlayerListRefreshStates(game, other);
    }
    PlayerListRefreshStates(game, player);
    sNotice(game, player, other, kNoticeJoined);
    for (Unit* q : sPlayers(game))
        sRefreshAfterJoin(game, q, other, player, partyId);
}

void sLeaveParty(SGAMEDATA* game, Unit* player, Unit* other, std::uint8_t, int*)
{
    sBothRecords(game, player, other);
    const std::uint16_t partyId = PartyGetPartyId(game, player);
    if (partyId == PARTY_NONE)
        return;
    // The notices need the member list, so they precede the removal. The party left is the
    // sender's own, whichever player the packet names.
    for (Unit* m : sMembers(game, partyId))
        if (m != player)
            sNotice(game, m, player, kNoticeLeft);
    PartyRemovePlayer(game, player);
}

int sHandle(SGAMEDATA* game, Unit* player, std::uint8_t command, std::uint8_t value, std::uint32_t otherId)
{
    if (game->arena && ArenaTestFlags(game, PARTY_ARENA_NO_PARTIES))
        return CCMD_REFUSED;
    if (command > PARTYCMD_LAST)
        return CCMD_OUT_OF_RANGE;
    return PartyScreenRun(game, player, command, otherId, value);
}
} // namespace

// clang-format off
const PartyScreenRow PartyScreenCommandTable[PARTYCMD_LAST] = {
    /*0*/ {nullptr},
    /*1*/ {sSetLootFlag},
    /*2*/ {sSetFlag2},
    /*3*/ {sSetFlag4},
    /*4*/ {sHostility},
    /*5*/ {nullptr},
    /*6*/ {sInvite},
    /*7*/ {sCancelInvite},
    /*8*/ {sAcceptInvite},
    /*9*/ {sLeaveParty},
};
// clang-format on

int PlrMsgPartyRelation(SGAMEDATA* game, Unit* player, const std::uint8_t* packet, int size)
{
    ProtoCmdPartyRelation m;
    // A packet that CCmdRead cannot read is refused before its fields are used.
    if (!CCmdRead(packet, size, m))
        return CCMD_REFUSED;
    return sHandle(game, player, m.command, m.flag, m.playerId);
}

int PlrMsgPartyAction(SGAMEDATA* game, Unit* player, const std::uint8_t* packet, int size)
{
    ProtoCmdPartyAction m;
    if (!CCmdRead(packet, size, m))
        return CCMD_REFUSED;
    // The value passed on is 0, so through this message the flag commands and hostility can only
    // be switched off.
    return sHandle(game, player, m.command, 0, m.playerId);
}

int PartyScreenRun(SGAMEDATA* game, Unit* player, std::uint8_t command, std::uint32_t otherId, std::uint8_t value)
{
    if (!game || !player || player->unitType != UNIT_PLAYER)
        return CCMD_REFUSED;
    Unit* other = GameFindUnit(game, UNIT_PLAYER, otherId);
    // A player not in the game, a command past the table or a row without a handler is answered as
    // done, not refused. The range test must stand before the table lookup.
    if (!other || command >= PARTYCMD_LAST || !PartyScreenCommandTable[command].op)
        return CCMD_DONE;
    // A player keeps no relation to itself; only leaving may name oneself.
    if (other == player && command != PARTYCMD_LEAVE)
        return CCMD_REFUSED;
    int refused = 0;
    PartyScreenCommandTable[command].op(game, player, other, value, &refused);
    return refused ? CCMD_REFUSED : CCMD_DONE;
}

void PartyScreenRefreshStates(SGAMEDATA* game, Unit* player)
{
    if (!game || !player)
        return;
    for (Unit* q : sPlayers(game))
    {
        if (q == player)
            continue;
        // Expects the player to be out of its party already, as PartyRemovePlayer and
        // PartyDissolve arrange: the others get NONE about it without a check. Open invitations to
        // or from the player are overwritten as well.
        PlayerListSetState(q, player, PARTYSTATE_NONE);
        PlayerListSetState(player, q, sInParty(game, q) ? PARTYSTATE_IN_PARTY : PARTYSTATE_NONE);
        SCmdSendRelationRoster(game, q, player);
        SCmdSendRelationRoster(game, player, q);
    }
}

std::uint8_t PartyScreenNoticeSubCode(std::uint8_t code)
{
    const PartyNoticeRow* row = PartyNoticeOf(code);
    return row ? row->colour : 3;
}

void PartyScreenSendNotice(GameClient* client, std::uint32_t playerId, std::uint8_t code)
{
    // Zeroed first, so the name and second fields are empty in a party notice.
    PlayerEventRecord r{};
    r.event = PLAYER_EVENT_PARTY;
    r.subCode = PartyScreenNoticeSubCode(code);
    r.unitId = playerId;
    r.code = code;
    SCmdSendPlayerEvent(client, r);
}
