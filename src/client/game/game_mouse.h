// The game's mouse on the world: presses and releases of the two buttons become world
// clicks, a held button repeats each frame, and the queued action runs once per frame.
#pragma once

#include <cstdint>

// Registers (or removes) the button handlers on the game window.
void GameMouseInstall(bool on);
// The step of a game update: the queued action, the held repeat, the click latch.
void GameMouseFrame();
// The handlers themselves (tests drive them without a window).
void GameOnButton(std::uint32_t message, std::int32_t x, std::int32_t y, bool shift);
void GameReleaseMouseButtons();
// Also puts both buttons' repeat delays back and clears the hover.
void GameResetMouseInput();
// 8 while the button is held through frames (repeating), 4 just pressed, 16 up.
std::int32_t GameMouseRepeatDelay(bool right);
// The window's close: asks through the game menu while the program is to end with the game and
// the menu is not open; otherwise leaves the game (or, when it is already ending, lets the close
// through: false).
bool GameOnClose();
// The window's save-and-exit request (message 0x3A2): the game menu asks on its page.
inline constexpr std::uint32_t GAME_SAVE_AND_EXIT_MESSAGE = 0x3A2;
void GameOnSaveAndExitRequest();
// The middle and extra buttons and the wheel go to the key commands bound to them.
void GameOnCommandMouse(std::uint32_t message, std::uintptr_t wParam);
// The hover of the frame from the cursor, unless a held button keeps the unit it pressed on.
void GameMouseUpdateHover();
// Where the last mouse message of the game put the cursor; false before the first.
bool GameMouseLastPosition(std::int32_t* x, std::int32_t* y);
