/*
 * Turns the player's position into view offsets and uses them to convert between screen, world and
 * subtile points. SelectUpdateViewOffset must run after the player or the screen size changes,
 * since the conversions read the stored offsets. The hover is kept as a type and id, not a
 * pointer, and looked up again when asked for.
 */
#include "client/act/view_state.h"

#include "client/units/player.h"
#include "client/units/select_rules.h"
#include "client/units/unit_store.h"
#include "gfx/gfx_front.h"
#include "levels/dungeon.h"

namespace
{
struct ViewState
{
    std::int32_t offsetX = 0, offsetY = 0;
    std::int32_t shift = 0;
    bool perspective = false;
    int overrideW = 0, overrideH = 0;
    // These two mean something only while hover is true; clearing the hover leaves them as they
    // were.
    std::uint32_t hoverType = 0, hoverId = 0;
    bool hover = false, lock = false;
    std::uint32_t panelMode = 0;
} sView;
void (*sHoverDied)() = nullptr;

// Subtile (10, 4) off a path has its centre at 10.5, 4.5, which gives x = 6 * 16 = 96 and y = 15 *
// 8 = 120. The sums are 64-bit because a 16.16 value times 16 soon outgrows 32 bits.
void sPlayerScreen(const CUnit* p, std::int32_t* sx, std::int32_t* sy)
{
    // The 16.16 position when it moves on a path; its subtile's centre otherwise.
    std::int64_t fx = (std::int64_t{p->x} << 16) | 0x8000, fy = (std::int64_t{p->y} << 16) | 0x8000;
    if (p->player)
        fx = p->player->path.px, fy = p->player->path.py;
    // The subtile-to-screen transform at 1/256 subtile: half a subtile is 16 x 8 pixels.
    *sx = static_cast<std::int32_t>(((fx - fy) * 16) >> 16);
    *sy = static_cast<std::int32_t>(((fx + fy) * 8) >> 16);
}

// Adjusts the point in place, y first, as the x step uses the new y. At width 800, (600, 400)
// becomes y = 390, then x = 600 + 200 * (40 - 97) / 400 = 572.
void sPerspective(std::int32_t* cx, std::int32_t* cy)
{
    if (!sView.perspective)
        return;
    int w = 0, h = 0;
    SelectGetScreenSize(&w, &h);
    *cy = *cy - *cy / 40;
    *cx = *cx + ((*cx - w / 2) * (40 - *cy / 4)) / (w / 2);
}
} // namespace

void SelectGetScreenSize(int* width, int* height)
{
    int w = sView.overrideW, h = sView.overrideH;
    // The override counts only when both sides are non-zero; 1024 x 0 falls through to the
    // renderer.
    if (!w || !h)
    {
        w = h = 0;
        if (VrGfxHasRenderer())
            VrGfxGetScreenSize(&w, &h);
        if (w <= 0 || h <= 0)
            w = 800, h = 600;
    }
    *width = w;
    *height = h;
}
void SelectSetScreenSizeOverride(int width, int height) { sView.overrideW = width, sView.overrideH = height; }

void SelectUpdateViewOffset()
{
    const CUnit* p = GetPlayerUnit();
    // Without a player the last offsets stay in force.
    if (!p)
        return;
    int w = 0, h = 0;
    SelectGetScreenSize(&w, &h);
    std::int32_t sx = 0, sy = 0;
    sPlayerScreen(p, &sx, &sy);
    // At 800 x 600 a player at (96, 120) gives offsets -304 and -164, which puts the player at the
    // middle column and 16 pixels above the middle row before the getters' adjustments.
    sView.offsetX = sx - w / 2;
    sView.offsetY = sy - h / 2 + 16;
}

// The panel shift and the 8 pixels are taken off on reading, so the stored offsets stay free of
// them and the Raw getters return them bare.
std::int32_t SelectGetViewOffsetX() { return sView.offsetX - sView.shift; }
std::int32_t SelectGetViewOffsetY() { return sView.offsetY - 8; }
std::int32_t SelectGetViewOffsetXRaw() { return sView.offsetX; }
std::int32_t SelectGetViewOffsetYRaw() { return sView.offsetY; }
void SelectSetPanelShift(std::int32_t shift) { sView.shift = shift; }
std::int32_t SelectGetPanelShift() { return sView.shift; }
void SelectSetPerspective(bool on) { sView.perspective = on; }

void SelectScreenToSubtile(std::int32_t* x, std::int32_t* y)
{
    std::int32_t cx = *x, cy = *y;
    sPerspective(&cx, &cy);
    // The vertical offset here is the stored one, without the 8 pixels that
    // SelectScreenToWorldPoint takes off.
    std::int32_t wx = sView.offsetX - sView.shift + cx, wy = sView.offsetY + cy;
    DungeonScreenToSubtile(&wx, &wy);
    *x = wx;
    *y = wy;
}

void SelectScreenToWorldPoint(std::int32_t x, std::int32_t y, std::int32_t* wx, std::int32_t* wy)
{
    sPerspective(&x, &y);
    *wx = SelectGetViewOffsetX() + x;
    *wy = SelectGetViewOffsetY() + y;
}

int SelectGetPanelMode() { return static_cast<int>(sView.panelMode); }
void SelectKeepPanelMode(int mode) { sView.panelMode = static_cast<std::uint32_t>(mode); }

bool SelectScreenPointIsWorld(std::int32_t x)
{
    int w = 0, h = 0;
    SelectGetScreenSize(&w, &h);
    // At width 800, mode 1 leaves x 0 to 399 to the world, mode 2 leaves 400 and up, and any value
    // but 1 to 3 the whole width.
    switch (sView.panelMode)
    {
    case 1:
        return x < w / 2;
    case 2:
        return x >= w / 2;
    case 3:
        return false;
    default:
        return true;
    }
}

CUnit* SelectGetHoverUnit()
{
    if (!sView.hover)
        return nullptr;
    CUnit* unit = FindUnit(sView.hoverId, sView.hoverType);
    // This query changes state: a unit that is gone or not selectable drops the hover and its
    // lock. SelectLookUpHover leaves both alone.
    if (!unit || !CUnitIsSelectable(unit, 0, 0, 0))
    {
        sView.hover = sView.lock = false;
        return nullptr;
    }
    return unit;
}

void SelectClearHoverUnit() { sView.hover = sView.lock = false; }
void SelectUnlockHover() { sView.lock = false; }
bool SelectIsHoverLocked() { return sView.lock; }
CUnit* SelectLookUpHover() { return sView.hover ? FindUnit(sView.hoverId, sView.hoverType) : nullptr; }
bool SelectHoverIsUnit(const CUnit* unit)
{
    return sView.hover && unit && sView.hoverType == unit->type && sView.hoverId == unit->id;
}
void SelectHoveredUnitDied()
{
    // An installed hook replaces the clearing, so the hover stays set unless the hook clears it.
    if (sHoverDied)
        sHoverDied();
    else
        SelectClearHoverUnit();
}
void SelectSetHoveredDeathHook(void (*died)()) { sHoverDied = died; }
// The lock is not touched here; it is set apart through SelectKeepHoverLock.
void SelectKeepHover(const CUnit* unit)
{
    sView.hover = unit != nullptr;
    if (unit)
        sView.hoverType = unit->type, sView.hoverId = unit->id;
}
void SelectKeepHoverLock(bool on) { sView.lock = on; }

void SelectUnitWorldPoint(const CUnit* unit, std::int32_t* x, std::int32_t* y)
{
    *x = *y = 0;
    if (unit)
        sPlayerScreen(unit, x, y);
}

void SelectUnitScreenPoint(const CUnit* unit, std::int32_t* x, std::int32_t* y)
{
    std::int32_t sx = 0, sy = 0;
    // A null unit counts as world point (0, 0), so the result is then the negated view offsets.
    SelectUnitWorldPoint(unit, &sx, &sy);
    *x = sx - SelectGetViewOffsetX();
    *y = sy - SelectGetViewOffsetY();
}

void SelectResetView()
{
    // The override is carried across the reset; the death hook is outside the record and stays
    // too.
    const int w = sView.overrideW, h = sView.overrideH;
    sView = ViewState{};
    sView.overrideW = w, sView.overrideH = h;
}
