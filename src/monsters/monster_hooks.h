// What the monster code needs of the skill code and the quests, which sit above it (the
// skills) or come later (the quests). Each hook is optional; without it the monster does
// the least that invents nothing: a skill mode does nothing at its action frame, skills are
// added at their base levels, there is no summoner bonus and no missile, and every quest
// question gets the answer of a game without that quest.
#pragma once

#include <cstdint>

struct SGAMEDATA;
struct Unit;
struct Skill;
struct DungeonRoom;
struct GameClient;

struct MonsterSkillHooks
{
    // The start step of a used skill (the target check); 0 refuses.
    std::int32_t (*checkSkillTarget)(SGAMEDATA* game, Unit* unit, Skill* skill);
    // The do step at the action frame.
    std::int32_t (*doUsedSkill)(SGAMEDATA* game, Unit* unit, Skill* skill);
    // Adds a monster skill at a level (a skill of its class).
    void (*addSkill)(Unit* unit, std::int32_t skillId, std::int32_t level);
    void (*equipMonster)(SGAMEDATA* game, Unit* owner, Unit* unit, std::int32_t row, std::int32_t minLevel,
                         std::int32_t maxLevel, int onInit);
    // The summoning skill's bonus to minimum, maximum damage and attack rating.
    void (*summonerSkillDamage)(Unit* unit, std::uint32_t mode, std::int32_t bonus[3]);
    // 1 when the missile was made.
    int (*fireMissile)(SGAMEDATA* game, Unit* unit, std::int32_t missile, std::int32_t level, std::int32_t x,
                       std::int32_t y, Unit* target);
    void (*runMoveStateSkill)(SGAMEDATA* game, Unit* unit);
    void (*fireTrailMissile)(SGAMEDATA* game, Unit* unit);
    // Makes the skill the unit's selected (right-hand) skill: a hireling's aura; without it the
    // aura is not switched.
    void (*selectSkill)(Unit* unit, std::int32_t skillId);
    // A skill mode that holds state 54 ends before its own do step: what the skill reserved goes.
    void (*endHeldSkill)(SGAMEDATA* game, Unit* unit);
    // The units around the monster it may attack take the skill's aura state and stats at the
    // level (a struck leader's curse); without it nobody is cursed.
    void (*curseAround)(SGAMEDATA* game, Unit* monster, std::int32_t skillId, std::int32_t level);
    // A burst's missiles wander on random paths (the argument tells a point's two apart);
    // without it they fly straight.
    void (*randomPath)(Unit* missile, std::uint32_t argument);
};

struct MonsterQuestHooks
{
    void (*attachUnitByLevel)(SGAMEDATA* game, Unit* unit, std::int32_t levelId);
    // A player's quest record says the quest's special drop is done; without: not done.
    int (*questDropDone)(SGAMEDATA* game, Unit* player, std::int32_t difficulty, std::int32_t quest,
                         std::int32_t checkpoint);
    // A quest's boss was met: the undead healer of class 229 at each think (quest 8), the
    // bosses of rows 53 (quest 12) and 55 (quest 22) once per AI state; without: nothing.
    void (*noteBossQuest8)(SGAMEDATA* game, Unit* monster);
    void (*noteBossQuest12)(SGAMEDATA* game);
    void (*noteBossQuest22)(SGAMEDATA* game);
    // A quest boss died (the classes of modifier 22); without: nothing.
    void (*questBossDied)(SGAMEDATA* game, Unit* monster);
    // What the quests have the NPC say to a player who starts talking to it: up to 8 {kind,
    // string id} written, their count returned; without: nothing to say.
    int (*npcTalkStart)(SGAMEDATA* game, Unit* player, Unit* npc, std::uint8_t kinds[8], std::uint16_t ids[8]);
    // The player stopped talking to the NPC; without: nothing.
    void (*npcTalkEnd)(SGAMEDATA* game, Unit* player, Unit* npc);
    // The caged NPC's quest keeps it from talking; without: it talks.
    int (*holdsCagedNpc)(SGAMEDATA* game);
    // The game's quest flags that a talk's start sends; without: an empty image.
    void (*sendGameQuestFlags)(SGAMEDATA* game, GameClient* client);
    // The monster entered its death mode: its class's death event; without: nothing.
    void (*deathEvent)(SGAMEDATA* game, Unit* monster);
    // A quest's own monster made: its death is told to that quest; without: nothing.
    int (*attachUnit)(SGAMEDATA* game, Unit* unit, std::int32_t questId);
    // A champion or unique leader was placed, or a monster goes into its idle room's store;
    // without: nothing (the third act's quests claim and follow them).
    void (*uniquePlaced)(SGAMEDATA* game, Unit* monster);
    void (*monsterStored)(SGAMEDATA* game, Unit* monster);
};

// Copied; null clears them.
void MonstersSetSkillHooks(const MonsterSkillHooks* hooks);
const MonsterSkillHooks& MonstersGetSkillHooks();
void MonstersSetQuestHooks(const MonsterQuestHooks* hooks);
const MonsterQuestHooks& MonstersGetQuestHooks();
