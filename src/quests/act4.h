// What the act 4 quests answer to the rest of the server and to tests.
#pragma once

#include <cstdint>

struct SGAMEDATA;

// The court's monsters were struck down (the monster code fills and restores rooms without them).
int QuestsGetQuest23Flag(SGAMEDATA* game);
// Trading is locked: a game without the expansion whose act 4 boss is dead (or without the quest).
int QuestsIsQuest23Byte20Set(SGAMEDATA* game);
int QuestsAct4BossKilled(SGAMEDATA* game);
int QuestsAct4SealOpen(SGAMEDATA* game, std::uint32_t sealClass);
std::uint32_t QuestsAct4Hammers(SGAMEDATA* game);
// The millisecond clock of the court's end; null restores the system's.
void QuestsAct4SetTickSource(std::uint32_t (*ticks)());
