// The level-up buttons: the stat button (panel 6) left of the control panel and the skill
// button (panel 7) right of it, shown while points are free; they open the character panel
// and the skill tree. At 800 x 600 they keep their places, drawn idle without points.
#pragma once

#include <cstdint>

#include "base/window_message.h"

void LevelUpInit();
void LevelUpShutdown();
void LevelUpUpdate();
void LevelUpDrawStat(); // open or closed: closed draws the idle look at 800 x 600
void LevelUpDrawSkill();
bool LevelUpHitStat(std::uint32_t split, int x, int y);
bool LevelUpHitSkill(std::uint32_t split, int x, int y);
bool LevelUpHitStatCursor();
bool LevelUpHitSkillCursor();
void LevelUpOnStatMouseDown(ZMsgParams* params);
void LevelUpOnStatMouseUp(ZMsgParams* params);
void LevelUpOnSkillMouseDown(ZMsgParams* params);
void LevelUpOnSkillMouseUp(ZMsgParams* params);

// The unspent stat (4) and skill (5) points; empty: the client's player unit.
void LevelUpSetPointsSource(std::int32_t (*points)(std::int32_t stat));
// The hover text id the last draw set (0 none), for the play tool and tests.
std::uint16_t LevelUpLastHover();

void LevelUpInstall();
