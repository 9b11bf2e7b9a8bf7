/*
 * Builds messages by appending to a growing byte vector and takes them apart through a cursor that
 * checks the remaining length before each access. Reads must follow the order and widths of the
 * writes, since no field is tagged. Once a read does not fit, failed stays set and later reads
 * leave the cursor where it is.
 */
#include "proto/fields.h"

#include <algorithm>
#include <cstring>

#include "platform/byte_order.h"

ProtoWriter& ProtoWriter::U8(std::uint32_t v)
{
    // Keeps the low 8 bits: 0x1FF goes out as 0xFF.
    bytes.push_back(static_cast<std::uint8_t>(v));
    return *this;
}

ProtoWriter& ProtoWriter::U16(std::uint32_t v)
{
    const std::size_t at = bytes.size();
    bytes.resize(at + 2);
    // The address is taken after the resize, which may move the storage.
    WriteLe16(&bytes[at], static_cast<std::uint16_t>(v));
    return *this;
}

ProtoWriter& ProtoWriter::U32(std::uint32_t v)
{
    const std::size_t at = bytes.size();
    bytes.resize(at + 4);
    WriteLe32(&bytes[at], v);
    return *this;
}

ProtoWriter& ProtoWriter::String(std::string_view text)
{
    bytes.insert(bytes.end(), text.begin(), text.end());
    bytes.push_back(0);
    return *this;
}

ProtoWriter& ProtoWriter::FixedString(std::string_view text, std::size_t n)
{
    // Without this, n - 1 would wrap around.
    if (n == 0)
        return *this;
    // With n = 4, "abcdef" keeps 3 characters and gets one zero.
    const std::size_t keep = std::min(text.size(), n - 1);
    bytes.insert(bytes.end(), text.begin(), text.begin() + static_cast<std::ptrdiff_t>(keep));
    bytes.resize(bytes.size() + (n - keep), 0);
    return *this;
}

ProtoWriter& ProtoWriter::Zeros(std::size_t n)
{
    bytes.resize(bytes.size() + n, 0);
    return *this;
}

std::uint32_t ProtoReader::U8()
{
    if (failed || at >= size)
        return failed = true, 0;
    return data[at++];
}

std::uint32_t ProtoReader::U16()
{
    // The start offset may exceed size, and the unsigned subtraction would then wrap.
    if (failed || at > size || size - at < 2)
        return failed = true, 0;
    const std::uint32_t v = ReadLe16(data + at);
    at += 2;
    return v;
}

std::uint32_t ProtoReader::U32()
{
    if (failed || at > size || size - at < 4)
        return failed = true, 0;
    const std::uint32_t v = ReadLe32(data + at);
    at += 4;
    return v;
}

std::string ProtoReader::String()
{
    if (failed || at >= size)
        return failed = true, std::string();
    const void* end = std::memchr(data + at, 0, size - at);
    if (!end)
        return failed = true, std::string();
    const std::size_t n = static_cast<std::size_t>(static_cast<const std::uint8_t*>(end) - (data + at));
    std::string s(reinterpret_cast<const char*>(data + at), n);
    at += n + 1;
    return s;
}

std::string ProtoReader::FixedString(std::size_t n)
{
    if (failed || at > size || size - at < n)
        return failed = true, std::string();
    const char* p = reinterpret_cast<const char*>(data + at);
    // Moves by the whole field, wherever its NUL lies.
    at += n;
    return std::string(p, strnlen(p, n));
}

void ProtoReader::Skip(std::size_t n)
{
    if (failed || at > size || size - at < n)
        failed = true;
    else
        at += n;
}
