// The quests of act 4.
#include "quests/quest_handlers.h"
#include "quests/quests.h"

bool QuestsSetUpAct4(GameQuestRecord*) { return false; }

void QuestsAct4Handlers(QuestActHandlers&) {}
