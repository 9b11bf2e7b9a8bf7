// The control panel's mouse: the skill buttons, the run and mini-panel buttons, the number
// toggles of the globes and the belt with its hover; the four belt keys.
#pragma once

#include <cstdint>

#include "base/window_message.h"

void CtrlPanelOnLButtonDown(ZMsgParams* params);
void CtrlPanelOnLButtonUp(ZMsgParams* params);
void CtrlPanelOnMouseMove(ZMsgParams* params);
void CtrlPanelOnRButtonDown(ZMsgParams* params);
// Puts the four handlers on the control panel's rows (before it first opens).
void CtrlPanelInstallInput();

bool IsPointOverControlPanel(int x, int y);
// The first belt box holding the point, -1 for none.
int BeltHitTest(int x, int y);
int BeltHoveredBox();
bool BeltHoverFlag();
void BeltUseSlot(int slot); // 0 to 3, the belt keys
bool CtrlPanelShowsLifeText();
bool CtrlPanelShowsManaText();
void CtrlPanelResetInput();
