// The character panel's damage and attack figures of a skill: the functions the skilldesc row
// names in its descdam (36 slots) and descatt (18 slots) columns, computed into a figure that
// the panel draws in one line or two.
#pragma once

#include <cstdint>

#include "lang/unicode_text.h"

struct Unit;
struct Skill;
struct SkillsRecord;

inline constexpr int SKILLFIG_DAMAGE_SLOTS = 36;
inline constexpr int SKILLFIG_ATTACK_SLOTS = 18;
inline constexpr int SKILLFIG_TEXT_SIZE = 32;

// lines 0: nothing drawn; 1: one range drawn by the single-figure rule (v to v shows v to
// v + 1); 2: two ranges drawn one above the other, main (or first part) first.
struct SkillDamageFigure
{
    int lines = 0;
    std::int32_t min[2] = {0, 0}, max[2] = {0, 0};
    std::int32_t colour[2] = {0, 0};
};
struct SkillAttackFigure
{
    std::int32_t value[2] = {0, 0}; // a second value of 0 means none
    std::int32_t colour[2] = {0, 0};
};

using SkillDamageFn = void (*)(Unit* unit, Skill* skill, const SkillsRecord* row, std::int32_t level,
                               SkillDamageFigure* out);
using SkillAttackFn = void (*)(Unit* unit, Skill* skill, const SkillsRecord* row, std::int32_t level,
                               SkillAttackFigure* out);

// Null for an empty slot or an index outside the table.
SkillDamageFn SkillFigDamageFunction(std::int32_t descdam);
SkillAttackFn SkillFigAttackFunction(std::int32_t descatt);

// The texts of a figure: line i with its colour; false when nothing is drawn.
bool SkillFigDamageTexts(const SkillDamageFigure& figure, UChar text[2][SKILLFIG_TEXT_SIZE], int* lines);
// "%d" of min when it equals max, else the range with its thousands form.
void SkillFigFormatRange(UChar* text, std::int32_t min, std::int32_t max);
// The single-figure rule: min to max, or min to min + 1 when min is not below max.
void SkillFigFormatSingle(UChar* text, std::int32_t min, std::int32_t max);
// v x s / 128, divided first above 1,048,576.
std::int32_t SkillFigShare(std::int64_t v, std::int64_t share);
