// Fuzz target: the skill choice pop-up, its hotkeys and the skill tree over random skill lists
// of the client's player (ids inside and beyond the sample's table, item-granted skills with
// any owner, charge and count, hidden flags, any level) and random hotkey slots from a host:
// the layout records at most 60 icons and nothing reads or writes past a table.
#include <cstdint>
#include <cstdlib>

#include "client/game/game_session.h"
#include "client/units/unit_data.h"
#include "client/units/unit_store.h"
#include "gameui/skills/char_skills.h"
#include "gameui/skills/skill_player.h"
#include "gameui/skills/skill_popup.h"
#include "gameui/skills/skill_tree.h"
#include "gameui/ui_frame.h"
#include "gameui/ui_parts.h"
#include "support/sample_tables.h"
#include "tables/skills.h"

namespace
{
struct Reader
{
    const std::uint8_t* data;
    std::size_t size, at = 0;
    std::uint8_t byte() { return at < size ? data[at++] : 0; }
    std::uint16_t word() { return static_cast<std::uint16_t>(byte() | byte() << 8); }
};
int sX = 0, sY = 0;
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (!SampleTablesBesideProgram())
        std::abort();
    static const bool session = []
    {
        GameSessionInit();
        GameUiGetParts().cursorGet = [](int* x, int* y) { *x = sX, *y = sY; };
        SpellSelSetSender([](std::uint8_t, std::uint32_t, std::uint32_t) {});
        SkillTreeSetSender([](std::uint8_t, std::uint16_t) {}, [](std::uint8_t, std::uint32_t, std::uint32_t) {});
        return true;
    }();
    (void)session;
    if (size < 2)
        return 0;
    Reader r{data, size};
    UiSetScreenSize(r.byte() & 1 ? 800 : 640, r.byte() & 1 ? 600 : 480);
    CUnit* me = CUnitCreateSimple(1, r.byte() % 8, 100, 100, "Me");
    if (!me)
        std::abort(); // the layout would go untried

    SetPlayerUnit(me);
    SpellSelReset();
    SkillTreeReset();
    const std::int32_t count = DataTblsGetSkillsCount();
    for (int i = r.byte(); i > 0 && r.at < r.size; --i)
    {
        const std::int32_t id = r.byte() & 1 ? r.word() % (count + 8) : r.word();
        if (r.byte() & 1)
            CSkillsAddOwnedSkill(me, r.word(), id, r.byte(), static_cast<std::int8_t>(r.byte()), false);
        else
            CSkillsSetBaseLevel(me, id, r.byte(), 0);
        if (CSkill* s = CSkillsGetSkill(me, id))
        {
            s->flags = r.byte();
            s->quantity = static_cast<std::int8_t>(r.byte());
        }
    }
    CStatsSetUnitStat(me, 5, r.byte() % 4);
    for (int i = r.byte() % 8; i > 0; --i)
        SpellSelSetHotkey(r.byte(), r.byte() & 1 ? r.word() : -1, r.byte() % 3 - 1, r.byte() & 1 ? r.word() : -1);
    for (int side = 0; side < 2; ++side)
        if (SpellSelLayout(side) > SKILLPOPUP_ICONS || SpellSelIconCount() > SKILLPOPUP_ICONS)
            __builtin_trap();
    sX = r.word() % 800, sY = r.word() % 600;
    SpellSelAssignHotkey(r.byte() % 20);
    SpellSelUseHotkey(r.byte() % 20);
    SpellSelCycleSkill(static_cast<std::int8_t>(r.byte()));
    SpellSelClearSpentScrollHotkeys();
    SkillTreeSetTab(r.byte() % 4);
    SkillTreeUpdate(SkillFigPlayerUnit());
    CharPanelGetSkillAttack(SkillFigPlayerUnit(), r.byte() & 1);
    SetPlayerUnit(nullptr);
    CUnitFreeAllUnits();
    return 0;
}
