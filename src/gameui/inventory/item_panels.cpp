/*
 * Connects the item panels to the rest of the client by running their installers and filling the
 * shared draw, step, hook and sink entries. Copied server messages then pass through sCopy, which
 * gives game events to the scroll text. The sink found at install time is kept in sBefore and
 * still gets each message.
 */
#include "gameui/inventory/cube_notice.h"
#include "gameui/inventory/item_panels.h"

#include "client/units/client_items.h"
#include "gameui/inventory/hireling_panel.h"
#include "gameui/inventory/inv_panel.h"
#include "gameui/inventory/inv_placement.h"
#include "gameui/inventory/socket_draw.h"
#include "gameui/inventory/stash_cube.h"
#include "gameui/inventory/text_scroll.h"
#include "gameui/inventory/trade_panel.h"
#include "client/handlers/ui_handlers.h"
#include "gameui/items/ground_labels.h"
#include "gameui/items/item_text_panel.h"
#include "gameui/ui_parts.h"
#include "model/items/item_queries.h"
#include "proto/server_messages.h"

namespace
{
constexpr std::uint8_t kGameEvent = SCMD_GAME_EVENT;
ClientUiMessageSinks sBefore{};

// The server's game event goes to the readable scrolls too; every copy goes on as before.
void sCopy(std::uint8_t id, const std::uint8_t* bytes, int length)
{
    // The length test comes before the cast, since a negative int would turn into a huge size_t.
    if (id == kGameEvent && length > 0)
        TextOnStoneOrderEvent(bytes, static_cast<std::size_t>(length));
    if (sBefore.copy)
        sBefore.copy(id, bytes, length);
}
} // namespace

void ItemPanelsInstall()
{
    InvPanelInstall();
    StashCubeInstall();
    CubeNoticeInstall();
    TradePanelInstall();
    HirelingPanelInstall();
    GameUiGetParts().draw[PANEL_ITEM_LABELS] = ShowItemsDraw;
    ItemTextPanelInstall();
    TextScrollInstall();
    GameUiAddSteps(nullptr, InvFreeSocketArt, nullptr);
    InvSetItemTextHook([](Unit* item) { TextShowItemText(item, ItemsGetBaseRecord(item)); });
    ClientUiMessageSinks sinks = ClientGetUiMessageSinks();
    // On a repeated install the sink is already sCopy; saving it in sBefore would make sCopy call
    // itself without end.
    if (sinks.copy != sCopy)
        sBefore = sinks;
    sinks.copy = sCopy;
    ClientSetUiMessageSinks(sinks);
    CItemsSetRemovalSink(InvClearHoverIfItem);
}
