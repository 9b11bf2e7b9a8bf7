/*
 * Maps panel ids to names, and names or decimal numbers back to ids, through one table.
 */
#include "gameui/panel_ids.h"

#include <cstdlib>
#include <cstring>

namespace
{
// The position is the id, so the order must follow PanelId. A missing entry would be a null
// pointer, which PanelFromName would hand to strcmp.
constexpr const char* kNames[PANEL_COUNT] = {
    "control",       "inventory",   "character",  "skillchoice", "skilltree",  "chat",         "statbutton",
    "skillbutton",   "npcmenu",     "gamemenu",   "automap",     "keyconfig",  "store",        "itemlabels",
    "itemuse",       "questlog",    "itemtext",   "questnotice", "cinematic",  "hirelingicon", "waypoints",
    "minipanel",     "party",       "trade",      "messagelog",  "stash",      "cube",         "reserved27",
    "reserved28",    "reserved29",  "reserved30", "belt",        "reserved32", "help",         "helphint",
    "hirelingpopup", "hirelinginv", "textscroll",
};
} // namespace

const char* PanelName(std::uint32_t id) { return id < PANEL_COUNT ? kNames[id] : nullptr; }

int PanelFromName(const char* name)
{
    if (!name || !*name)
        return -1;
    for (std::uint32_t i = 0; i < PANEL_COUNT; ++i)
        if (std::strcmp(kNames[i], name) == 0)
            return static_cast<int>(i);
    char* end = nullptr;
    const long n = std::strtol(name, &end, 10);
    // The end test refuses "12x" and text without digits; the sign tests refuse "-0" and "+5",
    // which the range would let through.
    if (*end || n < 0 || n >= static_cast<long>(PANEL_COUNT) || name[0] == '-' || name[0] == '+')
        return -1;
    return static_cast<int>(n);
}
