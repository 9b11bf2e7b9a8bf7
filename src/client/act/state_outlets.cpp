/*
 * Forwards calls through one table of function pointers, testing the slot before each call.
 * StateSetOutlets copies the whole record, so a later install replaces every slot, and one left
 * null there goes back to its fallback.
 */
#include "client/act/state_outlets.h"

namespace
{
StateOutlets sOutlets{};
} // namespace

void StateSetOutlets(const StateOutlets& outlets) { sOutlets = outlets; }
const StateOutlets& StateGetOutlets() { return sOutlets; }

void StateSendGameMessage(const std::uint8_t* message, int length)
{
    if (sOutlets.sendGame)
        sOutlets.sendGame(message, length);
}

void StateSendLeaveGame()
{
    if (sOutlets.sendLeaveGame)
        sOutlets.sendLeaveGame();
}

// The test of the slot comes first in the &&, so an empty one gives false without being called.
bool StateCursorIsApplying() { return sOutlets.cursorIsApplying && sOutlets.cursorIsApplying(); }
bool StateCursorIsItemAction() { return sOutlets.cursorIsItemAction && sOutlets.cursorIsItemAction(); }
CUnit* StateCursorGetItem() { return sOutlets.cursorGetItem ? sOutlets.cursorGetItem() : nullptr; }

void StateCursorSetItem(CUnit* item)
{
    if (sOutlets.cursorSetItem)
        sOutlets.cursorSetItem(item);
}

void StateCursorSetItemBuySell(CUnit* item, std::int32_t frame)
{
    if (sOutlets.cursorSetItemBuySell)
        sOutlets.cursorSetItemBuySell(item, frame);
}

bool StateFindServerUnit(std::uint32_t type, std::uint32_t id, ClientServerUnit* out)
{
    // False may also mean an empty slot, and then *out keeps what the caller put there.
    return sOutlets.findServerUnit && sOutlets.findServerUnit(type, id, out);
}

void StateEnableLightning(bool thunder)
{
    if (sOutlets.enableLightning)
        sOutlets.enableLightning(thunder);
}

bool StateDrawUnit(CUnit* unit, std::uint32_t colour, std::int32_t x, std::int32_t y, bool translucent,
                   bool player)
{
    return sOutlets.drawUnit && sOutlets.drawUnit(unit, colour, x, y, translucent, player);
}

bool StateLayerFrameOffset(CUnit* unit, std::int32_t component, std::int32_t* x, std::int32_t* y)
{
    if (sOutlets.layerFrameOffset)
        return sOutlets.layerFrameOffset(unit, component, x, y);
    *x = *y = 0;
    return false;
}
