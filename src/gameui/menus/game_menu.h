// The game menu (panel 9): pages of pictured entries centred on the screen, opened by Esc,
// the mini panel's menu button and the window's close requests. Opening hides the other
// panels and closing brings back the ones marked to come back. Each entry carries its
// callbacks; the entries and the settings they keep are in game_menu_entries.cpp.
#pragma once

#include <cstdint>

#include "base/window_message.h"

struct CelFile;

enum GameMenuEntryKind : std::int32_t
{
    MENU_TITLE = -1, // never selectable
    MENU_ACTION = 0,
    MENU_CHOICE = 1,
    MENU_SLIDER = 2,
};

enum GameMenuPageId : std::uint32_t
{
    MENU_PAGE_MAIN = 0,
    MENU_PAGE_OPTIONS = 1,
    MENU_PAGE_SOUND = 2,
    MENU_PAGE_VIDEO = 3,
    MENU_PAGE_AUTOMAP = 4,
    MENU_PAGE_QUIT = 5,
    MENU_PAGE_SAVE_EXIT = 6,
    MENU_PAGE_CONTROLS = 7,
    MENU_PAGE_MOUSE = 8,
};
inline constexpr std::uint32_t MENU_PAGE_COUNT = 9;
inline constexpr std::uint32_t MENU_MAX_LABELS = 4;

struct GameMenuEntry
{
    std::int32_t kind;
    std::uint32_t needsExpansion;
    std::int32_t y; // set by each draw
    char name[256]; // title picture; empty for none
    bool (*isEnabled)();
    void (*onActivate)(GameMenuEntry* entry, ZMsgParams* message); // message may be null
    void (*onInit)(GameMenuEntry* entry);
    void (*onRefresh)(GameMenuEntry* entry);
    std::uint32_t count; // choice: values 1-4; slider: steps
    std::uint32_t value;
    std::uint32_t dimBar;
    char labels[MENU_MAX_LABELS][260];
    CelFile* title;
    CelFile* labelCels[MENU_MAX_LABELS];
};

struct GameMenuPage
{
    std::uint32_t count, lineHeight, textOffset, selectorOffset, barOffset;
    GameMenuEntry* entries; // `count` records with the expansion's entries among them
};

// The page table (game_menu_entries.cpp); its count includes the expansion-only entries.
GameMenuPage* GameMenuGetPage(std::uint32_t page);
// Puts every entry back to its table default (tests, a new start).
void GameMenuResetEntries();

void GameMenuInit();
void GameMenuFree();
void GameMenuOpen(bool savePanels, std::uint32_t page);
void GameMenuClose(bool restorePanels);
// Page changes inside the open menu: the page with its last entry selected.
void GameMenuSetPage(std::uint32_t page);
void GameMenuAskQuit();
void GameMenuAskSaveAndExit();
bool GameMenuIsQuitConfirmed();
// The window's requests as the client hands them over: the close asks on the quit page, the
// save-and-exit request on its own page (each over closed panels); other pages open as asked.
void GameMenuOnWindowRequest(int page);
void GameMenuSetQuitConfirmed(bool on);
void GameMenuDraw();

// The input table's handlers (rows of panel 9).
void GameMenuOnMouseDown(ZMsgParams* params);
void GameMenuOnMouseUp(ZMsgParams* params);
void GameMenuNext(ZMsgParams* params);
void GameMenuPrevious(ZMsgParams* params);
void GameMenuDecrease(ZMsgParams* params);
void GameMenuIncrease(ZMsgParams* params);
void GameMenuOnEnter(ZMsgParams* params);

// The state the play tool and the tests read.
std::uint32_t GameMenuCurrentPage();
// Visible entries of the current page, in order (the expansion's skipped without it).
int GameMenuVisibleCount();
GameMenuEntry* GameMenuVisibleEntry(int index);
int GameMenuSelected(); // -1 for none
bool GameMenuEntryEnabled(const GameMenuEntry* entry);
// The layout of the current page at the UI's screen size.
std::int32_t GameMenuTop();
// The visible entry under a pointer's y, -1 for none (titles and disabled entries too).
int GameMenuHitTest(std::int32_t py);
// The slider's bar start for an entry (with or without its title picture).
std::int32_t GameMenuBarStart(const GameMenuEntry* entry);
// Whether the closes/reopens flags of the menu mark a panel.
bool GameMenuClosesPanel(std::uint32_t id);
bool GameMenuReopensPanel(std::uint32_t id);
bool GameMenuWasOpen(std::uint32_t id);
// The mini panel held closed by the open menu counts as open for the stop's record.
bool GameMenuHoldsMiniPanel();

// Fills the UI's parts and panel 9's rows with the menu's steps.
void GameMenuInstall();
