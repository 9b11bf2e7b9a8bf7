/*
 * Supplies the drawing callbacks for the client's cursor: a cel by cursor index, a held item's
 * picture, and a release. Cels load on their first draw and stay cached in s until the release
 * frees them. The installed drawer has static storage, so its address stays valid after
 * CursorArtInstall returns.
 */
#include "gameui/cursor_art.h"

#include <array>
#include <cstdio>

#include "client/looks/draw_request.h"
#include "client/game/cursor.h"
#include "client/units/unit_store.h"
#include "gameui/inventory/inv_grid.h"
#include "gfx/gfx_front.h"
#include "gfx/sprites/sprite_cache.h"
#include "tables/items/items.h"
#include "ui/ui_archive.h"

namespace
{
struct CursorCels
{
    std::array<CelFile*, 7> cel{};
    std::array<bool, 7> tried{}; // a cel that failed stays absent, without another read
} s;

CelFile* sCel(std::uint32_t cursor)
{
    // Checked before both the cache and CursorGetRow, so only indexes 0 to 6 reach either.
    if (cursor >= s.cel.size())
        return nullptr;
    if (!s.tried[cursor])
    {
        s.tried[cursor] = true;
        char path[260];
        std::snprintf(path, sizeof path, "DATA\\GLOBAL\\UI\\CURSOR\\%s", CursorGetRow(cursor).cel);
        s.cel[cursor] = VrWinArchiveLoadCel(path, 0);
    }
    return s.cel[cursor];
}

void sDrawCel(std::uint32_t cursor, std::int32_t frame, std::int32_t x, std::int32_t y)
{
    CelFile* cel = sCel(cursor);
    if (!cel || !VrGfxHasRenderer() || frame < 0)
        return;
    DrawRequest req{};
    req.celFile = cel;
    req.frame = static_cast<DWORD>(frame);
    VrGfxDrawImage(&req, x, y, 0xFFFFFFFFu, 5, nullptr);
}

bool sDrawItem(CUnit* item, std::int32_t x, std::int32_t y)
{
    DrawRequest req{};
    if (!InvGetItemPicture(DataTblsGetItemRecord(item->classId), &req))
        return false;
    // Centred on the point: the frame's bottom row lands at y plus its offset.
    const std::int32_t w = static_cast<std::int32_t>(req.frameOut->width);
    // A 28 by 56 frame without offsets, asked for at (100, 100), is drawn at x 86 and y 128.
    const std::int32_t h = static_cast<std::int32_t>(req.frameOut->height);
    VrGfxDrawImage(&req, x - w / 2 - req.frameOut->offsetX, y + h / 2 - req.frameOut->offsetY, 0xFFFFFFFFu, 5,
                   nullptr);
    return true;
}

void sRelease()
{
    for (CelFile*& cel : s.cel)
        if (cel)
            VrWinArchiveFreeCel(cel), cel = nullptr;
    // Cleared along with the pointers; otherwise the freed cels would count as failed and never
    // load again.
    s.tried.fill(false);
}

constexpr CursorDrawer kDrawer{sDrawCel, sDrawItem, sRelease};
} // namespace

void CursorArtInstall() { CursorSetDrawer(&kDrawer); }

bool CursorArtHasCel(std::uint32_t cursor) { return cursor < s.cel.size() && s.cel[cursor]; }
