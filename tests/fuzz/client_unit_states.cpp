// Fuzz target: the state messages a host sends, against the sample tables with their state
// rows reshaped by the input. Byte 0 picks a state row whose set and remove functions, flags,
// overlay columns and stat bytes 1 to 8 rewrite; then each record of 8 bytes is a message kind
// (set, end, with stats or list), a target (the player, another player or a monster) and its
// body, followed by a frame. Nothing may end the program or read past a message.
#include <cstdint>
#include <cstring>
#include <vector>

#include "client/game/game_session.h"
#include "client/handlers/player_handlers.h"
#include "client/units/client_states.h"
#include "client/units/unit_store.h"
#include "support/sample_tables.h"
#include "tables/states.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (!SampleTablesBesideProgram() || size < 9 || size > 4000)
        return 0;
    GameSessionReset();
    GameSessionInit();
    const std::int32_t count = DataTblsGetStatesCount();
    if (count <= 0)
        return 0;
    const std::int32_t state = data[0] % count;
    auto* row = const_cast<StatesRecord*>(DataTblsGetStatesRecord(state));
    const StatesRecord saved = *row;
    row->wSetFunc = data[1] % 24, row->wRemFunc = data[2] % 16;
    row->nFlags[4] = data[3];
    row->nFlags[0] = data[4];
    row->wOverlay[0] = static_cast<std::uint16_t>(data[5] * 2 - 8);
    row->wOverlay[1] = static_cast<std::uint16_t>(data[6] * 2 - 8);
    row->wOverlay[2] = static_cast<std::uint16_t>(data[7] - 4);
    row->wOverlay[3] = static_cast<std::uint16_t>(data[8] - 4);
    SetPlayerUnit(CUnitCreateSimple(1, 3, 0, 0, "Fuzz"));
    CUnitCreateSimple(2, 1, 0, 0, "Other");
    CUnitCreateMonsterUnit(1, 5, 0, 0, 1, false);
    for (std::size_t at = 9; at + 8 <= size; at += 8)
    {
        const std::uint8_t* r = data + at;
        const std::uint8_t type = r[1] & 1, id = static_cast<std::uint8_t>(1 + (r[1] >> 1) % 2);
        std::vector<std::uint8_t> m;
        switch (r[0] % 4)
        {
        case 0:
            m = {0xA7, type, id, 0, 0, 0, r[2]};
            SCmdUnitStateSet(m.data(), static_cast<int>(m.size()));
            break;
        case 1:
            m = {0xA9, type, id, 0, 0, 0, r[2]};
            SCmdUnitStateEnd(m.data(), static_cast<int>(m.size()));
            break;
        case 2:
            m = {0xA8, type, id, 0, 0, 0, 13, r[2], r[3], r[4], r[5], r[6], r[7]};
            SCmdUnitStateWithStats(m.data(), static_cast<int>(m.size()));
            break;
        default:
            m = {0xAA, type, id, 0, 0, 0, 13, r[2], r[3], r[4], r[5], r[6], r[7]};
            SCmdUnitStateList(m.data(), static_cast<int>(m.size()));
            break;
        }
        CUnitUpdateAll();
    }
    CUnitFreeAllUnits();
    SetPlayerUnit(nullptr);
    *row = saved;
    GameSessionShutdown();
    return 0;
}
