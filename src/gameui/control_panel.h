// The control panel: the strip at the bottom with the two globes, the stamina and experience
// bars, the run and mini-panel buttons, the belt and the two skill buttons; its art, the
// smoothing of the shown values and the belt state its input shares.
#pragma once

#include <cstddef>
#include <cstdint>

#include "lang/unicode_text.h"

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

// What the belt shows of the item in a box; the item code fills it.
struct BeltItemView
{
    bool blocked;               // item flag 4, not usable by its row, or the blocked state
    bool usable;                // the row's useable column
    bool plain;                 // quality 3: no property lines
    const UChar* name;          // the full name
    const UChar* properties;    // the property lines; null for none
    const UChar* price;         // a store's price text; null for none
    const char* code;           // the item's code
    void (*draw)(int x, int y); // its picture at a box's top left
};
// The item on the cursor, as the belt asks of it.
struct BeltCursorItem
{
    bool beltable;  // may go into the belt
    bool swappable; // 1 x 1, usable and a belt item
};
// `item` answers whether box `box` holds an item; `cursor` whether one is on the cursor.
void CtrlPanelSetBeltSource(bool (*item)(int box, BeltItemView* out), bool (*cursor)(BeltCursorItem* out));
bool CtrlPanelGetBeltItem(int box, BeltItemView* out);
// The box behind a belt item: -1 none, 0 dark red (blocked), 1 dark green (hovered).
int BeltItemBoxColour(const BeltItemView& item, bool hovered);
// The hovered box under a cursor item: 1 dark green (an empty box it may go in), 3 olive
// (a swap), 0 dark red.
int BeltCursorBoxColour(const BeltCursorItem& cursor, bool boxEmpty);
// A key name cut from the end until it is at most `maxWidth` pixels wide.
void BeltFitKeyName(const UChar* name, UChar* out, std::size_t capacity, int maxWidth,
                    int (*width)(const UChar* text));
// The belt item's label: its property lines in colour 3, its name in colour 0, then the price.
void BeltItemLabel(const BeltItemView& item, UChar* out, std::size_t capacity);
// The 800 x 600 side frames the view split uncovers: frames 0 to 4 on the left, 5 to 9 on
// the right. Returns how many.
struct SideFrame
{
    int frame, x, y;
};
int CtrlPanelSideFrames(int width, std::uint32_t split, SideFrame out[10]);
// The extra rows a popped belt of a type draws, and the boxes whose items show.
int CtrlPanelPoppedRows(std::int32_t type);
int CtrlPanelShownBoxes(int boxes, bool rowsShown);
// The hostile icon's point, or false when it is not drawn.
bool CtrlPanelHostileIconAt(bool anyHostile, int* x, int* y);
