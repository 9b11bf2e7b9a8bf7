// The in-game UI's draw pass on Mesa at 800 x 600: the control panel's sample art with full
// globes and bars, the belt popped, and a hover text of three lines standing in for a monster's label,
// beside an empty frame of the same renderer.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <vector>

#include <GL/gl.h>

#include "base/startup.h"
#include "client/units/unit_store.h"
#include "gameui/control_panel.h"
#include "gameui/panel_manager.h"
#include "gameui/ui_frame.h"
#include "gameui/ui_parts.h"
#include "gfx/gfx_front.h"
#include "gfx/gl_context.h"
#include "gfx/render_options.h"
#include "platform/process.h"
#include "platform/win32/window_paint.h"
#include "ui/ui_archive.h"
#include "ui/ui_font.h"

namespace
{
struct BenchEnvironment
{
    BenchEnvironment()
    {
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        setenv("LP_NUM_THREADS", "4", 0);
        char folder[] = "/tmp/mx_bench_gameui_XXXXXX";
        if (mkdtemp(folder))
        {
            setenv("XDG_CONFIG_HOME", folder, 1);
            setenv("XDG_DATA_HOME", folder, 1);
        }
    }
};
const BenchEnvironment sBenchEnvironment;

bool sStats(CtrlPanelStats* s)
{
    s->life = s->maxLife = 420 << 8;
    s->mana = s->maxMana = 180 << 8;
    s->stamina = s->maxStamina = 90 << 8;
    s->level = 12;
    s->experience = 50000;
    return true;
}

UChar sLabel[] = {'T', 'h', 'e', ' ', 'C', 'o', 'u', 'n',  't', 'e', 's', 's', '\n', 'F', 'i', 'r', 'e',
                  ' ', 'I', 'm', 'm', 'u', 'n', 'e', '\n', 'C', 'h', 'a', 'm', 'p',  'i', 'o', 'n', 0};

struct Screen
{
    bool open = false;
    CUnit player{};
    Screen()
    {
        MacStartupTouch();
        GlContextSetShellHooks([] {}, nullptr);
        if (!VrGfxInit(EmuGetAppInstance(), DefWindowProc, kVideoModeOpenGL, 1) || !VrGfxCreateWindow(1, 1))
            return;
        open = true;
        std::vector<std::uint8_t> palette(1024);
        for (int i = 1; i < 256; ++i)
            palette[i * 4] = palette[i * 4 + 1] = palette[i * 4 + 2] = static_cast<std::uint8_t>(i);
        VrGfxSetPalette(palette.data());
        // The sample art beside the program, when it is there.
        VrWinArchiveOpenGameData();
        CtrlPanelLoadArt();
        UiSetScreenSize(800, 600);
        CtrlPanelSetStatSource(sStats);
        player.type = CUNIT_PLAYER;
        SetPlayerUnit(&player);
        GameUiGetParts().drawHoverLabel = [] { VrWinFontSetHoverTextEx(sLabel, 400, 200, 4, 1, 96); };
        SetPanelState(PANEL_CONTROL, PANEL_OPEN, 0);
        SetBeltType(3);
        SetPanelState(PANEL_BELT, PANEL_OPEN, 0);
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

void BM_UiDraw(benchmark::State& state)
{
    if (!sScreen().open)
        return state.SkipWithError("no GL screen");
    for (auto _ : state)
    {
        VrGfxBeginScene(1);
        UiDraw(0);
        glFinish();
        VrGfxEndScene();
    }
}
BENCHMARK(BM_UiDraw)->Unit(benchmark::kMillisecond);
} // namespace
