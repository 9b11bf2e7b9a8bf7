// Game commands a client sends during play: the command table, the dispatcher that checks
// whether the player may act, and the target checks the handlers share. Every handler first
// checks the exact size (the transport's length table), then what the command names. A
// refused command does nothing; the status is for tests and the callers' logs only.
#pragma once

#include <array>
#include <cstdint>
#include "proto/client_commands.h"

struct SGAMEDATA;
struct Unit;

inline constexpr int CCMD_DONE = 0;
inline constexpr int CCMD_NOT_FOUND = 1;
inline constexpr int CCMD_OUT_OF_RANGE = 2;
inline constexpr int CCMD_REFUSED = 3;

inline constexpr std::int32_t CCMD_TARGET_RANGE = 50; // subtiles on each axis
inline constexpr std::int32_t CCMD_ITEM_RANGE = 10;
inline constexpr std::uint32_t CCMD_RESYNC_FRAMES = 26; // a refused move resends the position after this
// More commands than this in one frame are refused: a real client sends a few.
inline constexpr std::uint32_t CCMD_MAX_PER_FRAME = 32;

using PlrMsgHandler = int (*)(SGAMEDATA* game, Unit* player, const std::uint8_t* packet, int size);
struct PlrMsgCommandRow
{
    PlrMsgHandler handler;
};
extern const std::array<PlrMsgCommandRow, CCMD_COUNT> PlrMsgCommandTable;

int PlrMsgRunCommand(SGAMEDATA* game, Unit* player, const std::uint8_t* packet, int size);
// The fixed length of a command id in the transport's table; 0 for variable or unknown ids.
int PlrMsgCommandLength(std::uint8_t id);

int PlrMsgReadUnitTarget(SGAMEDATA* game, Unit* player, const std::uint8_t* packet, int size, Unit** out);
int PlrMsgReadPositionTarget(SGAMEDATA* game, Unit* player, const std::uint8_t* packet, int size, std::int32_t* x,
                             std::int32_t* y);
int PlrMsgInteractWithUnit(Unit* player, std::uint32_t type, std::uint32_t id, int flag, SGAMEDATA* game);
// Moves a player to a level of another act (level 0: its act's town); 1 when it moved. Within
// the act the skill code's portal pair takes it, not built yet: 0.
int PlrMsgTravelToLevel(SGAMEDATA* game, Unit* player, std::int32_t levelId, std::uint32_t arrival);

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
};
void PlrMsgSetSkillHooks(const PlrMsgSkillHooks* hooks);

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
};
void PlrMsgSetNpcHooks(const PlrMsgNpcHooks* hooks);
const PlrMsgNpcHooks& PlrMsgGetNpcHooks();
// The NPC a command names: a monster whose class takes talk, in the player's act and, with
// withDistance, within the command range. Null with the status in *status.
Unit* PlrMsgCheckNpc(SGAMEDATA* game, Unit* player, std::uint32_t npcId, int withDistance, int* status);
const PlrMsgSkillHooks& PlrMsgGetSkillHooks();

// Installs the player event handlers and the interaction retry; the host messages call
// the dispatcher directly.
void PlrMsgInstallCommands();
