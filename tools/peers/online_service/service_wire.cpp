// Frames of the online protocol as the service writes and reads them.
#include "service_wire.h"

#include <cstdio>

void WireAppendFrame(Bytes& out, std::uint8_t id, const std::uint8_t* payload, std::size_t size,
                     std::uint16_t lengthField)
{
    out.push_back(kFrameMark);
    out.push_back(id);
    WirePut16(out, lengthField);
    if (size)
        out.insert(out.end(), payload, payload + size);
}

// On Frame, payload points into in rather than at a copy, so the caller must finish with the frame
// before it erases the consumed bytes or appends more.
WireSplit WireNextFrame(const Bytes& in, std::size_t* consumed, WireFrame* frame)
{
    *consumed = 0;
    std::size_t skip = 0;
    while (skip < in.size() && in[skip] != kFrameMark)
        ++skip;
    // Garbage is reported on its own, before any header is read, so that the next call finds the
    // mark at index 0.
    if (skip)
    {
        *consumed = skip;
        return WireSplit::Garbage;
    }
    if (in.size() < kFrameHead)
        return WireSplit::More;
    // The length counts the head: FF 05 06 00 gives 6, so two payload bytes follow and consumed
    // becomes 6.
    const std::size_t length = std::size_t(in[2]) | std::size_t(in[3]) << 8;
    // The client never sends a frame its own buffer could not hold.
    if (length < kFrameHead || length >= kClientBuffer)
        return WireSplit::BadLength;
    if (in.size() < length)
        return WireSplit::More;
    frame->id = in[1];
    frame->payload = in.data() + kFrameHead;
    frame->size = length - kFrameHead;
    *consumed = length;
    return WireSplit::Frame;
}

std::string WireHex(const std::uint8_t* p, std::size_t size, std::size_t limit)
{
    std::string hex;
    const std::size_t n = size < limit ? size : limit;
    hex.reserve(2 * n + 3);
    char two[3];
    for (std::size_t i = 0; i < n; ++i)
    {
        std::snprintf(two, sizeof two, "%02x", p[i]);
        hex += two;
    }
    if (n < size)
        hex += "...";
    return hex;
}

bool WireText(const std::uint8_t* p, std::size_t size, std::size_t at, std::string* out)
{
    // An offset at or past the end skips the loop and yields false, with out untouched.
    for (std::size_t i = at; i < size; ++i)
        if (p[i] == 0)
        {
            out->assign(reinterpret_cast<const char*>(p + at), i - at);
            return true;
        }
    return false;
}
