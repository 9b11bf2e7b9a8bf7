// Fuzz target: any bytes as an item image made into an item unit of a game, as a loaded
// character, a copy or a store makes one, in both stream variants and at old and current
// versions. An accepted item copies, fits an item message and goes with the game's units.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "item_fuzz.h"
#include "model/items/item_stream.h"
#include "server/game_table.h"
#include "server/items/item_create.h"
#include "server/item_messages.h"
#include "server/items/item_units.h"
#include "server/server_units.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (!ItemFuzzTables())
        std::abort();
    if (size < 1)
        return 0;
    static SGAMEDATA* game = []
    {
        ItemsInstallUnitHooks();
        auto* g = new SGAMEDATA{};
        g->expansion = 1;
        g->itemVersion = 101;
        return g;
    }();
    const std::uint32_t versions[] = {96, 92, 87, 80, 72};
    const int save = data[0] & 1;
    const std::uint32_t version = versions[(data[0] >> 1) % 5];
    const std::vector<std::uint8_t> bytes(data + 1, data + size);

    ItemStreamSummary head{};
    std::uint32_t used = 0;
    Unit* item = ItemsCreateItemFromBuffer(game, nullptr, bytes.data(), std::uint32_t(bytes.size()), save, &head,
                                           &used, version);
    if (item)
    {
        if (used == 0 || used > bytes.size() || !ItemsData(item))
            std::abort();
        ItemsDuplicateItem(game, item, 0);
        std::uint8_t message[ITEM_ACTION_WORLD_STREAM_MAX];
        ItemsWriteToBuffer(item, message, sizeof message, 0, 0, 0);
    }
    SUnitRemoveAllUnits(game);
    return 0;
}
