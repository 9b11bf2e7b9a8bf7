// Party-screen and chat commands from three hostile clients of one game: the input is a
// script of {player, op, length, bytes} records; ops send one command, move the clock, run
// the frame's events or let a player leave. Nothing may crash or leak, no player may be in
// two parties or keep a relation about itself, and every message the clients get must be
// one the transport can measure.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "levels/drlg/drlg_types.h"
#include "model/items/inventory.h"
#include "model/players/player_data.h"
#include "model/stats/stat_list.h"
#include "model/units/unit.h"
#include "net/net_core.h"
#include "platform/byte_order.h"
#include "server/act_rooms.h"
#include "server/message_blocks.h"
#include "server/players/client_commands.h"
#include "server/player_modes.h"
#include "server/server_units.h"
#include "server/social/party.h"
#include "server/social/relations.h"
#include "server/timed_events.h"
#include "hosted_world.h"
#include "support/sample_tables.h"
#include "support/server_rooms.h"

namespace
{
constexpr int kPlayers = 3;
constexpr std::uint8_t kCommands[] = {0x14, 0x15, 0x5D, 0x5E};

void sFree(SGAMEDATA* game, Unit* u)
{
    PartyPlayerLeaves(u->game, u);
    server_fuzz::FreeBarePlayer(game, u);
}

void sCheck(SGAMEDATA* game)
{
    for (GameClient* c = game->clientList; c; c = c->nextInGame)
    {
        int parties = 0;
        if (c->playerUnit)
            for (PartyRecord* p = game->partyList ? game->partyList->parties : nullptr; p; p = p->next)
            {
                if (p->partyId < PARTY_FIRST_ID || p->partyId == PARTY_NONE)
                    __builtin_trap();
                for (PartyMember* m = p->members; m; m = m->next)
                    parties += m->playerId == c->playerUnit->unitId ? 1 : 0;
            }
        if (parties > 1 || (c->playerUnit && PlayerListFindRelation(c->playerUnit, c->playerUnit)))
            __builtin_trap();
        server_fuzz::CheckQueuedMessages(c);
    }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    server_fuzz::HostedWorld hosted(2, sFree);
    SGAMEDATA* game = hosted.game;
    if (!game)
        return 0;
    hosted.LendTownLevel();
    ServerTestRooms& world = hosted.rooms;

    const char* names[kPlayers] = {"Aldric", "Berit", "Cato"};
    Unit* players[kPlayers] = {};
    for (int i = 0; i < kPlayers; ++i)
        players[i] = server_fuzz::JoinStandingPlayer(game, static_cast<std::uint8_t>(i + 1), names[i],
                                                     world.rooms[i == 2 ? 1 : 0].get(), 5 + 30 * i, 10, 9 + i);

    std::size_t at = 0;
    while (at + 3 <= size)
    {
        const int who = data[at] % kPlayers;
        const std::uint8_t op = data[at + 1];
        std::size_t length = data[at + 2];
        at += 3;
        if (length > size - at)
            length = size - at;
        Unit* player = players[who];
        switch (op & 7)
        {
        case 4:
            server_fuzz::gNow += 1000u * length;
            break;
        case 5:
            ++game->frameCount;
            EventsRunFrame(game);
            if (player)
                PartySendMemberUpdates(game, player);
            break;
        case 6:
            if (player && length == 0)
            {
                ClientsRemoveClient(game, who + 1, 0);
                players[who] = nullptr;
            }
            break;
        default:
            if (player)
            {
                // The command id, then the input's bytes; an other-player id may be
                // patched in from the op's high bits so that commands name real players.
                std::uint8_t packet[1 + 255] = {kCommands[op & 3]};
                std::memcpy(packet + 1, data + at, length);
                Unit* named = players[((op >> 5) & 3) % kPlayers];
                const std::size_t where = packet[0] == 0x5D ? 3 : 2;
                if ((op & 0x80) && named && where + 4 <= length + 1)
                    WriteLe32(packet + where, named->unitId);
                PlrMsgRunCommand(game, player, packet, static_cast<int>(length + 1));
            }
            break;
        }
        at += length;
        sCheck(game);
    }

    return 0;
}
