// The quests of act 3.
#include "quests/quest_handlers.h"
#include "quests/quests.h"

bool QuestsSetUpAct3(GameQuestRecord*) { return false; }

void QuestsAct3Handlers(QuestActHandlers&) {}
