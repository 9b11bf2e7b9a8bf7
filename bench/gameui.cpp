// The in-game UI's draw pass on Mesa at 800 x 600: the control panel's sample art with full
// globes and bars, the belt popped with 16 items and their key names, and a special monster's
// hover label with its kind and immunity lines, beside an empty frame of the same renderer; the
// skill tree's hover description of a sample skill (its two levels' slots, 23 lines built) beside
// 23 plain lines, and the skill choice pop-up with 30 icons drawn, beside the empty frame.
#include <benchmark/benchmark.h>

#include <vector>

#include <GL/gl.h>

#include "bench_ui_screen.h"
#include "client/game/select.h"
#include "client/units/unit_data.h"
#include "client/units/unit_store.h"
#include "gameui/control_panel.h"
#include "gameui/hover_label.h"
#include "gameui/panel_manager.h"
#include "gameui/skills/skill_desc.h"
#include "gameui/skills/skill_popup.h"
#include "gameui/skills/skill_tree.h"
#include "model/skills/skill_list.h"
#include "model/stats/stat_list.h"
#include "model/units/unit.h"
#include "support/sample_tables.h"
#include "tables/skills.h"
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

// A player of the second class holding its first skill at level 3, over the sample tables.
struct SkillPlayer
{
    Unit* unit = nullptr;
    std::int32_t skill = -1;
    SkillPlayer()
    {
        sScreen();
        if (!SampleTablesBesideProgram() || DataTblsGetClassSkillCount(1) < 30)
            return;
        unit = UnitsAlloc(0, UNIT_PLAYER);
        unit->classId = 1;
        StatsAllocUnitStatsEx(unit, 0, nullptr, nullptr);
        StatsSetUnitStat(unit, 12, 30, 0);
        unit->skills = SkillsAllocList(0);
        skill = DataTblsGetClassSkillList(1)[1];
        SkillsSetBaseLevel(unit, skill, 3, 0);
        // This skill's row fills two slots only: every slot a label line, so that the hover builds
        // what a full row makes (23 lines over its two levels).
        auto* d =
            const_cast<SkillDescRecord*>(DataTblsGetSkillDescRecord(DataTblsGetSkillsRecord(skill)->wSkilldesc));
        for (auto* lines :
             {d->nDescline + 0, d->nDescline + 1, d->nDescline + 2, d->nDescline + 3, d->nDescline + 4,
              d->nDescline + 5, d->nDsc2line + 0, d->nDsc2line + 1, d->nDsc2line + 2, d->nDsc2line + 3,
              d->nDsc3line + 0, d->nDsc3line + 1, d->nDsc3line + 2, d->nDsc3line + 3, d->nDsc3line + 4,
              d->nDsc3line + 5, d->nDsc3line + 6})
            *lines = 15;
    }
};
SkillPlayer& sSkillPlayer()
{
    static SkillPlayer p;
    return p;
}

void BM_SkillTreeHover(benchmark::State& state)
{
    SkillPlayer& p = sSkillPlayer();
    if (!p.unit)
        return state.SkipWithError("no sample tables");
    UChar text[SKILLDESC_TEXT_SIZE];
    for (auto _ : state)
    {
        SkillTreeBuildHover(p.unit, p.skill, 3, false, text);
        benchmark::DoNotOptimize(text);
    }
}
BENCHMARK(BM_SkillTreeHover)->Unit(benchmark::kMicrosecond);

// The reference: 23 label lines of the same type into the same text, without the hover's groups.
void BM_SkillDescPlainLines(benchmark::State& state)
{
    SkillPlayer& p = sSkillPlayer();
    if (!p.unit)
        return state.SkipWithError("no sample tables");
    UChar text[SKILLDESC_TEXT_SIZE];
    const SkillDescSlot slot{15, 4060, 4062, 0, 0};
    for (auto _ : state)
    {
        text[0] = 0;
        for (int i = 0; i < 23; ++i)
            SkillDescBuildSlotLine(p.unit, text, DataTblsGetSkillsRecord(p.skill), p.skill, 3, 0, slot, 0);
        benchmark::DoNotOptimize(text);
    }
}
BENCHMARK(BM_SkillDescPlainLines)->Unit(benchmark::kMicrosecond);

void BM_SkillPopupThirtyIcons(benchmark::State& state)
{
    SkillPlayer& p = sSkillPlayer();
    if (!sScreen().open || !p.unit)
        return state.SkipWithError("no GL screen or no sample tables");
    CUnit* player = &sScreen().player;
    SpellSelSetSide(0);
    // Passive skills take no icon: give skills until thirty are drawn.
    const std::uint16_t* list = DataTblsGetClassSkillList(1);
    for (int i = 0; i < DataTblsGetClassSkillCount(1) && SpellSelIconCount() < 30; ++i)
    {
        CSkillsSetBaseLevel(player, list[i], 1, 0);
        VrGfxBeginScene(1);
        SpellSelDraw();
        VrGfxEndScene();
    }
    int icons = 0;
    for (auto _ : state)
    {
        VrGfxBeginScene(1);
        SpellSelDraw();
        icons = SpellSelIconCount();
        glFinish();
        VrGfxEndScene();
    }
    state.counters["icons"] = icons;
}
BENCHMARK(BM_SkillPopupThirtyIcons)->Unit(benchmark::kMillisecond);
} // namespace
