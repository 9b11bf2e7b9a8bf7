// Message throughput: posting and dispatching through the game's loop, raw
// input through the search and routing, and the cost of one handler dispatch.
#include <benchmark/benchmark.h>

#include "base/startup.h"
#include "base/window_message.h"
#include "platform/keyboard.h"
#include "platform/win32/message_queue.h"
#include "platform/win32/window.h"
#include "platform/win32/window_paint.h"

namespace
{
LRESULT sCountingProc(HWND w, UINT m, WPARAM wp, LPARAM lp)
{
    if (m >= 0x400)
        return 1;
    return DefWindowProc(w, m, wp, lp);
}

HWND sWindow()
{
    static HWND w = []
    {
        MacStartupTouch();
        WNDCLASS wc{CS_DBLCLKS, sCountingProc, 0, 0, 0, 0, 0, nullptr, nullptr, "BenchWnd"};
        RegisterClass(&wc);
        HWND made = CreateWindowEx(0, "BenchWnd", "bench", WS_VISIBLE, 0, 0, 640, 480, nullptr, 0, 0, nullptr);
        MSG m;
        while (PeekMessage(&m, nullptr, 0, 0, PM_REMOVE))
            DispatchMessage(&m);
        return made;
    }();
    return w;
}

void sDrain()
{
    MSG m;
    while (PeekMessage(&m, nullptr, 0, 0, PM_NOREMOVE))
    {
        GetMessage(&m, nullptr, 0, 0);
        TranslateMessage(&m);
        benchmark::DoNotOptimize(DispatchMessage(&m));
    }
}

void sHandler(ZMsgParams* p) { p->handled = 1; }
} // namespace

static void BM_PostAndDispatch(benchmark::State& state)
{
    HWND w = sWindow();
    const int batch = static_cast<int>(state.range(0));
    for (auto _ : state)
    {
        for (int i = 0; i < batch; ++i)
            PostMessage(w, 0x400, static_cast<WPARAM>(i), 0);
        sDrain();
    }
    state.SetItemsProcessed(state.iterations() * batch);
}
BENCHMARK(BM_PostAndDispatch)->Arg(1)->Arg(32);

static void BM_MouseInput(benchmark::State& state)
{
    sWindow();
    for (auto _ : state)
    {
        InjectInputMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(100, 100));
        InjectInputMessage(WM_LBUTTONUP, 0, MAKELPARAM(100, 100));
        InjectInputMessage(WM_MOUSEMOVE, 0, MAKELPARAM(120, 110));
        sDrain();
    }
    state.SetItemsProcessed(state.iterations() * 3);
}
BENCHMARK(BM_MouseInput);

static void BM_KeyInput(benchmark::State& state)
{
    sWindow();
    for (auto _ : state)
    {
        InjectKeyEvent(TRUE, 0x00, 'a');
        InjectKeyEvent(FALSE, 0x00, 'a');
        sDrain(); // key down, its character and key up
    }
    state.SetItemsProcessed(state.iterations() * 3);
}
BENCHMARK(BM_KeyInput);

static void BM_HandlerDispatch(benchmark::State& state)
{
    HWND w = sWindow();
    for (int i = 0; i < 8; ++i)
        ZMsgRegisterMessage(w, 0x500 + i, sHandler);
    BOOL handled;
    LRESULT result;
    for (auto _ : state)
        ZMsgDispatch(w, 0x503, 0, 0, &handled, &result);
    ZMsgRemoveWindow(w);
}
BENCHMARK(BM_HandlerDispatch);
