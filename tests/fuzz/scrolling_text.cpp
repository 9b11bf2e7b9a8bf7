// The scrolling text over any bytes: the server's text messages (0x27) of every kind, texts
// opened for an NPC, for nobody and for the quest log, keys and clicks on the window, the clock
// jumping, the speaker dying, skips and a done callback that may open the next text; each step
// followed by a frame. The first byte of a step picks what it is, the second its length.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "base/window_message.h"
#include "client/units/unit_store.h"
#include "gameui/panel_manager.h"
#include "gameui/text/scrolling_text.h"
#include "gameui/text/text_block.h"
#include "platform/clock.h"
#include "platform/win32/win32_user.h"

namespace
{
int sWindow;
std::uint8_t sFollowUp;

HWND sHwnd() { return reinterpret_cast<HWND>(&sWindow); }

int sDone(void*, int, int)
{
    if (!(sFollowUp & 1))
        return 0;
    const std::uint8_t next = sFollowUp;
    sFollowUp = 0;
    TextShowScrollingTextAt(next, 0, 1);
    return 1;
}

constexpr UINT kMessages[] = {WM_KEYDOWN, WM_CHAR, WM_SYSKEYDOWN, WM_LBUTTONDOWN, WM_RBUTTONDOWN, WM_RBUTTONUP};
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static CUnit player;
    static bool once = []
    {
        player.id = 1, player.type = CUNIT_PLAYER, player.mode = 1;
        ClockSetManual(1000);
        PanelSetWindow(sHwnd());
        TextScrollSetHooks({[](std::uint32_t) {}, [](std::uint32_t) {},
                            [](std::uint8_t, std::uint32_t, std::uint32_t) {}, nullptr});
        return true;
    }();
    (void)once;
    SetPlayerUnit(&player);
    TextScrollInit();
    CUnit* npc = CUnitCreateMonsterUnit(3, 0, 10, 12, 1, false);
    CUnitCreate(4, 0, 11, 11, CUNIT_OBJECT, 0);
    std::size_t at = 0;
    for (int step = 0; step < 32 && at + 2 <= size; ++step)
    {
        const std::uint8_t what = data[at], length = data[at + 1];
        at += 2;
        const std::size_t n = length < size - at ? length : size - at;
        std::vector<std::uint8_t> m(data + at, data + at + n);
        at += n;
        const std::uint8_t a = m.size() > 0 ? m[0] : 0, b = m.size() > 1 ? m[1] : 0, c = m.size() > 2 ? m[2] : 0;
        const std::uint16_t id = static_cast<std::uint16_t>(b | c << 8);
        switch (what % 7)
        {
        case 0:
            TextOnNpcTextMessage(m.data(), static_cast<int>(m.size()));
            break;
        case 1:
            TextShowScrollingText(a & 1 ? FindUnit(3, CUNIT_MONSTER) : nullptr, id);
            break;
        case 2:
            TextShowScrollingTextAt(id, a & 1, a & 2);
            break;
        case 3:
        {
            BOOL handled = FALSE;
            LRESULT result = 0;
            ZMsgDispatch(sHwnd(), kMessages[a % 6], b, 0, &handled, &result);
            break;
        }
        case 4:
            ClockAdvance(static_cast<DWORD>(a) * b * 4);
            break;
        case 5:
            if (npc && FindUnit(3, CUNIT_MONSTER) == npc)
                npc->mode = static_cast<std::uint8_t>(a % 13);
            if (a & 0x80)
                SetPlayerUnit(nullptr);
            break;
        default:
            sFollowUp = b;
            TextSetDoneCallback(a & 1 ? sDone : nullptr, nullptr);
            if (a & 2)
                TextSkip();
            if (a & 4)
                TextCancel();
            break;
        }
        TextDrawScroll();
    }
    TextScrollShutdown();
    TextFreeTimed();
    TextSetDoneCallback(nullptr, nullptr);
    SetPlayerUnit(nullptr);
    CUnitFreeAllUnits();
    return 0;
}
