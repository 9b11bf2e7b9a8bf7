// The item panels beside the project's own server in process: the panels' requests travel over
// a real loopback socket, the server runs them with its command table, and its answers come
// back through the client's dispatch. After each move the client's copy, what the panels draw
// and the server's items must agree.
#pragma once

#include "client_items_fixture.h"
#include "raw_peer.h"

#include <string>
#include <vector>

#include "base/window_message.h"
#include "client/core/senders.h"
#include "client/act/ui_entries.h"
#include "client/game/game_session.h"
#include "client/units/client_effects.h"
#include "client/units/unit_data.h"
#include "gameui/inventory/inv_panel.h"
#include "gameui/inventory/inv_placement.h"
#include "gameui/inventory/inv_grid.h"
#include "gameui/ui_frame.h"
#include "lang/string_table.h"
#include "model/stats/stat_list.h"
#include "platform/clock.h"
#include "platform/win32/win32_user.h"
#include "proto/client_commands.h"
#include "proto/message_lengths.h"
#include "server/players/client_commands.h"
#include "ui/ui_archive.h"

class ItemPanels : public ClientItems
{
  protected:
    void SetUp() override
    {
        // Strings first: the tables take their rows' name strings as they load.
        ASSERT_TRUE(VrWinArchiveOpenGameData()) << "the sample archives beside the test program";
        ASSERT_EQ(StringTableLoad(0, "ENG", 1), 1);
        ClientItems::SetUp();
        if (HasFatalFailure())
            return;
        ClockSetManual(500000);
        PlrMsgInstallCommands();
        ClientSendersReset();
        ClientResetEffectCounts();
        SetGameType(0);
        ASSERT_TRUE(peer_.ConnectClient());
        UiSetScreenSize(640, 480);
        InvLayoutsInvalidate();
        InvClearHover();
        InvPanelOpenReset();
        // Strong enough for everything of the sample, on both sides.
        for (std::int32_t stat : {0, 2, 12})
        {
            StatsSetUnitStat(owner_, stat, stat == 12 ? 40 : 200, 0);
            CStatsSetUnitStat(player_, stat, stat == 12 ? 40 : 200);
        }
    }
    void TearDown() override
    {
        ClientSetUiEntries(ClientUiEntries{});
        InvClearHover();
        SetGameType(0);
        ClockSetReal();
        ClientItems::TearDown();
        StringTableUnload();
        VrWinArchiveCloseGameData();
    }

    std::vector<Bytes> Sent() { return SplitClientMessages(peer_.Drain(150)); }
    void Serve(const std::vector<Bytes>& sent)
    {
        for (const Bytes& m : sent)
            PlrMsgRunCommand(game_, owner_, m.data(), static_cast<int>(m.size()));
        Deliver();
    }
    static void Later() { ClockAdvance(300); }

    static ZMsgParams Params(UINT message, std::int32_t x, std::int32_t y, WPARAM keys = 0)
    {
        ZMsgParams p{};
        p.message = message;
        p.wParam = keys;
        p.lParam =
            static_cast<LPARAM>((static_cast<std::uint32_t>(y) << 16) | (static_cast<std::uint32_t>(x) & 0xFFFF));
        return p;
    }
    // The mouse moved to a point and the left button pressed and let go there.
    static void Click(std::int32_t x, std::int32_t y, WPARAM keys = 0)
    {
        ZMsgParams move = Params(WM_MOUSEMOVE, x, y);
        InvOnMouseMove(&move);
        ZMsgParams down = Params(WM_LBUTTONDOWN, x, y, keys);
        InvOnLButtonDown(&down);
        ZMsgParams up = Params(WM_LBUTTONUP, x, y);
        InvOnLButtonUp(&up);
    }
    // The centre of a cell of the inventory grid, and of a body-location box.
    static std::pair<std::int32_t, std::int32_t> Cell(std::int32_t column, std::int32_t row, std::int32_t page = 0)
    {
        InvLoadLayouts();
        const InvGridLayout& g = InvGetGrid(page);
        return {g.left + column * g.cellWidth + g.cellWidth / 2, g.top + row * g.cellHeight + g.cellHeight / 2};
    }
    static std::pair<std::int32_t, std::int32_t> Box(std::int32_t location)
    {
        InvLoadLayouts();
        const InvBox& b = InvGetBodyBox(location);
        return {(b.left + b.right) / 2, (b.top + b.bottom) / 2};
    }

    // What the panels draw, as the server's rows: cells for the grid, locations for the body.
    std::string ShownRows()
    {
        InvShownRow rows[64];
        const int n = std::min(InvListShown(rows, 64), 64);
        std::vector<Row> out;
        for (int i = 0; i < n; ++i)
        {
            const bool body = std::string(rows[i].page) == "body";
            out.push_back(Where(rows[i].item->unitId, Code(rows[i].item), body ? ITEM_MODE_WORN : ITEM_MODE_STORED,
                                body ? 255 : 0, rows[i].column, rows[i].row, body ? rows[i].column : 0));
        }
        std::sort(out.begin(), out.end());
        return Show(out);
    }
    // The server's worn items and those of its main grid.
    std::string ServerShownRows()
    {
        std::vector<Row> out;
        for (const Row& r : ServerRows())
            if ((std::get<2>(r) == ITEM_MODE_STORED && std::get<3>(r) == 0) || std::get<2>(r) == ITEM_MODE_WORN)
                out.push_back(r);
        return Show(out);
    }
    void ExpectAgreement(const char* step)
    {
        ExpectSameCopy(step);
        EXPECT_EQ(ShownRows(), ServerShownRows()) << step;
    }

    RawPeer peer_;
};
