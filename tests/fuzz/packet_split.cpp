// The client's receive path on hostile server bytes: bit 0 of the first byte starts the
// stream framed, the second byte sets the receive size, the rest arrives in receives of
// that size until the stream is judged broken.
#include <cstdint>
#include <cstring>
#include <initializer_list>

#include "net/huffman.h"
#include "net/net_client.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 2)
        return 0;
    HuffmanInit();
    NetClientInit(NET_MODE_IN_PROCESS, nullptr);
    static NetClientStream stream;
    std::memset(&stream, 0, sizeof stream);
    stream.framed = data[0] & 1;
    const std::size_t chunk = 1 + data[1] % NET_RECEIVE_CHUNK;
    data += 2;
    size -= 2;
    EnterCriticalSection(NetGetPacketLock());
    for (std::size_t at = 0; at < size;)
    {
        const std::size_t n = size - at < chunk ? size - at : chunk;
        if (NetClientFeed(&stream, data + at, static_cast<int>(n)) <= 0)
            break;
        at += n;
    }
    LeaveCriticalSection(NetGetPacketLock());
    // A rule may read past a short packet into the next one (a skill list of no entries), so
    // a cut packet is checked by its id and bounds, and by its own length where it fits.
    std::uint8_t packet[NET_MAX_PACKET];
    for (auto pop : {NetClientPopGamePacket, NetClientPopSystemPacket})
        for (int n; (n = pop(packet, sizeof packet)) >= 0;)
        {
            int length = 0;
            if (n < 1 || n > NET_MAX_PACKET || packet[0] > NET_SYSTEM_LAST ||
                (NetServerPacketLength(packet, static_cast<std::size_t>(n), &length) && length != n))
                __builtin_trap();
        }
    NetClientShutdown();
    HuffmanInit();
    return 0;
}
