// The quests of act 1's scroll and stone circle, captive, boss of level 25 and last boss.
#include "quests/quest_handlers.h"
#include "quests/quests.h"

bool QuestsSetUpAct1Second(GameQuestRecord*) { return false; }

void QuestsAct1SecondHandlers(QuestActHandlers&) {}
