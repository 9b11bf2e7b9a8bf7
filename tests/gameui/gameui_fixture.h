// The in-game UI on a window of its own, a fixed clock and a fresh set of panels: every
// state closed, every table off the window, no player unit, no later panels' steps.
#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "base/window_message.h"
#include "client/units/unit_store.h"
#include "gameui/key_commands.h"
#include "gameui/panel_manager.h"
#include "gameui/ui_frame.h"
#include "gameui/ui_parts.h"
#include "platform/clock.h"

class GameUiTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        ClockSetManual(1000000);
        PanelSetWindow(window());
        PanelResetAll();
        KeyCmdReset();
        CmdTblSetDefaults(KeyTableBuiltInDefaults());
        CmdTblSetCurrent(KeyTableBuiltInDefaults());
        GameUiGetParts() = GameUiParts{};
        UiSetScreenSize(640, 480);
        SetPlayerUnit(nullptr);
        ClockAdvance(1000); // past any click delay
    }
    void TearDown() override
    {
        PanelResetAll();
        KeyCmdReset();
        GameUiGetParts() = GameUiParts{};
        SetPlayerUnit(nullptr);
        PanelSetWindow(nullptr);
        ClockSetReal();
    }

    static HWND window()
    {
        static int record;
        return reinterpret_cast<HWND>(&record);
    }
    // Sends a message through the window's handlers; true when one handled it.
    static bool Send(UINT message, WPARAM wParam, LPARAM lParam = 0)
    {
        BOOL handled = FALSE;
        LRESULT result = 0;
        ZMsgDispatch(window(), message, wParam, lParam, &handled, &result);
        return handled != FALSE;
    }
    static bool Press(WPARAM key) { return Send(WM_KEYDOWN, key); }
    static bool Release(WPARAM key) { return Send(WM_KEYUP, key, static_cast<LPARAM>(0xC0000000u)); }
    static std::vector<std::uint32_t> OpenPanels()
    {
        std::vector<std::uint32_t> open;
        for (std::uint32_t i = 0; i < PANEL_COUNT; ++i)
            if (GetPanelState(i))
                open.push_back(i);
        return open;
    }
};
