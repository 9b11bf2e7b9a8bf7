// The client's wall for the server's tests: the client's do function on a client player that
// stands where the server's caster does, in the same rooms and tables. Its own unit because the
// client's and the server's creation records share a name.
#pragma once

#include <cstdint>
#include <vector>

struct DungeonRoom;

struct ClientShot
{
    std::int32_t cls, x, y, tx, ty;
};

// The missiles the client's wall makes, in creation order.
std::vector<ClientShot> ClientWallShots(DungeonRoom* room, std::int32_t x, std::int32_t y, std::int32_t tx,
                                        std::int32_t ty, std::int32_t skill);
