// The service's side of the wire: little-endian fields, the frame (0xFF, id, u16 length that
// counts the 4-byte head, payload) and the splitting of a received stream into frames.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

inline constexpr std::uint8_t kFrameMark = 0xFF;
inline constexpr std::size_t kFrameHead = 4;
// The client's receive buffer; a frame that long or longer can never reach it whole.
inline constexpr std::size_t kClientBuffer = 8192;
// The client's handler table: ids above this are never handled.
inline constexpr int kHighestId = 93;
// The selector byte that opens the message connection, and the one of a file download.
inline constexpr std::uint8_t kSelectorMessages = 1;
inline constexpr std::uint8_t kSelectorDownload = 2;

using Bytes = std::vector<std::uint8_t>;

inline std::uint32_t WireRead32(const std::uint8_t* p)
{
    return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 | std::uint32_t(p[3]) << 24;
}
inline void WirePut32(Bytes& out, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(std::uint8_t(v >> (8 * i)));
}
inline void WirePut16(Bytes& out, std::uint16_t v)
{
    out.push_back(std::uint8_t(v));
    out.push_back(std::uint8_t(v >> 8));
}
inline void WirePutText(Bytes& out, std::string_view text)
{
    out.insert(out.end(), text.begin(), text.end());
    out.push_back(0);
}

// Appends one frame. The length field is what is given (hostile frames lie about it); a
// well-formed frame passes kFrameHead + payload size.
void WireAppendFrame(Bytes& out, std::uint8_t id, const std::uint8_t* payload, std::size_t size,
                     std::uint16_t lengthField);
inline void WireAppendFrame(Bytes& out, std::uint8_t id, const Bytes& payload)
{
    WireAppendFrame(out, id, payload.data(), payload.size(), std::uint16_t(kFrameHead + payload.size()));
}

struct WireFrame
{
    std::uint8_t id;
    const std::uint8_t* payload;
    std::size_t size;
};

enum class WireSplit
{
    Frame,   // one frame taken
    More,    // wait for more bytes
    Garbage, // bytes before the next mark were skipped (counted in skipped)
    BadLength,
};

// Takes the next frame from the front of a stream buffer, removing what it consumed (skipped
// garbage included) once the frame has been used: call WireConsume with the count it reports.
WireSplit WireNextFrame(const Bytes& in, std::size_t* consumed, WireFrame* frame);

// A payload's bytes in hexadecimal, at most limit bytes (then "...").
std::string WireHex(const std::uint8_t* p, std::size_t size, std::size_t limit);
// A NUL-terminated text at offset at of a payload, false when it does not end inside it.
bool WireText(const std::uint8_t* p, std::size_t size, std::size_t at, std::string* out);
