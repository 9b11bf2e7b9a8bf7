// Fuzz target: a joined client's session with the sample's first act loaded as a host loads it
// (game flags, join accepted, the player added and assigned, the act, its start room, the
// player placed, load complete), then any host message the transport can measure, each
// followed by the frame's update: act changes and lone loads, rooms of any level, movies,
// pongs, unit and quest messages. Nothing may crash, leak or end the process.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "client/core/dispatch.h"
#include "client/act/game_act.h"
#include "client/game/game_session.h"
#include "client/units/unit_store.h"
#include "levels/dungeon.h"
#include "levels/presets/preset_file.h"
#include "net/net_core.h"
#include "platform/byte_order.h"
#include "support/sample_tables.h"
#include "world/world_rooms.h"

namespace
{
constexpr std::uint32_t kPlayer = 1;

void sSend(std::vector<std::uint8_t> m) { DispatchServerMessages(m.data(), static_cast<int>(m.size())); }

// The host's join, as far as the act and the player standing in its town's start room.
bool sJoin()
{
    sSend({0x01, 0, 0, 0, 0, 0, 1, 0});
    sSend({0x00});
    sSend({0x02});
    std::vector<std::uint8_t> add(26, 0);
    add[0] = 0x59, add[5] = 1, add[6] = 'F';
    WriteLe32(&add[1], kPlayer);
    sSend(add);
    sSend({0x0B, 0, kPlayer, 0, 0, 0});
    sSend({0x03, 0, 7, 0, 0, 0, 1, 0, 0, 0, 0, 0});
    if (!ClientGetAct())
        return false;
    std::int32_t tx = 0, ty = 0;
    if (!DungeonFindLevelStartRoom(ClientGetAct(), 1, 0, &tx, &ty))
        return false;
    sSend({0x07, static_cast<std::uint8_t>(tx), static_cast<std::uint8_t>(tx >> 8), static_cast<std::uint8_t>(ty),
           static_cast<std::uint8_t>(ty >> 8), 1});
    DungeonRoom* room = DungeonGetRoomAtPos(ClientGetAct(), tx, ty);
    if (!room)
        return false;
    DungeonRoomCoords c{};
    DungeonGetRoomCoords(room, &c);
    std::vector<std::uint8_t> place(11, 0);
    place[0] = 0x15, place[10] = 1;
    WriteLe32(&place[2], kPlayer);
    WriteLe16(&place[6], static_cast<std::uint16_t>(c.subtileX + c.subtileWidth / 2));
    WriteLe16(&place[8], static_cast<std::uint16_t>(c.subtileY + c.subtileHeight / 2));
    sSend(place);
    sSend({0x04});
    return GetPlayerRoom() != nullptr;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (!SampleTablesBesideProgram())
        return 0;
    static const bool once = []
    {
        LevelInstallRoomHooks();
        PresetInitLock();
        return true;
    }();
    (void)once;
    GameSessionReset();
    SetGameType(GAME_JOIN_TCP);
    GameSessionInit();
    DispatchResetForGame();
    if (!sJoin())
        std::abort();
    std::size_t at = 0;
    while (at < size)
    {
        // The game list holds ids below 0xAF; the character file's chunks are another target's.
        std::uint8_t m[NET_MAX_PACKET] = {};
        const std::size_t avail = std::min<std::size_t>(size - at, sizeof m);
        std::memcpy(m, data + at, avail);
        int length = 0;
        if (m[0] >= 0xAF || NetServerMeasure(m, avail, &length) != 1 || length < 1 ||
            static_cast<std::size_t>(length) > avail)
            break;
        DispatchServerMessages(m, length);
        GameUpdate();
        at += static_cast<std::size_t>(length);
    }
    for (std::uint32_t t = 0; t < CUNIT_TYPES; ++t)
        if (CUnitCount(false, t) > CUNIT_MAIN_MAX)
            std::abort();
    GameSessionShutdown();
    SetGameQuitFlag(false);
    return 0;
}
