/*
 * Keeps the whole cursor in one static record, `s`, that the window-message handlers and the
 * setters write and the draw reads. State, cursor index and frame change together through `sSet`,
 * and `CursorAnimate` moves them on by elapsed milliseconds. `CursorDraw` first drops an applied
 * item that no longer exists, then passes the held item or a cursor cel to the installed drawer,
 * animating just after a glove cel. `CursorInit` has to run first: until it or an input handler
 * enables the cursor, nothing is drawn.
 */
#include "client/game/cursor.h"

#include <algorithm>

#include "client/game/select.h"
#include "client/units/unit_store.h"
#include "platform/clock.h"

namespace
{
// Indexed by the cursor numbers written as literals below, so the order matters. Eight frames are
// 2048 in 8.8 fixed point: speed 64 takes 32 steps to run through them, speed 32 takes 64.
constexpr CursorRow kRows[7] = {
    {1, 0, "Gaunt"},   {8, 0, "grasp"},    {8, 64, "ohand"},  {8, 32, "orotate"},
    {8, 64, "ppress"}, {8, 64, "protate"}, {1, 0, "buysell"},
};
constexpr std::uint32_t kIdleMs = 5000, kStepMs = 16;

struct CursorStateData
{
    std::int32_t x = 0, y = 0, xOffset = 0;
    // The held item by id: the host may remove it at any time, so it is looked up when read.
    bool hasItem = false;
    std::uint32_t itemId = 0, itemType = 0;
    std::uint32_t cursor = 5;
    // 8.8 fixed point for the glove cursors, but a plain frame number for cursor 6.
    std::int32_t frame = 0;
    std::uint32_t lastInput = 0, lastStep = 0;
    std::uint32_t state = CURSOR_NORMAL;
    bool enabled = false, offScreen = false;
    std::uint32_t seed = 0x1234567u;
    const CursorDrawer* drawer = nullptr;
} s;

void sSet(std::uint32_t state, std::uint32_t cursor, std::int32_t frame)
{
    s.state = state, s.cursor = cursor, s.frame = frame;
}

// A quarter chance each step: the normal glove turns slowly and unevenly.
bool sSeedStep()
{
    const std::uint64_t v = std::uint64_t{s.seed} * 0x6AC690C5u + (s.seed >> 16);
    s.seed = static_cast<std::uint32_t>(v);
    return (s.seed & 48) < 16;
}

// Null with nothing held and also once the held unit is gone. The flag is needed because an empty
// hand stores id 0 and type 0, which would otherwise be looked up like a real unit.
CUnit* sItem() { return s.hasItem ? FindUnit(s.itemId, s.itemType) : nullptr; }

void sHold(CUnit* item)
{
    s.hasItem = item != nullptr;
    s.itemId = item ? item->id : 0;
    s.itemType = item ? item->type : 0;
}
} // namespace

const CursorRow& CursorGetRow(std::uint32_t index) { return kRows[std::min<std::uint32_t>(index, 6)]; }

// Resets everything but the drawer, which is installed separately. Both clocks start at the
// present tick; left at 0, the idle test could open the glove at once.
void CursorInit(std::int32_t xOffset)
{
    const CursorDrawer* drawer = s.drawer;
    s = CursorStateData{};
    s.drawer = drawer;
    s.xOffset = xOffset;
    s.enabled = true;
    sSet(CURSOR_NORMAL, 5, 0);
    s.lastInput = s.lastStep = GetTickCount();
    int w = 0, h = 0;
    SelectGetScreenSize(&w, &h);
    s.x = w / 2, s.y = h / 2;
}

void CursorShutdown()
{
    s.enabled = false;
    sHold(nullptr);
    if (s.drawer && s.drawer->release)
        s.drawer->release();
}

void CursorAnimate()
{
    if (s.cursor >= 7)
        return;
    const std::uint32_t now = GetTickCount();
    // Tick differences: the count wraps after 49 days.
    if (s.cursor != 0 && s.cursor != 6 && now - s.lastStep > kStepMs)
    {
        // One step a call however late it comes: lost time is not caught up.
        s.lastStep = now;
        bool ended = false;
        if (s.state == CURSOR_CLOSING)
        {
            // Closing plays the opening backwards from 1792 (7 << 8) and goes below 0 on the 29th
            // step. It runs without a player unit, unlike the other animations.
            s.frame -= 64;
            if (s.frame < 0)
                sSet(CURSOR_NORMAL, 5, 0);
        }
        else
        {
            if (GetPlayerUnit())
            {
                if (s.state == CURSOR_NORMAL)
                {
                    if (sSeedStep())
                        s.frame += 32;
                }
                else
                    s.frame += static_cast<std::int32_t>(kRows[s.cursor].speed);
            }
            ended = s.frame >= static_cast<std::int32_t>(kRows[s.cursor].frames << 8);
        }
        if (ended)
        {
            // The turning and pressed gloves loop, keeping any overshoot, so a press animates
            // until the button is released.
            if (s.cursor == 3 || s.cursor == 4 || s.cursor == 5)
                s.frame -= static_cast<std::int32_t>(kRows[s.cursor].frames << 8);
            else if (s.state == CURSOR_OPENING)
                sSet(CURSOR_TURNING, 3, 0);
            else if (s.state == CURSOR_PRESSED)
                sSet(CURSOR_NORMAL, 5, 0);
            else
                sSet(CURSOR_NORMAL, 5, 0); // no other state ends these frames
        }
    }
    // Tested outside the step gate and for the normal state alone, so an already open glove does
    // not start opening again.
    if (s.state == CURSOR_NORMAL && now - s.lastInput > kIdleMs)
        sSet(CURSOR_OPENING, 2, 0);
}

void CursorDraw()
{
    // An item being applied that the server used up ends its cursor with it.
    if ((s.state == CURSOR_BUYSELL || s.state == CURSOR_ITEM_ACTION) && s.hasItem && !sItem())
        CursorSetItem(nullptr);
    if (!s.enabled)
        return;
    CUnit* item = sItem();
    // The item takes the glove's place and returns before the animation, so the glove's frame does
    // not advance in this draw.
    if (item && item->type == CUNIT_ITEM && s.state < CURSOR_BUYSELL)
    {
        if (s.drawer && s.drawer->item)
            s.drawer->item(item, s.xOffset + s.x, s.y);
        return;
    }
    int w = 0, h = 0;
    SelectGetScreenSize(&w, &h);
    if (s.cursor == 6)
    {
        if (s.drawer && s.drawer->cel)
            s.drawer->cel(6, s.frame, s.xOffset + s.x, s.y + 33);
        return;
    }
    // The inner max keeps the upper bound from falling below the lower, which `std::clamp`
    // requires, even if the screen size is 0.
    const std::int32_t x = std::clamp(s.xOffset + s.x, s.xOffset, std::max(s.xOffset, w - s.xOffset - 1));
    const std::int32_t y = std::clamp(s.y, 0, std::max(0, h - 1));
    if (s.drawer && s.drawer->cel)
        s.drawer->cel(s.cursor, s.frame >> 8, x, y);
    CursorAnimate();
}

void CursorOnButtonDown(std::int32_t x, std::int32_t y)
{
    s.x = x, s.y = y;
    s.lastInput = GetTickCount();
    // A second button going down does not restart the press, and the buy and sell cursor keeps its
    // look through clicks.
    if (s.state != CURSOR_PRESSED && s.cursor != 6)
        sSet(CURSOR_PRESSED, 4, 0);
}

void CursorOnButtonUp(std::int32_t x, std::int32_t y)
{
    s.x = x, s.y = y;
    s.lastInput = GetTickCount();
    if (s.state == CURSOR_PRESSED)
        sSet(CURSOR_NORMAL, 5, 0);
}

void CursorOnMouseMove(std::int32_t x, std::int32_t y)
{
    s.enabled = true;
    s.x = x, s.y = y;
    s.lastInput = GetTickCount();
    // A held item uses the turning state too, so a move changes its state as well; the item itself
    // stays held until a setter replaces it.
    if (s.state == CURSOR_OPENING || s.state == CURSOR_TURNING)
        sSet(CURSOR_CLOSING, 2, 7 << 8);
}

void CursorOnNcMouseMove(std::uintptr_t) { s.enabled = false; }

void CursorOnActivate(bool active)
{
    s.offScreen = !active;
    s.enabled = active;
}

void CursorSetItem(CUnit* item)
{
    sHold(item);
    sSet(item ? CURSOR_TURNING : CURSOR_NORMAL, 5, 0);
}

void CursorSetItemBuySell(CUnit* item, std::int32_t frame)
{
    sHold(item);
    sSet(CURSOR_BUYSELL, 6, frame);
}

// Lets go of the held item first; otherwise state 6 with an item would read as applying it.
void CursorSetBuySell(std::int32_t frame, bool second)
{
    sHold(nullptr);
    sSet(second ? CURSOR_BUYSELL2 : CURSOR_BUYSELL, 6, frame);
}

void CursorSetItemAction(CUnit* item, std::int32_t frame)
{
    sHold(item);
    sSet(CURSOR_ITEM_ACTION, 6, frame);
}

bool CursorIsApplying() { return s.state == CURSOR_BUYSELL && sItem(); }
bool CursorIsItemAction() { return s.state == CURSOR_ITEM_ACTION; }

CUnit* CursorGetItem() { return sItem(); }
std::uint32_t CursorGetState() { return s.state; }
std::uint32_t CursorGetIndex() { return s.cursor; }
std::int32_t CursorGetFrame() { return s.frame; }

std::int32_t CursorGetX() { return s.offScreen ? -1 : s.x; }
std::int32_t CursorGetY()
{
    if (!s.offScreen)
        return s.y;
    int w = 0, h = 0;
    SelectGetScreenSize(&w, &h);
    return w + 1;
}
bool CursorIsOffScreen() { return s.offScreen; }
void CursorSetEnabled(bool on) { s.enabled = on; }
bool CursorIsEnabled() { return s.enabled; }

// Does not count as input: the idle time goes on running.
bool CursorSetPos(std::int32_t x, std::int32_t y)
{
    if (x < 0 || y < 0)
        return false;
    s.x = x, s.y = y;
    return true;
}

// Keeps the pointer, not a copy, so the table must outlive its use here, which continues past
// `CursorShutdown`.
void CursorSetDrawer(const CursorDrawer* drawer) { s.drawer = drawer; }
