// A player taking a warp: it arrives beside the warp across and walks out of it.
#pragma once

#include <cstdint>

struct SGAMEDATA;
struct Unit;

// 1 when the player now stands beside the warp across and walks out of it; its client is told.
// Warps into the quest levels go to the quest hook first, which may take them over.
int SUnitUseWarp(SGAMEDATA* game, Unit* player, Unit* warp);
// 1 when the quest code took the warp over (the player goes nowhere here).
using SUnitWarpQuestHook = int (*)(SGAMEDATA* game, Unit* player, Unit* warp, std::int32_t destLevel);
void SUnitSetWarpQuestHook(SUnitWarpQuestHook hook);
bool SUnitIsQuestWarpLevel(std::int32_t levelId);
