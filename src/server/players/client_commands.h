// Game commands a client sends during play: the command table, the dispatcher that checks
// whether the player may act, and the target checks the handlers share. Every handler first
// checks the exact size (the transport's length table), then what the command names. A
// refused command does nothing; the status is for tests and the callers' logs only.
#pragma once

#include <array>
#include <cstdint>
#include "proto/client_commands.h"
#include "server/command_hooks.h"
#include "server/command_results.h"

struct SGAMEDATA;
struct Unit;

inline constexpr std::uint32_t CCMD_RESYNC_FRAMES = 26; // a refused move resends the position after this
// More commands than this in one frame are refused: a real client sends a few.
inline constexpr std::uint32_t CCMD_MAX_PER_FRAME = 32;

using PlrMsgHandler = int (*)(SGAMEDATA* game, Unit* player, const std::uint8_t* packet, int size);
struct PlrMsgCommandRow
{
    PlrMsgHandler handler;
};
extern std::array<PlrMsgCommandRow, CCMD_COUNT> PlrMsgCommandTable;
// Libraries above the players' fill the rows of their own commands at the server's start.
void PlrMsgSetCommandRow(std::uint8_t id, PlrMsgHandler handler);

int PlrMsgRunCommand(SGAMEDATA* game, Unit* player, const std::uint8_t* packet, int size);

int PlrMsgReadUnitTarget(SGAMEDATA* game, Unit* player, const std::uint8_t* packet, int size, Unit** out);
int PlrMsgReadPositionTarget(SGAMEDATA* game, Unit* player, const std::uint8_t* packet, int size, std::int32_t* x,
                             std::int32_t* y);
int PlrMsgInteractWithUnit(Unit* player, std::uint32_t type, std::uint32_t id, int flag, SGAMEDATA* game);
// Moves a player to a level of another act (level 0: its act's town); 1 when it moved. Within
// the act it answers 0: the skill code's portal pair takes the player there.
int PlrMsgTravelToLevel(SGAMEDATA* game, Unit* player, std::int32_t levelId, std::uint32_t arrival);


// The NPC a command names: a monster whose class takes talk, in the player's act and, with
// withDistance, within the command range. Null with the status in *status.
Unit* PlrMsgCheckNpc(SGAMEDATA* game, Unit* player, std::uint32_t npcId, int withDistance, int* status);

// Installs the player event handlers and the interaction retry; the host messages call
// the dispatcher directly.
void PlrMsgInstallCommands();
