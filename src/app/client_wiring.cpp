#include "app/client_wiring.h"

#include "client/core/client_env.h"
#include "client/draw/weather.h"
#include "client/game/game_session.h"
#include <strings.h>

#include "base/archive/archive.h"
#include "gfx/gfx_front.h"
#include "platform/byte_order.h"
#include "platform/play_notes.h"
#include "proto/char_image_layout.h"
#include "proto/message_fields.h"
#include "model/units/unit.h"
#include "model/units/unit_position.h"
#include "server/game_table.h"
#include "server/char_image.h"
#include "server/players/char_save.h"
#include "server/players/player_units.h"
#include "server/server_env.h"
#include "server/game/idle_rooms.h"
#include "server/game/server_frame.h"
#include "server/game/game_lifecycle.h"
#include "monsters/monster_idle.h"
#include "monsters/monster_populate.h"
#include "monsters/monster_region.h"
#include "monsters/monsters_install.h"
#include "skills/skills_install.h"
#include "quests/quests_install.h"
#include "ui/ui_archive.h"
#include "ui/ui_palette.h"
#include "ui/ui_window.h"

namespace
{
// The server keeps only a pointer: the table lives for the whole run, as every local server
// started during it uses the same one.
GameTable sGameTable;

// The monsters in the world: regions live with each game, rooms fill as they open.
void sInstallMonsterWorld()
{
    static const GameContentHooks content{MonsterRegionCreateAll, MonsterRegionFreeAll, nullptr};
    GameSetContentHooks(&content);
    ServerFrameHooks frame = GameGetFrameHooks();
    frame.populateRoom = MonstersOnRoomActivated;
    GameSetFrameHooks(&frame);
    SUnitInactiveSetMonsterHooks(MonstersGetIdleHooks());
}

void sInit(int gameType)
{
    ServerSetTransport(nullptr);
    GameSetServerGameType(IsHostingGame(gameType) ? GAME_TYPE_HOSTED_OWNER : GAME_TYPE_SINGLE);
    GameSetGameTable(&sGameTable, &sGameTable);
    GameServerInit();
    // The monsters and the skill framework, in that order, after the server's own installs.
    MonstersInstall();
    sInstallMonsterWorld();
    SkillsInstall();
    QuestsInstall();
}

void sShutdown() { GameServerShutdown(); }
std::uint32_t sRunFrame(int skip) { return GameRunLocalFrame(skip); }
void sHousekeeping(int a, int b) { GameHousekeeping(a, b); }
std::uint32_t sCountPlayers() { return GameCountPlayers(1); }
void sSetLocalSave(bool on) { CharSaveSetLocalSaveEnabled(on); }

// The server's game runs on its own thread: the count changes under the game's lock.
void sSetMinPlayers(std::uint32_t count)
{
    SGAMEDATA* game = GameLockGame(GameNumberToHandle(1));
    PlayerSetMinPlayerCount(count);
    if (game)
        GameUnlockGame(game);
}

bool sFindUnit(std::uint32_t type, std::uint32_t id, ClientServerUnit* out)
{
    Unit* unit = GameFindLocalUnit(type, id);
    if (!unit)
        return false;
    out->x = UnitsGetX(unit);
    out->y = UnitsGetY(unit);
    out->mode = static_cast<std::int32_t>(unit->mode);
    out->classId = unit->classId;
    return true;
}

// The movie archives and the cutscene player are the UI library's and the graphics front's.
bool sOpenMovies(bool expansion) { return VrWinArchiveOpenMovies(nullptr, 0, expansion ? 1 : 0) != 0; }
void sReopenMedia() { VrWinArchiveOpenMedia(nullptr, nullptr, 0, nullptr); }
bool sMovieExists(const char* path) { return ZFileExists(nullptr, path, 0) != 0; }
bool sPrepareMovie()
{
    VrWinPrepareCutscene();
    PlayNoteScreen("movie");
    return true;
}
void sPlayMovieFile(const char* path, int mode, int (*pump)()) { VrGfxPlayCutscene(path, mode, pump); }

std::uint32_t sCheckImage(const std::uint8_t* image, std::uint32_t size, const char* name, std::string* why)
{
    // The image must name this character and be one the server would load for it.
    CharReadRules rules;
    rules.clientName = name;
    const std::uint32_t version = size >= 8 ? ReadLe32(image + 4) : 0;
    const std::uint32_t statusAt = version > 91 ? 36 : 24;
    const std::uint8_t status = size > statusAt ? image[statusAt] : 0;
    rules.expansionGame = status & CHAR_STATUS_EXPANSION;
    rules.hardcoreGame = status & CHAR_STATUS_HARDCORE;
    CharImage out;
    const std::uint32_t code = CharImageRead(image, size, rules, &out, why);
    if (code == 0 && strcasecmp(out.name, name) != 0)
    {
        if (why)
            *why = "the image names another character";
        return 1;
    }
    return code;
}
} // namespace

void AppWireClient()
{
    ClientSetLocalServer({sInit, sShutdown, GamePumpServerMessages, sRunFrame, sHousekeeping, GameEndLocalGame,
                          sCountPlayers, GameSetStartAct, GameSetFixedSeed, sSetLocalSave, sFindUnit,
                          sSetMinPlayers, GameLocalCollisionAt, GameSetReplaySeed, GameGetStartSeed});
    ClientSetMovieHost({sOpenMovies, VrWinArchiveCloseMedia, sReopenMedia, sMovieExists, sPrepareMovie,
                        sPlayMovieFile, VrWinRestoreAfterCutscene});
    ClientServices services = ClientGetServices();
    services.checkCharImage = sCheckImage;
    ClientSetServices(services);
    // The weather's colour ramps take the nearest colour of the loaded palette.
    WeatherWorld weather = ParticleGetWeatherWorld();
    weather.nearestColour = VrWinPaletteFindNearest;
    ParticleSetWeatherWorld(weather);
}
