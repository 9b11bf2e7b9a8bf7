// The character panel's blocks of the left and right skill: the name in capitals, the damage
// figure and the attack figure (one or two values), shown only while the skill may be used.
#pragma once

#include <cstdint>

#include "gameui/skills/skill_char_figures.h"
#include "lang/unicode_text.h"

struct Unit;
struct Skill;

inline constexpr int CHARSKILL_NAME_SIZE = 32;

struct CharSkillBlock
{
    bool present = false;
    UChar name[CHARSKILL_NAME_SIZE] = {0};
    bool hasDamage = false;
    SkillDamageFigure damage;
    bool hasAttack = false;
    SkillAttackFigure attack;
    std::uint16_t attackLabel = 0;
};

// Reasons 0, 1, 6 and 8 show the figures; the others (and anything above 8) do not.
bool CharSkillsShowFigures(int refusal);
// The block of a skill for a refusal reason; false (nothing shown) without the skill or rows.
bool CharSkillsBuildBlock(Unit* unit, Skill* skill, int refusal, CharSkillBlock* out);
// The first attack figure of the left (1) or right (0) skill; 0 without one.
std::int32_t CharPanelGetSkillAttack(Unit* unit, int left);
// Draws both blocks (left with records 0-5, right with 6-11); the refusal reasons come from
// the source (0 without one).
void CharPanelDrawActiveSkills(Unit* unit);
void CharSkillsSetRefusalSource(int (*refusal)(Unit* unit, std::int32_t skill));
// The client's refusal rule for the local player.
void CharSkillsInstall();
// The last blocks drawn, left then right (for the play tool).
const CharSkillBlock& CharSkillsLastDrawn(int left);
// Record i of the twelve as {x1, y, x2}, with the language adjustment applied.
void CharSkillsRecord(int i, int* x1, int* y, int* x2);
