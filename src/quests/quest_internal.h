// What the quest framework's own files share and nothing else uses.
#pragma once

#include "quests/quests.h"

// Every player of the game until fn answers 1; 1 when one did.
int QuestsForEachPlayer(SGAMEDATA* game, QuestPlayerFn fn, void* arg);
QuestAttachment* QuestsAllocNode(QuestControlBlock* cb);
void QuestsFreeNodeBlocks(QuestControlBlock* cb);
