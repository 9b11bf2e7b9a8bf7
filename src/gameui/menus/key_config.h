// The key configuration screen (panel 11): the bindable commands with the keys of their two
// slots, a capture that binds the next key, mouse button or wheel turn, and cancel, defaults
// and accept. While it shows, the key commands are off and changes work on the current
// table, with a backup to go back to.
#pragma once

#include <cstdint>

#include "base/window_message.h"

inline constexpr std::uint32_t KEYCFG_BLANK = 57; // a separator row
inline constexpr int KEYCFG_VISIBLE_ROWS = 15;
inline constexpr std::uint32_t KEYCFG_MESSAGE_MS = 2000;

void KeyConfigInit();
void KeyConfigFree();
void KeyConfigOnPanel(bool open);
void KeyConfigAbortCapture();
void KeyConfigDraw();
void KeyConfigScroll(int steps);

// The rows of the edition in force (the expansion's when it is installed).
int KeyConfigRowCount();
std::uint32_t KeyConfigRowCommand(int row);
int KeyConfigFirstRow();
int KeyConfigSelectedRow();
std::uint32_t KeyConfigSelectedSlot(); // 1 the first key column, 0 the second
bool KeyConfigCapturing();
// The refusal shown now (0 for none).
std::uint16_t KeyConfigMessage();
// The colour a key cell is drawn in.
int KeyConfigKeyColour(int row, std::uint32_t slot);
// The bottom buttons' rectangles, for the pointer (0 cancel, 1 defaults, 2 accept).
struct KeyConfigRect
{
    int left, top, right, bottom;
};
KeyConfigRect KeyConfigButtonRect(int button);
int KeyConfigThumbTop();

// The client's mouse-button and wheel tables come off while the screen shows.
void KeyConfigSetMouseTablesHook(void (*hook)(bool on));

void KeyConfigInstall();
