// Fuzz target: any bytes as a script of mode changes and animation steps on units of every
// type, with animation records of random frame counts, rates and event bytes, and random
// positions, speeds and frame counts forced between steps. Nothing may crash, hang or read
// outside the event bytes; after a server step the position lies inside the animation.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "model/stats/stat_list.h"
#include "model/units/unit.h"
#include "model/units/unit_anim_rate.h"
#include "model/units/unit_modes.h"
#include "tables/anim/anim_data.h"

namespace
{
// Runs a script over one unit of each type and two animation records. Each step takes a byte for
// the unit, one for the record and one for the operation, then whatever fields that operation
// needs. Units point at the shared records rather than copying them, so rewriting a record also
// changes it under other units that use it, while their own frameCount stays as it was. Reads past
// the end give 0, which lets the last step finish.
struct Reader
{
    const std::uint8_t* data;
    std::size_t size;
    std::size_t pos = 0;
    bool more() const { return pos < size; }
    std::uint8_t byte() { return pos < size ? data[pos++] : 0; }
    std::uint16_t word() { return static_cast<std::uint16_t>(byte() | byte() << 8); }
    std::uint32_t dword() { return word() | static_cast<std::uint32_t>(word()) << 16; }
};

// Unlike assert, this still checks when NDEBUG is defined; the macro passes the line of the
// failing check.
void Check(bool ok, int line)
{
    if (ok)
        return;
    std::fprintf(stderr, "unit_anim: check at line %d failed\n", line);
    std::abort();
}
#define CHECK(x) Check((x), __LINE__)
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    Reader in{data, size};
    AnimDataRecord records[2]{};
    Unit* units[UNIT_TYPE_COUNT] = {};
    for (std::uint32_t type = 0; type < UNIT_TYPE_COUNT; ++type)
    {
        units[type] = UnitsAlloc(0, type);
        units[type]->classId = type;
        StatsAllocUnitStatsEx(units[type], 0, nullptr, nullptr);
    }
    // The cap bounds the run time of a long input.
    for (int steps = 0; in.more() && steps < 4096; ++steps)
    {
        Unit* unit = units[in.byte() % UNIT_TYPE_COUNT];
        AnimDataRecord& record = records[in.byte() & 1];
        switch (in.byte() % 8)
        {
        case 0:
            UnitsSetAnimMode(unit, in.byte() % 24);
            break;
        case 1: // a record of its own
            // An odd choice byte gives a small count of 0-255, an even one any 32-bit value.
            record.dwFrames = in.byte() % 2 ? in.byte() : in.dword();
            record.dwSpeed = in.byte() % 2 ? in.word() : in.dword();
            for (int i = 0; i < 4; ++i)
                record.nEvents[in.byte() % ANIM_DATA_EVENT_FRAMES] = in.byte();
            unit->animData = &record;
            unit->seqFrames = nullptr;
            // frameCount is in 1/256 frames, so 10 frames become 2560. The mask keeps the shifted
            // value at or below 0x7FFFFF00, which is still positive as a signed number.
            unit->frameCount = static_cast<std::int32_t>((record.dwFrames & 0x7FFFFF) << 8);
            break;
        case 2: // speeds are kept within 0-32767
            unit->animSpeed = static_cast<std::int16_t>(in.word() & 0x7FFF);
            break;
        case 3:
            // The two are drawn independently, so the position may lie at or beyond the end, or
            // the count may be 0.
            unit->framePos = static_cast<std::int32_t>(in.dword() % 0x100000);
            unit->frameCount = static_cast<std::int32_t>(in.dword() % 0x100000);
            break;
        case 4:
        {
            // Must be worked out before the advance, which changes the position. Only a position
            // that began inside the animation, on a unit without seqFrames, has to end inside it.
            const bool sane = unit->framePos >= 0 && unit->framePos < unit->frameCount;
            UnitsAdvanceAnimation(unit);
            CHECK(unit->frameEvent <= 4);
            if (sane && !unit->seqFrames)
                CHECK(unit->framePos >= 0 && unit->framePos < unit->frameCount);
            break;
        }
        case 5:
            UnitsStepAnimFrame(unit);
            // Brings the position back to 0-0xFFFFF, even from a negative value, so repeated steps
            // cannot build up to an overflow.
            unit->framePos &= 0xFFFFF;
            break;
        case 6:
        {
            const std::int32_t first = in.byte();
            // The second bound is the first plus 0-255, so the range is never reversed and may be
            // a single frame.
            UnitsStepAnimFrameInRange(unit, first, first + in.byte());
            unit->framePos &= 0xFFFFF;
            break;
        }
        default:
        {
            const auto frame = static_cast<std::int32_t>(in.dword());
            const std::uint8_t event = UnitsGetFrameEvent(unit, frame);
            // The frame is any signed 32-bit value; outside the event table, on either side, the
            // answer must be 0.
            if (frame < 0 || frame >= static_cast<std::int32_t>(ANIM_DATA_EVENT_FRAMES))
                CHECK(event == 0);
            std::int32_t whole = 0, count = 0;
            UnitsGetAnimFrame(unit, &whole, &count);
            UnitsIsAnimationDone(unit);
            UnitsSetupAnimSpeed(unit);
            CHECK(unit->animSpeed >= 0);
            break;
        }
        }
    }
    for (Unit* unit : units)
        UnitsFree(unit);
    return 0;
}
