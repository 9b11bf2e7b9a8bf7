// The quests' place in the server: the game's content and frame hooks, the monsters', the NPC
// AI's and the object events' quest hooks, the warp and NPC travel hooks, the level change, the
// client commands that reach the quests and the test commands of a hosted game.
#include "quests/quests_install.h"
#include "quests/act1_first.h"
#include "quests/quest_handlers.h"
#include "quests/quest_internal.h"

#include <cstdlib>
#include <cstring>

#include "levels/dungeon.h"
#include "model/units/unit.h"
#include "model/units/unit_position.h"
#include "monsters/ai/ai_npc_quests.h"
#include "monsters/monster_hooks.h"
#include "platform/byte_order.h"
#include "proto/client_commands.h"
#include "proto/message_lengths.h"
#include "server/act_rooms.h"
#include "server/client_join_leave.h"
#include "server/clients.h"
#include "server/combat/combat_hooks.h"
#include "server/command_results.h"
#include "server/game/game_lifecycle.h"
#include "server/game/server_frame.h"
#include "server/game_table.h"
#include "server/items/floor_items.h"
#include "server/objects/object_events.h"
#include "server/objects/object_operate.h"
#include "server/players/client_commands.h"
#include "server/players/player_units.h"
#include "server/players/player_warps.h"
#include "server/server_units.h"
#include "server/test_commands.h"
#include "server/town/npc_services.h"
#include "skills/skills_portals.h"

namespace
{
GameContentHooks sBelowContent{};
void (*sBelowPlayerEntered)(SGAMEDATA*, GameClient*) = nullptr;
PlrMsgHandler sBelowItemToQuest = nullptr;
bool sInstalled = false;

// The leave hooks cannot be taken out one by one: this one answers only while installed.
void sPlayerLeaves(SGAMEDATA* game, GameClient*, Unit* player)
{
    if (sInstalled && player)
        QuestsSendInventoryItems(game, player);
}

void sCreate(SGAMEDATA* game)
{
    if (sBelowContent.create)
        sBelowContent.create(game);
    QuestsCreateGameQuests(game);
}

void sFree(SGAMEDATA* game)
{
    QuestsFreeGameQuests(game);
    if (sBelowContent.free)
        sBelowContent.free(game);
}

// Without a hook below, the game itself frees the act: a wrapper must do the same.
void sFreeAct(SGAMEDATA* game, int act)
{
    if (sBelowContent.freeAct)
        sBelowContent.freeAct(game, act);
    else
        DungeonFreeAct(game->acts[act]);
}

// Operate function 21: the hammer's object.
std::uint32_t sOperateHammer(const ObjectOperateParams& p)
{
    return p.operator_ && p.operator_->unitType == UNIT_PLAYER ? A1Q3OperateObject(p.game, p.object, p.operator_)
                                                               : 0;
}

void sPlayerEntered(SGAMEDATA* game, GameClient* client)
{
    if (sBelowPlayerEntered)
        sBelowPlayerEntered(game, client);
    if (client && client->playerUnit)
        QuestsPlayerEntersGame(game, client->playerUnit, PlayerIsNewCharacter(client->playerUnit) ? 1 : 0);
}

// The towns whose entry shows the introductions met, by act index.
std::int32_t sTownAct(std::int32_t level)
{
    switch (level)
    {
    case 1:
        return 0;
    case 40:
        return 1;
    case 75:
        return 2;
    case 109:
        return 4;
    default:
        return -1;
    }
}

void sLevelChanged(SGAMEDATA* game, GameClient* client, std::int32_t from, std::int32_t to)
{
    Unit* player = client ? client->playerUnit : nullptr;
    if (!player || !QuestsGetControl(game))
        return;
    if (from)
        QuestsSendLevelChanged(game, from, to, player);
    if (const std::int32_t act = sTownAct(to); act >= 0)
        QuestsSendNpcInfo(game, player, act);
}

bool sSized(const std::uint8_t* p, int size) { return size >= 1 && ProtoClientFixedLength(p[0]) == size; }

int sQuestMessage(SGAMEDATA* game, Unit* player, const std::uint8_t* p, int size)
{
    if (!sSized(p, size))
        return CCMD_REFUSED;
    const std::uint32_t npcId = ReadLe32(&p[1]);
    const std::uint16_t message = static_cast<std::uint16_t>(ReadLe32(&p[5]) & 0xFFFF);
    if (!QuestsCheckMessageClaim(game, player, npcId, message))
        return CCMD_REFUSED;
    QuestsSendMonsterCommand(game, player, npcId, message);
    return CCMD_DONE;
}

int sRequestQuestInfo(SGAMEDATA* game, Unit* player, const std::uint8_t* p, int size)
{
    if (!sSized(p, size))
        return CCMD_REFUSED;
    if (!UnitsGetRoom(player))
        return CCMD_DONE; // not yet in the world: nothing to tell
    QuestsSendQuestInfo(game, player);
    return CCMD_DONE;
}

int sItemToQuest(SGAMEDATA* game, Unit* player, const std::uint8_t* p, int size)
{
    const int result = sBelowItemToQuest ? sBelowItemToQuest(game, player, p, size) : CCMD_REFUSED;
    if (result == CCMD_DONE)
        QuestsUseItem(game, player, ReadLe32(&p[1]));
    return result;
}

int sWarp(SGAMEDATA* game, Unit* player, Unit*, std::int32_t dest)
{
    return QuestsOnLevelWarp(game, player, QuestsGetUnitLevel(player), dest);
}

void sAttachByLevel(SGAMEDATA* game, Unit* unit, std::int32_t levelId)
{
    if (!unit)
        return;
    if (DungeonRoom* room = UnitsGetRoom(unit))
        QuestsAttachUnitByLevel(game, unit, room, 0);
    else if (levelId > 0)
        (void)levelId; // a unit outside the rooms is attached once it stands in one
    if (const QuestActHandlers& acts = QuestsGetActHandlers(); acts.attachMonster)
        acts.attachMonster(game, unit);
}

int sNpcTalkStart(SGAMEDATA* game, Unit* player, Unit* npc, std::uint8_t kinds[8], std::uint16_t ids[8])
{
    return QuestsCollectNpcTalk(game, player, npc, kinds, ids);
}

int sNpcWantsPlayer(SGAMEDATA* game, Unit* npc, Unit* player)
{
    return player && npc && QuestsGetControl(game) && QuestsGetControl(game)->setUp
               ? QuestsNpcHasMessage(game, player, npc)
               : 0;
}

// A portal opened in level 73 lands where the act 2 quest says (the skill code asks only there).
bool sPortalTarget(SGAMEDATA* game, Unit*, std::int32_t* x, std::int32_t* y)
{
    std::int32_t point[2] = {*x, *y};
    DungeonRoom* room = nullptr;
    if (!QuestsOnPortalPartner(game, point, 73, &room))
        return false;
    *x = point[0], *y = point[1];
    return true;
}

void sMonsterKilled(SGAMEDATA* game, Unit* killer, Unit* victim) { QuestsSendMonsterKilled(game, victim, killer); }

// "#questflag INDEX FLAG 0|1": the speaker's flag, then its flags sent as the quests send them.
int sQuestFlagCommand(SGAMEDATA* game, Unit* player, const char* args)
{
    char* end = nullptr;
    const long index = std::strtol(args, &end, 10);
    const long flag = std::strtol(end, &end, 10);
    const long on = std::strtol(end, &end, 10);
    if (index < 0 || index >= static_cast<long>(QUEST_COUNT) || flag < 0 || flag > 15 || (on != 0 && on != 1))
        return 0;
    if (on)
        QuestsSetPlayerFlag(game, player, static_cast<std::int32_t>(index), static_cast<unsigned>(flag));
    else
        QuestsClearPlayerFlag(game, player, static_cast<std::int32_t>(index), static_cast<unsigned>(flag));
    QuestsSendQuestFlags(game, player);
    return 1;
}

// "#queststate QUEST STATE [STATUS]": the record's state (and status byte), told to the speaker
// as its status.
int sQuestStateCommand(SGAMEDATA* game, Unit* player, const char* args)
{
    char* end = nullptr;
    const long quest = std::strtol(args, &end, 10);
    const long state = std::strtol(end, &end, 10);
    const char* rest = end;
    const long status = std::strtol(rest, &end, 10);
    const bool withStatus = end != rest;
    GameQuestRecord* r = quest >= 0 && quest <= QUEST_LAST_ID
                             ? QuestsGetQuestRecord(game, static_cast<std::int32_t>(quest))
                             : nullptr;
    if (!r || state < 0 || state > 255 || (withStatus && (status < 0 || status > 255)))
        return 0;
    QuestsSetState(r, static_cast<std::uint8_t>(state));
    if (withStatus)
        QuestsSetStatus(r, static_cast<std::uint8_t>(status), nullptr, nullptr, 0);
    QuestsSendStatus(game, player, static_cast<std::int32_t>(quest));
    return 1;
}
} // namespace

void QuestsInstall()
{
    // Each server start may set the hooks below ours again: ours wrap what is there now, once.
    sInstalled = true;
    if (const GameContentHooks below = GameGetContentHooks(); below.create != sCreate)
        sBelowContent = below;
    const GameContentHooks content{sCreate, sFree, sFreeAct};
    GameSetContentHooks(&content);
    ServerFrameHooks frame = GameGetFrameHooks();
    frame.questTimers = QuestsRunTimers;
    if (frame.playerEntered != sPlayerEntered)
        sBelowPlayerEntered = frame.playerEntered;
    frame.playerEntered = sPlayerEntered;
    GameSetFrameHooks(&frame);
    ClientsSetLevelChangeHook(sLevelChanged);
    ClientsAddLeaveHook(sPlayerLeaves); // listed once however often the server starts
    NpcSetQuestTalkHook(QuestsNpcTalk);
    static constexpr NpcQuestRewardHooks kRewards{A1Q1RunRespec, A1Q3UseReward};
    NpcSetQuestRewardHooks(&kRewards);
    ObjModeSetOperateRow(21, sOperateHammer);
    ObjectsSetQuestEventHook(QuestsOperateObject);
    SUnitSetWarpQuestHook(sWarp);
    SkillsSetPortalTargetHook(sPortalTarget);
    MonsterQuestHooks monsters = MonstersGetQuestHooks();
    monsters.attachUnitByLevel = sAttachByLevel;
    monsters.npcTalkStart = sNpcTalkStart;
    monsters.npcTalkEnd = QuestsSendNpcTalkEnd;
    monsters.sendGameQuestFlags = QuestsSendGameQuestFlags;
    monsters.attachUnit = QuestsAttachUnit;
    MonstersSetQuestHooks(&monsters);
    AiNpcQuestHooks npc = AiGetNpcQuestHooks();
    // Townsfolk with news for a player do not walk up to him yet: the client's click on one
    // walking up never reached his talk, so he stays where a player can click him.
    npc.npcWantsPlayer = nullptr;
    (void)sNpcWantsPlayer;
    AiSetNpcQuestHooks(&npc);
    CombatHooks combat = CombatGetHooks();
    combat.questsMonsterKilled = sMonsterKilled;
    CombatSetHooks(&combat);
    const ItemQuestHooks items{QuestsSendItemAcquired, QuestsSendItemDropped};
    ItemsSetQuestHooks(&items);
    if (PlrMsgCommandTable[CCMD_UNIT_ACTION_3E].handler != sItemToQuest)
        sBelowItemToQuest = PlrMsgCommandTable[CCMD_UNIT_ACTION_3E].handler;
    PlrMsgSetCommandRow(CCMD_QUEST_MESSAGE, sQuestMessage);
    PlrMsgSetCommandRow(CCMD_REQUEST_QUEST_INFO, sRequestQuestInfo);
    PlrMsgSetCommandRow(CCMD_UNIT_ACTION_3E, sItemToQuest);
    TestCommandsAdd("questflag", sQuestFlagCommand);
    TestCommandsAdd("queststate", sQuestStateCommand);
    static QuestActHandlers acts{};
    acts = QuestActHandlers{};
    QuestsAct1FirstHandlers(acts);
    QuestsAct1SecondHandlers(acts);
    QuestsAct2Handlers(acts);
    QuestsAct3Handlers(acts);
    QuestsAct4Handlers(acts);
    QuestsAct5Handlers(acts);
    QuestsSetActHandlers(&acts);
}

void QuestsUninstall()
{
    if (!sInstalled)
        return;
    sInstalled = false;
    GameSetContentHooks(&sBelowContent);
    ServerFrameHooks frame = GameGetFrameHooks();
    frame.questTimers = nullptr;
    frame.playerEntered = sBelowPlayerEntered;
    GameSetFrameHooks(&frame);
    ClientsSetLevelChangeHook(nullptr);
    NpcSetQuestTalkHook(nullptr);
    NpcSetQuestRewardHooks(nullptr);
    ObjModeSetOperateRow(21, nullptr);
    ObjectsSetQuestEventHook(nullptr);
    SUnitSetWarpQuestHook(nullptr);
    SkillsSetPortalTargetHook(nullptr);
    MonsterQuestHooks monsters = MonstersGetQuestHooks();
    monsters.attachUnitByLevel = nullptr;
    monsters.npcTalkStart = nullptr;
    monsters.npcTalkEnd = nullptr;
    monsters.sendGameQuestFlags = nullptr;
    monsters.noteBossQuest22 = nullptr; // act 4's
    monsters.deathEvent = nullptr;
    monsters.noteBossQuest8 = nullptr; // act 2's lair
    monsters.noteBossQuest12 = nullptr;
    monsters.attachUnit = nullptr;
    MonstersSetQuestHooks(&monsters);
    AiNpcQuestHooks npc = AiGetNpcQuestHooks();
    npc.npcWantsPlayer = nullptr;
    AiSetNpcQuestHooks(&npc);
    CombatHooks combat = CombatGetHooks();
    combat.questsMonsterKilled = nullptr;
    CombatSetHooks(&combat);
    ItemsSetQuestHooks(nullptr);
    PlrMsgSetCommandRow(CCMD_UNIT_ACTION_3E, sBelowItemToQuest);
    QuestsSetActHandlers(nullptr);
}
