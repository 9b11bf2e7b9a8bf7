// The control panel: the strip at the bottom with the two globes, the stamina and experience
// bars, the run and mini-panel buttons, the belt and the two skill buttons; its art, the
// smoothing of the shown values and the belt state its input shares.
#pragma once

#include <cstdint>

// What the control panel shows of the player, in the stats' own units (life, mana and
// stamina with 8 fraction bits). The player's code fills it; without a source all are 0.
struct CtrlPanelStats
{
    std::int32_t life, maxLife, mana, maxMana, stamina, maxStamina;
    std::int32_t level, playerClass;
    std::uint32_t experience;
    std::int32_t lifeSecond, manaSecond; // stat 74 and 26 while states 100 and 106 hold, else -1
    bool dead;                           // mode 17
    bool poisoned;                       // state 2: the green life
    bool staminaBlue;                    // a state with the blue stamina bar
    bool staminaState136;
};
void CtrlPanelSetStatSource(bool (*source)(CtrlPanelStats* out));
bool CtrlPanelGetStats(CtrlPanelStats* out);

void CtrlPanelLoadArt();
void CtrlPanelFreeArt();
void CtrlPanelInitColors();
void CtrlPanelDraw();
void CtrlPanelDrawNumbers();
void CtrlPanelDrawHostileIcon();

// The shown value of stat 6, 8 or 10 after the smoothing, at the frame `now`.
std::int32_t CtrlPanelSmoothStat(std::uint32_t stat);
std::int32_t CtrlPanelSmoothStatAt(std::uint32_t stat, std::int32_t value, std::int32_t max, std::uint32_t now);
void CtrlPanelResetSmoothing();

// The globe's rows (0 to 80) for a shown value; a living player with any life shows 2.
std::int32_t CtrlPanelLifeRows(std::int32_t shown, std::int32_t max, bool alive);
std::int32_t CtrlPanelManaRows(std::int32_t shown, std::int32_t max);
// The second level of a globe from its percent stat.
std::int32_t CtrlPanelSecondLevel(std::int32_t percent);
// The stamina bar: width 0 to 102 and its colour (0 yellow, 1 red, 2 blue).
struct StaminaBar
{
    std::int32_t width, colour, shownMax;
};
StaminaBar CtrlPanelStaminaBar(std::int32_t value, std::int32_t max, bool blueState);
// The experience line's width, 0 to 119 (0 at the maximum level).
std::int32_t CtrlPanelExperienceWidth(std::uint32_t experience, std::uint32_t previous, std::uint32_t next,
                                      bool maxLevel);

// The belt.
void SetBeltType(std::int32_t type);
std::int32_t GetBeltType();
std::int32_t CtrlPanelGetBeltRows();
bool CtrlPanelAreBeltRowsShown();
void BeltSetPopped(bool popped);
bool BeltIsPopped();
void BeltResetHover();
void SetBeltSlotFilled(int column, int value);
int BeltSlotFilled(int column);
