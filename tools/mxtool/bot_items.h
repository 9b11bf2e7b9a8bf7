// The head of an item stream as the test client reads it: flags, mode, place and code (the
// rest needs the item tables). Shared by the bot's files; the stream's reader is the model's.
#pragma once

#include <cstdint>
#include <string>

#include "model/items/item_stream.h"

struct BotItemHead
{
    std::string code;
    std::uint8_t mode = 0, page = 0, bodyLoc = 0; // page: the page field minus 1
    int x = 0, y = 0;
};

inline bool BotReadItemHead(const std::uint8_t* stream, int length, BotItemHead* out, std::uint32_t* flags)
{
    ItemStreamSummary sum{};
    if (length <= 0 ||
        !ItemsPeekStreamHeader(stream, static_cast<std::uint32_t>(length), 0, &sum, ITEM_STREAM_VERSION))
        return false;
    *flags = sum.flags;
    out->mode = sum.mode;
    out->x = sum.x, out->y = sum.y;
    out->bodyLoc = sum.bodyLoc, out->page = sum.page;
    out->code.clear();
    for (int i = 0; i < 4 && (sum.code >> 8 * i & 0xFF) > ' '; ++i)
        out->code += static_cast<char>(sum.code >> 8 * i);
    return true;
}
