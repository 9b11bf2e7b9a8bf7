// mxtool's composition root for the commands that run a game. Each function installs every
// hook its command needs, in the order written; the commands call it before anything else.
// This file may include any library; the bot's own files may not include the server.
#include "game_wiring.h"

#include "bot_nav.h"
#include "game_bot.h"
#include "server/act_rooms.h"
#include "server/char_image.h"
#include "server/players/char_save.h"
#include "server/server_env.h"
#include "monsters/monster_idle.h"
#include "monsters/monster_populate.h"
#include "monsters/monster_region.h"
#include "monsters/monsters_install.h"
#include "server/game/game_lifecycle.h"
#include "server/game/idle_rooms.h"
#include "server/game/server_frame.h"
#include "skills/skills_install.h"
#include "quests/quests_install.h"

namespace
{
std::vector<std::uint8_t> sNewCharacter(const char* name, std::uint8_t charClass, std::uint32_t* code)
{
    return CharImageWriteVector(CharNewCharacter(name, charClass, true), 0, code);
}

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
} // namespace

void MxWireGameHost()
{
    // 1. The server sends through the network's transport (null: the built-in one).
    ServerSetTransport(nullptr);
    // 2. The server's own installs run in GameServerInit, which the command calls once the
    //    tables are loaded: room hooks into the level code, player, item, object, missile,
    //    pet and idle-room hooks into the unit code, the command table.
}

void MxWireGameServerLibraries()
{
    // 3. The monster unit, its event class and the monsters' combat hooks (after GameServerInit,
    //    whose pet hooks it replaces for the monster type).
    MonstersInstall();
    sInstallMonsterWorld();
    // 4. The skill framework: the skill steps of player and monster modes, the skill commands'
    //    checks, the skill-side combat hooks, the missile services and the skill events.
    SkillsInstall();
    // 5. The quests: wraps the content hooks of step 3, fills the frame's, the monsters', the
    //    NPC AI's, the warps', the NPC travel's and the object events' quest hooks and commands.
    QuestsInstall();
}

void MxWireGameBot()
{
    // 1. A new character's image, its checksum and the name rule (the save image's code).
    GameBotSetServices({sNewCharacter, CharImageChecksum, CharNameIsValid});
}
