// The message lines' draw on Mesa at 800 x 600: a full top list (18 lines, the most it keeps)
// and both notices of the bottom list in the sample chat font, beside an empty frame of the
// same renderer.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include <GL/gl.h>

#include "bench_ui_screen.h"
#include "gameui/message_lines.h"
#include "gameui/text_display.h"
#include "gameui/ui_frame.h"
#include "platform/clock.h"

namespace
{
const BenchUiEnvironment sBenchEnvironment("gametext");

std::vector<UChar> sWide(const std::string& s)
{
    std::vector<UChar> w(s.size() + 1);
    UnicodeFromAscii(w.data(), s.c_str(), w.size());
    return w;
}

struct Screen
{
    bool open = false;
    Screen()
    {
        // The clock stands still, so nothing expires while the frames are drawn.
        ClockSetManual(1000000);
        open = BenchOpenUiScreen();
        if (open)
            VrWinFontInit();
    }
    static void Fill()
    {
        TextFreeAllMessages();
        for (int i = 0; i < 18; ++i)
            TextAddMessage(sWide("Player" + std::to_string(i) + ": a chat line of ordinary length, number " +
                                 std::to_string(i))
                               .data(),
                           static_cast<std::uint32_t>(i % 5));
        TextAddBottomMessage(sWide("Bram joined your party.").data(), 0);
        TextAddBottomMessage(sWide("Alia invites you to a party.").data(), 0);
    }
};

Screen& sScreen()
{
    static Screen screen;
    return screen;
}

void BM_EmptyFrame(benchmark::State& state)
{
    if (!sScreen().open)
        return state.SkipWithError("no GL screen");
    for (auto _ : state)
    {
        VrGfxBeginScene(1);
        glFinish();
        VrGfxEndScene();
    }
}
BENCHMARK(BM_EmptyFrame)->Unit(benchmark::kMillisecond);

void BM_TextDraw(benchmark::State& state)
{
    if (!sScreen().open)
        return state.SkipWithError("no GL screen");
    ClockSetManual(1000000);
    Screen::Fill();
    state.counters["lines"] = static_cast<double>(TextLayoutMessages().size());
    for (auto _ : state)
    {
        // The frames move the clock; held still, no line expires.
        ClockSetManual(1000000);
        VrGfxBeginScene(1);
        TextDraw(0);
        glFinish();
        VrGfxEndScene();
    }
}
BENCHMARK(BM_TextDraw)->Unit(benchmark::kMillisecond);
} // namespace
