// The in-game panels by id, and their names as the play tool and logs show them.
#pragma once

#include <cstdint>

enum PanelId : std::uint32_t
{
    PANEL_CONTROL = 0,
    PANEL_INVENTORY = 1,
    PANEL_CHARACTER = 2,
    PANEL_SKILL_CHOICE = 3,
    PANEL_SKILL_TREE = 4,
    PANEL_CHAT = 5,
    PANEL_STAT_BUTTON = 6,
    PANEL_SKILL_BUTTON = 7,
    PANEL_NPC_MENU = 8,
    PANEL_GAME_MENU = 9,
    PANEL_AUTOMAP = 10,
    PANEL_KEY_CONFIG = 11,
    PANEL_STORE = 12,
    PANEL_ITEM_LABELS = 13,
    PANEL_ITEM_USE = 14,
    PANEL_QUEST_LOG = 15,
    PANEL_ITEM_TEXT = 16,
    PANEL_QUEST_NOTICE = 17,
    PANEL_CINEMATIC = 18,
    PANEL_HIRELING_ICON = 19,
    PANEL_WAYPOINTS = 20,
    PANEL_MINI = 21,
    PANEL_PARTY = 22,
    PANEL_TRADE = 23,
    PANEL_MESSAGE_LOG = 24,
    PANEL_STASH = 25,
    PANEL_CUBE = 26,
    PANEL_RESERVED_27 = 27,
    PANEL_RESERVED_28 = 28,
    PANEL_RESERVED_29 = 29,
    PANEL_RESERVED_30 = 30,
    PANEL_BELT = 31,
    PANEL_RESERVED_32 = 32,
    PANEL_HELP = 33,
    PANEL_HELP_HINT = 34,
    PANEL_HIRELING_POPUP = 35,
    PANEL_HIRELING_INV = 36,
    PANEL_TEXT_SCROLL = 37,
};
inline constexpr std::uint32_t PANEL_COUNT = 38;

// "control", "inventory", ...; "reserved27" and the like for the reserved ids; null above 37.
const char* PanelName(std::uint32_t id);
// The id of a name or of a number "0" to "37"; -1 when neither.
int PanelFromName(const char* name);
