// `mxtool play questlog`: `questlog tab T of N selected S` (N the tabs reached), then for each
// entry the log builds `quest SLOT FLAG status S state I title T text X speech P: TEXT`, with
// T, X and P string ids.
#include "app/quest_log_play.h"

#include <string>

#include "gameui/quests/quest_log_panel.h"
#include "platform/clock.h"
#include "shell/play/play.h"

namespace
{

bool sNoWords(PlayStep* step, std::string* reason)
{
    if (step->words.empty())
        return true;
    *reason = "this verb takes no words";
    return false;
}

PlayStepResult sQuestLog(PlayStep*, std::string*)
{
    QuestLogBuildEntries(GetTickCount());
    const QuestLogView v = QuestLogGetView();
    int tabs = 1;
    while (tabs < 5 && QuestLogActOpen(static_cast<std::uint32_t>(tabs)))
        ++tabs;
    PlayPrint(("questlog tab " + std::to_string(v.actTab) + " of " + std::to_string(tabs) + " selected " +
               std::to_string(v.selected))
                  .c_str());
    for (int i = 0; i < v.entryCount; ++i)
    {
        const QuestLogEntry& e = v.entries[i];
        char text[4 * QUEST_LOG_TEXT + 1] = {};
        UnicodeToUtf8(text, e.text, sizeof text);
        PlayPrint(("quest " + std::to_string(e.slot) + " " + std::to_string(e.flagIndex) + " status " +
                   std::to_string(e.status) + " state " + std::to_string(e.stateIndex) + " title " +
                   std::to_string(e.title) + " text " + std::to_string(e.textId) + " speech " +
                   std::to_string(e.speech) + ": " + text)
                      .c_str());
    }
    return PLAY_STEP_DONE;
}
const PlayVerb kQuestLog{"questlog", "questlog", sNoWords, sQuestLog};

} // namespace

void AppRegisterQuestLogVerbs() { PlayRegisterVerb(&kQuestLog); }
