// One unit of the world on the screen: its layers back to front in its component file's order
// (or its one frame), with item colours, draw modes and the hover highlight, its shadow for the
// cell pass, the hit-flash silhouette, and the screen tests visibility and selection use.
#pragma once

#include <cstdint>

#include "gfx/sprites/cel_file.h"
#include "client/looks/colour_maps.h"   // the colour maps a layer takes
#include "client/looks/unit_gfx_info.h" // the component-file box a point is near

struct CUnit;
struct GameView;

// Colour word: the low byte is the light level.
std::uint32_t GfxHoverLight(std::uint32_t colour); // doubled, kept within 64-255
std::int32_t GfxGoldPileGraphic(std::int32_t gold);

// Map-screen position (x, y) of the unit's foot.
bool GfxDrawUnit(CUnit* unit, std::uint32_t colour, std::int32_t x, std::int32_t y, bool translucent,
                 bool overlays);
bool GfxDrawUnitShadow(CUnit* unit, std::int32_t x, std::int32_t y);
// The cel offsets of a component's current frame in the unit's direction; false (0, 0) when the
// unit, its component file or the frame cannot be had.
bool GfxGetUnitLayerFrameOffset(CUnit* unit, std::int32_t component, std::int32_t* x, std::int32_t* y);
// Screen position (x, y): the component file's box meets the screen (with shadow, the left edge
// first moves left by half the box height).
bool GfxIsUnitOnScreen(CUnit* unit, std::int32_t x, std::int32_t y, bool shadow);

// The hit-flash silhouette's colour: green for non-monsters and healthy monsters, yellow below
// 66 % life, red below 33 %, blue for monsters one talks to.
enum GfxFlashColour
{
    GFX_FLASH_GREEN,
    GFX_FLASH_YELLOW,
    GFX_FLASH_RED,
    GFX_FLASH_BLUE,
};
GfxFlashColour GfxGetUnitFlashKind(const CUnit* unit);
std::int32_t GfxGetUnitFlashColor(const CUnit* unit); // the nearest index of the world palette
void GfxSetWorldPalette(const std::uint8_t rgb[768]);
// Starts the unit's silhouette for this many draws.
void GfxStartUnitFlash(CUnit* unit, std::uint8_t draws);

// What is drawn, handed to the renderer by default (tests record it).
enum GfxLayerDrawKind
{
    GFX_DRAW_IMAGE,
    GFX_DRAW_SHADOW,
    GFX_DRAW_SOLID,
};
struct GfxLayerDraw
{
    GfxLayerDrawKind kind;
    DrawRequest* request;
    std::int32_t x, y;
    std::uint32_t colour;
    int drawMode;
    std::int32_t palette;              // colour map index, -1 none; the solid colour for a silhouette
    const CUnit* unit = nullptr;       // whose layer it is
    const std::uint8_t* map = nullptr; // a colour map given outright, before the palette's
};
using GfxLayerSink = void (*)(const GfxLayerDraw& draw);
void GfxSetLayerSink(GfxLayerSink sink); // null: the renderer
// Loads a request's frame (the sprite cache by default).
using GfxFrameLoader = bool (*)(DrawRequest* request);
void GfxSetFrameLoader(GfxFrameLoader loader);
// The hovered unit (the selection's by default).
void GfxSetHoverSource(CUnit* (*source)());

// The world's unit drawer (installed at game start): the layered figure at the unit's place,
// its shadow first.
bool GfxDrawWorldUnit(GameView* view, CUnit* unit, std::uint32_t light);
// The screen position of a unit's foot in the view.
void GfxUnitScreenPosition(const GameView* view, const CUnit* unit, std::int32_t* x, std::int32_t* y);
