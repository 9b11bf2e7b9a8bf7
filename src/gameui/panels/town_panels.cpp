#include "gameui/panels/town_panels.h"

#include "client/game/cursor.h"
#include "client/act/roster.h"
#include "client/handlers/ui_handlers.h"
#include "client/units/client_items.h"
#include "client/units/unit_store.h"
#include "gameui/widgets/dialog_box.h"
#include "gameui/widgets/gold_dialog.h"
#include "gameui/inventory/inv_panel.h"
#include "gameui/inventory/stash_cube.h"
#include "gameui/npc/npc_interaction.h"
#include "gameui/npc/npc_store.h"
#include "gameui/npc/npc_talk.h"
#include "gameui/inventory/store_tabs.h"
#include "gameui/npc/store_draw.h"
#include "gameui/npc/store_grid.h"
#include "gameui/inventory/inv_placement.h"
#include "gameui/panel_manager.h"
#include "gameui/panels/item_use_panel.h"
#include "gameui/panels/party_screen.h"
#include "gameui/panels/trade_prompts.h"
#include "gameui/panels/waypoint_panel.h"
#include "gameui/text/scrolling_text.h"
#include "gameui/ui_parts.h"
#include "gameui/widgets/ui_widget.h"
#include "platform/keyboard.h"
#include "proto/server_messages.h"

namespace
{
ClientUiMessageSinks sBefore{};

void sConsume(ZMsgParams* p)
{
    p->handled = 1;
    p->result = 0;
    ZMsgBreakHandlerChain(p);
}

// The server's fixed-length messages that the town's panels take; the rest go on.
void sCopy(std::uint8_t id, const std::uint8_t* m, int length)
{
    switch (id)
    {
    case SCMD_NPC_TRANSACTION:
        return StoreOnTransactionResult(m, length);
    case 0x4E:
        return NpcOnHireInfo(m, length);
    case 0x4F:
        return NpcClearHireList();
    case 0x91:
        return NpcOnInfo(m, length);
    case 0x58:
        return ItemUseOnMessage(m, length);
    case SCMD_WAYPOINT_MENU:
        return WaypointOnMenuMessage(m, length);
    case SCMD_NPC_SIGNAL:
        return NpcOnSignal(m, length);
    case 0x77:
        return TradeOnActionMessage(m, length);
    case 0x78:
        return TradeOnRequestMessage(m, length);
    default:
        if (sBefore.copy)
            sBefore.copy(id, m, length);
    }
}

void sStart()
{
    NpcMenuInit();
    ItemUseInit();
    WaypointPanelInit();
    TradeResetState();
}
void sStop()
{
    StoreDrawFree();
    FreePartyList();
    FreePartyArt();
    ItemUseShutdown();
    TradePromptsReset();
    NpcMenuFree();
    WaypointPanelShutdown();
}
void sReset()
{
    NpcMenuReset();
    TradePromptsReset();
}

void sDrawNpcMenu()
{
    NpcMenuUpdate();
    if (GetPanelStateFast(PANEL_STORE))
    {
        InvStoreTabsFollowGoods(NpcGetActiveUnit(), StoreGetTab(), StoreTabLocked(), StoreSetTab);
        // An item lifted, worn or taken off ends the chosen action.
        if (InvItemMovedFlag())
        {
            InvSetItemMovedFlag(false);
            const StoreMode mode = StoreGetMode();
            if (mode == STORE_MODE_BUY || mode == STORE_MODE_SELL || mode == STORE_MODE_REPAIR)
                StoreResetToIdle();
        }
        StoreDrawPanel(NpcGetActiveUnit(), CursorGetX(), CursorGetY());
    }
    Dialog* top = DialogGetTop();
    if (top && (top == NpcMenuDialog() || top == StoreConfirmDialog() || top == StoreWaitDialog() ||
                top == StoreResultDialog() || top == NpcTalkDialog() || top == NpcQuestPromptDialog() ||
                top == NpcQuestEntryBox() || top == NpcHireDialog()))
        DialogDraw(top);
}

// A click on the player's own item in a store mode that does not lift it: a sale, a repair
// or an identify, with its confirmation.
void sStoreItemAction(Unit* item, bool own, std::int32_t x, std::int32_t y)
{
    CUnit* unit = item ? CItemUnitOf(item) : nullptr;
    if (!unit || !GetPanelStateFast(PANEL_STORE))
        return;
    if (StoreBeginTransaction(unit, own, x, y, false, false, false))
        CursorSetItem(CursorGetItem());
}

// A Ctrl-click sale goes to the NPC the store is open for, at its sell price.
bool sStoreSellPrice(Unit* item, std::uint32_t* npcId, std::uint32_t* price, bool* sellable)
{
    CUnit* unit = item ? CItemUnitOf(item) : nullptr;
    if (!unit || !GetPanelStateFast(PANEL_STORE) || !NpcGetActiveUnit())
        return false;
    std::int32_t value = 0;
    char text[64] = {};
    *npcId = NpcGetActiveId();
    *sellable = StoreKindOfClass(NpcGetActiveClass()) != StoreKind::Identifier &&
                StoreGetPriceText(unit, true, &value, text, sizeof text) && text[0];
    *price = static_cast<std::uint32_t>(value);
    return true;
}

// Left button: the action buttons, or an NPC item in buy mode with its confirmation.
void sStoreLeftDown(ZMsgParams* p)
{
    const int x = WidgetMouseX(p), y = WidgetMouseY(p);
    if (!CursorGetItem() && StoreClickTab(x, y))
        return sConsume(p);
    if (const int b = StoreButtonAt(x, y); b >= 0)
        return StoreClickButton(b), sConsume(p);
    // The player's own side of the screen is the inventory's, so an item can be picked up to sell.
    if (!StoreGridContains(x, y))
        return InvOnLButtonDown(p);
    if (CUnit* held = CursorGetItem())
    {
        // A held item dropped on the goods is sold at once.
        StoreBeginTransaction(held, true, x, y, false, true, false);
        return sConsume(p);
    }
    if (StoreGetMode() == STORE_MODE_IDLE || StoreGetMode() == STORE_MODE_BUY)
        if (CUnit* item = StoreGridItemAt(NpcGetActiveUnit(), StoreGetTab(), x, y))
            StoreBeginTransaction(item, false, x, y, false, false, false);
    sConsume(p);
}

// Right button on the goods: bought at once.
void sStoreRightDown(ZMsgParams* p)
{
    const int x = WidgetMouseX(p), y = WidgetMouseY(p);
    if (!StoreGridContains(x, y))
        return InvOnRButtonDownShared(p);
    if (CUnit* item = StoreGridItemAt(NpcGetActiveUnit(), StoreGetTab(), x, y))
        StoreBeginTransaction(item, false, x, y, (GetKeyState(16) & 0x8000) != 0, true, false);
    sConsume(p);
}

// The close key (Escape by default) shuts the store, which ends the talk, unless a
// confirmation or an answer is awaited.
void sStoreCloseKey(ZMsgParams* p)
{
    const StoreMode mode = StoreGetMode();
    if (mode == STORE_MODE_IDLE || mode == STORE_MODE_BUY || mode == STORE_MODE_SELL ||
        mode == STORE_MODE_REPAIR || mode == STORE_MODE_LEAVE)
        SetPanelState(PANEL_STORE, PANEL_CLOSE, 0);
    sConsume(p);
}

// Away from the goods the inventory's hover runs, which tells a held item where it lands.
void sStoreMouseMove(ZMsgParams* p)
{
    if (!StoreGridContains(WidgetMouseX(p), WidgetMouseY(p)))
        InvOnMouseMove(p);
}
} // namespace

void TownPanelsInstall()
{
    GameUiParts& parts = GameUiGetParts();
    GameUiAddSteps(sStart, sStop, sReset);
    for (std::uint32_t id : {PANEL_NPC_MENU, PANEL_STORE})
        parts.onClose[id] = NpcMenuOnPanelClose;
    parts.onClose[PANEL_ITEM_USE] = []
    {
        ItemUseClose();
        NpcMenuOnPanelClose();
    };
    parts.draw[PANEL_ITEM_USE] = DrawItemUse;
    parts.onOpen[PANEL_STORE] = []
    {
        InvStoreTabsReset();
        StoreOpenHook();
    };
    parts.draw[PANEL_NPC_MENU] = sDrawNpcMenu;
    parts.npcEndInteraction = NpcMenuEnd;
    TextScrollSetHooks({NpcCancelInteraction, NpcMenuStopNpcSpeech, nullptr, nullptr});
    // The gold dialog over the inventory takes the keyboard from the chat line; a trade's
    // amount goes to the trade prompts.
    GoldDialogHooks gold{};
    gold.tradeOffer = TradeOfferGold;
    gold.inventoryOpened = [] { SetPanelState(PANEL_CHAT, PANEL_CLOSE, 0); };
    GoldDialogSetHooks(gold);
    parts.onOpen[PANEL_PARTY] = BuildPartyList;
    parts.onClose[PANEL_PARTY] = FreePartyList;
    parts.draw[PANEL_PARTY] = DrawPartyPanel;
    RosterSetRebuildHook(BuildPartyList);
    if (!GetPanelStateFast(PANEL_PARTY))
    {
        PanelSetRowHandler(PANEL_PARTY, 0, PartyOnMouseDown);
        PanelSetRowHandler(PANEL_PARTY, 1, PartyOnMouseUp);
    }
    parts.onClose[PANEL_WAYPOINTS] = WaypointOnPanelClose;
    parts.draw[PANEL_WAYPOINTS] = DrawWaypointPanel;
    parts.onOpen[PANEL_TRADE] = TradeOnPanelOpen;
    parts.onClose[PANEL_TRADE] = [] { TradeClose(false); };
    parts.draw[PANEL_TRADE] = DrawTradePrompts;
    parts.tradeHeldByPrompts = TradeIsWaiting;
    parts.tradePromptStage = [] { return static_cast<int>(TradeGetState()); };
    if (!GetPanelStateFast(PANEL_WAYPOINTS))
    {
        PanelSetRowHandler(PANEL_WAYPOINTS, 0, WaypointOnMouseDown);
        PanelSetRowHandler(PANEL_WAYPOINTS, 1, WaypointOnMouseUp);
        PanelSetRowHandler(PANEL_WAYPOINTS, 4, WaypointOnChar);
    }
    if (!GetPanelStateFast(PANEL_STORE))
    {
        PanelSetRowHandler(PANEL_STORE, 0, sStoreRightDown);
        PanelSetRowHandler(PANEL_STORE, 1, sStoreLeftDown);
        PanelSetRowHandler(PANEL_STORE, 3, sStoreMouseMove);
        PanelSetRowHandler(PANEL_STORE, 4, sStoreCloseKey);
        PanelSetRowHandler(PANEL_STORE, 5, sStoreCloseKey);
    }
    CItemsSetActiveNpcSource(NpcGetActiveId);
    InvStoreHooks store{};
    store.itemAction = sStoreItemAction;
    store.sellPrice = sStoreSellPrice;
    InvSetStoreHooks(store);
    WaypointPanelInstallLevels();
    ClientUiMessageSinks sinks = ClientGetUiMessageSinks();
    if (sinks.copy != sCopy)
        sBefore = sinks;
    sinks.copy = sCopy;
    sinks.npcMenuOpen = NpcOnMenuOpenMessage;
    sinks.merchantValue = NpcOnMerchantValue;
    sinks.questFlags = NpcOnQuestFlags;
    sinks.gameQuestFlags = NpcOnGameQuestFlags;
    sinks.tradeGold = [](std::uint32_t amount, std::uint8_t flag) { TradeOnGoldMessage(amount, flag); };
    ClientSetUiMessageSinks(sinks);
}
