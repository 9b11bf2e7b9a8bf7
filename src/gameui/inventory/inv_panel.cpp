/*
 * Runs the player's inventory panel: it lists and draws the items of the open pages and the body
 * locations, and handles the mouse over them. InvPanelInstall hooks the draw, the open reset and
 * the four mouse handlers into the UI. The mouse handlers turn a point into a grid cell or body
 * location, pass clicks on to the placement functions and keep the shared hover state.
 * InvDrawPanels later reads that hover state, the panel mode and the last pointer position to
 * choose tints and show where a held item would land. Layouts are cached elsewhere, so the
 * handlers call InvLoadLayouts before they test a point against a grid or box.
 */
#include "gameui/inventory/inv_panel.h"

#include <cstdio>
#include <cstring>

#include "client/core/senders.h"
#include "client/looks/draw_request.h"
#include "client/game/cursor.h"
#include "client/act/game_act.h"
#include "client/units/client_items.h"
#include "client/units/unit_data.h"
#include "client/units/unit_store.h"
#include "gameui/widgets/gold_dialog.h"
#include "gameui/inventory/cube_notice.h"
#include "gameui/inventory/inv_placement.h"
#include "gameui/inventory/socket_draw.h"
#include "gameui/inventory/stash_cube.h"
#include "gameui/inventory/trade_panel.h"
#include "gameui/items/item_popup.h"
#include "gameui/panel_ids.h"
#include "gameui/panel_manager.h"
#include "gameui/ui_frame.h"
#include "gameui/ui_parts.h"
#include "gfx/gfx_front.h"
#include "gfx/sprites/sprite_cache.h"
#include "model/items/equipment_rules.h"
#include "model/items/inventory.h"
#include "model/items/inventory_weapons.h"
#include "model/items/item_data.h"
#include "model/items/item_queries.h"
#include "model/items/item_sockets.h"
#include "model/stats/stat_ids.h"
#include "model/units/unit.h"
#include "platform/win32/win32_user.h"
#include "proto/client_commands.h"
#include "proto/command_fields.h"
#include "ui/ui_archive.h"
#include "ui/ui_font.h"

namespace
{
constexpr int kSoundButton = 4;
constexpr int kGoldDrop = 1;

// State that lasts between messages and frames. lastX and lastY are written by the left press and
// the mouse move and read by InvDrawPanels; weaponSet is 0 or 1.
struct Panel
{
    CelFile* art = nullptr;
    // Set before the one attempt to load the art, so a failed load is not repeated on every frame.
    bool artTried = false;
    bool closePressed = false, goldPressed = false;
    bool hoverEnabled = true;
    std::int32_t weaponSet = 0;
    std::int32_t lastX = 0, lastY = 0;
} s;

int sW() { return UiGetScreenWidth(); }
int sH() { return UiGetScreenHeight(); }
int sOx() { return UiGetOffsetX(); }
int sOy() { return UiGetOffsetY(); }

// The cast to 16 signed bits keeps coordinates left of or above the window negative: 0xFFFF
// becomes -1, not 65535.
std::int32_t sX(const ZMsgParams* p) { return static_cast<std::int16_t>(p->lParam & 0xFFFF); }
std::int32_t sY(const ZMsgParams* p) { return static_cast<std::int16_t>((p->lParam >> 16) & 0xFFFF); }

bool sOverControlPanel(std::int32_t y)
{
    // A top of 0 or less counts as no control panel, so no point is over it.
    const std::int32_t top = UiGetControlPanelTop();
    return top > 0 && y >= top;
}

// The draw and most mouse handlers leave early on this, because after it they use the player's
// inventory without testing it.
bool sPlayerGone()
{
    const CUnit* p = GetPlayerUnit();
    return !p || !CItemsInventory(const_cast<CUnit*>(p), false);
}

void sSound(int id)
{
    if (GameUiGetParts().playSound)
        GameUiGetParts().playSound(id);
}

void sCel(CelFile* cel, std::uint32_t frame, int x, int y) { UiDrawCelFrame(cel, frame, x, y, 5); }

// The second weapon set moves the hand boxes' items 4 right and 4 up.
void sHandShift(std::int32_t location, std::int32_t* dx, std::int32_t* dy)
{
    *dx = *dy = 0;
    if ((location == 4 || location == 5) && s.weaponSet && ClientIsExpansionGame())
        *dx = 4, *dy = -4;
}

InvTint sBodyTint(Unit* item, Unit* player, bool hovered)
{
    // An item action names no worn item as its target.
    if (hovered)
        return CursorIsItemAction() ? INV_TINT_RED : INV_TINT_GREEN;
    const InvTint t = InvItemTint(item, player, false, InvItemPending(item));
    // A usable worn item gets no tint at all; on the body only red and brown stand out. The
    // hovered case is settled above, which is why InvItemTint is called with false.
    return t == INV_TINT_BLUE ? INV_TINT_NONE : t;
}

// The pointer in the panel and not over the control panel.
bool sInPanel(std::int32_t x, std::int32_t y)
{
    return InvBoxHit(InvGetPanelRect(), x, y) && !sOverControlPanel(y);
}
} // namespace

bool InvIsOverClose(std::int32_t x, std::int32_t y)
{
    // The bottom edge t + 32 is the y at which InvDrawPanels draws the button, and l is its x, so
    // the two places must change together. At 800 wide with no offset the button spans x 498 to
    // 530.
    const int l = sW() - 302 - sOx(), t = sH() - 96 + sOy();
    return x >= l && x <= l + 32 && y >= t && y <= t + 32;
}
bool InvIsOverGold(std::int32_t x, std::int32_t y)
{
    const int l = sW() - 237 - sOx(), t = sH() - 87 + sOy();
    return x >= l && x <= l + 20 && y >= t && y <= t + 18;
}
bool InvClosePressedFlag() { return s.closePressed; }
void InvSetHoverEnabled(bool on)
{
    s.hoverEnabled = on;
    // Mouse moves are ignored while hover is off, so without this the last hovered item would stay
    // marked.
    if (!on)
        InvClearHover();
}
bool InvHoverEnabled() { return s.hoverEnabled; }
// Flips only the client's own flag; nothing is sent from here. Outside an expansion game it stays
// as it is.
void InvToggleWeaponSet()
{
    if (ClientIsExpansionGame())
        s.weaponSet = 1 - s.weaponSet;
}
std::int32_t InvActiveWeaponSet() { return s.weaponSet; }

// Runs when the panel opens, through onOpen. The active weapon set is not touched, so it survives
// closing and reopening the panel.
void InvPanelOpenReset()
{
    InvSetPanelMode(INV_MODE_PLAIN);
    InvSetStoreTab(0);
    s.goldPressed = false;
    s.lastX = s.lastY = 0;
    InvResetClickTime();
}

// Centres the item in its location's box, using the main page's cell size, then nudges it by
// location. In a box from 100 to 160 an item 58 wide starts at 100 + (60 - 58) / 2 = 101. On
// false, which covers a null item and a missing box, the outputs are not written.
bool InvBodyItemBox(std::int32_t location, Unit* item, std::int32_t* x, std::int32_t* y, std::int32_t* w,
                    std::int32_t* h)
{
    const InvBox& box = InvGetBodyBox(location);
    const InvGridLayout& grid = InvGetGrid(INV_PAGE_MAIN);
    if (!item || !ItemsGetBaseRecord(item) || box.right <= box.left)
        return false;
    std::int32_t cw = 0, ch = 0;
    ItemsGetInvSize(item, &cw, &ch);
    *w = cw * grid.cellWidth;
    *h = ch * grid.cellHeight;
    *x = box.left + (box.right - box.left - *w) / 2;
    *y = box.top + (box.bottom - box.top - *h) / 2;
    switch (location)
    {
    case 2:
    case 6:
    case 7:
    case 10:
        *y -= 2;
        break;
    case 3:
        *x += 3;
        break;
    case 8:
        *x += 2, *y -= 2;
        break;
    case 9:
        *x += 2, *y -= 4;
        break;
    default:
        break;
    }
    std::int32_t dx = 0, dy = 0;
    // Added on top of the centring, so a hand item at x 101 moves to 105 with the second set
    // active.
    sHandShift(location, &dx, &dy);
    *x += dx;
    *y += dy;
    return true;
}

// Gathers grid pages first and worn items after them; InvDrawPanels paints in this order. Like
// InvListGridItems it returns the full count, which can exceed capacity.
int InvListShown(InvShownRow* out, int capacity)
{
    TradePanelSync();
    Inventory* inv = InvPlayerInventory();
    if (!inv)
        return 0;
    InvLoadLayouts();
    Unit* player = InvPlayerRecord();
    const InvHoverState& hover = InvGetHover();
    InvTintSource tints;
    tints.player = player;
    // Grid and body share one hover item, so the grid pages take it only while the hover is on a
    // grid. Worn items make the matching test with hover.body.
    tints.hovered = hover.grid ? hover.item : nullptr;
    tints.pending = InvItemPending;
    int n = 0;
    auto add = [&](const InvShownRow& r)
    {
        if (n < capacity)
            out[n] = r;
        ++n;
    };
    struct Page
    {
        std::int32_t page;
        const char* name;
        bool open;
    };
    const std::uint32_t mode = InvGetPanelMode();
    // The side pages need both the matching mode and their open panel, so a mode left over without
    // its panel shows nothing. The main page needs neither and is left out only while a trade is
    // being asked for.
    const Page pages[] = {
        {INV_PAGE_STASH, "stash", mode == INV_MODE_STASH && GetPanelStateFast(PANEL_STASH) != 0},
        {INV_PAGE_CUBE, "cube",
         mode == INV_MODE_CUBE && GetPanelStateFast(PANEL_CUBE) != 0 && !CubeNoticeHidesItems()},
        {INV_PAGE_OTHER_OFFER, "trade-other", mode == INV_MODE_TRADE && GetPanelStateFast(PANEL_TRADE) != 0},
        {INV_PAGE_OWN_OFFER, "trade-mine", mode == INV_MODE_TRADE && GetPanelStateFast(PANEL_TRADE) != 0},
        {INV_PAGE_MAIN, "inv", mode != INV_MODE_TRADE_ASKED},
    };
    constexpr int kMax = 128;
    InvShownItem items[kMax];
    for (const Page& p : pages)
    {
        if (!p.open)
            continue;
        const int count = InvListGridItems(inv, p.page, InvGetGrid(p.page), tints, items, kMax);
        // The second bound is needed because count can be larger than what items holds.
        for (int i = 0; i < count && i < kMax; ++i)
            add(InvShownRow{p.name, items[i].column, items[i].row, items[i].item, items[i].x, items[i].y,
                            items[i].w, items[i].h, items[i].tint});
    }
    // No page is open in this mode, so n is still 0 here, and worn items are left out as well.
    if (mode == INV_MODE_TRADE_ASKED)
        return n;
    for (std::int32_t loc = 1; loc < INV_BODY_LOCS; ++loc)
    {
        Unit* item = InventoryGetItemAtBodyLoc(inv, loc);
        InvShownRow r;
        // Also skips empty locations, since InvBodyItemBox refuses a null item.
        if (!InvBodyItemBox(loc, item, &r.x, &r.y, &r.w, &r.h))
            continue;
        r.page = "body";
        // For a worn item column carries the body location, not a grid column.
        r.column = loc;
        r.item = item;
        r.tint = sBodyTint(item, player, hover.body && hover.item == item);
        add(r);
    }
    return n;
}

// Finds the picture to repeat in the free hand when one weapon takes both. Weapon in 4 and nothing
// in 5 gives a row for box 5, and the other way round; the first match is the only one.
bool InvTwoHandEcho(InvShownRow* out)
{
    Inventory* inv = InvPlayerInventory();
    Unit* player = InvPlayerRecord();
    if (!inv || !player || InventoryGetTwoHandMode(player, inv) != 2)
        return false;
    for (const auto& [held, empty] : {std::pair{4, 5}, std::pair{5, 4}})
    {
        Unit* item = InventoryGetItemAtBodyLoc(inv, held);
        Unit* other = InventoryGetItemAtBodyLoc(inv, empty);
        // Not over a worn quiver: it would hide the arrows the bow shoots.
        if (!item || other)
            continue;
        InvShownRow r;
        // Placed by the empty location, so the picture is centred in the free hand's box and takes
        // that box's shift.
        if (!InvBodyItemBox(empty, item, &r.x, &r.y, &r.w, &r.h))
            continue;
        r.page = "body", r.column = empty, r.item = item, r.tint = INV_TINT_NONE;
        *out = r;
        return true;
    }
    return false;
}

// Paints back to front: side panels, frame art, items, the two-hand echo, the landing tint, gold
// and button, and the popup last so that nothing drawn here covers it.
void InvDrawPanels()
{
    TradePanelSync();
    const std::uint32_t mode = InvGetPanelMode();
    if (mode == INV_MODE_TRADE_ASKED || sPlayerGone())
        return;
    InvLoadLayouts();
    StashCubeDraw();
    TradePanelDraw();
    const int w = sW(), h = sH(), ox = sOx(), oy = sOy();
    if (!s.artTried)
    {
        s.artTried = true;
        s.art = UiArtPath(ClientIsExpansionGame() ? "Panel\\InvChar6" : "Panel\\InvChar");
    }
    // The four pieces of the frame, left to right and top to bottom. At 800 x 600 without offsets
    // they go to (480, 376), (736, 376), (480, 552) and (736, 552).
    const int at[4][2] = {{w - 320 - ox, h + oy - 224},
                          {w - 64 - ox, h + oy - 224},
                          {w - 320 - ox, h + oy - 48},
                          {w - 64 - ox, h + oy - 48}};
    for (std::uint32_t f = 0; f < 4; ++f)
        sCel(s.art, 4 + f, at[f][0], at[f][1]);

    constexpr int kMax = 160;
    InvShownRow rows[kMax];
    const int n = InvListShown(rows, kMax);
    for (int i = 0; i < n && i < kMax; ++i)
    {
        const InvShownRow& r = rows[i];
        InvShownItem one{r.item, r.column, r.row, r.x, r.y, r.w, r.h, r.tint};
        InvDrawShownItems(&one, 1);
        // The hovered socketed item shows what its sockets hold, in its grid's cells.
        const InvHoverState& hover = InvGetHover();
        if (r.item == hover.item && ItemsTestFlag(r.item, ITEMFLAG_SOCKETED) && ItemsGetMaxSockets(r.item) > 0 &&
            r.item->inventory)
        {
            // A worn item is measured in the main page's cells by InvBodyItemBox, so its sockets
            // have to be drawn with the same grid; a stored one uses the grid of its own page.
            const bool body = std::strcmp(r.page, "body") == 0;
            InvDrawSocketed(r.item,
                            InvGetGrid(body ? std::int32_t{INV_PAGE_MAIN} : std::int32_t{ItemsGetInvPage(r.item)}),
                            r.x, r.y);
        }
    }

    // The two-handed weapon again in the other hand, over the no-fit tint of that box.
    if (InvShownRow echo; InvTwoHandEcho(&echo))
    {
        // Tint first, then the picture with no tint of its own, so the weapon stays visible on the
        // red box.
        InvDrawBoxTint(InvGetBodyBox(echo.column), INV_TINT_RED);
        const InvShownItem one{echo.item, echo.column, 0, echo.x, echo.y, echo.w, echo.h, INV_TINT_NONE};
        InvDrawShownItems(&one, 1);
    }

    // Where the held item would land.
    Inventory* inv = InvPlayerInventory();
    Unit* held = inv ? InventoryGetCursorItem(inv) : nullptr;
    const InvHoverState& hover = InvGetHover();
    // Nothing is previewed in the bottom 39 rows: on a screen 600 high it stops at y = 561.
    if (held && hover.grid && h - 39 > s.lastY)
    {
        // The hover cell does not say which grid it belongs to, so the page is found again from
        // the last pointer position. It has to match the grid the mouse move used, or the cell
        // would be read in the wrong layout. The other player's offer is not tried, as nothing can
        // be dropped there.
        std::int32_t page = INV_PAGE_MAIN;
        if (mode == INV_MODE_STASH && InvGridHit(InvGetGrid(INV_PAGE_STASH), s.lastX, s.lastY))
            page = INV_PAGE_STASH;
        else if (mode == INV_MODE_CUBE && InvGridHit(InvGetGrid(INV_PAGE_CUBE), s.lastX, s.lastY))
            page = INV_PAGE_CUBE;
        else if (mode == INV_MODE_TRADE && InvGridHit(InvGetGrid(INV_PAGE_OWN_OFFER), s.lastX, s.lastY))
            page = INV_PAGE_OWN_OFFER;
        const InvGridLayout& grid = InvGetGrid(page);
        const InvLanding l =
            InvLandingFeedback(inv, held, page, grid, InvLayoutKind(page), hover.cellX, hover.cellY);
        if (l.shown)
            InvDrawCellTint(grid, l.column, l.row, l.w, l.h, l.tint);
    }

    // Gold carried and the close button.
    const CUnit* player = GetPlayerUnit();
    if (player && VrGfxHasRenderer())
    {
        char gold[24];
        std::snprintf(gold, sizeof gold, "%d", CStatsGetUnitStat(player, kStatGold));
        UChar text[24];
        // Widens the digits one by one; 23 characters and the closing zero fill the buffer, and an
        // int needs at most 11.
        int i = 0;
        for (; gold[i] && i < 23; ++i)
            text[i] = static_cast<UChar>(gold[i]);
        text[i] = 0;
        VrWinFontDrawText(text, w - 212 - ox, h + oy - 72, 0, 0);
    }
    sCel(UiGetBuySellButtonCel(), 10 + (s.closePressed ? 1 : 0), w - 302 - ox, h + oy - 64);
    InvDrawItemPopup();
}

// Tests in a fixed order: gold button, close button, the side grids when the point is outside the
// panel, then the main grid, the body boxes and the weapon tabs. The first one that uses the click
// ends the search, except that a press on the gold button goes on.
void InvOnLButtonDown(ZMsgParams* p)
{
    if (sPlayerGone())
        return;
    const std::int32_t x = sX(p), y = sY(p);
    s.lastX = x, s.lastY = y;
    if (x > sW())
        InvConsumeMessage(p);
    InvLoadLayouts();
    const std::uint32_t mode = InvGetPanelMode();
    if (InvIsOverGold(x, y) && (mode == 0 || mode == 11 || mode == 12 || mode == 15))
    {
        // Only notes the press; the drop dialog opens on release, in InvOnLButtonUp.
        s.goldPressed = true;
        sSound(kSoundButton);
    }
    if (InvIsOverClose(x, y) && (mode == 0 || mode == INV_MODE_ITEM_USE))
    {
        // Switches the drawn button to its pressed frame. The panel itself closes on the release.
        s.closePressed = true;
        sSound(kSoundButton);
        return InvConsumeMessage(p);
    }
    CUnit* owner = GetPlayerUnit();
    Inventory* inv = InvPlayerInventory();
    if (!sInPanel(x, y))
    {
        struct Other
        {
            std::uint32_t mode;
            std::int32_t page;
        };
        // Only the player's own offer can be clicked in a trade; the other side's grid is missing
        // here, though the mouse move does hover it.
        for (const Other o : {Other{INV_MODE_CUBE, INV_PAGE_CUBE}, Other{INV_MODE_STASH, INV_PAGE_STASH},
                              Other{INV_MODE_TRADE, INV_PAGE_OWN_OFFER}})
            if (mode == o.mode && InvGridHit(InvGetGrid(o.page), x, y))
            {
                InvClickGridCell(owner, inv, x, y, static_cast<std::uint32_t>(p->wParam), InvGetGrid(o.page),
                                 o.page);
                InvClearHover();
                return InvConsumeMessage(p);
            }
        // At 800 x 600 a click in the margin beside the panels does not reach the world.
        if (sW() == 800 && !sOverControlPanel(y) && y < sH() - 48 && !(x < sW() / 2 && mode == INV_MODE_PLAIN))
        {
            if (CursorIsApplying())
                CItemsCancelItemCursor();
            InvClearHover();
            InvConsumeMessage(p);
        }
        // A click in the left half in plain mode gets here unconsumed, so the handlers after this
        // one still receive it.
        return;
    }
    bool used = false;
    const InvGridLayout& grid = InvGetGrid(INV_PAGE_MAIN);
    if (InvGridHit(grid, x, y))
        used = InvClickGridCell(owner, inv, x, y, static_cast<std::uint32_t>(p->wParam), grid, INV_PAGE_MAIN) != 0;
    else
    {
        for (std::int32_t loc = 1; loc < INV_BODY_LOCS && !used; ++loc)
        {
            if (!InvBoxHit(InvGetBodyBox(loc), x, y))
                continue;
            Unit* held = InventoryGetCursorItem(inv);
            Unit* worn = InventoryGetItemAtBodyLoc(inv, loc);
            if (InvCanSocketInto(held, worn))
            {
                // Neither item may have a request under way, and the click rate must allow
                // another.
                if (!InvItemPending(held) && !InvItemPending(worn) && InvCheckClickRate())
                {
                    // The held item's id goes first, then the item that receives it. Marking the
                    // held one pending makes the test above refuse a second click.
                    MsgSendFields(ProtoCmdTwoIds{held->unitId, worn->unitId}, CCMD_INSERT_SOCKET);
                    InvMarkPending(held);
                }
                // Set even when nothing was sent: the click did hit an item, so it must not fall
                // through to the cancel at the end.
                used = true;
            }
            else
                used = InvClickBodyLoc(owner, inv, loc) != 0;
        }
        // Tried only when no body box used the click.
        if (!used && ClientIsExpansionGame() && InvHitWeaponTabs(x, y))
        {
            InvSwitchWeaponSets();
            used = true;
        }
    }
    // A click on no item ends an item being applied.
    if (!used)
        CItemsCancelItemCursor();
    // The click may have changed what lies under the pointer, so the hover is dropped and the next
    // mouse move builds it again.
    InvClearHover();
    InvConsumeMessage(p);
}

void InvOnLButtonUp(ZMsgParams* p)
{
    const std::int32_t x = sX(p), y = sY(p);
    // Cleared before any return, so the button is drawn released wherever the pointer was let go.
    s.closePressed = false;
    if (!sOverControlPanel(y) && InvIsOverClose(x, y))
    {
        SetPanelState(PANEL_INVENTORY, PANEL_CLOSE, 0);
        return InvConsumeMessage(p);
    }
    if (s.goldPressed && InvGetPanelMode() == INV_MODE_PLAIN)
    {
        s.goldPressed = false;
        // The dialog needs both ends of the click on the button; dragging off it before the
        // release cancels.
        if (InvIsOverGold(x, y) && !IsGoldDialogOpen())
            OpenGoldDialog(kGoldDrop);
    }
    if (sInPanel(x, y))
        InvConsumeMessage(p);
}

void InvOnRButtonDown(ZMsgParams* p)
{
    if (sPlayerGone())
        return;
    const std::int32_t x = sX(p), y = sY(p);
    InvLoadLayouts();
    if (!sInPanel(x, y))
        return;
    // Marked as handled for the time of the item click; the end of the function takes it back when
    // no item used the click.
    p->handled = 1;
    if (InvGridHit(InvGetGrid(INV_PAGE_MAIN), x, y) && InvRightClickGridItem(x, y, INV_PAGE_MAIN))
    {
        const std::uint32_t mode = InvGetPanelMode();
        // Relies on the modes from INV_MODE_BUY to INV_MODE_REPAIR being consecutive. A right
        // click ends whichever is active and returns to the plain store mode, with or without an
        // item under it.
        if (mode >= INV_MODE_BUY && mode <= INV_MODE_REPAIR)
            InvSetPanelMode(INV_MODE_STORE);
        return InvConsumeMessage(p);
    }
    CItemsCancelItemCursor();
    const std::uint32_t mode = InvGetPanelMode();
    if (mode >= INV_MODE_BUY && mode <= INV_MODE_REPAIR)
        InvSetPanelMode(INV_MODE_STORE);
    // No item used the click, so it is left for the handlers that follow.
    p->handled = 0;
}

// Rebuilds the hover state from the pointer: the main grid first, then the body boxes, then the
// side grids of the current mode. It sends nothing; the draw code picks up the result.
void InvOnMouseMove(ZMsgParams* p)
{
    // While a dialog box is up nothing under it is hovered.
    const auto dialogs = GameUiGetParts().dialogOpenCount;
    // Leaving here also keeps lastX and lastY, so the landing preview stays at the last accepted
    // point.
    if (sPlayerGone() || !s.hoverEnabled || (dialogs && dialogs() > 0))
        return;
    const std::int32_t x = sX(p), y = sY(p);
    s.lastX = x, s.lastY = y;
    InvLoadLayouts();
    Inventory* inv = InvPlayerInventory();
    Unit* held = InventoryGetCursorItem(inv);
    InvHoverState& h = InvHoverMutable();
    if (sInPanel(x, y))
    {
        h.onStore = false;
        const InvGridLayout& grid = InvGetGrid(INV_PAGE_MAIN);
        if (InvGridHit(grid, x, y))
        {
            InvUpdateGridHover(held, x, y, grid, INV_PAGE_MAIN);
            // The body marks must go, or a worn item could still be drawn as hovered while the
            // pointer is on the grid.
            h.bodyLoc = 0;
            h.body = false;
            return InvConsumeMessage(p);
        }
        for (std::int32_t loc = 1; loc < INV_BODY_LOCS; ++loc)
        {
            const InvBox& box = InvGetBodyBox(loc);
            if (!InvBoxHit(box, x, y))
                continue;
            if (held)
            {
                // The grid flag may still be set from an earlier move. Cells of -1 make
                // InvLandingFeedback show nothing, so no tint is left behind on the grid.
                h.cellX = h.cellY = -1;
                h.body = true;
                h.bodyLoc = loc;
                h.item = h.last = nullptr;
                return InvConsumeMessage(p);
            }
            Unit* item = InventoryGetItemAtBodyLoc(inv, loc);
            if (!item)
            {
                h.body = h.grid = false;
                h.item = h.last = nullptr;
                return InvConsumeMessage(p);
            }
            h.item = item;
            h.body = true;
            h.grid = false;
            // The anchor is worked out only when the item changes: its middle, 130 for a box from
            // 100 to 160, and the box's top and bottom.
            if (item != h.last)
            {
                h.rectX = (box.left + box.right) / 2;
                h.rectTop = box.top;
                h.rectBottom = box.bottom;
                h.last = item;
            }
            return InvConsumeMessage(p);
        }
        // Inside the panel but on no grid or box: nothing is hovered, and the message goes on
        // unconsumed.
        InvClearHover();
        return;
    }
    struct Other
    {
        std::uint32_t mode;
        std::int32_t page;
    };
    for (const Other o : {Other{INV_MODE_CUBE, INV_PAGE_CUBE}, Other{INV_MODE_STASH, INV_PAGE_STASH},
                          Other{INV_MODE_TRADE, INV_PAGE_OTHER_OFFER}, Other{INV_MODE_TRADE, INV_PAGE_OWN_OFFER}})
        if (InvGetPanelMode() == o.mode && InvGridHit(InvGetGrid(o.page), x, y))
        {
            const std::int32_t tab = InvGetStoreTab();
            // The page stands in as the store tab just for the hover update, and the real tab is
            // put back right after. A return between the two calls would lose the tab.
            InvSetStoreTab(o.page);
            InvUpdateGridHover(held, x, y, InvGetGrid(o.page), o.page);
            InvSetStoreTab(tab);
            h.onStore = false;
            return InvConsumeMessage(p);
        }
    // With the hireling's panel open the hover is left alone, so that an item hovered there is not
    // cleared by this handler.
    if (!GetPanelStateFast(PANEL_HIRELING_INV))
    {
        InvClearHover();
        h.onStore = true;
    }
}

// Connects the panel to the UI's shared callbacks. The message rows are set only while the panel
// is closed; when it is open this call leaves them as they are.
void InvPanelInstall()
{
    GameUiParts& parts = GameUiGetParts();
    parts.onOpen[PANEL_INVENTORY] = InvPanelOpenReset;
    parts.drawInventory = InvDrawPanels;
    parts.invClearHover = InvClearHover;
    parts.switchWeapons = InvSwitchWeaponSets;
    if (!GetPanelStateFast(PANEL_INVENTORY))
    {
        PanelSetRowHandler(PANEL_INVENTORY, 0, InvOnLButtonDown);
        PanelSetRowHandler(PANEL_INVENTORY, 1, InvOnLButtonUp);
        PanelSetRowHandler(PANEL_INVENTORY, 2, InvOnRButtonDown);
        PanelSetRowHandler(PANEL_INVENTORY, 3, InvOnMouseMove);
    }
}

// The panel takes the message: no handler after it sees it.
void InvConsumeMessage(ZMsgParams* p)
{
    p->handled = 1;
    p->result = 0;
    ZMsgBreakHandlerChain(p);
}
