/*
 * Turns the unit's right and left skill into two small blocks of text and draws them on the
 * character panel. Each draw clears the kept blocks, asks the refusal source about each skill,
 * builds a block from the skill's table rows and draws it from six records of the coordinate
 * table. The damage and attack functions chosen by the description row supply the numbers; this
 * code picks fonts and lines. The blocks stay in static storage after the draw, so a reader sees
 * the state of the last call.
 */
#include "gameui/skills/char_skills.h"

#include "client/units/client_effects.h"
#include "client/units/unit_store.h"
#include "gameui/char_panel.h"
#include "gameui/text/color_codes.h"
#include "gameui/skills/skill_desc.h"
#include "lang/language.h"
#include "lang/string_table.h"
#include "lang/text_format.h"
#include "model/skills/skill_list.h"
#include "model/units/unit.h"
#include "tables/skills.h"
#include "ui/ui_font.h"
#include "gameui/ui_frame.h"

namespace
{

struct Record
{
    int x1, y, x2;
};
// Six records per block, the left skill's first. From a block's base, 0 is the name, 1 the damage
// label, 2 the damage figure, 3 the attack label and 5 the attack figure.
Record sRecords[12] = {{162, 93, 258},  {162, 101, 258}, {263, 98, 307},  {162, 160, 270},
                       {162, 163, 270}, {270, 160, 310}, {162, 117, 258}, {162, 125, 258},
                       {263, 122, 307}, {162, 184, 270}, {162, 187, 270}, {270, 184, 310}};
bool sAdjusted = false;
int (*sRefusal)(Unit*, std::int32_t) = nullptr;
CharSkillBlock sLast[2];

void Adjust()
{
    // The decrements below change the table in place, so a second pass would move the names up
    // again.
    if (sAdjusted)
        return;
    sAdjusted = true;
    const int language = LanguageGetId();
    if (language >= 6 && language <= 9)
    {
        --sRecords[0].y;
        --sRecords[6].y;
    }
}

// The character panel's frame: (x, y) lies at (x + ox, y + H + oy - 480).
int Sx(int x) { return x + UiGetOffsetX(); }
// With a screen height of 600 and no offset, y 93 lands at 93 + 600 - 480 = 213.
int Sy(int y) { return y + UiGetScreenHeight() + UiGetOffsetY() - 480; }

void Centre(int r, int dy, const UChar* text, int colour)
{
    DrawCenteredText(Sx(sRecords[r].x1), Sy(sRecords[r].y + dy), Sx(sRecords[r].x2), text, colour);
}

// Two texts over one record: the first above the line of a single figure, the second below.
void TwoLines(int r, const UChar* a, const UChar* b, int ca, int cb)
{
    // Worked out at the first call and kept, so a later change of language does not move the upper
    // line.
    static int above = -1;
    if (above < 0)
    {
        const int language = LanguageGetId();
        above = language >= 6 && language <= 9 ? 7 : 6;
    }
    VrWinFontSetCurrent(FONT_6);
    Centre(r, -above, a, ca);
    Centre(r, 2, b, cb);
}

void DrawDamage(int r, const SkillDamageFigure& f)
{
    UChar text[2][SKILLFIG_TEXT_SIZE];
    int lines = 0;
    if (!SkillFigDamageTexts(f, text, &lines))
        return;
    if (lines == 2)
        return TwoLines(r, text[0], text[1], f.colour[0], f.colour[1]);
    // The font has to be current before the measurement, since the width is taken in it.
    VrWinFontSetCurrent(FONT_16);
    const int width = VrWinFontGetTextWidth(text[0]);
    // Record 2 is 307 - 263 = 44 wide: a text of 28 gives 28 * 11 / 7 = 44 and keeps the large
    // font, one of 29 gives 45 and takes the small one.
    if (width * 11 / 7 > sRecords[r].x2 - sRecords[r].x1)
    {
        VrWinFontSetCurrent(FONT_6);
        Centre(r, -1, text[0], f.colour[0]);
    }
    else
        Centre(r, 0, text[0], f.colour[0]);
}

void DrawBlock(const CharSkillBlock& b, int r)
{
    if (!b.present)
        return;
    VrWinFontSetCurrent(FONT_6);
    Centre(r, 0, b.name, 0);
    if (b.hasDamage)
    {
        VrWinFontSetCurrent(FONT_6);
        Centre(r + 1, 0, UiString(4061), 0);
        DrawDamage(r + 2, b.damage);
    }
    if (!b.hasAttack)
        return;
    VrWinFontSetCurrent(FONT_6);
    UChar label[200];
    // The label is formatted into a local buffer, and the split works on that copy.
    UnicodeFormatTyped(label, 200, UiString(b.attackLabel), {});
    UChar* rest = nullptr;
    if (SplitAtLineFeed(label, &rest))
    {
        Centre(r + 3, -4, label, 0);
        Centre(r + 3, 4, rest, 0);
    }
    else
        Centre(r + 3, 0, label, 0);
    UChar a[SKILLFIG_TEXT_SIZE], c[SKILLFIG_TEXT_SIZE];
    SkillDescFormatInt(a, SKILLFIG_TEXT_SIZE, b.attack.value[0], false);
    // A zero second value means one figure, centred on the record; otherwise the two values go
    // above and below its line.
    if (b.attack.value[1] == 0)
    {
        if (b.attack.value[0] != 0)
        {
            VrWinFontSetCurrent(b.attack.value[0] > 999 ? FONT_8 : FONT_16);
            Centre(r + 5, 0, a, b.attack.colour[0]);
        }
        return;
    }
    SkillDescFormatInt(c, SKILLFIG_TEXT_SIZE, b.attack.value[1], false);
    TwoLines(r + 5, a, c, b.attack.colour[0], b.attack.colour[1]);
}

} // namespace

bool CharSkillsShowFigures(int refusal) { return refusal == 0 || refusal == 1 || refusal == 6 || refusal == 8; }

// The block is reset first, so a false return leaves it absent. A reason that hides the figures
// still returns true, with the name alone.
bool CharSkillsBuildBlock(Unit* unit, Skill* skill, int refusal, CharSkillBlock* out)
{
    *out = CharSkillBlock{};
    const SkillsRecord* row = skill ? SkillsGetSkillsRow(skill) : nullptr;
    const std::int32_t id = skill ? SkillsGetSkillId(skill) : -1;
    const SkillDescRecord* desc =
        row ? DataTblsGetSkillDescRecord(static_cast<std::int16_t>(row->wSkilldesc)) : nullptr;
    if (!row || id < 0 || !desc)
        return false;
    out->present = true;
    const std::int32_t level = SkillsGetSkillLevel(unit, skill, 1);
    // Cut at 31 characters: a longer name is a table's, not ours to overrun with.
    const UChar* name = UiString(desc->wStrAlt);
    UnicodeCopy(out->name, name ? name : UiString(SKILLDESC_NO_TEXT), CHARSKILL_NAME_SIZE);
    UnicodeToUpper1252(out->name);
    if (!CharSkillsShowFigures(refusal))
        return true;
    if (SkillDamageFn f = SkillFigDamageFunction(desc->nDescdam))
    {
        f(unit, skill, row, level, &out->damage);
        out->hasDamage = true;
    }
    if (SkillAttackFn f = SkillFigAttackFunction(desc->nDescatt))
    {
        f(unit, skill, row, level, &out->attack);
        // An attack of two zeros hides the label too, whereas a damage function is enough to show
        // the damage label.
        out->hasAttack = out->attack.value[0] != 0 || out->attack.value[1] != 0;
        out->attackLabel = id == 0 ? 4065 : 4063;
    }
    return true;
}

// Takes no account of the refusal reason, and drops the second value of a split attack.
std::int32_t CharPanelGetSkillAttack(Unit* unit, int left)
{
    Skill* skill = unit ? (left ? UnitsGetLeftSkill(unit) : UnitsGetRightSkill(unit)) : nullptr;
    const SkillsRecord* row = skill ? SkillsGetSkillsRow(skill) : nullptr;
    const SkillDescRecord* desc =
        row ? DataTblsGetSkillDescRecord(static_cast<std::int16_t>(row->wSkilldesc)) : nullptr;
    SkillAttackFn f = desc ? SkillFigAttackFunction(desc->nDescatt) : nullptr;
    if (!f)
        return 0;
    SkillAttackFigure a;
    f(unit, skill, row, SkillsGetSkillLevel(unit, skill, 1), &a);
    return a.value[0];
}

void CharSkillsSetRefusalSource(int (*refusal)(Unit* unit, std::int32_t skill)) { sRefusal = refusal; }

void CharSkillsInstall()
{
    // The unit passed in is ignored: the rule is asked for the local player.
    sRefusal = [](Unit*, std::int32_t skill) { return GetSkillUseRefusal(GetPlayerUnit(), skill); };
}

void CharPanelDrawActiveSkills(Unit* unit)
{
    Adjust();
    // Cleared before the null test, so a draw without a unit leaves no old block behind.
    sLast[0] = sLast[1] = CharSkillBlock{};
    if (!unit)
        return;
    // Right first, so that the index equals `left` in sLast as well.
    Skill* sides[2] = {UnitsGetRightSkill(unit), UnitsGetLeftSkill(unit)};
    for (int left = 0; left < 2; ++left)
    {
        Skill* s = sides[left];
        // Without a skill or a source the reason is 0, which shows the figures.
        const int refusal = s && sRefusal ? sRefusal(unit, SkillsGetSkillId(s)) : 0;
        CharSkillsBuildBlock(unit, s, refusal, &sLast[left]);
        DrawBlock(sLast[left], left ? 0 : 6);
    }
}

const CharSkillBlock& CharSkillsLastDrawn(int left) { return sLast[left ? 1 : 0]; }

void CharSkillsRecord(int i, int* x1, int* y, int* x2)
{
    // Adjusted here too, so the answer is the same before and after the first draw.
    Adjust();
    // An index outside 0-11 reads record 0.
    const Record& r = sRecords[i < 0 || i > 11 ? 0 : i];
    *x1 = r.x1;
    *y = r.y;
    *x2 = r.x2;
}
