// Overhead texts over any bytes: the server's clear (0x76), chat said aloud (0x26 of kind 5),
// NPC remarks (0x27) and spoken-line subtitles, for a player, another player, a monster and an
// object, each step followed by a drawn frame. The first byte of a step picks what it is, the
// second its length.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "client/units/unit_store.h"
#include "gameui/text/chat_messages.h"
#include "gameui/text/overhead_text.h"
#include "gameui/text/text_block.h"
#include "tables/chat_text.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static CUnit player;
    static bool once = []
    {
        player.id = 1;
        SetPlayerUnit(&player);
        return true;
    }();
    (void)once;
    CUnitCreateSimple(2, 1, 12, 10, "Bram");
    CUnitCreateMonsterUnit(3, 0, 10, 12, 1, false);
    CUnitCreate(4, 0, 11, 11, CUNIT_OBJECT, 0);
    std::size_t at = 0;
    for (int step = 0; step < 32 && at + 2 <= size; ++step)
    {
        const std::uint8_t what = data[at], length = data[at + 1];
        at += 2;
        const std::size_t n = length < size - at ? length : size - at;
        std::vector<std::uint8_t> m(data + at, data + at + n);
        at += n;
        switch (what % 5)
        {
        case 0:
            TextOnOverheadClearMessage(m.data(), static_cast<int>(m.size()));
            break;
        case 1:
            if (m.size() > 1)
                m[1] = CHAT_KIND_OVERHEAD;
            ChatOnServerMessage(m.data(), static_cast<int>(m.size()));
            break;
        case 2:
            TextOnNpcTextMessage(m.data(), static_cast<int>(m.size()));
            break;
        case 3:
            if (m.size() >= 3)
                TextShowSpeechSubtitleIn(FindUnit(m[0] % 5, m[0] / 5 % 3), 2934 + (m[1] | m[2] << 8) % 1800,
                                         6 + what % 4);
            break;
        default:
            if (m.size() >= 2)
            {
                std::vector<char> text(m.begin() + 1, m.end());
                text.push_back(0);
                TextSetUnitOverhead(FindUnit(m[0] % 5, m[0] / 5 % 3), text.data(), m[0] >> 4);
            }
            break;
        }
        TextOverheadBeginFrame();
        TextDrawOverheads();
        TextDrawPlayerOverhead(&player);
    }
    TextFreeTimed();
    TextFreeUnitOverhead(player.chatText);
    player.chatText = nullptr;
    CUnitFreeAllUnits();
    return 0;
}
