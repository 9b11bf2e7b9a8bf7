// The hover search is a box test around each unit's foot point until the units' frames give
// hit boxes; a skill's target is the unit it was given.
#include "client/game/select.h"

#include "client/units/player.h"
#include "client/units/unit_store.h"
#include "gfx/gfx_front.h"
#include "levels/dungeon.h"

namespace
{
struct SelectState
{
    std::int32_t offsetX = 0, offsetY = 0;
    std::int32_t shift = 0;
    bool perspective = false;
    int overrideW = 0, overrideH = 0;
    std::uint32_t hoverType = 0, hoverId = 0;
    bool hover = false;
} sSel;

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
} // namespace

void SelectGetScreenSize(int* width, int* height)
{
    int w = sSel.overrideW, h = sSel.overrideH;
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
void SelectSetScreenSizeOverride(int width, int height) { sSel.overrideW = width, sSel.overrideH = height; }

void SelectUpdateViewOffset()
{
    const CUnit* p = GetPlayerUnit();
    if (!p)
        return;
    int w = 0, h = 0;
    SelectGetScreenSize(&w, &h);
    std::int32_t sx = 0, sy = 0;
    sPlayerScreen(p, &sx, &sy);
    sSel.offsetX = sx - w / 2;
    sSel.offsetY = sy - h / 2 + 16;
}

std::int32_t SelectGetViewOffsetX() { return sSel.offsetX - sSel.shift; }
std::int32_t SelectGetViewOffsetY() { return sSel.offsetY - 8; }
std::int32_t SelectGetViewOffsetXRaw() { return sSel.offsetX; }
std::int32_t SelectGetViewOffsetYRaw() { return sSel.offsetY; }
void SelectSetPanelShift(std::int32_t shift) { sSel.shift = shift; }
void SelectSetPerspective(bool on) { sSel.perspective = on; }

void SelectScreenToSubtile(std::int32_t* x, std::int32_t* y)
{
    std::int32_t cx = *x, cy = *y;
    if (sSel.perspective)
    {
        int w = 0, h = 0;
        SelectGetScreenSize(&w, &h);
        cy = cy - cy / 40;
        cx = cx + ((cx - w / 2) * (40 - cy / 4)) / (w / 2);
    }
    std::int32_t wx = sSel.offsetX - sSel.shift + cx, wy = sSel.offsetY + cy;
    DungeonScreenToSubtile(&wx, &wy);
    *x = wx;
    *y = wy;
}

CUnit* SelectGetHoverUnit()
{
    if (!sSel.hover)
        return nullptr;
    CUnit* unit = FindUnit(sSel.hoverId, sSel.hoverType);
    if (!unit)
        sSel.hover = false;
    return unit;
}
void SelectSetHoverUnit(CUnit* unit)
{
    sSel.hover = unit != nullptr;
    if (unit)
        sSel.hoverType = unit->type, sSel.hoverId = unit->id;
}
void SelectClearHoverUnit() { sSel.hover = false; }
void SelectUnlockHover() {}

void SelectUnitScreenPoint(const CUnit* unit, std::int32_t* x, std::int32_t* y)
{
    std::int32_t sx = 0, sy = 0;
    if (unit)
        sPlayerScreen(unit, &sx, &sy);
    *x = sx - SelectGetViewOffsetX();
    *y = sy - SelectGetViewOffsetY();
}

namespace
{
struct Search
{
    std::int32_t x, y;
    const CUnit* player;
    CUnit* best;
    std::int64_t bestDistance;
};

// Standing figures reach 72 pixels above their foot, things on the ground 24.
std::int32_t sBoxHeight(const CUnit* u) { return u->type == CUNIT_PLAYER || u->type == CUNIT_MONSTER ? 72 : 24; }

void sConsider(CUnit* u, void* context)
{
    auto* s = static_cast<Search*>(context);
    if (u == s->player || u->type == CUNIT_MISSILE || (u->flags1 & CUNIT_F1_LOCAL))
        return;
    if (u->type == CUNIT_PLAYER && IsUnitInactive(u) && u->mode != 17)
        return;
    if (u->type == CUNIT_MONSTER && (u->flags1 & CUNIT_F1_INACTIVE))
        return;
    std::int32_t fx = 0, fy = 0;
    SelectUnitScreenPoint(u, &fx, &fy);
    if (s->x < fx - 16 || s->x > fx + 16 || s->y < fy - sBoxHeight(u) || s->y > fy + 8)
        return;
    const std::int64_t dx = s->x - fx, dy = s->y - (fy - sBoxHeight(u) / 2);
    const std::int64_t d = dx * dx + dy * dy;
    if (!s->best || d < s->bestDistance)
        s->best = u, s->bestDistance = d;
}
} // namespace

CUnit* SelectFindUnitAt(std::int32_t x, std::int32_t y)
{
    Search s{x, y, GetPlayerUnit(), nullptr, 0};
    CUnitForEachMain(CUNIT_TYPES, sConsider, &s);
    return s.best;
}

void SelectUpdateHoverAt(std::int32_t x, std::int32_t y, std::int32_t bottom)
{
    SelectUpdateViewOffset();
    CUnit* u = y < bottom ? SelectFindUnitAt(x, y) : nullptr;
    SelectSetHoverUnit(u);
}

CUnit* SelectResolveSkillTarget(CSkill*, CUnit* target, std::int32_t*, std::int32_t*, std::uint32_t, int)
{
    return target;
}
