// `mxtool play` verbs of the skill panels: `charskills` prints the character panel's left and
// right skill blocks as the panel builds them: `charskill left|right NAME damage TEXT attack
// TEXT`, each figure's lines joined by "/" with their colours as ":C", "-" for none.
#include "app/skill_panels_play.h"

#include <string>

#include "client/units/client_effects.h"
#include "client/units/unit_store.h"
#include "gameui/skills/char_skills.h"
#include "gameui/skills/skill_char_figures.h"
#include "gameui/skills/skill_desc.h"
#include "gameui/skills/skill_player.h"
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
    *reason = "charskills takes no words";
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

} // namespace

void AppRegisterSkillPanelVerbs() { PlayRegisterVerb(&kCharSkills); }
