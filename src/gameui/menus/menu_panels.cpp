#include "gameui/menus/menu_panels.h"

#include "gameui/char_panel.h"
#include "gameui/menus/game_menu.h"
#include "gameui/menus/help_screen.h"
#include "gameui/control/hireables.h"
#include "gameui/control/item_warnings.h"
#include "gameui/menus/key_config.h"
#include "gameui/control/level_up.h"
#include "gameui/control/mini_panel.h"
#include "gameui/ui_parts.h"
#include "gamesound/sound_instances.h"

void MenuPanelsInstall()
{
    GameUiParts& parts = GameUiGetParts();
    // The interface's sounds play at the listener, with no unit of their own.
    if (!parts.playSound)
        parts.playSound = [](int id) { PlayGameSound(id, nullptr, 0, 0, 0); };
    GameMenuInstall();
    KeyConfigInstall();
    CharPanelInstall();
    LevelUpInstall();
    ItemWarningsInstall();
    HelpInstall();
    HireablesInstall();
    // Last, so that its stop runs first: it asks the menu whether it holds the panel closed.
    MiniPanelInstall();
}
