// The play verb of the quest log (`questlog`).
#pragma once

void AppRegisterQuestLogVerbs();
