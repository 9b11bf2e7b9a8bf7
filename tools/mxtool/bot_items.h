// The head of an item stream as the test client reads it: flags, mode, place and code (the
// rest needs the item tables). Shared by the bot's files.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>

#include "model/items/inventory.h"
#include "model/items/item_data.h"
#include "net/net_core.h"
#include "util/bit_buffer.h"

struct BotItemHead
{
    std::string code;
    std::uint8_t mode = 0, page = 0, bodyLoc = 0; // page: the page field minus 1
    int x = 0, y = 0;
};

inline bool BotReadItemHead(const std::uint8_t* stream, int length, BotItemHead* out, std::uint32_t* flags)
{
    std::uint8_t copy[NET_MAX_PACKET] = {};
    std::memcpy(copy, stream, static_cast<std::size_t>(std::clamp(length, 0, NET_MAX_PACKET)));
    BitBuffer bits;
    BitBufferInit(&bits, copy, static_cast<std::uint32_t>(std::clamp(length, 0, NET_MAX_PACKET)));
    *flags = BitBufferReadBits(&bits, 32);
    BitBufferReadBits(&bits, 10);
    out->mode = static_cast<std::uint8_t>(BitBufferReadBits(&bits, 3));
    if (out->mode == ITEM_MODE_ON_FLOOR || out->mode == 5)
    {
        out->x = static_cast<int>(BitBufferReadBits(&bits, 16));
        out->y = static_cast<int>(BitBufferReadBits(&bits, 16));
    }
    else
    {
        out->bodyLoc = static_cast<std::uint8_t>(BitBufferReadBits(&bits, 4));
        out->x = static_cast<int>(BitBufferReadBits(&bits, 4));
        out->y = static_cast<int>(BitBufferReadBits(&bits, 4));
        out->page = static_cast<std::uint8_t>(BitBufferReadBits(&bits, 3) - 1);
    }
    std::uint32_t code = 'e' | 'a' << 8 | 'r' << 16 | ' ' << 24;
    if (!(*flags & ITEMFLAG_EAR) || !(*flags & ITEMFLAG_COMPACT))
        code = BitBufferReadBits(&bits, 32);
    out->code.clear();
    for (int i = 0; i < 4 && (code >> 8 * i & 0xFF) > ' '; ++i)
        out->code += static_cast<char>(code >> 8 * i);
    return !bits.overflow;
}
