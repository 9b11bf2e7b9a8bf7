// The world of the client missile fuzz targets: the sample tables, three hand-made rooms with
// collision maps, a player unit and a monster to hit; every input starts with no missiles.
#pragma once

#include <vector>

#include "client/game/game_session.h"
#include "client/missiles/client_missile.h"
#include "client/units/unit_store.h"
#include "model/collision_map.h"
#include "server/act_rooms.h"
#include "support/sample_missiles.h"
#include "support/sample_tables.h"
#include "support/server_rooms.h"

struct ClientMissileFuzzWorld
{
    ServerTestRooms rooms;
    CUnit* player = nullptr;
};

inline ClientMissileFuzzWorld* ClientMissileFuzzStart()
{
    static ClientMissileFuzzWorld* world = []() -> ClientMissileFuzzWorld*
    {
        if (!SampleTablesBesideProgram())
            return nullptr;
        LevelInstallRoomHooks();
        auto* w = new ClientMissileFuzzWorld;
        w->rooms.Make(3, 40);
        for (auto& r : w->rooms.rooms)
            CollisnAllocRoomMap(0, r.get());
        CollisnSetMaskAt(w->rooms.rooms[1].get(), 50, 20, 0x4);
        w->player = CUnitCreateSimple(1, 0, 20, 20, "Fuzz");
        w->player->room = w->rooms.rooms[0].get();
        SetPlayerUnit(w->player);
        CUnit* monster = CUnitCreateMonsterUnit(2, 0, 30, 20, 1, false);
        monster->room = w->rooms.rooms[0].get();
        monster->flags1 |= CUNIT_F1_ATTACKABLE | 0x8;
        return w;
    }();
    if (!world)
        return nullptr;
    std::vector<CUnit*> live;
    CUnitForEachLocal(
        CUNIT_MISSILE, [](CUnit* u, void* c) { static_cast<std::vector<CUnit*>*>(c)->push_back(u); }, &live);
    for (CUnit* m : live)
        ClientMissileRemove(m);
    ClientMissileResetCounts();
    return world;
}
