// Waypoint records. Waypoint n is bit n % 16 of the little-endian word 1 + n / 16.
#include "tables/waypoint.h"

#include <cstring>

#include "platform/fatal.h"
#include "util/mem.h"

namespace
{
// Built byte by byte, so the result does not depend on the host's byte order or on alignment:
// bytes 2 and 1 at index 0 give 2 + 256 = 258.
std::uint16_t sWord(const std::uint8_t* image, unsigned index)
{
    return static_cast<std::uint16_t>(image[2 * index] | (image[2 * index + 1] << 8));
}

void sSetWord(std::uint8_t* image, unsigned index, std::uint16_t value)
{
    image[2 * index] = static_cast<std::uint8_t>(value);
    image[2 * index + 1] = static_cast<std::uint8_t>(value >> 8);
}

bool sHeaderReadable(std::uint16_t header)
{
    return header == WAYPOINT_HEADER_VALID || header == WAYPOINT_HEADER_OLD || header == 0;
}
} // namespace

bool WaypointValidateHeader(WaypointRecord* record)
{
    MX_CHECK(record != nullptr);
    std::uint16_t header = sWord(record->bytes, 0);
    if (header == WAYPOINT_HEADER_VALID)
        return true;
    MX_CHECK(header == 0 || header == WAYPOINT_HEADER_OLD);
    // Only word 0 changes; the waypoint bits behind it stay as they are.
    sSetWord(record->bytes, 0, WAYPOINT_HEADER_VALID);
    return false;
}

WaypointRecord* WaypointAlloc(std::uint32_t pool)
{
    auto* record = static_cast<WaypointRecord*>(POOL_ALLOC(pool, sizeof(WaypointRecord), 0));
    std::memset(record, 0, sizeof *record);
    sSetWord(record->bytes, 0, WAYPOINT_HEADER_VALID);
    // Waypoint 0 is on in every record made here, and WaypointReadImage sets it again after a
    // read.
    WaypointSetFlag(record, 0);
    return record;
}

void WaypointFree(std::uint32_t pool, WaypointRecord* record)
{
    // Puts a null record or an unknown header through the checks before the pool gets the memory
    // back.
    WaypointValidateHeader(record);
    POOL_FREE(pool, record);
}

std::uint16_t WaypointTestFlag(const WaypointRecord* record, std::uint16_t n)
{
    MX_CHECK(record != nullptr);
    if (n >= WAYPOINT_COUNT)
        return 0;
    // Yields the masked bit, not 1: n = 20 reads word 2 and gives 16 when set, so compare the
    // result with zero.
    return static_cast<std::uint16_t>(sWord(record->bytes, 1 + n / 16) & (1u << (n % 16)));
}

void WaypointSetFlag(WaypointRecord* record, std::uint16_t n)
{
    MX_CHECK(record != nullptr);
    // n = 111 is bit 15 of word 7, the last word of the image; 112 would index word 8, past its
    // end.
    if (n >= WAYPOINT_COUNT)
        return;
    unsigned index = 1 + n / 16;
    sSetWord(record->bytes, index, static_cast<std::uint16_t>(sWord(record->bytes, index) | (1u << (n % 16))));
}

bool WaypointReadImage(WaypointRecord* record, const std::uint8_t source[WAYPOINT_IMAGE_SIZE])
{
    MX_CHECK(record != nullptr);
    std::uint16_t header = sWord(source, 0);
    if (!sHeaderReadable(header))
        return false;
    if (header == WAYPOINT_HEADER_VALID)
        std::memcpy(record->bytes, source, WAYPOINT_IMAGE_SIZE);
    else
        std::memset(record->bytes, 0, WAYPOINT_IMAGE_SIZE); // header 0 until the next write or free
    WaypointSetFlag(record, 0);
    return true;
}

void WaypointWriteImage(WaypointRecord* record, std::uint8_t destination[WAYPOINT_IMAGE_SIZE])
{
    // Comes before the copy so that a record left with header 0 by WaypointReadImage is written
    // out with 258.
    WaypointValidateHeader(record);
    std::memcpy(destination, record->bytes, WAYPOINT_IMAGE_SIZE);
}

namespace
{
WaypointLevelSource sLevelSource{};
}

void WaypointSetLevelSource(const WaypointLevelSource* source)
{
    // The struct is copied, so the caller's may go away afterwards; null puts back the empty
    // source.
    sLevelSource = source ? *source : WaypointLevelSource{};
}

bool WaypointGetIndexOfLevel(std::uint32_t levelId, std::uint16_t* waypoint)
{
    *waypoint = WAYPOINT_NONE;
    std::uint8_t byte = 0;
    // Only levelCount is tested for null, so a source that sets it must set levelWaypoint too.
    if (!sLevelSource.levelCount || levelId >= sLevelSource.levelCount() ||
        !sLevelSource.levelWaypoint(levelId, &byte))
        return false;
    *waypoint = byte;
    return byte < WAYPOINT_NONE;
}

bool WaypointGetLevelIdOfIndex(std::uint16_t waypoint, std::uint32_t* levelId)
{
    *levelId = 0;
    // 255 has to be refused here, or it would match the first level that has no waypoint.
    if (waypoint > 254 || !sLevelSource.levelCount)
        return false;
    std::uint32_t count = sLevelSource.levelCount();
    // Starts at 1 because a level id of 0 is the answer for "not found".
    for (std::uint32_t id = 1; id < count; ++id)
    {
        std::uint8_t byte = 0;
        if (sLevelSource.levelWaypoint(id, &byte) && byte == waypoint)
        {
            *levelId = id;
            return true;
        }
    }
    return false;
}
