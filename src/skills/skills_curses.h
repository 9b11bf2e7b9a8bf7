// Curses on the server: the end of the curses that put a monster's AI into a state of its own.
#pragma once

#include <cstdint>

struct Unit;
struct StatList;

// The state's kept events go, a monster's AI goes back to its plain state, and the state ends.
void SkillsEndAiCurse(Unit* unit, std::uint32_t state, StatList* list);
