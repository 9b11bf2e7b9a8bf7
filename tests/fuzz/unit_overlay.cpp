// Fuzz target: overlays of random kinds and parameters from rows of the sample overlay table,
// stepped over random ticks on a unit with random states and drawn from the sample's overlay
// art, then removed by id; nothing may outlive the unit and no step or draw may touch a
// removed overlay.
#include <cstdint>
#include <cstdlib>

#include "client/looks/unit_overlay.h"
#include "client/units/unit_data.h"
#include "client/units/unit_store.h"
#include "gfx/sprites/sprite_cache.h"
#include "platform/clock.h"
#include "support/sample_tables.h"
#include "tables/overlay.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (!SampleTablesBesideProgram() || size < 4)
        return 0;
    static const bool cache = (SpriteCacheInit(0, 8 << 20, 512000, 128 << 20), true);
    (void)cache;
    GfxSetOverlayDrawSink([](const OverlayDraw&) {});
    ClockSetManual(1000);
    CUnitClearTables();
    GfxSetOverlayFrameSource([](const OverlayRecord*, const CUnit*) { return 6; });
    CUnit* unit = CUnitCreateMonsterUnit(5, 5, 100, 100, 1, false);
    if (!unit)
        return 0;
    const std::int32_t rows = DataTblsGetOverlayCount();
    // Each record of 8 bytes: op, id, kind, A, B, C, random start and rate.
    for (std::size_t i = 0; i + 8 <= size; i += 8)
    {
        const std::uint8_t* r = data + i;
        const std::int32_t id = rows > 0 ? r[1] % (rows + 2) - 1 : 0;
        switch (r[0] % 6)
        {
        case 0:
        case 1:
            GfxAddUnitOverlay(r[0] & 8 ? nullptr : unit, id, r[2] % 12 - 1, r[6] % 4, r[3] % 64 - 1, r[4] % 64 - 1,
                              r[5] % 64, r[7] % 4);
            break;
        case 2:
            CUnitSetStateBit(unit, r[3] % 64, (r[4] & 1) != 0);
            break;
        case 3:
            ClockAdvance(r[2] % 40);
            GfxUpdateAllUnitOverlays();
            GfxDrawUnitOverlays(unit, 0xFFFFFFFFu, (r[3] & 1) != 0, r[4], r[5]);
            GfxDrawUnitOverlays(nullptr, 0xFFFFFFFFu, (r[3] & 2) != 0, r[4], r[5]);
            break;
        case 4:
            GfxRemoveUnitOverlay(unit, id);
            break;
        default:
            CUnitSetMode(unit, r[2] % 16);
            ClockAdvance(1);
            GfxUpdateUnitOverlays(unit);
            break;
        }
        if (GfxGetUnitOverlays(unit).size() > 4096)
            std::abort();
    }
    CUnitFreeAllUnits();
    if (!GfxGetUnitOverlays(unit).empty())
        std::abort(); // the unit's overlays go with it
    GfxRemoveAllUnitOverlays(nullptr);
    GfxSetOverlayFrameSource(nullptr);
    GfxSetOverlayDrawSink(nullptr);
    ClockSetReal();
    return 0;
}
