// The readable items' text (panel 16): a scroll picture on the left half for "tr1 ", "bks " and
// "bkd "; for "bkd " the server answers with the order of five stones, whose symbols then
// light up one after another, 12 steps of 50 ms apart, each with its sound.
#pragma once

#include <cstddef>
#include <cstdint>

struct Unit;
struct ItemsRecord;
struct ZMsgParams;

inline constexpr int ITEM_TEXT_STONES = 5;
inline constexpr std::uint32_t ITEM_TEXT_STONE_SOUND = 2671;

// Opens (or closes) the panel for an item being read (its unit may be null) by its items row;
// "bkd " asks the server for the order.
void TextShowItemText(Unit* item, const ItemsRecord* row);
// The server's game event (0x50, 15 bytes): code 4 carries the five stone positions.
void TextOnStoneOrderEvent(const std::uint8_t* message, std::size_t length);
bool TextStoneOrderAwaited();

// What one frame of the panel draws, in order: a cel (0 the scroll, 1 the symbols, 2 their
// glow), its frame, where and in which draw mode. Building it steps the stone clock and plays
// the symbols' sound.
struct ItemTextDraw
{
    int cel;
    std::uint32_t frame;
    std::int32_t x, y;
    int mode;
};
int TextItemTextFrame(ItemTextDraw* out, int capacity);
// The panel's draw step and its mouse handler (a click on the left half above the control
// panel closes it).
void TextDrawItemText();
void TextOnItemTextClick(ZMsgParams* params);
void TextFreeItemTextCels();
// The UI's start: the stone clock begins again at the next symbols drawn.
void TextItemTextReset();
void ItemTextPanelInstall();
