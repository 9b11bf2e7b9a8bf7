// The font unit's state, shared by its two files (measuring and drawing, wrapping).
#pragma once

#include <cstdint>

#include "gfx/sprites/cel_file.h"
#include "ui/ui_font.h"

struct FontSlot
{
    CelFile* cel;
    std::uint8_t* table;
    DWORD tableSize;
    int glyphCount;
    int lineHeight;
    std::uint32_t lastUse; // units of 1024 ms
};

struct FontLanguage
{
    const char* folder;
    bool search;
    int lineStep;
    int heightFactor;
    int hoverBaseline;
};

struct FontState
{
    FontSlot slots[FONT_COUNT];
    int current;
    FontSlot* slot;
    bool search;
    std::uint32_t lastCleanup;
    CelFile* indicators;
    int language;
    FontLanguage lang;
    UChar hover[FONT_HOVER_CHARS];
    int hoverX, hoverY, hoverColour, hoverAlign, hoverFill;
    int hoverRed = -1;
    FontTextSink sink;
};

FontState& FontGetState();
// The glyph record of a character in the current font, null for an empty slot.
const std::uint8_t* FontGlyphRecord(UChar c);
