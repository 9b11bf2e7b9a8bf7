// The store panel's picture beside the inventory: its background, the NPC's goods, the action
// buttons pressed or released, and the caption of the button under the pointer.
#pragma once

#include "lang/unicode_text.h"

struct CUnit;

void StoreDrawPanel(CUnit* npc, int mouseX, int mouseY);
void StoreDrawFree();
// The left edge of button index of a row of count buttons (the panel's offset not added).
int StoreButtonLeft(int count, int index);
// The button cel frame of a button: its art frame, one on while pressed.
int StoreButtonFrame(int index);
// The caption of the enabled button under a point, the repair-all one with its cost; false
// when no enabled button is there.
bool StoreButtonCaption(int x, int y, UChar* out, int capacity);

// The store tab under a point of the tab row; -1 none.
int StoreTabAt(int x, int y);
// A click in the tab row: a tab with goods other than the shown one is shown and holds. True
// when the point lies in the row.
bool StoreClickTab(int x, int y);
