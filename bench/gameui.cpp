// The in-game UI's draw pass on Mesa at 800 x 600: the control panel's sample art with full
// globes and bars, the belt popped with 16 items and their key names, and a special monster's
// hover label with its kind and immunity lines, beside an empty frame of the same renderer.
#include <benchmark/benchmark.h>

#include <vector>

#include <GL/gl.h>

#include "bench_ui_screen.h"
#include "client/game/select.h"
#include "client/units/unit_store.h"
#include "gameui/control_panel.h"
#include "gameui/hover_label.h"
#include "gameui/panel_manager.h"
#include "gameui/ui_frame.h"
#include "gameui/ui_parts.h"
#include "gfx/gfx_front.h"
#include "platform/clock.h"
#include "ui/ui_font.h"

namespace
{
const BenchUiEnvironment sBenchEnvironment("gameui");

bool sStats(CtrlPanelStats* s)
{
    s->life = s->maxLife = 420 << 8;
    s->mana = s->maxMana = 180 << 8;
    s->stamina = s->maxStamina = 90 << 8;
    s->level = 12;
    s->experience = 50000;
    return true;
}

const UChar sName[] = {'T', 'h', 'e', ' ', 'C', 'o', 'u', 'n', 't', 'e', 's', 's', 0};
const UChar sDesc[] = {'A', ' ', 'c', 'o', 'l', 'd', ' ', 'b', 'l', 'o', 'o', 'd', 0};
const UChar sSpecial[] = {'C', 'h', 'a', 'm', 'p', 'i', 'o', 'n', ' ', 'E',
                          'x', 't', 'r', 'a', ' ', 'F', 'a', 's', 't', 0};
const UChar sPotion[] = {'M', 'i', 'n', 'o', 'r', ' ', 'H', 'e', 'a', 'l', 'i', 'n', 'g', 0};

bool sMonster(CUnit*, HoverSubject* s)
{
    s->type = 1;
    s->classId = 40;
    s->mode = 1;
    s->x = 400, s->y = 260;
    s->name = s->nameStr = sName;
    s->killable = s->hasNameStr = s->undead = true;
    s->life = 300 << 8, s->maxLife = 400 << 8;
    s->desc = sDesc;
    s->monsterFlags = 16;
    s->specialLine = sSpecial;
    s->immunity[2] = s->immunity[4] = 100;
    return true;
}

bool sBeltItem(int, BeltItemView* item)
{
    item->usable = true;
    item->name = sPotion;
    item->code = "hp1 ";
    item->draw = [](int x, int y) { VrGfxFillRect(x + 4, y + 4, x + 25, y + 25, 200, 1); };
    return true;
}

struct Screen
{
    bool open = false;
    CUnit player{};
    Screen()
    {
        // A still clock: the frame limiter would otherwise wait out each frame's 40 ms share.
        ClockSetManual(1000000);
        open = BenchOpenUiScreen();
        if (!open)
            return;
        CtrlPanelLoadArt();
        CtrlPanelSetStatSource(sStats);
        player.type = CUNIT_PLAYER;
        SetPlayerUnit(&player);
        GameUiGetParts().drawHoverLabel = UiDrawHoverLabel;
        GameUiGetParts().drawLabelLines = UiDrawLabelLines;
        HoverSetDescribe(sMonster);
        SelectSetHoverUnit(CUnitCreateMonsterUnit(50, 40, 100, 100, 1, false));
        CtrlPanelSetBeltSource(sBeltItem, nullptr);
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
