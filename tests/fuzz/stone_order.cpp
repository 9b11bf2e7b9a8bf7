// The server's game event as the readable scrolls read it: any bytes and length as the stone
// order, then a run of frames of the deciphered scroll, whose draws stay within their table.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "client/units/unit_store.h"
#include "gameui/items/item_text_panel.h"
#include "platform/clock.h"
#include "tables/items/items.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static CUnit player;
    static ItemsRecord scroll{};
    static const bool once = []
    {
        ClockSetManual(1000);
        player.type = CUNIT_PLAYER;
        SetPlayerUnit(&player);
        scroll.dwCode = 'b' | 'k' << 8 | 'd' << 16 | ' ' << 24;
        return true;
    }();
    (void)once;
    // Read anew each run: open, and closed again at the end.
    TextItemTextReset();
    TextShowItemText(nullptr, &scroll);
    TextOnStoneOrderEvent(data, size);
    ItemTextDraw draws[4 + 2 * ITEM_TEXT_STONES];
    for (int frame = 0; frame < 70; ++frame)
    {
        ClockAdvance(51);
        const int n = TextItemTextFrame(draws, 4 + 2 * ITEM_TEXT_STONES);
        if (n < 0 || n > 4 + 2 * ITEM_TEXT_STONES)
            std::abort();
        for (int i = 0; i < n; ++i)
            if (draws[i].cel < 0 || draws[i].cel > 2)
                std::abort();
    }
    TextShowItemText(nullptr, &scroll);
    return 0;
}
