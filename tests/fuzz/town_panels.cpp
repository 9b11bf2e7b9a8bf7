// Fuzz target: one NPC talk and its store against the server's NPC, store, hire, revival,
// waypoint and trade messages in any order with any fields, mixed with the player's choices,
// clicks and the passing of time. Nothing may stop the program, and every box closes at the end.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "client/game/game_session.h"
#include "client/units/unit_store.h"
#include "gameui/widgets/dialog_box.h"
#include "gameui/npc/npc_interaction.h"
#include "gameui/npc/npc_store.h"
#include "gameui/npc/npc_talk.h"
#include "gameui/panels/item_use_panel.h"
#include "gameui/text/scrolling_text.h"
#include "gameui/panel_manager.h"
#include "gameui/panels/town_panels.h"
#include "gameui/panels/trade_prompts.h"
#include "gameui/panels/waypoint_panel.h"
#include "item_fuzz.h"
#include "platform/byte_order.h"
#include "platform/clock.h"

namespace
{
// Plays the input as a script: the low bit of one byte sends each turn to sMessage, which feeds a
// server handler, or to sAction, which makes one player-side call. Both draw their fields from the
// same Reader, whose position is what ends the loop. The panels keep their state between turns and
// between runs, so the entry function resets them before the script and shuts them down after it.
// Units 50, 51 and 52 are created there; 7 is not, so it names an NPC that is absent.
constexpr std::uint32_t kNpcs[] = {50, 51, 52, 7};

struct Reader
{
    const std::uint8_t* data;
    std::size_t size, at;
    // Past the end this gives 0 without moving on, so a turn begun on the last bytes still
    // completes.
    std::uint8_t byte() { return at < size ? data[at++] : 0; }
    // Low byte first: the bytes 10 27 00 00 in hex give 0x2710, or 10000.
    std::uint32_t word()
    {
        std::uint32_t w = 0;
        for (int i = 0; i < 4; ++i)
            w |= static_cast<std::uint32_t>(byte()) << (8 * i);
        return w;
    }
    // Mostly one of the NPCs there are.
    std::uint32_t id() { return byte() & 0x80 ? word() : kNpcs[byte() % 4]; }
};

void sMessage(Reader& r)
{
    // The body is always 110 bytes and is read before the selector. When the input runs out inside
    // it, the rest is zero and the selector is 0, so the turn becomes a quest flags message.
    std::vector<std::uint8_t> m(110, 0);
    for (std::uint8_t& b : m)
        b = r.byte();
    switch (r.byte() % 15)
    {
    case 0:
        NpcOnQuestFlags(m[1] % 8, r.id(), m.data() + 7, m[6]);
        break;
    case 1:
        NpcOnGameQuestFlags(m.data() + 1);
        break;
    case 2:
        m[0] = 0x2A;
        // Bit 0 of m[3] makes the stated length 15 or 14, so the handler also meets a message one
        // byte short. Other cases vary their lengths in the same way.
        StoreOnTransactionResult(m.data(), 15 - (m[3] & 1));
        break;
    case 3:
        NpcOnHireInfo(m.data(), 7);
        break;
    case 4:
        NpcClearHireList();
        break;
    case 5:
        NpcOnMenuOpenMessage(m[1] % 8, r.id());
        break;
    case 6:
        // Mostly a valid header, so the list is built.
        if (m[1] & 1)
            WriteLe16(&m[5], 258);
        WaypointOnMenuMessage(m.data(), 21 - (m[2] & 1));
        break;
    case 7:
        // An odd m[1] is replaced by 65535; otherwise the value is read from the message and is
        // therefore even.
        NpcOnMerchantValue(m[1] & 1 ? 65535 : ReadLe16(&m[1]), ReadLe32(&m[3]));
        break;
    case 8:
        // The NPC's dialogue: mostly a few valid nodes, so speeches, prompts and topics come.
        if (m[1] & 1)
        {
            // The handler is given m + 2, so this is its first byte, kept to 0-3. The loop then
            // holds eight 16-bit fields, four bytes apart, to 0-2.
            m[2] = m[3] % 4;
            for (int i = 0; i < 8; ++i)
                m[5 + 4 * i] = m[5 + 4 * i] % 3, m[6 + 4 * i] = 0;
        }
        TextScrollOnDialogue(m.data() + 2);
        break;
    case 9:
        NpcOnInfo(m.data(), 26 - (m[1] & 1) * 20);
        break;
    case 10:
        m[0] = 0x58;
        m[5] = m[5] & 0x80 ? m[5] : m[5] % 8;
        ItemUseOnMessage(m.data(), 7);
        break;
    case 11:
        // Trade actions: mostly the codes the prompts know.
        m[0] = 0x77;
        m[1] = m[1] & 0x80 ? m[1] : m[1] % 16;
        TradeOnActionMessage(m.data(), 2 - (m[2] & 1));
        break;
    case 12:
        // A partner's name, ended or not.
        m[0] = 0x78;
        // The length hangs on m[21], the byte just after a 21-byte message, so the choice fixes no
        // bit of the message itself.
        TradeOnRequestMessage(m.data(), 21 - (m[21] & 1));
        break;
    case 13:
        TradeOnGoldMessage(ReadLe32(&m[1]), m[5] % 3);
        break;
    default:
        break;
    }
}

void sMouse(void (*handler)(ZMsgParams*), int x, int y)
{
    ZMsgParams p{};
    // Packs the point as a Windows mouse message does, y in the high word and x in the low: x 100,
    // y 120 gives 0x00780064.
    p.lParam = static_cast<LPARAM>((y << 16) | (x & 0xFFFF));
    handler(&p);
}

void sAction(Reader& r)
{
    // One byte gives both the action, k % 22, and often its argument, from k / 22 or a single bit.
    // For example, 24 is action 2 with argument 1, a click on store button 1.
    const std::uint8_t k = r.byte();
    switch (k % 22)
    {
    case 0:
        NpcMenuChoose(k / 22 % 8);
        break;
    case 12:
        // Whatever dialog is on top, any of its entries.
        if (Dialog* d = DialogGetTop())
        {
            // An index past the entries in use, or an entry without an action, does nothing. The
            // dialog is not touched after the call, so the action may close it.
            const int i = r.byte() % DIALOG_ENTRIES_MAX;
            if (i < d->entryCount && d->entries[i].action)
                d->entries[i].action();
        }
        break;
    case 13:
        (k & 0x40) ? (void)TextSkip() : (void)TextScrollEnd();
        break;
    case 14:
        NpcHireChoose(r.byte() % 3);
        break;
    case 15:
        sMouse((k & 0x40) ? ItemUseOnMouseDown : ItemUseOnMouseUp, 100 + r.byte() % 120, 100 + r.byte() % 160);
        break;
    case 16:
        sMouse(ItemUseOnKey, 0, 0);
        break;
    case 17:
        NpcOnLeaveTown(GetPlayerUnit());
        break;
    case 18:
        (k & 0x40) ? TradeAcceptRequest() : TradeDeclineRequest();
        break;
    case 19:
        TradeCancelRequest();
        break;
    case 20:
        (k & 0x40) ? TradeAccept() : TradeWithdraw();
        break;
    case 21:
        TradeOfferGold(r.word());
        break;
    case 1:
        NpcStoreOpen(k & 0x10);
        break;
    case 2:
        StoreClickButton(k / 22 % 5);
        break;
    case 3:
        StoreResultClose();
        break;
    case 4:
        StoreConfirmAccept();
        break;
    case 5:
        StoreConfirmCancel();
        break;
    case 6:
        ClockAdvance(r.word() % 70000);
        break;
    case 7:
        SetPanelState(r.byte() % PANEL_COUNT, PANEL_CLOSE, 0);
        break;
    case 8:
        CloseAllPanels(k & 1, 0);
        break;
    case 9:
        // Modulo 3 leaves out the last id, for which no unit is created.
        if (CUnit* npc = FindUnit(kNpcs[k / 22 % 3], CUNIT_MONSTER))
            npc->mode = r.byte() % 16;
        break;
    case 10:
        WaypointSendCancel();
        break;
    default:
        StoreSendTransaction(k & 1, k & 2);
        break;
    }
    // Runs after every action but not after a message, so several messages can arrive between two
    // updates.
    NpcMenuUpdate();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (!ItemFuzzTables())
        std::abort();
    // An odd first byte starts the clock 65536 ticks before the 32-bit wrap, close enough for the
    // script's advances to cross it.
    ClockSetManual(size && (data[0] & 1) ? 0xFFFF0000u : 1000000u);
    PanelResetAll();
    CUnitClearTables();
    TownPanelsInstall();
    NpcSetSender([](const std::uint8_t*, int) {});
    WaypointSetSender([](const std::uint8_t*, int) {});
    StoreSetLeaveGame([] {});
    TradeSetSender([](const std::uint8_t*, int) {});
    TradeSetLeaveGame([] {});
    TradeResetState();
    ItemUseSetSender([](const std::uint8_t*, int) {});
    NpcMenuRestoreRecords();
    NpcSpeechRestoreTable();
    NpcMenuReset();
    WaypointPanelInit();
    CUnit* player = CUnitCreateSimple(1, 0, 100, 100, "Fuzz");
    player->levelId = 1;
    SetPlayerUnit(player);
    CUnitCreateMonsterUnit(50, 148, 104, 100, 1, false);
    CUnitCreateMonsterUnit(51, 154, 106, 100, 1, false);
    CUnitCreateMonsterUnit(52, 198, 108, 100, 1, false);
    ItemUseInit();
    // Reading starts at 1 because byte 0 has already chosen the clock. An empty input leaves the
    // position past the size, and the loop never runs.
    Reader r{data, size, 1};
    while (r.at < size)
        (r.byte() & 1) ? sMessage(r) : sAction(r);
    NpcMenuFree();
    ItemUseShutdown();
    TextCancel();
    WaypointPanelShutdown();
    TradeResetState();
    TradePromptsReset();
    // Counted before CloseAllPanels, so the shutdown calls above must have closed the boxes by
    // themselves.
    if (DialogGetOpenCount() != 0)
        std::abort(); // a box left behind the talk's end
    CloseAllPanels(1, 0);
    // The player pointer is cleared first, since the next call frees the unit it points to.
    SetPlayerUnit(nullptr);
    CUnitFreeAllUnits();
    ClockSetReal();
    return 0;
}
