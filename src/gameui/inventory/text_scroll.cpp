/*
 * Keeps one text and its colour in a static state and draws it over four pieces of scroll art.
 * TextScrollInstall hands TextScrollOpen to the chat code as its sink and sets the click handler
 * that closes the panel. Closing leaves text and art in place: the next text overwrites the one,
 * the free step drops the other.
 */
#include "gameui/inventory/text_scroll.h"

#include "base/window_message.h"
#include "client/act/game_act.h"
#include "client/game/game_mouse.h"
#include "gameui/text/chat_messages.h"
#include "gameui/panel_manager.h"
#include "gameui/ui_frame.h"
#include "gameui/ui_parts.h"
#include "gameui/widgets/ui_widget.h"
#include "gfx/sprites/cel_file.h"
#include "gfx/gfx_front.h"
#include "ui/ui_archive.h"
#include "ui/ui_font.h"

namespace
{
struct State
{
    UChar text[TEXT_SCROLL_CHARS] = {};
    int colour = 0;
    CelFile* art = nullptr;
} s;

} // namespace

void TextScrollOpen(const UChar* text, int, int colour)
{
    std::size_t n = 0;
    // A null text skips the loop and leaves an empty string; the index stops at 4,095, the slot
    // for the terminator.
    for (; text && text[n] && n + 1 < TEXT_SCROLL_CHARS; ++n)
        s.text[n] = text[n];
    s.text[n] = 0;
    s.colour = colour;
    SetPanelState(PANEL_TEXT_SCROLL, PANEL_OPEN, 0);
}

const UChar* TextScrollText() { return s.text; }
int TextScrollColour() { return s.colour; }

void TextScrollDraw()
{
    if (!ClientIsExpansionGame() || !VrGfxHasRenderer())
        return;
    // Loaded on the first draw and kept; a failed load is tried again on the next draw.
    if (!s.art)
        s.art = UiArtPath("menu\\recipescroll");
    if (!s.art)
        return;
    const int ox = UiGetOffsetX(), oy = UiGetOffsetY(), h = UiGetScreenHeight();
    UiDrawCelFrame(s.art, 0, ox, h - 224 + oy, 5);
    UiDrawCelFrame(s.art, 1, ox + 256, h - 224 + oy, 5);
    UiDrawCelFrame(s.art, 2, ox, h - 48 + oy, 5);
    UiDrawCelFrame(s.art, 3, ox + 256, h - 48 + oy, 5);
    const int previous = VrWinFontSetCurrent(FONT_FORMAL10);
    VrWinFontDrawText(s.text, ox + 80, 130 - oy, s.colour, 0);
    VrWinFontSetCurrent(previous);
}

void TextScrollOnLButtonDown(ZMsgParams* p)
{
    // At a width of 800 a click at x 400 or beyond passes on unhandled.
    if (WidgetMouseX(p) >= UiGetScreenWidth() / 2)
        return;
    SetPanelState(PANEL_TEXT_SCROLL, PANEL_CLOSE, 0);
    GameReleaseMouseButtons();
    p->handled = 1;
    p->result = 0;
    ZMsgBreakHandlerChain(p);
}

void TextScrollFreeArt()
{
    if (s.art)
        VrWinArchiveFreeCel(s.art);
    s.art = nullptr;
}

void TextScrollInstall()
{
    GameUiGetParts().draw[PANEL_TEXT_SCROLL] = TextScrollDraw;
    GameUiAddSteps(nullptr, TextScrollFreeArt, nullptr);
    TextSetTextScrollSink(TextScrollOpen);
    if (!GetPanelStateFast(PANEL_TEXT_SCROLL))
        PanelSetRowHandler(PANEL_TEXT_SCROLL, 0, TextScrollOnLButtonDown);
}
