#include "app/gamesound_wiring.h"

#include "client/game/game_session.h"
#include "client/units/unit_store.h"
#include "gamesound/gamesound_context.h"
#include "gamesound/sound_report.h"
#include "gameui/panel_ids.h"
#include "gameui/panel_manager.h"
#include "levels/dungeon.h"
#include "shell/play/play.h"
#include "tables/seed.h"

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
// The client keeps no seed on its units: the listener's random numbers start from its unit's
// start seed each time the player unit changes, so a run draws the same sounds. A unit made
// where the last one stood, with its id, is another player when its start seed differs or the
// sound library was installed again (a new game).
struct ListenerSeed
{
    Seed seed{};
    const CUnit* owner = nullptr;
    std::uint32_t ownerId = 0, ownerStart = 0;
};
ListenerSeed sListener;

Seed* sListenerSeed(CUnit* unit)
{
    if (!unit)
        return nullptr;
    ListenerSeed& l = sListener;
    if (unit != l.owner || unit->id != l.ownerId || unit->initSeed != l.ownerStart)
    {
        l.owner = unit;
        l.ownerId = unit->id;
        l.ownerStart = unit->initSeed;
        SeedInitLow(&l.seed, unit->initSeed ? unit->initSeed : 1);
    }
    return &l.seed;
}
} // namespace

void AppInstallGameSound()
{
    sListener = ListenerSeed{};
    // The listener is the client's player unit; sounds of units are placed by their screen points.
    GameSoundContext context{};
    context.playerUnit = [] { return GetPlayerUnit(); };
    context.unitSeed = [](CUnit* unit) { return unit == GetPlayerUnit() ? sListenerSeed(unit) : nullptr; };
    context.unitScreenPos = [](const CUnit* unit, int* x, int* y)
    {
        if (!unit || !unit->room)
            return 0;
        std::int32_t sx = unit->x, sy = unit->y;
        DungeonSubtileToScreen(&sx, &sy);
        *x = sx;
        *y = sy;
        return 1;
    };
    context.isUnitInactive = [](const CUnit* unit) { return int(IsUnitInactive(unit)); };
    context.isInGame = [] { return int(IsInGame()); };
    context.gameType = [] { return GetGameType(); };
    // The game menu and the key configuration lower the game's sounds while they are open.
    context.isPausePanelOpen = []
    { return int(GetPanelStateFast(PANEL_GAME_MENU) != 0 || GetPanelStateFast(PANEL_KEY_CONFIG) != 0); };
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
