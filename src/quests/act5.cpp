// The quests of act 5.
#include "quests/quest_handlers.h"
#include "quests/quests.h"

bool QuestsSetUpAct5(GameQuestRecord*) { return false; }

void QuestsAct5Handlers(QuestActHandlers&) {}
