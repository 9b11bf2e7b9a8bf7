#include "app/gamesound_wiring.h"

#include "client/game/game_session.h"
#include "gamesound/gamesound_context.h"

void AppInstallGameSound()
{
    // The client's units, rooms and weather are not in yet: without a listener every sound
    // plays as one without a unit, and no level means no ambience or area song.
    GameSoundContext context{};
    context.isInGame = [] { return int(IsInGame()); };
    context.gameType = [] { return GetGameType(); };
    GameSoundSetContext(&context);
}
