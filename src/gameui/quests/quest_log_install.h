// Puts the quest log into the panel manager, the draw pass and the client's message sinks.
#pragma once

void QuestLogInstall();
