#include "proto/message_lengths.h"

#include "net/net_core.h"

int ProtoServerFixedLength(std::uint8_t id)
{
    // A variable id needs more than its id byte to be measured; a fixed one is measured by it.
    int length = 0;
    return NetServerPacketLength(&id, 1, &length) == 1 ? length : 0;
}

int ProtoClientFixedLength(std::uint8_t id)
{
    int length = 0;
    return NetClientPacketLength(&id, 1, &length) > 0 ? length : 0;
}

int ProtoServerMessageLength(const std::uint8_t* data, std::size_t available)
{
    int length = 0;
    return NetServerPacketLength(data, available, &length) == 1 ? length : 0;
}

int ProtoClientMessageLength(const std::uint8_t* data, std::size_t available)
{
    int length = 0;
    return NetClientPacketLength(data, available, &length) > 0 ? length : 0;
}
