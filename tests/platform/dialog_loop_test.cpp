// The modal-dialog loop over the message queue: how passes end, item hits from
// queued clicks, the idle callback, and the null event of a dialog behind others.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/clock.h"
#include "platform/win32/dialog_loop.h"
#include "platform/keyboard.h"
#include "platform/win32/message_queue.h"

namespace
{
// A dialog of two buttons side by side; a click inside one hits it.
struct FakeDialog
{
    bool front = true;
    int passes = 0;
    int endAfter = 0; // the filter ends the loop with item 9 on this pass; 0 never
    std::vector<UINT> handled;
    std::vector<DWORD> idleTimes;
    std::vector<UINT> filtered;
};
FakeDialog* D(void* d) { return static_cast<FakeDialog*>(d); }

constexpr RECT kItems[] = {{10, 10, 50, 30}, {60, 10, 100, 30}};

bool sItemRect(void*, int item, RECT* rect)
{
    if (item < 1 || item > 2)
        return false;
    *rect = kItems[item - 1];
    return true;
}

void sHandle(void* d, const MSG* event, int* item)
{
    D(d)->handled.push_back(event->message);
    if (event->message != WM_LBUTTONDOWN)
        return;
    const LONG x = static_cast<std::int16_t>(LOWORD(event->lParam));
    const LONG y = static_cast<std::int16_t>(HIWORD(event->lParam));
    for (int i = 0; i < 2; ++i)
        if (x >= kItems[i].left && x < kItems[i].right && y >= kItems[i].top && y < kItems[i].bottom)
            *item = i + 1;
}

const DialogEventHooks kHooks = {
    nullptr, [](void* d) { return D(d)->front; }, nullptr, nullptr, nullptr, sHandle, sItemRect,
};

bool sCountingFilter(void* d, const MSG* event, int* item)
{
    FakeDialog* dialog = D(d);
    dialog->filtered.push_back(event->message);
    if (++dialog->passes == dialog->endAfter)
    {
        *item = 9;
        return true;
    }
    return false;
}

class DialogLoop : public testing::Test
{
  protected:
    void SetUp() override { Drain(); }
    void TearDown() override { Drain(); }
    // Nothing queued and nothing left to paint.
    static void Drain()
    {
        MSG m;
        while (PeekMessage(&m, nullptr, 0, 0, PM_REMOVE))
            DispatchMessage(&m);
    }
    EmuMenu edit_{129, 8, 0x1FF};
    DialogMenuState state_{nullptr, 0, &edit_, 3, 4, 5, 6, 8, 0, 0, nullptr};
    FakeDialog dialog_;
};
} // namespace

TEST_F(DialogLoop, FilterEndsTheLoopAfterItsPasses)
{
    dialog_.endAfter = 4;
    int item = -1;
    MacRunEventLoop(&dialog_, &state_, &kHooks, sCountingFilter, &item);
    EXPECT_EQ(item, 9);
    EXPECT_EQ(dialog_.passes, 4);
    // Without events every pass offers a null event, which the dialog is not given.
    EXPECT_EQ(dialog_.filtered, std::vector<UINT>(4, WM_NULL));
    EXPECT_TRUE(dialog_.handled.empty());
}

TEST_F(DialogLoop, QueuedClicksHitItems)
{
    // A click beside both buttons hits nothing; the next one, inside the second, ends the loop.
    ASSERT_TRUE(InjectInputMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(55, 20)));
    ASSERT_TRUE(InjectInputMessage(WM_LBUTTONUP, 0, MAKELPARAM(55, 20)));
    ASSERT_TRUE(InjectInputMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(70, 15)));
    int item = 0;
    MacRunEventLoop(&dialog_, &state_, &kHooks, sCountingFilter, &item);
    EXPECT_EQ(item, 2);
    EXPECT_EQ(dialog_.handled, (std::vector<UINT>{WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDOWN}));

    // A filter that takes the click keeps it from the dialog.
    ASSERT_TRUE(InjectInputMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(20, 20)));
    dialog_ = FakeDialog{};
    dialog_.endAfter = 1;
    MacRunEventLoop(&dialog_, &state_, &kHooks, sCountingFilter, &item);
    EXPECT_EQ(item, 9);
    EXPECT_TRUE(dialog_.handled.empty());
}

TEST_F(DialogLoop, IdleRunsEachPassAfterTheSleepTime)
{
    dialog_.endAfter = 3;
    int item = 0;
    const DWORD start = GetTickCount();
    MacDialogEventLoop(
        &dialog_, &state_, &kHooks, sCountingFilter, &item,
        [](void* d) { D(d)->idleTimes.push_back(GetTickCount()); }, nullptr, 6);
    EXPECT_EQ(item, 9);
    ASSERT_EQ(dialog_.idleTimes.size(), 3u) << "once a pass, before the filter ends it";
    // With nothing queued each pass waits its 6 ticks (100 ms) before the idle call.
    EXPECT_GE(dialog_.idleTimes[0] - start, 90u);
    EXPECT_GE(dialog_.idleTimes[2] - dialog_.idleTimes[0], 180u);

    // An event ends the wait early.
    ASSERT_TRUE(InjectInputMessage(WM_KEYDOWN, 'Q', 0));
    dialog_ = FakeDialog{};
    dialog_.endAfter = 1;
    const DWORD before = GetTickCount();
    MacDialogEventLoop(
        &dialog_, &state_, &kHooks, sCountingFilter, &item,
        [](void* d) { D(d)->idleTimes.push_back(GetTickCount()); }, nullptr, 600);
    ASSERT_EQ(dialog_.filtered, std::vector<UINT>{WM_KEYDOWN});
    EXPECT_LT(dialog_.idleTimes[0] - before, 5000u);
}

TEST_F(DialogLoop, ABackDialogGetsOneNullEventAndNothingRunsWithoutAState)
{
    dialog_.front = false;
    ASSERT_TRUE(InjectInputMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(20, 20)));
    int item = -1;
    MacRunEventLoop(&dialog_, &state_, &kHooks, sCountingFilter, &item);
    EXPECT_EQ(item, 0);
    EXPECT_EQ(dialog_.filtered, std::vector<UINT>{WM_NULL});
    MSG left;
    EXPECT_TRUE(PeekMessage(&left, nullptr, 0, 0, PM_REMOVE)) << "the queued click stays queued";

    dialog_ = FakeDialog{};
    item = -1;
    MacRunEventLoop(&dialog_, nullptr, &kHooks, sCountingFilter, &item);
    EXPECT_EQ(item, 0);
    EXPECT_TRUE(dialog_.filtered.empty());
}

TEST(DialogItemRect, GivesTheItemsRectangleOnlyWhenAsked)
{
    FakeDialog dialog;
    RECT rect{1, 2, 3, 4};
    MacGetDialogItemRect(&dialog, &kHooks, 2, &rect);
    EXPECT_EQ(rect.left, 60);
    EXPECT_EQ(rect.right, 100);
    rect = RECT{1, 2, 3, 4};
    MacGetDialogItemRect(&dialog, &kHooks, 7, &rect);
    EXPECT_EQ(rect.left, 1) << "an item the dialog has not leaves the rectangle";
    MacGetDialogItemRect(&dialog, &kHooks, 1, nullptr);
}

TEST_F(DialogLoop, ControlKeysRunTheEditMenu)
{
    // A focused text item holding text: Select All is enabled, and Control+A selects it
    // all and reports the focused item; Control+X (cut) is disabled without a selection.
    static std::vector<std::string> commands;
    commands.clear();
    static const DialogTextFocus focus = {
        [](void*) { return true; },
        [](void*) { return true; },  // no selection
        [](void*) { return false; }, // text present
        [](void*) { commands.push_back("cut"); },
        [](void*) { commands.push_back("copy"); },
        [](void*) { commands.push_back("paste"); },
        [](void*) { commands.push_back("clear"); },
        [](void*) { commands.push_back("selectAll"); },
        [](void*) { return 4; },
    };
    DialogEventHooks hooks = kHooks;
    hooks.focus = &focus;
    constexpr BYTE kKeyA = 0x00, kKeyX = 0x07; // hardware key codes
    InjectKeyEvent(TRUE, MAC_KEY_CONTROL, 0);
    InjectKeyEvent(TRUE, kKeyX, 'x');
    InjectKeyEvent(TRUE, kKeyA, 'a');
    int item = 0;
    MacRunEventLoop(&dialog_, &state_, &hooks, nullptr, &item);
    EXPECT_EQ(item, 4);
    EXPECT_EQ(commands, std::vector<std::string>{"selectAll"});
    InjectKeyEvent(FALSE, MAC_KEY_CONTROL, 0);
}
