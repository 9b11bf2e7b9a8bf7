// Handler order, chain breaks, changes during a dispatch, handler-set stacks
// and window removal of the window-message unit over the event unit.
#include <gtest/gtest.h>

#include <string>

#include "base/event.h"
#include "base/window_message.h"
#include "platform/win32/kernel_object.h"

namespace
{
// Small handlers each append a mark to one shared trace string, and Send clears that string,
// dispatches one message to a fixed window handle and returns what the handlers wrote. A test
// registers handlers, sends, and compares the trace, so a single string shows both which handlers
// ran and in what order. The handlers sit in the unit under test rather than in the fixture, so
// they last from one Send to the next until they are unregistered, popped or removed with the
// window.
std::string sTrace;
HWND sWindow = reinterpret_cast<HWND>(std::uintptr_t{0x1000});

void A(ZMsgParams*) { sTrace += 'A'; }
void B(ZMsgParams*) { sTrace += 'B'; }
void C(ZMsgParams*) { sTrace += 'C'; }
// Leaves the same mark as B, so the break shows only in which marks are missing after it.
void BreakB(ZMsgParams* p)
{
    sTrace += 'B';
    ZMsgBreakHandlerChain(p);
}
void Handle(ZMsgParams* p)
{
    sTrace += 'H';
    p->handled = 1;
    p->result = 42;
}
void AddsC(ZMsgParams*)
{
    sTrace += 'n';
    ZMsgRegisterMessage(sWindow, 1000, C);
}
void DropsA(ZMsgParams*)
{
    sTrace += 'd';
    ZMsgUnregisterMessage(sWindow, 1000, A);
}
void Command(ZMsgParams* p) { sTrace += "cmd" + std::to_string(p->notifyCode); }

std::string Send(UINT message, WPARAM wParam = 0, BOOL* handled = nullptr, LRESULT* result = nullptr)
{
    sTrace.clear();
    BOOL h;
    LRESULT r;
    ZMsgDispatch(sWindow, message, wParam, 0, handled ? handled : &h, result ? result : &r);
    return sTrace;
}

struct WindowMessage : testing::Test
{
    // Every test uses the same window handle, so handlers left behind would run in the next test.
    void TearDown() override { ZMsgRemoveWindow(sWindow); }
};
} // namespace

TEST_F(WindowMessage, NewestFirstAndBreak)
{
    ZMsgRegisterMessage(sWindow, 1000, A);
    ZMsgRegisterMessage(sWindow, 1000, B);
    ZMsgRegisterMessage(sWindow, 1000, C);
    EXPECT_EQ(Send(1000), "CBA");
    ZMsgUnregisterMessage(sWindow, 1000, B);
    ZMsgRegisterMessage(sWindow, 1000, BreakB);
    // C goes in front of BreakB although it was registered before. The older A below the break
    // stays silent.
    ZMsgRegisterMessage(sWindow, 1000, C);
    EXPECT_EQ(Send(1000), "CB") << "the break ends the chain below the handler";
    ZMsgUnregisterMessage(sWindow, 1000, C);
    EXPECT_EQ(Send(1000), "B");
    // Many handlers across growing bucket tables keep their order.
    ZMsgRemoveWindow(sWindow);
    // Even ids get B and odd ids A: 2001 holds A until C is put before it, and 2038 holds B alone.
    for (int id = 0; id < 40; ++id)
        ZMsgRegisterMessage(sWindow, 2000 + id, id % 2 ? A : B);
    ZMsgRegisterMessage(sWindow, 2001, C);
    EXPECT_EQ(Send(2001), "CA");
    EXPECT_EQ(Send(2038), "B");
}

TEST_F(WindowMessage, ChangesDuringDispatch)
{
    ZMsgRegisterMessage(sWindow, 1000, A);
    ZMsgRegisterMessage(sWindow, 1000, AddsC);
    EXPECT_EQ(Send(1000), "nA") << "a handler registered during the dispatch does not run in it";
    ZMsgUnregisterMessage(sWindow, 1000, AddsC);
    EXPECT_EQ(Send(1000), "CA");
    ZMsgRemoveWindow(sWindow);
    ZMsgRegisterMessage(sWindow, 1000, A);
    // DropsA is the newer one, so it runs while A is still waiting its turn.
    ZMsgRegisterMessage(sWindow, 1000, DropsA);
    EXPECT_EQ(Send(1000), "d") << "a handler removed during the dispatch does not run";
}

TEST_F(WindowMessage, PushAndPopRestoreExactly)
{
    ZMsgRegisterMessage(sWindow, 1000, A);
    ZMsgRegisterKeyDown(sWindow, 0x41, B);
    ZMsgPushHandlers(sWindow);
    ZMsgRegisterMessage(sWindow, 1000, C);
    // A null handler names none in particular, yet B is gone afterwards.
    ZMsgUnregisterKeyDown(sWindow, 0x41, nullptr);
    EXPECT_EQ(Send(1000), "CA");
    EXPECT_EQ(Send(WM_KEYDOWN, 0x41), "");
    ZMsgPopHandlers(sWindow);
    EXPECT_EQ(Send(1000), "A");
    EXPECT_EQ(Send(WM_KEYDOWN, 0x41), "B");
    ZMsgPopHandlers(sWindow);
    EXPECT_EQ(Send(1000), "") << "popping without a pushed set removes every handler";
    EXPECT_EQ(Send(WM_KEYDOWN, 0x41), "");
}

TEST_F(WindowMessage, RoutesByKindAndReportsResult)
{
    ZMsgRegisterCommand(sWindow, 5, Command);
    // The low word 5 picks the command, the high word 2 arrives as notifyCode.
    EXPECT_EQ(Send(WM_COMMAND, 0x00020005), "cmd2");
    EXPECT_EQ(Send(WM_COMMAND, 0x00020006), "");
    ZMsgRegisterMessage(sWindow, WM_KEYUP, BreakB);
    ZMsgRegisterKeyUp(sWindow, 0x20, A);
    EXPECT_EQ(Send(WM_KEYUP, 0x20), "BA") << "a break in a message handler does not stop key handlers";
    ZMsgRegisterMessage(sWindow, 1000, Handle);
    BOOL handled = 0;
    LRESULT result = 0;
    EXPECT_EQ(Send(1000, 0, &handled, &result), "H");
    EXPECT_EQ(handled, 1);
    EXPECT_EQ(result, 42);
    // WM_NCDESTROY removes every handler of the window.
    Send(WM_NCDESTROY);
    // Starting from 7 shows that a dispatch without handlers still writes zero to both outputs.
    handled = 7;
    result = 7;
    EXPECT_EQ(Send(1000, 0, &handled, &result), "");
    EXPECT_EQ(handled, 0);
    EXPECT_EQ(result, 0);
}

TEST_F(WindowMessage, RefusesBadArguments)
{
    SetLastError(0);
    EXPECT_FALSE(ZEvtRegisterHandler(1, 2, 3, 1, [](void*) {}));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    // Clears the code left by the refusal above, so the next check cannot pass on it.
    SetLastError(0);
    EXPECT_FALSE(ZMsgRegisterMessage(sWindow, 1, nullptr));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    EXPECT_FALSE(ZEvtPushHandlers(9, 9));
    EXPECT_FALSE(ZEvtDispatch(9, 9, 9, nullptr));
}
