// A save edited to know a waypoint in every difficulty, with its checksum made again: a new
// character knows only its town's, and the tests that travel start from a played save.
// Header only: the checksum is the server's, which only the suites that link it include.
#pragma once

#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/byte_order.h"
#include "proto/char_image_layout.h"
#include "server/char_image.h"

// False when the file is no played save (its waypoint section is missing) or cannot be written.
inline bool CharKnowWaypoint(const std::string& path, int n)
{
    std::ifstream in(path, std::ios::binary);
    std::vector<std::uint8_t> image((std::istreambuf_iterator<char>(in)), {});
    in.close();
    constexpr std::size_t kAt = CHAR_HEADER_BYTES + CHAR_QUEST_BYTES;
    if (image.size() < kAt + CHAR_WAYPOINT_BYTES || image[kAt] != 'W' || image[kAt + 1] != 'S')
        return false;
    for (int d = 0; d < 3; ++d)
        image[kAt + 8 + 24 * d + 2 + n / 8] |= static_cast<std::uint8_t>(1u << (n & 7));
    WriteLe32(&image[12], CharImageChecksum(image.data(), static_cast<std::uint32_t>(image.size())));
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(image.data()), static_cast<std::streamsize>(image.size()));
    return static_cast<bool>(out);
}
