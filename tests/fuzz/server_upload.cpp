// The character upload: a created game's owner sends chunks whose lengths, totals and
// bytes come from the input, then asks for its player; the assembly must refuse what
// does not fit and never read past what it holds.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "server_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    server_fuzz::Session session;
    std::uint8_t create[46] = {0x67, 'G', 0};
    create[18] = 1;
    std::memcpy(create + 21, "Owner", 5);
    create[39] = 0x4;
    session.Host(1, create, sizeof create);
    std::size_t at = 0;
    while (at + 6 <= size)
    {
        // {u8 chunk length, u32 total, u8 bytes present} then the bytes.
        const std::uint8_t chunk = data[at];
        std::uint32_t total = 0;
        std::memcpy(&total, data + at + 1, 4);
        std::size_t present = data[at + 5];
        at += 6;
        if (present > size - at)
            present = size - at;
        std::vector<std::uint8_t> m(6 + present);
        m[0] = 0x6C;
        m[1] = chunk;
        std::memcpy(&m[2], &total, 4);
        std::memcpy(m.data() + 6, data + at, present);
        session.Host(1, m.data(), m.size());
        at += present;
    }
    if (GameClient* c = ClientsFindById(1))
    {
        if (c->saveReceived > c->saveSize)
            __builtin_trap();
        ClientsReleaseIdTable();
    }
    const std::uint8_t ready = 0x6B;
    session.Host(1, &ready, 1);
    return 0;
}
