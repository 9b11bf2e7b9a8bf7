// The in-process game the table tools (monster, ai, skill) run their units in: the server
// started with every library, one game record with its events, object seed and stores, and
// all of it freed again in the reverse order.
#pragma once

#include <cstdint>

struct DungeonAct;
struct DungeonRoom;
struct SGAMEDATA;

void MxToolGameStart(SGAMEDATA* game, int difficulty, bool expansion, std::uint32_t seed, std::uint32_t clients);
void MxToolGameEnd(SGAMEDATA* game);
// The level's first start, of kinds 0-3, with a free spot for a unit of the size (x, y set);
// null when it has none.
DungeonRoom* MxToolFindLevelStart(DungeonAct* act, std::int32_t levelId, std::int32_t* x, std::int32_t* y,
                                  std::int32_t unitSize = 1);
