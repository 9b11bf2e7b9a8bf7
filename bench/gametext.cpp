// The text display's draw on Mesa at 800 x 600, beside an empty frame of the same renderer: a
// full top list (18 lines, the most it keeps) and both notices of the bottom list in the
// sample chat font; then the same with a scrolling text half risen and sixteen players
// crowded around the hero, each saying a line, so every box searches for a free place.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include <GL/gl.h>

#include "bench_ui_screen.h"
#include "client/game/select.h"
#include "client/units/unit_store.h"
#include "gameui/text/message_lines.h"
#include "gameui/text/overhead_text.h"
#include "gameui/text/scrolling_text.h"
#include "gameui/text/text_display.h"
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
    static void Fill(int lines = 18)
    {
        TextFreeAllMessages();
        for (int i = 0; i < lines; ++i)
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

constexpr std::uint32_t kCrowd = 16;
constexpr std::uint16_t kSpeech = 396; // three lines of the sample strings

void BM_TextDrawCrowded(benchmark::State& state)
{
    if (!sScreen().open)
        return state.SkipWithError("no GL screen");
    SelectSetScreenSizeOverride(800, 600);
    CUnit* hero = CUnitCreateSimple(1, 0, 100, 100, "Hero");
    SetPlayerUnit(hero);
    SelectUpdateViewOffset();
    for (std::uint32_t i = 0; i < kCrowd; ++i)
    {
        const std::int32_t dx = static_cast<std::int32_t>(i % 4) - 2, dy = static_cast<std::int32_t>(i / 4) - 2;
        CUnit* u = CUnitCreateSimple(10 + i, 0, 100 + dx, 100 + dy, "Crowd");
        TextSetUnitOverhead(u, ("a word from player " + std::to_string(i)).c_str(), 0);
    }
    // The scroll's first step took the clock 40 pixels' time ago; the lines come after, so none
    // expires while the clock stands.
    ClockSetManual(1000000 - 40 * 256);
    TextScrollInit();
    TextShowScrollingTextAt(kSpeech, 0, 0);
    TextDraw(0);
    ClockSetManual(1000000);
    Screen::Fill(19);
    std::int64_t boxes = 0, frames = 0;
    for (auto _ : state)
    {
        // Held 40 pixels into the scroll, the overhead texts at their first frame.
        ClockSetManual(1000000);
        TextOverheadSetFrame(0);
        VrGfxBeginScene(1);
        TextDraw(0);
        glFinish();
        VrGfxEndScene();
        boxes += TextOverheadBoxCount();
        ++frames;
    }
    state.counters["lines"] = static_cast<double>(TextLayoutMessages().size());
    state.counters["boxes"] = frames ? static_cast<double>(boxes) / static_cast<double>(frames) : 0;
    state.counters["scrolling"] = TextIsScrollOpen() ? 1 : 0;
    TextScrollShutdown();
    SetPlayerUnit(nullptr);
    CUnitFreeAllUnits();
}
BENCHMARK(BM_TextDrawCrowded)->Unit(benchmark::kMillisecond);
} // namespace
