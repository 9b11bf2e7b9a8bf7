// Fuzz target: the item, NPC, UI, quest, party, roster, event and portal messages a host sends,
// with random bodies and, for the variable ones, length fields that may lie. Nothing may be
// read past a message's end: the dispatch measures it, the handlers stay within it.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "client/core/dispatch.h"
#include "client/game/game_session.h"
#include "client/handlers/ui_handlers.h"
#include "client/units/unit_store.h"
#include "item_fuzz.h"
#include "proto/message_lengths.h"

namespace
{
constexpr std::uint8_t kIds[] = {0x26, 0x27, 0x28, 0x29, 0x2A, 0x3E, 0x3F, 0x40, 0x42, 0x47, 0x48, 0x4E,
                                 0x4F, 0x50, 0x52, 0x58, 0x5A, 0x5B, 0x5C, 0x5D, 0x5E, 0x5F, 0x60, 0x62,
                                 0x63, 0x65, 0x75, 0x76, 0x77, 0x78, 0x79, 0x7A, 0x7C, 0x7D, 0x7F, 0x81,
                                 0x82, 0x89, 0x8A, 0x8B, 0x8C, 0x8D, 0x8E, 0x90, 0x91, 0x92, 0x9B, 0xA6};
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (!ItemFuzzTables())
        std::abort();
    GameSessionReset();
    GameSessionInit();
    DispatchResetForGame();
    ClientResetUiMessageLog();
    if (size && (data[0] & 1))
        SetPlayerUnit(CUnitCreateSimple(1, 3, 0, 0, "Fuzz"));
    CUnitCreate(2, 59, 0, 0, CUNIT_OBJECT, 0);
    std::size_t at = 1;
    while (at + 3 <= size)
    {
        const std::uint8_t id = kIds[data[at] % sizeof kIds];
        int length = ProtoServerFixedLength(id);
        if (length <= 0)
            length = 3 + data[at + 1] % 300;
        std::vector<std::uint8_t> m(static_cast<std::size_t>(length), 0);
        m[0] = id;
        for (int i = 1; i < length && at + 1 + static_cast<std::size_t>(i) < size; ++i)
            m[static_cast<std::size_t>(i)] = data[at + 1 + static_cast<std::size_t>(i)];
        // Mostly a true length field; the random bytes above make some of them lie.
        if (id == 0x3E && data[at + 2] & 1)
            m[1] = static_cast<std::uint8_t>(length);
        if (id == 0xA6 && length >= 4 && data[at + 2] & 1)
            m[2] = static_cast<std::uint8_t>(length), m[3] = static_cast<std::uint8_t>(length >> 8);
        if (id == 0x5B && length >= 3 && data[at + 2] & 1)
            m[1] = static_cast<std::uint8_t>(length), m[2] = static_cast<std::uint8_t>(length >> 8);
        DispatchServerMessages(m.data(), length);
        at += 1 + static_cast<std::size_t>(length);
    }
    GameSessionShutdown();
    SetGameQuitFlag(false);
    return 0;
}
