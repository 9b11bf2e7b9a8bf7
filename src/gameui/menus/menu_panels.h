// The game menu, the key configuration screen, the character panel, the level-up buttons and
// the mini panel in the UI's parts.
#pragma once

void MenuPanelsInstall();
