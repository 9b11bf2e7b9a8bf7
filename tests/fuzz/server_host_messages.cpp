// Host and system messages from hostile clients: the input is a script of
// {client id, length, bytes} records, with steps of the frame, the housekeeping and
// the clock between them. Nothing may crash, leak or send a malformed packet.
#include <cstddef>
#include <cstdint>

#include "server_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    server_fuzz::Session session;
    std::size_t at = 0;
    while (at + 2 <= size)
    {
        const std::uint8_t id = data[at] & 15;
        const std::uint8_t op = data[at] >> 4;
        std::size_t length = data[at + 1];
        at += 2;
        if (length > size - at)
            length = size - at;
        switch (op)
        {
        case 0xF:
            GameRunLocalFrame();
            break;
        case 0xE:
            server_fuzz::gNow += 1000u * length;
            GameHousekeeping(0);
            break;
        case 0xD:
            server_fuzz::gSendsLeft = static_cast<int>(length); // then sends start to fail
            break;
        case 0xC:
        {
            std::uint8_t packet[4 + 256] = {id};
            std::memcpy(packet + 4, data + at, length);
            CCmdHandleGameCommand(packet, static_cast<int>(4 + length));
            break;
        }
        default:
            session.Host(id, data + at, length);
            break;
        }
        at += length;
    }
    return 0;
}
