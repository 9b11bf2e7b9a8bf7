// The in-process game the table tools (monster, ai, skill) run their units in: the server
// started with every library, one game record with its events, object seed and stores, and
// all of it freed again in the reverse order.
#pragma once

#include <cstdint>

struct SGAMEDATA;

void MxToolGameStart(SGAMEDATA* game, int difficulty, bool expansion, std::uint32_t seed, std::uint32_t clients);
void MxToolGameEnd(SGAMEDATA* game);
