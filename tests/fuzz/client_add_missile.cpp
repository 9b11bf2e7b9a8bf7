// Fuzz target: add-missile bodies from a host (class, positions, target words, owner, frame,
// level and pierce bytes), each followed by 64 frames of stepping. The first byte picks the
// game type (single player steps the player's own shots twice). Nothing may stop the client
// and the live missiles stay within their bound.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "client/handlers/game_handlers.h"
#include "client_missile_world.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 1 || size > 32 * 64 + 1 || !ClientMissileFuzzStart())
        return 0;
    SetGameType(data[0] % 2 == 0 ? 0 : 3);
    for (std::size_t at = 1; at < size; at += 31)
    {
        std::uint8_t m[32] = {0x73};
        std::memcpy(m + 1, data + at, std::min<std::size_t>(31, size - at));
        SCmdAddMissile(m, 32);
    }
    for (int f = 0; f < 64; ++f)
        CUnitUpdateAll();
    if (ClientMissileCount() > CLIENT_MISSILE_MAX)
        std::abort();
    return 0;
}
