// The in-game mouse cursor: the glove that turns, opens when idle, closes on a move and
// presses with a button, the item held on it, and the store's buy and sell cursor.
#pragma once

#include <cstdint>

struct CUnit;

enum CursorState : std::uint32_t
{
    CURSOR_NORMAL = 1,
    CURSOR_OPENING = 2,
    CURSOR_CLOSING = 3,
    CURSOR_TURNING = 4, // idle and open, or holding an item
    CURSOR_PRESSED = 5,
    // The store's buy and sell cursor; with an item held, the item being applied to another
    // (a scroll read on the item it identifies): the next click on an item names the target.
    CURSOR_BUYSELL = 6,
    CURSOR_BUYSELL2 = 7, // the store's second cursor
    // An item held to be changed by a click on another (the server's item targeting ends it).
    CURSOR_ITEM_ACTION = 8,
};

// The seven cursors: 0 gauntlet, 1 grasp, 2 open hand, 3 open turning, 4 press, 5 turning,
// 6 buy and sell.
struct CursorRow
{
    std::uint32_t frames, speed; // speed in 1/256 frame a 16 ms step
    const char* cel;
};
const CursorRow& CursorGetRow(std::uint32_t index);

void CursorInit(std::int32_t xOffset);
void CursorShutdown();
// Draws (through the installed drawer) and then animates.
void CursorDraw();
void CursorAnimate();

// Window messages: x and y from the message's point.
void CursorOnButtonDown(std::int32_t x, std::int32_t y);
void CursorOnButtonUp(std::int32_t x, std::int32_t y);
void CursorOnMouseMove(std::int32_t x, std::int32_t y);
void CursorOnNcMouseMove(std::uintptr_t wParam);
void CursorOnActivate(bool active);

void CursorSetItem(CUnit* item);
void CursorSetItemBuySell(CUnit* item, std::int32_t frame);
void CursorSetBuySell(std::int32_t frame, bool second);
void CursorSetItemAction(CUnit* item, std::int32_t frame);
// An item held to apply (state 6 with an item) or to act with (state 8): the mark the inventory,
// belt and world clicks read before anything else.
bool CursorIsApplying();
bool CursorIsItemAction();
CUnit* CursorGetItem();
std::uint32_t CursorGetState();
std::uint32_t CursorGetIndex();
std::int32_t CursorGetFrame(); // 8.8 fixed point but for buy and sell
// -1 and the screen width + 1 while the application is inactive.
std::int32_t CursorGetX();
std::int32_t CursorGetY();
bool CursorIsOffScreen();
void CursorSetEnabled(bool on);
bool CursorIsEnabled();
// Negative coordinates are refused (false).
bool CursorSetPos(std::int32_t x, std::int32_t y);

// What draws a cursor cel or a held item at a screen point (none by default: the cels live in
// the UI's archive, above the client). Release frees what it loaded, at the cursor's shutdown.
struct CursorDrawer
{
    void (*cel)(std::uint32_t cursor, std::int32_t frame, std::int32_t x, std::int32_t y);
    bool (*item)(CUnit* item, std::int32_t x, std::int32_t y); // centred on the point
    void (*release)();
};
void CursorSetDrawer(const CursorDrawer* drawer);
