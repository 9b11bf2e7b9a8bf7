// Fuzz target: a host's item messages against the client's copy of items. Each record is a
// world or owned item-action message (any action code, owner type and a few ids, the length
// byte true or false) around an item stream, or a cursor, flag or clear-cursor message. The
// copy may refuse anything but must never crash, and every holder's inventory stays sound.
#include <cstdint>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "client/units/client_items.h"
#include "client/units/unit_store.h"
#include "item_fuzz.h"
#include "model/items/inventory.h"

namespace
{
void sCheck(CUnit* unit, void*)
{
    if (Inventory* inv = CItemsInventory(unit, false))
        if (!InventoryCheck(inv))
            std::abort();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (!ItemFuzzTables())
        std::abort();
    CUnitFreeAllUnits();
    CItemsResetStats();
    SetPlayerUnit(CUnitCreateSimple(1, 1, 0, 0, "Fuzz"));
    CUnitCreateMonsterUnit(2, 1, 0, 0, 1, false);
    std::size_t at = 0;
    while (at + 6 <= size)
    {
        const std::uint8_t kind = data[at], action = data[at + 1], owner = data[at + 2];
        const std::uint8_t itemId = data[at + 3] % 8, streamSize = data[at + 4], lengthLie = data[at + 5];
        at += 6;
        const std::size_t take = std::min<std::size_t>(streamSize, size - at);
        const std::uint8_t* stream = data + at;
        at += take;
        std::vector<std::uint8_t> m;
        switch (kind % 5)
        {
        case 0:
        case 1:
        {
            const bool owned = kind % 5 == 1;
            m = {static_cast<std::uint8_t>(owned ? 0x9D : 0x9C),
                 action,
                 0,
                 static_cast<std::uint8_t>(kind >> 4),
                 itemId,
                 0,
                 0,
                 0};
            if (owned)
                m.insert(m.end(),
                         {static_cast<std::uint8_t>(owner % 6), static_cast<std::uint8_t>(owner >> 5), 0, 0, 0});
            m.insert(m.end(), stream, stream + take);
            // Mostly the true length; sometimes one that lies about the bytes that follow.
            m[2] = static_cast<std::uint8_t>(lengthLie < 200 ? m.size() : lengthLie);
            const int length = static_cast<int>(m.size());
            owned ? ItemMsgActionOwned(m.data(), length) : ItemMsgActionWorld(m.data(), length);
            break;
        }
        case 2:
            m = {0x3F, action, itemId, 0, 0, 0, owner, lengthLie};
            ItemMsgCursorUpdate(m.data(), static_cast<int>(m.size()));
            break;
        case 3:
            m = {0x40, itemId, 0, 0, 0, action, owner, 0, 0, lengthLie, 0, 0, 0};
            ItemMsgSetFlags(m.data(), static_cast<int>(m.size()));
            break;
        default:
            m = {0x42, static_cast<std::uint8_t>(owner % 6), 1, 0, 0, 0};
            ItemMsgClearCursorItem(m.data(), static_cast<int>(m.size()));
            break;
        }
        CUnitForEachMain(9, sCheck, nullptr);
    }
    if (std::getenv("MX_FUZZ_STATS"))
        std::fprintf(stderr, "handled %u refused %u ignored %u (%s)\n", CItemsGetStats().handled,
                     CItemsGetStats().refused, CItemsGetStats().ignored, CItemsGetStats().lastRefusal);
    CUnitFreeAllUnits();
    return 0;
}
