// The quests of act 2.
#include "quests/quest_handlers.h"
#include "quests/quests.h"

bool QuestsSetUpAct2(GameQuestRecord*) { return false; }

void QuestsAct2Handlers(QuestActHandlers&) {}
