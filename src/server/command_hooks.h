// What the libraries above the players' dispatcher do for its commands, as records they
// install: the skill code's part of the skill commands and of a joining or revived player, the
// monster code's part of a talk. The core keeps them, since a leaving or removed player ends
// its talk and a joining one gets its passive states from below the dispatcher.
#pragma once

#include <cstdint>

struct SGAMEDATA;
struct Unit;

// What the skill code does for the skill commands and a joining or revived player; the
// commands are size-checked and refused without them.
struct PlrMsgSkillHooks
{
    // 0x3B with a skill id: a CCMD_ status.
    int (*addSkillPoint)(SGAMEDATA* game, Unit* player, std::int32_t skillId);
    // 0x3C once checked: puts the skill on the hand (left non-zero).
    void (*changeSkill)(Unit* player, int left, std::int32_t skillId, std::uint32_t ownerId);
    void (*applyPassiveStates)(Unit* player);
    // 0x4C once checked: ends the player's item targeting (item: one it holds, or none).
    void (*finishItemUse)(SGAMEDATA* game, Unit* player, Unit* item);
    // A skill's do step run once, as a completed cast runs it (the golem of a loaded save); the
    // do function's result.
    std::int32_t (*doSkill)(SGAMEDATA* game, Unit* player, std::int32_t skillId, std::int32_t level);
};
void PlrMsgSetSkillHooks(const PlrMsgSkillHooks* hooks);
const PlrMsgSkillHooks& PlrMsgGetSkillHooks();

// The monster code's part of a talk: an interaction (0x13) with an NPC that takes talk starts
// it, 0x2F and 0x30 (once the NPC is checked) start its services and end it.
struct PlrMsgNpcHooks
{
    int (*startTalk)(SGAMEDATA* game, Unit* player, Unit* npc);
    void (*init)(SGAMEDATA* game, Unit* player, Unit* npc);
    void (*endTalk)(SGAMEDATA* game, Unit* player, Unit* npc);
    // 0x46 and 0x47 once checked: the hireling's AI command (12 on a unit, 13 to a point).
    void (*hirelingOrder)(SGAMEDATA* game, Unit* player, Unit* hireling, std::int32_t command, std::uint32_t first,
                          std::uint32_t second);
    // 0x13 on a townsman, whatever the distance: he stops where he is for the talk.
    void (*stopForTalk)(SGAMEDATA* game, Unit* npc);
};
void PlrMsgSetNpcHooks(const PlrMsgNpcHooks* hooks);
const PlrMsgNpcHooks& PlrMsgGetNpcHooks();
