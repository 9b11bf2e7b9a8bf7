// The server's check of client packets on hostile bytes: an accepted packet lies inside
// the bytes given and within the packet limit, and the length rule agrees with the check.
#include <cstddef>
#include <cstdint>

#include "net/net_core.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // Client 1 in a game (value 7); the same bytes from it before a join differ only in that
    // a game command is stray there.
    int length = -1, skip = -1, queue = -1, weight = -1;
    const int result = NetServerValidatePacket(data, size, &length, &skip, &queue, &weight, 1, 7, 0);
    if (result < NET_CHECK_QUEUE || result > NET_CHECK_INVALID)
        __builtin_trap();
    int strayLength = -1, straySkip = -1, strayQueue = -1, strayWeight = -1;
    const int before =
        NetServerValidatePacket(data, size, &strayLength, &straySkip, &strayQueue, &strayWeight, 1, 0, 0);
    if (before != (result == NET_CHECK_QUEUE ? NET_CHECK_STRAY : result) ||
        (before == NET_CHECK_STRAY && strayLength != length))
        __builtin_trap();
    int measured = 0;
    const int rule = NetClientPacketLength(data, size, &measured);
    if (result == NET_CHECK_QUEUE || result == NET_CHECK_QUEUE_WEIGHTED)
    {
        if (length < 1 || static_cast<std::size_t>(length) > size || length > NET_MAX_PACKET || skip != 0 ||
            rule != length || (queue != 0 && queue != 1) || (queue == 1) != (result == NET_CHECK_QUEUE))
            __builtin_trap();
    }
    if (rule < 0)
        __builtin_trap();
    int serverLength = 0;
    NetServerPacketLength(data, size, &serverLength);
    return 0;
}
