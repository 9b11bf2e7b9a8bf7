// A game server for one fuzz input: a transport that sends nowhere, a clock the input
// moves, a fresh game table; everything is closed and freed again at the end.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "model/items/inventory.h"
#include "model/players/player_data.h"
#include "model/stats/stat_list.h"
#include "model/units/unit.h"
#include "net/net_core.h"
#include "server/act_rooms.h"
#include "server/clients.h"
#include "server/game_table.h"
#include "server/game/host_messages.h"
#include "server/message_blocks.h"
#include "server/pets/pets.h"
#include "server/server_env.h"
#include "server/game/server_frame.h"
#include "server/server_units.h"
#include "server/game/game_lifecycle.h"

namespace server_fuzz
{
inline std::uint32_t gNow = 1000;
inline std::uint32_t gData[256];
inline int gSendsLeft = 0;

inline int Send(int, std::int32_t, const std::uint8_t* data, int length)
{
    if (length < 1 || length > 516 || !data)
        __builtin_trap(); // the server must never hand the transport a bad packet
    return gSendsLeft-- > 0 ? length : 0;
}
inline void HackList(std::int32_t, const char*, int) {}
inline void Close(std::int32_t) {}
inline void SetData(std::int32_t id, std::uint32_t v) { gData[static_cast<std::uint32_t>(id) & 255] = v; }
inline std::uint32_t GetData(std::int32_t id) { return gData[static_cast<std::uint32_t>(id) & 255]; }
inline std::uint32_t Now() { return gNow; }

struct Session
{
    Session()
    {
        static const ServerTransport transport{Send, HackList, Close, SetData, GetData};
        std::memset(gData, 0, sizeof gData);
        gNow = 1000;
        gSendsLeft = 1 << 30;
        ServerSetTransport(&transport);
        ServerSetClock(Now);
        ServerSetLimits(ServerLimits{});
        GameSetGameTable(&table, &table);
        GameServerInit();
    }
    ~Session()
    {
        if (HSGAMEDATA h = GameNumberToHandle(1))
            GameCloseGame(h);
        GameServerShutdown();
    }
    // Client 1 creates game "Fuzz" with a new character of the name; the game, locked, or null.
    SGAMEDATA* HostGame(const char* player)
    {
        std::uint8_t create[46] = {0x67, 'F', 'u', 'z', 'z'};
        create[17] = 1;
        create[18] = 1;
        std::memcpy(create + 21, player, std::min<std::size_t>(std::strlen(player), 15));
        create[39] = 4;
        Host(1, create, sizeof create);
        return GameLockGame(GameNumberToHandle(1));
    }
    // One host message from client id, as the transport hands it over.
    void Host(std::uint8_t id, const std::uint8_t* message, std::size_t size)
    {
        std::uint8_t packet[4 + 600] = {id};
        if (size > 600)
            size = 600;
        std::memcpy(packet + 4, message, size);
        CCmdHandleHostMessage(packet, static_cast<int>(4 + size));
    }
    GameTable table;
};

// Traps unless every message queued for the client is whole and measurable; frees them.
inline void CheckQueuedMessages(GameClient* c)
{
    static std::uint8_t all[1 << 16];
    std::size_t used = 0;
    for (SCmdOutputBlock* b = c->firstBlock; b && used + b->used <= sizeof all; b = b->next)
    {
        std::memcpy(all + used, b->data, b->used);
        used += b->used;
    }
    for (std::size_t at = 0; at < used;)
    {
        int length = 0;
        if (NetServerPacketLength(all + at, used - at, &length) != 1 || length < 1 ||
            static_cast<std::size_t>(length) > used - at)
            __builtin_trap();
        at += static_cast<std::size_t>(length);
    }
    SCmdFreeBlocks(c);
}
// Little-endian integers from the fuzz bytes, 0 past their end.
struct Reader
{
    const std::uint8_t* p;
    std::size_t left;
    std::uint32_t Take(int bytes)
    {
        std::uint32_t v = 0;
        for (int i = 0; i < bytes && left; ++i, --left)
            v |= std::uint32_t(*p++) << (8 * i);
        return v;
    }
};

// The least a player unit needs here: player data, an extended stat list, an inventory.
inline int InitBarePlayer(SGAMEDATA*, Unit* u)
{
    UnitsAllocPlayerData(u);
    StatsAllocUnitStatsEx(u, 0, nullptr, nullptr);
    u->inventory = InventoryAlloc(0, u);
    return 1;
}
inline void FreeBarePlayer(SGAMEDATA* game, Unit* u)
{
    PlayerPetsFreeLists(game, u); // as the game's own player free does: a summon's list is the player's
    InventoryFree(u->inventory);
    u->inventory = nullptr;
    UnitsFreePlayerData(0, u);
}

// Takes every client out of its rooms and every unit out of the game, then lets go of the
// test act the input borrowed as act 0.
inline void ReleaseGameWorld(SGAMEDATA* game)
{
    for (GameClient* c = game->clientList; c; c = c->nextInGame)
    {
        ClientsChangeRooms(game, c, nullptr);
        c->playerUnit = nullptr;
    }
    SUnitRemoveAllUnits(game);
    LevelFreeRoomUnitRefs(game);
    game->acts[0] = nullptr;
}

} // namespace server_fuzz
