// Fuzz target: any bytes as a realm answer. The first two bytes are the request id the client
// waits for, the rest the message, copied to its exact size so a read past it is caught; the
// callbacks touch every byte they are handed, and the stored records must keep their texts ended.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "online/realm_client.h"

namespace
{
volatile std::uint32_t sSum;
void sSection(std::uint32_t, std::uint32_t count, std::uint32_t width, std::uint8_t, const std::uint8_t* entries)
{
    for (std::uint32_t i = 0; entries && i < count * (width + 12); ++i)
        sSum = sSum + entries[i];
}
void sMotd(std::uint8_t, std::uint32_t length, const char* text)
{
    if (text[length] != 0)
        std::abort();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 3 || size > 2 + MCP_RECEIVE_SIZE)
        return 0;
    McpSetLadderCallbacks(sSection, nullptr);
    McpSetMotdCallback(sMotd);
    McpSendGameInfoRequest("", static_cast<std::uint16_t>(data[0] | data[1] << 8)); // no connection: the id only
    std::vector<std::uint8_t> m(data + 2, data + size);
    McpDispatchMessage(m.data(), static_cast<int>(m.size()));
    const McpGameRecord* g = McpGetGameRecord();
    if (g->playerCount > MCP_GAME_PLAYERS || std::memchr(g->gameName, 0, sizeof g->gameName) == nullptr ||
        std::memchr(g->description, 0, sizeof g->description) == nullptr)
        std::abort();
    for (const auto& name : g->playerNames)
        if (std::memchr(name, 0, sizeof name) == nullptr)
            std::abort();
    int length = 0;
    if (const std::uint8_t* list = McpGetCharacterList(&length))
    {
        McpCharList entries;
        if (!McpReadCharacterList(list, length, &entries))
            std::abort(); // only a list that reads is kept
        for (int i = 0; i < entries.count; ++i)
            sSum = sSum + static_cast<std::uint32_t>(std::strlen(entries.entries[i].name)) +
                   entries.entries[i].preview[entries.entries[i].previewSize];
    }
    return 0;
}
