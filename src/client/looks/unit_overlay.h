// Animated effects that play on units (the visuals of states and auras among them), from rows
// of the overlay table: added by kind, stepped once a tick, ended by their kind's rules.
#pragma once

#include <cstdint>
#include <vector>

struct CUnit;
struct OverlayRecord;

// Kinds: 0 until the unit's mode changes, 1 a count of plays, 2 once, 3 looping, 4 once then
// two follow-ups, 5 once holding the last frame, 6 looping with waits, 7 once then the chain
// 140-142, 8 a state's overlay (one state shown at a time), 9 once then a state's pair.
// A null unit makes a free-standing overlay.
void GfxAddUnitOverlay(CUnit* unit, std::int32_t overlay, std::int32_t kind, std::int32_t randomStart,
                       std::int32_t a, std::int32_t b, std::int32_t c, std::int32_t randomRate);
bool GfxHasUnitOverlay(const CUnit* unit, std::int32_t overlay);
void GfxRemoveUnitOverlay(CUnit* unit, std::int32_t overlay);
void GfxRemoveAllUnitOverlays(CUnit* unit);
void GfxUpdateUnitOverlays(CUnit* unit);
void GfxUpdateAllUnitOverlays(); // every unit with overlays, once a game frame

struct UnitOverlayInfo
{
    std::int32_t kind, id, a, b, c;
    std::int32_t rate, position, frames; // 1/256 frames
    std::int32_t xOffset, yOffset;
    bool preDraw, active, shown; // shown: drawn at its current frame
    bool lit;
};
// Newest first.
std::vector<UnitOverlayInfo> GfxGetUnitOverlays(const CUnit* unit);

// Draws the unit's overlays that go behind its figure (preDraw) or over it, each at the point
// plus its offsets in its row's draw mode; kind 8 only while its state shows, kind 6 only while
// it plays. Returns how many were drawn.
int GfxDrawUnitOverlays(CUnit* unit, std::uint32_t colour, bool preDraw, std::int32_t x, std::int32_t y);
// Where overlay frames go (the renderer by default; tests record them).
struct OverlayDraw
{
    std::int32_t id, frame, x, y;
    std::uint32_t colour;
    int drawMode;
    const std::uint8_t* colourMap;
};
void GfxSetOverlayDrawSink(void (*sink)(const OverlayDraw& draw));

// The frames a direction of a row's cel file for a unit (0: the file cannot be had, and the
// overlay has one frame). By default the row's file through the sprite cache; null restores it.
using OverlayFrameSource = std::int32_t (*)(const OverlayRecord* row, const CUnit* unit);
void GfxSetOverlayFrameSource(OverlayFrameSource source);
void GfxSetOverlaySeed(std::uint32_t seed); // tests
