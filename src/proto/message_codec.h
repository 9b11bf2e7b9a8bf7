// One field list per message, read by both ends. A message is a struct whose static Fields
// names its fields in wire order; each field's width is its type's (u8, u16, u32, a fixed
// name, raw bytes, zero padding). The sender encodes the struct, the receiver decodes the same list, so
// the two can never disagree on an offset. Decoding never reads past the bytes present.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "platform/byte_order.h"

// A NUL-padded name field of N bytes: at most N - 1 characters go out; one read in may fill
// all N (the view stops at the first NUL or the field's end).
template <std::size_t N>
struct ProtoName
{
    char text[N] = {};

    void Set(std::string_view s)
    {
        std::memset(text, 0, N);
        std::memcpy(text, s.data(), s.size() < N - 1 ? s.size() : N - 1);
    }
    // Up to N - 1 characters of a C string, stopping at its end.
    void SetBounded(const char* s)
    {
        std::memset(text, 0, N);
        for (std::size_t i = 0; s && i < N - 1 && s[i]; ++i)
            text[i] = s[i];
    }
    std::string_view View() const { return std::string_view(text, strnlen(text, N)); }
};

// N bytes as they are: a field that holds a name or words by the message's kind.
template <std::size_t N>
struct ProtoRaw
{
    std::uint8_t bytes[N] = {};
};

// N bytes that go out as zeros and are skipped when read.
template <std::size_t N>
struct ProtoPad
{
};

// Counts a list's bytes, at compile time for a fixed message.
struct ProtoFieldCounter
{
    std::size_t n = 0;
    constexpr void operator()(const std::uint8_t&) { n += 1; }
    constexpr void operator()(const std::uint16_t&) { n += 2; }
    constexpr void operator()(const std::uint32_t&) { n += 4; }
    template <std::size_t N>
    constexpr void operator()(const ProtoName<N>&)
    {
        n += N;
    }
    template <std::size_t N>
    constexpr void operator()(const ProtoRaw<N>&)
    {
        n += N;
    }
    template <std::size_t N>
    constexpr void operator()(const ProtoPad<N>&)
    {
        n += N;
    }
    template <class... F>
    requires(sizeof...(F) != 1) constexpr void operator()(const F&... f) { ((*this)(f), ...); }
};

// Writes a list at p; the caller sized the buffer by the counter.
struct ProtoFieldWriter
{
    std::uint8_t* p;
    void operator()(const std::uint8_t& v) { *p++ = v; }
    void operator()(const std::uint16_t& v) { WriteLe16(p, v), p += 2; }
    void operator()(const std::uint32_t& v) { WriteLe32(p, v), p += 4; }
    template <std::size_t N>
    void operator()(const ProtoName<N>& v)
    {
        const std::string_view s = v.View();
        const std::size_t keep = s.size() < N - 1 ? s.size() : N - 1;
        std::memcpy(p, s.data(), keep);
        std::memset(p + keep, 0, N - keep);
        p += N;
    }
    template <std::size_t N>
    void operator()(const ProtoRaw<N>& v)
    {
        std::memcpy(p, v.bytes, N), p += N;
    }
    template <std::size_t N>
    void operator()(const ProtoPad<N>&)
    {
        std::memset(p, 0, N), p += N;
    }
    template <class... F>
    requires(sizeof...(F) != 1) void operator()(const F&... f) { ((*this)(f), ...); }
};

// Reads a list; a field past the end fails the read and reads as zeros.
struct ProtoFieldReader
{
    const std::uint8_t* data;
    std::size_t size;
    std::size_t at = 1; // past the id
    bool failed = false;

    bool Take(std::size_t n)
    {
        if (failed || at > size || size - at < n)
            failed = true;
        return !failed;
    }
    void operator()(std::uint8_t& v) { v = Take(1) ? data[at++] : 0; }
    void operator()(std::uint16_t& v)
    {
        v = Take(2) ? ReadLe16(data + at) : 0;
        at += failed ? 0 : 2;
    }
    void operator()(std::uint32_t& v)
    {
        v = Take(4) ? ReadLe32(data + at) : 0;
        at += failed ? 0 : 4;
    }
    template <std::size_t N>
    void operator()(ProtoName<N>& v)
    {
        std::memset(v.text, 0, N);
        if (Take(N))
            std::memcpy(v.text, data + at, N), at += N;
    }
    template <std::size_t N>
    void operator()(ProtoRaw<N>& v)
    {
        std::memset(v.bytes, 0, N);
        if (Take(N))
            std::memcpy(v.bytes, data + at, N), at += N;
    }
    template <std::size_t N>
    void operator()(ProtoPad<N>&)
    {
        if (Take(N))
            at += N;
    }
    template <class... F>
    requires(sizeof...(F) != 1) void operator()(F&... f) { ((*this)(f), ...); }
};

// The whole size of a fixed message, its id included.
template <class M>
constexpr std::size_t ProtoFixedSize()
{
    ProtoFieldCounter c;
    M m{};
    M::Fields(c, m);
    return 1 + c.n;
}

template <class M>
using ProtoBytes = std::array<std::uint8_t, ProtoFixedSize<M>()>;

// The message's bytes under an id of the caller's (forms that several ids share).
template <class M>
ProtoBytes<M> ProtoEncodeAs(std::uint8_t id, const M& m)
{
    ProtoBytes<M> out;
    out[0] = id;
    ProtoFieldWriter w{out.data() + 1};
    M::Fields(w, m);
    return out;
}

template <class M>
ProtoBytes<M> ProtoEncode(const M& m)
{
    return ProtoEncodeAs(M::kId, m);
}

// Writes a head at the front of a message whose body the caller already put behind it.
template <class M>
void ProtoEncodeInto(std::uint8_t* out, const M& m)
{
    const ProtoBytes<M> head = ProtoEncode(m);
    std::memcpy(out, head.data(), head.size());
}

// Reads the fields after the id byte; false when the bytes are too few for them.
template <class M>
bool ProtoDecode(const std::uint8_t* data, std::size_t size, M& m)
{
    ProtoFieldReader r{data, size};
    M::Fields(r, m);
    return !r.failed;
}
