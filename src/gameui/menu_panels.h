// The game menu, the key configuration screen and the character panel in the UI's parts.
#pragma once

void MenuPanelsInstall();
