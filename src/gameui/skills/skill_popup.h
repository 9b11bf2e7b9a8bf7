// The skill choice pop-up (panel 3): rows of icons of the skills the player may put on the left
// or right hand, a click choosing one; the sixteen skill hotkeys, assigned over the pop-up and
// used from the world; the control panel's two skill buttons.
#pragma once

#include <cstdint>

#include "base/window_message.h"
#include "lang/unicode_text.h"
#include "proto/client_commands.h"

struct CelFile;
struct Unit;

inline constexpr int SKILLPOPUP_HOTKEYS = 16;
inline constexpr int SKILLPOPUP_ICONS = 60;
inline constexpr int SKILLPOPUP_ICON_SIZE = 48;
inline constexpr std::uint8_t SKILLPOPUP_SELECT_SKILL = CCMD_SELECT_SKILL;
inline constexpr std::uint8_t SKILLPOPUP_SET_HOTKEY = CCMD_SET_SKILL_HOTKEY;

struct SkillPopupHotkey
{
    std::int32_t skill = -1, side = -1, owner = -1;
};
struct SkillPopupIcon
{
    std::int32_t x, y, skill, owner, colour;
};

// Empties the hotkeys and the icon table (a new player).
void SpellSelReset();
void SpellSelSetSide(int side);
int SpellSelGetSide();
void SpellSelDraw();
void SpellSelOnMouseDown(ZMsgParams* params);
// Lays out the icons of the side into the icon table without drawing (the draw does this
// first); the number recorded.
int SpellSelLayout(int side);
int SpellSelIconCount();
const SkillPopupIcon& SpellSelIcon(int i);

void SpellSelUseHotkey(int slot);
void SpellSelAssignHotkey(int slot);
void SpellSelCycleSkill(int step);
// As the server's message gives it; a slot outside 0-15 is ignored.
void SpellSelSetHotkey(std::int32_t slot, std::int32_t skill, std::int32_t side, std::int32_t owner);
const SkillPopupHotkey& SpellSelGetHotkey(int slot);
int SpellSelCurrentSlot();
bool SpellSelIsHotkeyUsable(int slot);
void SpellSelClearSpentScrollHotkeys();
// The skill icons of a player class (0-6), the generic ones for any other, loaded on first use.
CelFile* SpellSelGetClassIconCel(int playerClass);
// 0 usable now, 4 for refusal 6, else 1.
int SpellSelGetIconColour(std::int32_t skill);

// The hover text of one icon (a scroll or book's `quantity` above 0, else the skill's lines at
// its level with the item's charges); returns the text's base colour (1 for colour 1, else 0).
int SpellSelBuildHover(Unit* unit, int playerClass, std::int32_t skill, std::int32_t level, std::int32_t charges,
                       std::int32_t quantity, int colour, UChar* text);

// The sender of the two commands (tests catch them).
void SpellSelSetSender(void (*send)(std::uint8_t id, std::uint32_t a, std::uint32_t b));
// Fills the UI's entries: the draw and table of panel 3, the hotkey and wheel commands, the
// side of the skill buttons, their icons, and the server's hotkeys.
void SpellSelInstall();
