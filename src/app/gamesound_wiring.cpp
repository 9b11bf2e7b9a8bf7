#include "app/gamesound_wiring.h"

#include "client/game/game_session.h"
#include "client/units/unit_store.h"
#include "gamesound/gamesound_context.h"
#include "gamesound/sound_report.h"
#include "shell/play/play.h"

namespace
{
bool sNoWords(PlayStep* step, std::string* reason)
{
    if (step->words.empty())
        return true;
    *reason = "takes nothing";
    return false;
}

PlayStepResult sInstancesPump(PlayStep*, std::string*)
{
    SoundReportInstances(PlayPrint);
    return PLAY_STEP_DONE;
}

PlayStepResult sMusicPump(PlayStep*, std::string*)
{
    SoundReportMusic(PlayPrint);
    return PLAY_STEP_DONE;
}

const PlayVerb kInstancesVerb{"instances", "instances", sNoWords, sInstancesPump};
const PlayVerb kMusicVerb{"music", "music", sNoWords, sMusicPump};
} // namespace

void AppInstallGameSound()
{
    // The listener is a server-side unit record the client does not keep yet: until it does,
    // every sound plays as one without a unit. The level drives ambience and the area songs.
    GameSoundContext context{};
    context.isInGame = [] { return int(IsInGame()); };
    context.gameType = [] { return GetGameType(); };
    context.playerLevelId = []
    {
        const CUnit* player = GetPlayerUnit();
        return player ? player->levelId : 0;
    };
    context.gameFrameCount = [] { return GetGameFrameCount(); };
    GameSoundSetContext(&context);
}

void AppRegisterGameSoundVerbs()
{
    PlayRegisterVerb(&kInstancesVerb);
    PlayRegisterVerb(&kMusicVerb);
}
