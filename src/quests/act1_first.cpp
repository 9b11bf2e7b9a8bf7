// The quests of the introductions and act 1's greeting, cave, boss of level 17 and hammer.
#include "quests/quest_handlers.h"
#include "quests/quests.h"

bool QuestsSetUpAct1First(GameQuestRecord*) { return false; }

void QuestsAct1FirstHandlers(QuestActHandlers&) {}
