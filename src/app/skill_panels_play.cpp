// `mxtool play` verbs of the skill panels: `charskills` prints the character panel's left and
// right skill blocks as the panel builds them: `charskill left|right NAME damage TEXT attack
// TEXT`, each figure's lines joined by "/" with their colours as ":C", "-" for none;
// `skilltree` the tree's tab and free points and each skill shown with its state; `skillpick`
// the pop-up's side and the icons its last draw recorded; `hotkeys` the sixteen slots.
#include "app/skill_panels_play.h"

#include <string>

#include "client/units/client_effects.h"
#include "client/units/unit_store.h"
#include "gameui/skills/char_skills.h"
#include "gameui/skills/skill_char_figures.h"
#include "gameui/text/color_codes.h"
#include "gameui/skills/skill_desc.h"
#include "gameui/skills/skill_player.h"
#include "gameui/skills/skill_popup.h"
#include "gameui/skills/skill_tree.h"
#include "model/stats/stat_ids.h"
#include "model/stats/stat_list.h"
#include "tables/skills.h"
#include "model/skills/skill_list.h"
#include "model/units/unit.h"
#include "shell/play/play.h"

namespace
{

std::string sUtf8(const UChar* text)
{
    char out[256] = {};
    UnicodeToUtf8(out, text, sizeof out);
    return out[0] ? out : "-";
}

std::string sDamage(const CharSkillBlock& b)
{
    UChar text[2][SKILLFIG_TEXT_SIZE];
    int lines = 0;
    if (!b.hasDamage || !SkillFigDamageTexts(b.damage, text, &lines))
        return "-";
    std::string out;
    for (int i = 0; i < lines; ++i)
        out += (i ? "/" : "") + sUtf8(text[i]) + ":" + std::to_string(b.damage.colour[i]);
    return out;
}

std::string sAttack(const CharSkillBlock& b)
{
    if (!b.hasAttack)
        return "-";
    std::string out = std::to_string(b.attack.value[0]) + ":" + std::to_string(b.attack.colour[0]);
    if (b.attack.value[1] != 0)
        out += "/" + std::to_string(b.attack.value[1]) + ":" + std::to_string(b.attack.colour[1]);
    return out;
}

bool sNoWords(PlayStep* step, std::string* reason)
{
    if (step->words.empty())
        return true;
    *reason = "this verb takes no words";
    return false;
}

PlayStepResult sCharSkills(PlayStep*, std::string* reason)
{
    Unit* unit = SkillFigPlayerUnit();
    if (!unit)
    {
        *reason = "there is no player unit";
        return PLAY_STEP_FAILED;
    }
    const char* sides[2] = {"right", "left"};
    Skill* skills[2] = {UnitsGetRightSkill(unit), UnitsGetLeftSkill(unit)};
    for (int left = 1; left >= 0; --left)
    {
        CharSkillBlock b;
        Skill* s = skills[left];
        const int refusal = s ? GetSkillUseRefusal(GetPlayerUnit(), SkillsGetSkillId(s)) : 0;
        if (!CharSkillsBuildBlock(unit, s, refusal, &b))
        {
            PlayPrint((std::string("charskill ") + sides[left] + " none").c_str());
            continue;
        }
        PlayPrint((std::string("charskill ") + sides[left] + " " + sUtf8(b.name) + " damage " + sDamage(b) +
                   " attack " + sAttack(b))
                      .c_str());
    }
    return PLAY_STEP_DONE;
}

const PlayVerb kCharSkills{"charskills", "charskills", sNoWords, sCharSkills};

std::string sSkillName(std::int32_t id)
{
    char out[128] = {};
    UnicodeToUtf8(out, UiString(SkillDescGetTextId(id, 0)), sizeof out);
    std::string name = out[0] ? out : "-";
    for (char& c : name)
        if (c == ' ')
            c = '_';
    return name;
}

// skilltree: `skilltree tab T points P`, then `skill ID NAME LEVEL state S colour C X Y` for each
// skill on the tab, X Y its icon's centre.
PlayStepResult sSkillTree(PlayStep*, std::string* reason)
{
    Unit* unit = SkillFigPlayerUnit();
    if (!unit)
    {
        *reason = "there is no player unit";
        return PLAY_STEP_FAILED;
    }
    SkillTreeUpdate(unit);
    PlayPrint(("skilltree tab " + std::to_string(SkillTreeTab()) + " points " +
               std::to_string(StatsGetUnitBaseStat(unit, kStatSkillPoints, 0)))
                  .c_str());
    std::int32_t id = -1;
    int state = 0, colour = 0, x = 0, y = 0;
    for (int i = 0; SkillTreeSkillState(i, &id, &state, &colour); ++i)
    {
        if (!SkillTreeIconPlace(id, &x, &y))
            continue;
        Skill* own = SkillsGetSkillByIdAndOwner(unit, id, 0xFFFFFFFFu);
        PlayPrint(("skill " + std::to_string(id) + " " + sSkillName(id) + " " +
                   std::to_string(own ? SkillsGetSkillLevel(unit, own, 1) : 0) + " state " +
                   std::to_string(state) + " colour " + std::to_string(colour) + " " + std::to_string(x + 24) +
                   " " + std::to_string(y - 24))
                      .c_str());
    }
    return PLAY_STEP_DONE;
}
const PlayVerb kSkillTree{"skilltree", "skilltree", sNoWords, sSkillTree};

// skillpick: `skillpick left|right`, then `icon ID OWNER COLOUR X Y` per recorded icon (its centre).
PlayStepResult sSkillPick(PlayStep*, std::string*)
{
    PlayPrint(SpellSelGetSide() == 1 ? "skillpick left" : "skillpick right");
    for (int i = 0; i < SpellSelIconCount(); ++i)
    {
        const SkillPopupIcon& c = SpellSelIcon(i);
        PlayPrint(("icon " + std::to_string(c.skill) + " " + std::to_string(c.owner) + " " +
                   std::to_string(c.colour) + " " + std::to_string(c.x + 24) + " " + std::to_string(c.y - 24))
                      .c_str());
    }
    return PLAY_STEP_DONE;
}
const PlayVerb kSkillPick{"skillpick", "skillpick", sNoWords, sSkillPick};

// hotkeys: `hotkey SLOT SKILL SIDE OWNER` for each slot holding a skill, then `current N`.
PlayStepResult sHotkeys(PlayStep*, std::string*)
{
    for (int i = 0; i < SKILLPOPUP_HOTKEYS; ++i)
    {
        const SkillPopupHotkey& h = SpellSelGetHotkey(i);
        if (h.skill >= 0)
            PlayPrint(("hotkey " + std::to_string(i) + " " + std::to_string(h.skill) + " " +
                       (h.side == 1 ? "left" : "right") + " " + std::to_string(h.owner))
                          .c_str());
    }
    PlayPrint(("current " + std::to_string(SpellSelCurrentSlot())).c_str());
    return PLAY_STEP_DONE;
}
const PlayVerb kHotkeys{"hotkeys", "hotkeys", sNoWords, sHotkeys};

} // namespace

void AppRegisterSkillPanelVerbs()
{
    for (const PlayVerb* verb : {&kCharSkills, &kSkillTree, &kSkillPick, &kHotkeys})
        PlayRegisterVerb(verb);
}
