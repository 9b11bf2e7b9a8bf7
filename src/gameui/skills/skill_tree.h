// The skill tree (panel 4): the class's skills on three tabs of a 3 x 6 grid with their levels,
// a point spent by pressing and releasing a skill that may take one, the right hand chosen by a
// click while no point is free, and the hover description of the current and next level.
#pragma once

#include <cstdint>

#include "base/window_message.h"
#include "lang/unicode_text.h"
#include "proto/client_commands.h"

struct Unit;

inline constexpr int SKILLTREE_SKILLS = 128; // per class; `mxtool table check` refuses more
inline constexpr std::uint8_t SKILLTREE_ADD_POINT = CCMD_ADD_SKILL_POINT;

void SkillTreeReset();
int SkillTreeTab();
void SkillTreeSetTab(int tab); // 1 to 3 (tests and the play tool)
// Marks the panel drawn as its first draw does (tests without a renderer).
void SkillTreeSetDrawn();
// Recomputes the states and colours of the current tab's skills for the player as the draw
// does; the number of skills shown.
int SkillTreeUpdate(Unit* player);
// The skill at a place of the class list: its state (-1 locked, 0 normal, 1 pressed) and
// colour (5, 0, 3); false outside the list or past 128.
bool SkillTreeSkillState(int index, std::int32_t* skill, int* state, int* colour);
// The left x and bottom y of a skill's icon on screen; false when not on a grid place.
bool SkillTreeIconPlace(std::int32_t skill, int* x, int* y);
// Whether the tree shows a skill learnable (not locked) with `free` points: with points, the
// skill may take one now; without, it has a level.
bool SkillTreeIsLearnable(Unit* player, std::int32_t skill, std::int32_t free);
// The level the tree shows (bonuses included).
std::int32_t SkillTreeShownLevel(Unit* player, std::int32_t skill);
// The hover description as the tree builds it (locked: the state is -1).
void SkillTreeBuildHover(Unit* player, std::int32_t skill, std::int32_t level, bool locked, UChar* text);

void SkillTreeDraw();
void SkillTreeOnMouseDown(ZMsgParams* params);
void SkillTreeOnMouseUp(ZMsgParams* params);
void SkillTreeOnClose();

void SkillTreeSetSender(void (*sendWord)(std::uint8_t id, std::uint16_t a),
                        void (*sendTwoDwords)(std::uint8_t id, std::uint32_t a, std::uint32_t b));
void SkillTreeInstall();
