/*
 * Shows the scroll picture of a readable item and lights up the stones of "bkd " in the order the
 * server names. Opening the panel stores the item's code in s, and TextItemTextFrame turns that
 * code into a list of cel draws, which the draw step paints after loading the cels it lacks. For
 * "bkd " the list stays at the bare scroll until the order event has arrived. The stone clock has
 * no timer of its own: it moves when a frame with symbols is built.
 */
#include "gameui/items/item_text_panel.h"

#include <iterator>

#include "base/window_message.h"
#include "client/core/senders.h"
#include "client/game/game_mouse.h"
#include "client/units/client_items.h"
#include "client/units/unit_store.h"
#include "gameui/panel_manager.h"
#include "gameui/ui_frame.h"
#include "gameui/ui_parts.h"
#include "gameui/widgets/ui_widget.h"
#include "gfx/sprites/cel_file.h"
#include "gfx/gfx_front.h"
#include "model/items/item_queries.h"
#include "model/units/unit.h"
#include "platform/clock.h"
#include "proto/client_commands.h"
#include "proto/ui_fields.h"
#include "tables/items/items.h"
#include "ui/ui_archive.h"

namespace
{
constexpr std::uint8_t kStoneOrderEvent = 4;
constexpr std::size_t kEventLength = 15;
constexpr std::uint32_t kStepMs = 50;
constexpr int kStepsApart = 12, kGlowFrames = 21;
constexpr std::int32_t kSymbol[ITEM_TEXT_STONES][2] = {{242, 104}, {255, 222}, {148, 310}, {47, 222}, {75, 104}};
constexpr std::int32_t kGlow[ITEM_TEXT_STONES][2] = {{303, 161}, {322, 242}, {254, 290}, {190, 238}, {211, 162}};

// Packs four characters with the first in the lowest byte, to match the items row's dwCode. The
// array of 5 counts the terminator, so a code of another length does not compile.
constexpr std::uint32_t sCode(const char (&c)[5])
{
    return std::uint32_t(std::uint8_t(c[0])) | std::uint32_t(std::uint8_t(c[1])) << 8 |
           std::uint32_t(std::uint8_t(c[2])) << 16 | std::uint32_t(std::uint8_t(c[3])) << 24;
}

struct State
{
    std::uint32_t code = 0; // of the item being read
    bool awaited = false;
    std::uint16_t order[ITEM_TEXT_STONES] = {};
    bool clockStarted = false;
    std::uint32_t lastStep = 0;
    int count = 0;
    CelFile* scroll = nullptr;
    CelFile* symbols = nullptr;
    CelFile* glow = nullptr;
} s;

// Clears the caller's pointer through the reference, so a second call does nothing and sLoad
// fetches the cel again at the next draw.
void sFree(CelFile*& cel)
{
    if (cel)
        VrWinArchiveFreeCel(cel);
    cel = nullptr;
}

void sPlay(std::uint32_t sound)
{
    if (auto play = GameUiGetParts().playSound)
        play(static_cast<int>(sound));
}

// Lays out two by two pieces, 256 apart across and 60 down: with height 600 and no offset the rows
// stand at y 491 and 551.
int sScroll(ItemTextDraw* out, int n, int capacity)
{
    const std::int32_t ox = UiGetOffsetX(), oy = UiGetOffsetY(), h = UiGetScreenHeight();
    const std::int32_t at[4][2] = {
        {ox, h + oy - 109}, {ox + 256, h + oy - 109}, {ox, h + oy - 49}, {ox + 256, h + oy - 49}};
    for (std::uint32_t f = 0; f < 4 && n < capacity; ++f)
        out[n++] = {0, f, at[f][0], at[f][1], 5};
    return n;
}

// Moves the clock by at most one step per call, so a long gap between frames delays the later
// stones instead of skipping them.
int sSymbols(ItemTextDraw* out, int n, int capacity)
{
    const std::uint32_t now = GetTickCount();
    if (!s.clockStarted)
        s.clockStarted = true, s.lastStep = now, s.count = 0;
    else if (now - s.lastStep > kStepMs)
        s.lastStep = now, ++s.count;
    const std::int32_t ox = UiGetOffsetX(), oy = UiGetOffsetY();
    for (int i = 0; i < ITEM_TEXT_STONES; ++i)
    {
        const int start = i * kStepsApart;
        if (s.count <= start)
            continue;
        // At count 20, stone 0 has age 20 and draws in mode 5, stone 1 (start 12) has age 8 and
        // draws in mode 1, and stone 2 (start 24) is not shown yet.
        const int age = s.count - start;
        if (age == 1)
            sPlay(ITEM_TEXT_STONE_SOUND);
        const int mode = age < 5 ? 0 : age < 10 ? 1 : age < 15 ? 2 : 5;
        const std::uint16_t v = s.order[i];
        // The positions come from the server: only the five it can name are drawn.
        if (v >= ITEM_TEXT_STONES)
            continue;
        if (n < capacity)
            out[n++] = {1, static_cast<std::uint32_t>(i), kSymbol[v][0] + ox, kSymbol[v][1] - oy, mode};
        if (n < capacity)
            out[n++] = {2, static_cast<std::uint32_t>(age >= kGlowFrames ? 0 : age), kGlow[v][0] + ox,
                        kGlow[v][1] - oy, 3};
    }
    return n;
}

CelFile* sLoad(CelFile*& cel, const char* path)
{
    if (!cel)
        cel = VrWinArchiveLoadCel(path, 0);
    return cel;
}

} // namespace

void TextShowItemText(Unit* item, const ItemsRecord* row)
{
    // Without a row the code is 0, which matches no picture, so the frame list stays empty.
    s.code = row ? row->dwCode : 0;
    SetPanelState(PANEL_ITEM_TEXT, PANEL_TOGGLE, 0);
    GameReleaseMouseButtons();
    s.awaited = s.code == sCode("bkd ");
    if (s.awaited)
        MsgSendFields(ProtoCmdId{item ? item->unitId : 0xFFFFFFFFu}, CCMD_UNIT_ACTION_3E);
}

// A message that is null, too long, undecodable or of another event changes nothing, so an awaited
// order stays awaited.
void TextOnStoneOrderEvent(const std::uint8_t* m, std::size_t length)
{
    // Bytes 3 to 12 hold the five positions; a shorter message is read no further than it goes.
    ProtoGameEvent f;
    if (!m || length > kEventLength || !ProtoDecode(m, length, f) || f.event != kStoneOrderEvent)
        return;
    const std::uint16_t order[] = {f.word, f.word2, f.word3, f.word4, f.word5};
    static_assert(std::size(order) == ITEM_TEXT_STONES);
    for (int i = 0; i < ITEM_TEXT_STONES; ++i)
        s.order[i] = order[i];
    s.awaited = false;
}

bool TextStoneOrderAwaited() { return s.awaited; }

int TextItemTextFrame(ItemTextDraw* out, int capacity)
{
    int n = 0;
    if (s.code == sCode("tr1 "))
        return sScroll(out, n, capacity);
    if (s.code != sCode("bkd ") && s.code != sCode("bks "))
        return 0;
    const bool symbols = s.code == sCode("bkd ") && !s.awaited;
    if (s.code == sCode("bkd ") && s.awaited)
        return sScroll(out, n, capacity);
    if (!GetPlayerUnit())
        return 0;
    n = sScroll(out, n, capacity);
    return symbols ? sSymbols(out, n, capacity) : n;
}

void TextDrawItemText()
{
    // Room for the fullest frame: 4 scroll pieces plus a symbol and a glow for each of 5 stones,
    // 14 entries.
    static ItemTextDraw draws[4 + 2 * ITEM_TEXT_STONES];
    // Built before the renderer check, so the clock and the sounds go on without a renderer.
    const int n = TextItemTextFrame(draws, 4 + 2 * ITEM_TEXT_STONES);
    if (!n || !VrGfxHasRenderer())
        return;
    const std::int32_t ox = UiGetOffsetX(), oy = UiGetOffsetY();
    const std::int32_t w = UiGetScreenWidth(), h = UiGetScreenHeight();
    VrGfxFillRect(ox, h + oy - 224, w / 2, h - 48, 0, 5);
    sLoad(s.scroll, "DATA\\GLOBAL\\UI\\MENU\\scroin");
    if (s.code != sCode("tr1 "))
    {
        sLoad(s.symbols, "DATA\\GLOBAL\\UI\\menu\\scroin2");
        sLoad(s.glow, "DATA\\GLOBAL\\UI\\menu\\scroin3");
    }
    CelFile* cels[3] = {s.scroll, s.symbols, s.glow};
    for (int i = 0; i < n; ++i)
    {
        UiDrawCelFrame(cels[draws[i].cel], draws[i].frame, draws[i].x, draws[i].y, draws[i].mode);
        // Entry 3 is the last scroll piece, so the button lies over the scroll and under the
        // symbols that follow.
        if (i == 3)
            UiDrawCelFrame(UiGetBuySellButtonCel(), 10, ox + 277, h + oy - 61, 5);
    }
}

// A click outside the panel's area returns with the message unhandled, for other handlers to take.
// The cels freed here are loaded again when the panel is next drawn.
void TextOnItemTextClick(ZMsgParams* p)
{
    const std::int32_t x = WidgetMouseX(p), y = WidgetMouseY(p);
    if (y >= UiGetScreenHeight() - 48 || x >= UiGetScreenWidth() / 2)
        return;
    SetPanelState(PANEL_ITEM_TEXT, PANEL_TOGGLE, 0);
    TextFreeItemTextCels();
    p->handled = 1;
    p->result = 0;
    ZMsgBreakHandlerChain(p);
    GameReleaseMouseButtons();
}

void TextFreeItemTextCels()
{
    sFree(s.scroll);
    sFree(s.symbols);
    sFree(s.glow);
}

// Touches the clock alone: the item's code and the stone order stay as they were.
void TextItemTextReset()
{
    s.clockStarted = false;
    s.count = 0;
}

void ItemTextPanelInstall()
{
    GameUiParts& parts = GameUiGetParts();
    parts.draw[PANEL_ITEM_TEXT] = TextDrawItemText;
    GameUiAddSteps(TextItemTextReset, TextFreeItemTextCels, nullptr);
    if (!GetPanelStateFast(PANEL_ITEM_TEXT))
    {
        PanelSetRowHandler(PANEL_ITEM_TEXT, 0, TextOnItemTextClick); // both buttons' row
    }
}
