// The field codecs of messages: little-endian words, unit references (a type and a u32 id),
// points and NUL-ended strings, written into a message being built and read from one that
// arrived. A reader never reads past the bytes present: a short message sets its failed flag
// and reads as zeros, so a handler checks once at the end.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

struct ProtoWriter
{
    std::vector<std::uint8_t> bytes;

    explicit ProtoWriter(std::uint8_t id) { bytes.push_back(id); }
    ProtoWriter& U8(std::uint32_t v);
    ProtoWriter& U16(std::uint32_t v);
    ProtoWriter& U32(std::uint32_t v);
    // The text's bytes and its terminator.
    ProtoWriter& String(std::string_view text);
    // Exactly n bytes: the text cut to n - 1 and zero-filled (fixed name fields).
    ProtoWriter& FixedString(std::string_view text, std::size_t n);
    ProtoWriter& Zeros(std::size_t n);
    // A command's unit target: type and id as two u32.
    ProtoWriter& UnitRef32(std::uint32_t type, std::uint32_t id) { return U32(type).U32(id); }
    // A point of two 16-bit subtile coordinates.
    ProtoWriter& Point16(std::int32_t x, std::int32_t y)
    {
        return U16(static_cast<std::uint32_t>(x)).U16(static_cast<std::uint32_t>(y));
    }
};

struct ProtoReader
{
    const std::uint8_t* data;
    std::size_t size;
    std::size_t at = 0;
    bool failed = false;

    ProtoReader(const std::uint8_t* d, std::size_t n, std::size_t start = 0) : data(d), size(n), at(start) {}
    std::uint32_t U8();
    std::uint32_t U16();
    std::uint32_t U32();
    // Up to the terminator, which it skips; a missing terminator fails.
    std::string String();
    // A fixed field of n bytes, up to its first NUL.
    std::string FixedString(std::size_t n);
    void Skip(std::size_t n);
    bool Ok() const { return !failed; }
};
