// Party records: finding a member's party.
#include "server/party_records.h"

#include "model/items/inventory.h"
#include "model/units/unit.h"
#include "server/game_table.h"

std::uint32_t PartyGetMemberId(Unit* player)
{
    return player->inventory ? InventoryGetOwnerId(player->inventory) : player->unitId;
}

PartyRecord* PartyFindByMember(SGAMEDATA* game, std::uint32_t id, PartyMember*** link)
{
    for (PartyRecord* p = game && game->partyList ? game->partyList->parties : nullptr; p; p = p->next)
        for (PartyMember** at = &p->members; *at; at = &(*at)->next)
            if ((*at)->playerId == id)
            {
                if (link)
                    *link = at;
                return p;
            }
    return nullptr;
}

PartyRecord* PartyFind(SGAMEDATA* game, std::uint16_t partyId)
{
    for (PartyRecord* p = game && game->partyList ? game->partyList->parties : nullptr; p; p = p->next)
        if (p->partyId == partyId)
            return p;
    return nullptr;
}

std::uint16_t PartyGetPartyId(SGAMEDATA* game, Unit* player)
{
    if (!player || player->unitType != UNIT_PLAYER)
        return PARTY_NONE;
    const PartyRecord* p = PartyFindByMember(game, PartyGetMemberId(player), nullptr);
    return p ? p->partyId : PARTY_NONE;
}

std::uint16_t SUnitGetPartyId(Unit* unit) { return unit ? PartyGetPartyId(unit->game, unit) : PARTY_NONE; }
