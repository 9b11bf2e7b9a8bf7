/*
 * Turns one unit into a run of GfxLayerDraw records and hands each to the sink or the renderer.
 * GfxDrawWorldUnit is the way in for the world passes: missiles go to sDrawMissile, units without
 * art to the plain figure, the rest get their shadow and then their layers. sLayers settles
 * direction, frame and layer order once per draw, sEachLoadedLayer builds and loads a request per
 * layer, and sEmit sends it on. The replaceable hooks, the world palette and the flash colours
 * found in it live in sDraw, so flash colours follow the last GfxSetWorldPalette.
 */
#include "client/draw/unit_draw.h"

#include <algorithm>
#include <cstring>

#include "client/looks/draw_request.h"
#include "client/draw/floor_pass.h"
#include "client/looks/pal_shift.h"
#include "client/looks/unit_gfx_info.h"
#include "client/looks/unit_overlay.h"
#include "client/draw/view.h"
#include "client/act/view_state.h"
#include "client/missiles/client_missile.h"
#include "client/units/missile.h"
#include "client/units/client_states.h"
#include "client/units/player.h"
#include "client/units/unit_data.h"
#include "client/units/unit_store.h"
#include "gfx/gfx_front.h"
#include "gfx/sprites/sprite_cache.h"
#include "model/units/unit.h"
#include "model/stats/stat_ids.h"
#include "tables/missiles.h"
#include "tables/monsters/monsters.h"
#include "tables/objects.h"

namespace
{
// A unit in this state, or with the flag kF1NoShadow, casts no shadow; sShadowAt and sDrawMissile
// both test the pair.
constexpr std::int32_t kStateNoShadow = 146;
constexpr std::int32_t kStateNoFlash = 143;
constexpr std::uint32_t kF1NoShadow = 0x20;
// Draw modes as VrGfxDrawImage takes them. Plain is the fallback when neither the caller, the item
// nor the component file asks for another.
constexpr int kModePlain = 5, kModeHover = 7, kModeTranslucent = 1;

struct DrawState
{
    GfxLayerSink sink = nullptr;
    GfxFrameLoader loader = nullptr;
    CUnit* (*hover)() = nullptr;
    std::uint8_t palette[768] = {};
    bool havePalette = false;
    // Palette index for each GfxFlashColour, -1 until GfxGetUnitFlashColor first needs it.
    std::int32_t flashIndex[4] = {-1, -1, -1, -1};
} sDraw;

// The one way out for layers, shadows and silhouettes. A sink takes the record instead of the
// renderer, so with one set nothing reaches the screen from here.
void sEmit(const GfxLayerDraw& d)
{
    if (sDraw.sink)
    {
        sDraw.sink(d);
        return;
    }
    // With neither sink nor renderer the draw is dropped quietly, while callers still count it as
    // drawn.
    if (!VrGfxHasRenderer())
        return;
    switch (d.kind)
    {
    case GFX_DRAW_IMAGE:
    {
        const GfxColourMapSource maps = GfxGetColourMapSource();
        // A map given outright wins; otherwise the palette index is looked up through the colour
        // map source. An index of -1 or no source leaves the image without a map.
        VrGfxDrawImage(d.request, d.x, d.y, d.colour, d.drawMode,
                       d.map                    ? d.map
                       : maps && d.palette >= 0 ? maps(d.unit, d.palette)
                                                : nullptr);
        break;
    }
    case GFX_DRAW_SHADOW:
        VrGfxDrawShadow(d.request, d.x, d.y);
        break;
    case GFX_DRAW_SOLID:
        // For a silhouette the palette field carries the solid colour's index, not a colour map.
        VrGfxDrawImageSolidColor(d.request, d.x, d.y, d.palette);
        break;
    }
}

// Every frame load goes through here. The default asks the cache only once it is ready; until then
// each load fails and the layers are left out.
bool sLoad(DrawRequest* r)
{
    if (sDraw.loader)
        return sDraw.loader(r);
    return SpriteCacheIsReady() && SpriteCacheGetFrame(r, FALSE, FALSE) != 0;
}

DWORD sUnitDirection(const CUnit* u)
{
    const CPlayerPath* p = CUnitGetPath(const_cast<CUnit*>(u));
    return p ? p->direction : 0;
}

DWORD sUnitFrame(const CUnit* u, const CofFile& cof)
{
    // The animation position has 8 fraction bits: 0x350 is frame 3 and 5/16. A player keeps it in
    // its player data, monsters and objects in the unit; other units stay on frame 0.
    const std::int32_t pos = u->player                               ? u->player->animPos >> 8
                             : u->monster || u->type == CUNIT_OBJECT ? u->animPos >> 8
                                                                     : 0;
    // A negative position is raised to 0 first, since % would keep its sign. A position past the
    // end wraps: 17 of 16 frames gives 1. The test on frames keeps an empty file from dividing by
    // zero.
    return cof.frames > 0 ? static_cast<DWORD>(std::max(pos, 0) % cof.frames) : 0;
}

// The unit's bound entry for its shown mode, or null.
GfxModeEntry* sEntry(CUnit* u) { return GfxUnitModeEntry(u); }

// Objects are shifted by their table row. Image and shadow both apply this before their screen
// test, so callers pass the position without the shift.
void sObjectOffset(const CUnit* u, std::int32_t* x, std::int32_t* y)
{
    if (u->type != CUNIT_OBJECT)
        return;
    if (const ObjectsRecord* o = DataTblsGetObjectRecord(static_cast<std::int32_t>(u->classId)))
        *x += o->dwXoffset, *y += o->dwYoffset;
}

// An object without a table row counts as hidden; other unit types are never hidden here.
bool sObjectHidden(const CUnit* u)
{
    if (u->type != CUNIT_OBJECT)
        return false;
    const ObjectsRecord* o = DataTblsGetObjectRecord(static_cast<std::int32_t>(u->classId));
    return !o || o->nDraw == 0;
}

// What all layers of one draw have in common. The pointers are borrowed from the unit's mode entry
// and serve for this draw only.
struct Layers
{
    const CofFile* cof;
    const std::uint8_t* order;
    GfxDirection dir;
    DWORD frame;
};

// The steps depend on each other: the direction needs the file's direction count, and the layer
// order needs both direction and frame. Fails when the unit has no bound entry, leaving out as it
// was.
bool sLayers(CUnit* u, Layers* out)
{
    GfxModeEntry* e = sEntry(u);
    if (!e)
        return false;
    out->cof = &e->cof->cof;
    out->dir =
        GfxResolveDirection(u, GfxShownMode(u), sUnitDirection(u), static_cast<DWORD>(out->cof->directions), true);
    out->frame = sUnitFrame(u, *out->cof);
    // The order is read by the file's own direction, while requests are later built with
    // dir.direction; the two must not be swapped.
    out->order = CofLayerOrder(*out->cof, static_cast<int>(out->dir.fileDirection), static_cast<int>(out->frame));
    return true;
}

// Builds and loads each layer's request; false when no layer has a frame.
template <typename Fn>
bool sEachLoadedLayer(CUnit* u, const Layers& l, Fn fn)
{
    bool any = false;
    for (int i = 0; i < l.cof->layers; ++i)
    {
        // Layers are visited in the file's drawing order, so i is the place in that order and c
        // the component standing there.
        const std::int32_t c = l.order[i];
        DrawRequest r{};
        std::int32_t itemRow = -1;
        // A layer that cannot be built or loaded is skipped and the others still draw. The request
        // lives for one round of the loop, so fn and any sink must not keep its address.
        if (!GfxBuildUnitDrawRequest(&r, u, l.dir.direction, l.frame, &itemRow, c, -1) || !sLoad(&r))
            continue;
        any = true;
        fn(c, r, itemRow);
    }
    return any;
}

// Draws the flash as solid shapes in one colour, using only the layers the component file marks as
// selectable.
bool sDrawSilhouette(CUnit* u, std::int32_t x, std::int32_t y)
{
    Layers l{};
    if (!GfxIsLayeredUnit(u) || !sLayers(u, &l))
        return false;
    const std::int32_t colour = GfxGetUnitFlashColor(u);
    return sEachLoadedLayer(u, l,
                            [&](std::int32_t c, DrawRequest& r, std::int32_t)
                            {
        if (CofGetLayerSelectable(l.cof, c))
            sEmit({GFX_DRAW_SOLID, &r, x, y, 0, 0, colour, u});
    });
}

// Draws the figure at a screen position and returns whether at least one layer was loaded. Warps
// and units that are not layered are refused before anything changes.
bool sDrawAt(CUnit* u, std::uint32_t colour, std::int32_t x, std::int32_t y, bool translucent)
{
    if (!u || u->type == CUNIT_WARP || !GfxIsLayeredUnit(u))
        return false;
    // The flash is counted in calls, not in time: a count of 3 lasts three calls. It also runs
    // down while the state holds the silhouette back or the unit is off the screen.
    if (u->gfx && u->gfx->flash)
    {
        --u->gfx->flash;
        if (!CUnitHasState(u, kStateNoFlash))
            sDrawSilhouette(u, x, y);
    }
    if (sObjectHidden(u))
        return false;
    sObjectOffset(u, &x, &y);
    if (!GfxIsUnitOnScreen(u, x, y, false))
        return false;
    Layers l{};
    if (!sLayers(u, &l))
        return false;
    // The hover source is asked on each draw, so the highlight follows the pointer without any
    // state kept in the unit.
    const bool hovered = (sDraw.hover ? sDraw.hover() : SelectGetHoverUnit()) == u;
    const std::uint32_t lit = hovered ? GfxHoverLight(colour) : colour;
    const std::int32_t base = u->gfx ? u->gfx->paletteIndex : -1;
    // The overlays come in two passes around the layers, true before them and false after. Both
    // get the plain light, not the hover light.
    GfxDrawUnitOverlays(u, colour, true, x, y);
    const bool drawn = sEachLoadedLayer(u, l,
                                        [&](std::int32_t c, DrawRequest& r, std::int32_t itemRow)
                                        {
        int itemMode = 0;
        const bool byItem = GfxGetLayerItemDrawMode(u, c, &itemMode, itemRow);
        // Component 15 never takes a colour map; the others start from the unit's own palette
        // index, -1 when it has no gfx data.
        const std::int32_t palette = c == 15 ? -1 : GfxGetLayerPalette(u, c, base);
        int mode = kModePlain;
        std::uint32_t word = colour;
        // For a transparent layer the caller's translucency comes first, then the item's mode,
        // then the file's; hovering changes nothing. For a solid layer it is translucency, then
        // hover unless the item sets a mode, then the item's mode. Only the hover branch swaps in
        // the brighter light.
        if (CofGetLayerTransparent(l.cof, c))
            mode = translucent ? kModeTranslucent : byItem ? itemMode : CofGetLayerDrawMode(l.cof, c);
        else if (translucent)
            mode = kModeTranslucent;
        else if (hovered && !byItem)
            mode = kModeHover, word = lit;
        else if (byItem)
            mode = itemMode;
        sEmit({GFX_DRAW_IMAGE, &r, x, y, word, mode, palette, u});
    });
    GfxDrawUnitOverlays(u, colour, false, x, y);
    return drawn;
}

// Emits a shadow for each loaded layer that casts one. The position is the same one sDrawAt takes,
// without the object shift.
bool sShadowAt(CUnit* u, std::int32_t x, std::int32_t y)
{
    if (!u || CUnitHasState(u, kStateNoShadow) || (u->flags1 & kF1NoShadow) || !GfxIsLayeredUnit(u))
        return false;
    sObjectOffset(u, &x, &y);
    if (!GfxIsUnitOnScreen(u, x, y, true))
        return false;
    Layers l{};
    if (!sLayers(u, &l))
        return false;
    bool drawn = false;
    // The helper's own result is not used: a layer can load without casting a shadow, and callers
    // count shadows by what was really emitted.
    sEachLoadedLayer(u, l,
                     [&](std::int32_t c, DrawRequest& r, std::int32_t)
                     {
        if (CofGetLayerShadow(l.cof, c))
        {
            sEmit({GFX_DRAW_SHADOW, &r, x, y, 0, 0, -1, u});
            drawn = true;
        }
    });
    return drawn;
}

// Finds the nearest palette entry by squared distance in red, green and blue. On a tie the lowest
// index stays, as only a smaller distance replaces it. The largest sum, 3 * 255 * 255 = 195075,
// fits easily.
std::int32_t sNearest(std::uint8_t r, std::uint8_t g, std::uint8_t b)
{
    std::int32_t best = 0;
    std::int32_t bestDistance = 0x7FFFFFFF;
    for (std::int32_t i = 0; i < 256; ++i)
    {
        const std::int32_t dr = sDraw.palette[3 * i] - r, dg = sDraw.palette[3 * i + 1] - g,
                           db = sDraw.palette[3 * i + 2] - b;
        const std::int32_t d = dr * dr + dg * dg + db * db;
        if (d < bestDistance)
            best = i, bestDistance = d;
    }
    return best;
}
} // namespace

std::uint32_t GfxHoverLight(std::uint32_t colour)
{
    // Only the low byte changes; the colour bytes pass through. A light of 0x10 doubles to 32 and
    // is raised to 64, 0x50 becomes 160, and 0x90 doubles to 288 and is held at 255.
    const std::uint32_t l = std::min(std::max((2 * (colour & 0xFF)) & 510u, 64u), 255u);
    return (colour & ~0xFFu) | l;
}

std::int32_t GfxGoldPileGraphic(std::int32_t gold)
{
    // Each limit belongs to the larger pile: 99 gives 0, 100 gives 1, 500 gives 2 and 5000 gives
    // 3.
    return gold < 100 ? 0 : gold < 500 ? 1 : gold < 5000 ? 2 : 3;
}

// Tests the box of the whole component file, not of the current frame, so the answer does not
// flicker through an animation. A null unit or one without a bound entry is off the screen.
bool GfxIsUnitOnScreen(CUnit* u, std::int32_t x, std::int32_t y, bool shadow)
{
    GfxModeEntry* e = u ? sEntry(u) : nullptr;
    if (!e)
        return false;
    const CofFile& c = e->cof->cof;
    int w = 0, h = 0;
    SelectGetScreenSize(&w, &h);
    std::int32_t left = x + c.boxLeft;
    // A box 80 high moves its left edge 40 to the left; the right edge stays, so the shadow test
    // only ever widens the box.
    if (shadow)
        left -= (c.boxBottom - c.boxTop) / 2;
    // Touching the left or top edge counts as visible. On a screen 800 wide a left edge at 798
    // still counts, one at 799 does not.
    return left < w - 1 && x + c.boxRight >= 0 && y + c.boxBottom >= 0 && y + c.boxTop < h - 1;
}

// Takes a map-screen position and removes the view offset; GfxDrawWorldUnit skips this step
// because its position is already on the screen.
bool GfxDrawUnit(CUnit* unit, std::uint32_t colour, std::int32_t x, std::int32_t y, bool translucent, bool)
{
    return sDrawAt(unit, colour, x - SelectGetViewOffsetX(), y - SelectGetViewOffsetY(), translucent);
}

bool GfxGetUnitLayerFrameOffset(CUnit* unit, std::int32_t component, std::int32_t* x, std::int32_t* y)
{
    *x = *y = 0;
    Layers l{};
    if (!unit || !sLayers(unit, &l))
        return false;
    DrawRequest r{};
    std::int32_t itemRow = -1;
    // A loader may report success without leaving a frame, so frameOut is tested too before the
    // offsets are read from it.
    if (!GfxBuildUnitDrawRequest(&r, unit, l.dir.direction, l.frame, &itemRow, component, -1) || !sLoad(&r) ||
        !r.frameOut)
        return false;
    *x = CelCmpGetFrameOffsetX(r.frameOut);
    *y = CelCmpGetFrameOffsetY(r.frameOut);
    return true;
}

bool GfxDrawUnitShadow(CUnit* unit, std::int32_t x, std::int32_t y)
{
    return sShadowAt(unit, x - SelectGetViewOffsetX(), y - SelectGetViewOffsetY());
}

// The order of the tests decides: a monster one talks to stays blue however hurt it is, and one
// without a positive maximum life falls back to green instead of dividing by zero.
GfxFlashColour GfxGetUnitFlashKind(const CUnit* u)
{
    if (!u || u->type != CUNIT_MONSTER)
        return GFX_FLASH_GREEN;
    const MonStatsRecord* m = DataTblsGetMonStatsRecord(static_cast<std::int32_t>(u->classId));
    if (m && (m->dwFlags & MONSTATS_FLAG_INTERACT))
        return GFX_FLASH_BLUE;
    const std::int64_t max = CStatsGetUnitStat(u, kStatMaxLife);
    if (max <= 0)
        return GFX_FLASH_GREEN;
    // The product is taken in 64 bits so that large life values do not overflow. The division cuts
    // off: 329 of 500 is 65.8, taken as 65, so yellow; 330 is 66, so green.
    const std::int64_t percent = std::int64_t{CStatsGetUnitStat(u, kStatLife)} * 100 / max;
    return percent < 33 ? GFX_FLASH_RED : percent < 66 ? GFX_FLASH_YELLOW : GFX_FLASH_GREEN;
}

std::int32_t GfxGetUnitFlashColor(const CUnit* u)
{
    // The rows stand in the order of GfxFlashColour, which indexes both this table and the cache.
    static const std::uint8_t kRgb[4][3] = {{0, 192, 0}, {224, 224, 0}, {224, 0, 0}, {0, 0, 192}};
    const GfxFlashColour k = GfxGetUnitFlashKind(u);
    if (sDraw.flashIndex[k] < 0)
        sDraw.flashIndex[k] = sNearest(kRgb[k][0], kRgb[k][1], kRgb[k][2]);
    return sDraw.flashIndex[k];
}

// Copies the 768 bytes, so the caller may let its array go. The cached flash indices belong to the
// old palette and must be forgotten with it.
void GfxSetWorldPalette(const std::uint8_t rgb[768])
{
    std::memcpy(sDraw.palette, rgb, sizeof sDraw.palette);
    sDraw.havePalette = true;
    std::fill(std::begin(sDraw.flashIndex), std::end(sDraw.flashIndex), -1);
}

// Replaces a count still running rather than adding to it; 0 ends the flash.
void GfxStartUnitFlash(CUnit* unit, std::uint8_t draws)
{
    if (UnitGfxInfo* g = GetUnitGfxInfo(unit))
        g->flash = draws;
}

// Null gives each of these three hooks its default back: the renderer, the sprite cache and the
// selection's hovered unit.
void GfxSetLayerSink(GfxLayerSink sink) { sDraw.sink = sink; }
void GfxSetFrameLoader(GfxFrameLoader loader) { sDraw.loader = loader; }
void GfxSetHoverSource(CUnit* (*source)()) { sDraw.hover = source; }

// Projects subtiles to pixels: a unit at (10, 4) lies at (6 * 16, 14 * 8) = (96, 112) before the
// view's origin is taken off and its rectangle's corner added.
void GfxUnitScreenPosition(const GameView* view, const CUnit* u, std::int32_t* x, std::int32_t* y)
{
    *x = (u->x - u->y) * 16 - view->originX + view->rect.left;
    *y = (u->x + u->y) * 8 - view->originY + view->rect.top;
}

namespace
{
// Counts the figure only when it was drawn, so the two missile counters together give the missiles
// shown.
bool sPlainMissile(GameView* view, CUnit* u)
{
    const bool drawn = DrawPlainFigure(view, u);
    if (drawn)
        ++DrawFrameStatsForPass().missilePlain;
    return drawn;
}

// A missile row's draw mode: its Trans column picks a blend, anything else draws plain.
int sMissileDrawMode(const MissilesRecord& row) { return row.nTrans == 2 ? 4 : row.nTrans == 1 ? 3 : kModePlain; }

// A client missile: the one frame of its row's cel file for its path direction and animation
// frame, at its precise position lifted by its motion; without art, the plain figure.
bool sDrawMissile(GameView* view, CUnit* u, std::uint32_t light)
{
    const MissilesRecord* row = ClientMissileRow(u);
    CMissileData* d = MissileGetData(u);
    if (!row || !d || !d->body)
        return sPlainMissile(view, u);
    // A hidden missile draws nothing at all. Going to the plain figure here would make it visible.
    if (u->flags2 & CUNIT_F2_MISSILE_HIDDEN)
        return false;
    const std::int64_t px = ClientMissileGetPreciseX(u), py = ClientMissileGetPreciseY(u);
    // The precise position has 16 fraction bits, kept until after the scaling: a difference of 1.5
    // subtiles gives 24 pixels, where whole subtiles would give 16 and make the flight jerk. The
    // 64-bit product leaves room for the factor.
    const std::int32_t x =
        static_cast<std::int32_t>(((px - py) * 16) >> 16) - view->originX + view->rect.left + d->motion.offsetX;
    const std::int32_t y = static_cast<std::int32_t>(((px + py) * 8) >> 16) - view->originY + view->rect.top +
                           d->motion.offsetY - d->motion.height;
    // A fixed margin stands in for a box test: with a right edge of 800, a missile at x 928 is
    // still drawn and one at 929 is not.
    if (x < view->rect.left - 128 || x > view->rect.right + 128 || y < view->rect.top - 128 ||
        y > view->rect.bottom + 256)
        return false;
    DrawRequest r{};
    // Frame 0 is loaded first. It shows whether there is art at all, and framesPerDirection is
    // read only after it.
    if (!GfxBuildUnitDrawRequest(&r, u, static_cast<DWORD>(ClientMissileGetDirection(u) & 63), 0, nullptr, 0,
                                 -1) ||
        !r.name || !r.name[0] || !sLoad(&r))
        return sPlainMissile(view, u);
    // framePos also has 8 fraction bits and wraps by the frame count: position 0x900 in 6 frames
    // is frame 3. Frame 0 is already loaded and needs no second request.
    if (const std::int32_t pos = d->body->framePos >> 8; r.framesPerDirection > 1 && pos > 0)
    {
        r.frame = static_cast<DWORD>(pos) % r.framesPerDirection;
        if (!sLoad(&r))
            return false;
    }
    // Its shadow falls on the ground under it, whatever its height.
    if (!CUnitHasState(u, kStateNoShadow) && !(u->flags1 & kF1NoShadow))
    {
        sEmit({GFX_DRAW_SHADOW, &r, x, y + d->motion.height, 0, 0, -1, u});
        ++DrawFrameStatsForPass().shadows;
    }
    // A missile that gives light shines by its own, untinted.
    std::uint32_t colour = d->light.on ? 0xFFFFFFFFu : light;
    int mode = sMissileDrawMode(*row);
    // Hovering replaces the blend of the missile's row as well as its light.
    if ((sDraw.hover ? sDraw.hover() : SelectGetHoverUnit()) == u)
        mode = kModeHover, colour = GfxHoverLight(colour);
    GfxLayerDraw draw{GFX_DRAW_IMAGE, &r, x, y, colour, mode, -1, u};
    // The palette stays -1; the map set here is the one sEmit takes first.
    if (row->nLocalBlood && PalShiftGetColourSetting())
        draw.map = GetGreenBloodMap();
    sEmit(draw);
    ++DrawFrameStatsForPass().missileArt;
    return true;
}

} // namespace

bool GfxDrawWorldUnit(GameView* view, CUnit* unit, std::uint32_t light)
{
    if (unit && unit->type == CUNIT_MISSILE)
        return sDrawMissile(view, unit, light);
    // The sample set has no pictures of every unit yet: those stand as plain figures.
    if (!GfxIsLayeredUnit(unit) || !sEntry(unit))
        return DrawPlainFigure(view, unit);
    std::int32_t x = 0, y = 0;
    GfxUnitScreenPosition(view, unit, &x, &y);
    // The shadow goes first so that the figure covers it. x and y are passed unshifted to both
    // calls, as each adds the object offset itself.
    if (sShadowAt(unit, x, y))
        ++DrawFrameStatsForPass().shadows;
    // The two hooks stay paired around the figure even when sDrawAt draws nothing.
    ClientSkillDrawHookBefore(unit, static_cast<std::int32_t>(light));
    const bool drawn = sDrawAt(unit, light, x, y, false);
    ClientSkillDrawHookAfter(unit, static_cast<std::int32_t>(light));
    return drawn;
}
