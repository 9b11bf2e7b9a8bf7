// The handlers of the server's game, world and unit messages: the game's life (flags, act,
// in game, leaving), the client's rooms, and its units' creation, removal, placement and
// modes. The dispatch has measured each message against its row before it comes here.
#pragma once

#include <cstdint>

struct CUnit;

void SCmdGameFlags(const std::uint8_t* m, int length);
void SCmdLoadAct(const std::uint8_t* m, int length);
void SCmdLoadComplete(const std::uint8_t* m, int length);
void SCmdUnloadGame(const std::uint8_t* m, int length);
void SCmdLeaveGameDone(const std::uint8_t* m, int length);
void SCmdAddRoom(const std::uint8_t* m, int length);
void SCmdRemoveRoom(const std::uint8_t* m, int length);
void SCmdAddTileUnit(const std::uint8_t* m, int length);
void SCmdRemoveUnit(const std::uint8_t* m, int length);
void SCmdPlayerAssigned(const std::uint8_t* m, int length);
void SCmdAddObject(const std::uint8_t* m, int length);
void SCmdAddPlayer(const std::uint8_t* m, int length);
void SCmdUnitSetPosition(const std::uint8_t* m, int length);
void SCmdUnitPositionList(const std::uint8_t* m, int length);
void SCmdUnitLife(const std::uint8_t* m, int length);
void SCmdUnitOverlay(const std::uint8_t* m, int length);
void SCmdEnvTime(const std::uint8_t* m, int length);
void SCmdReloadActGfx(const std::uint8_t* m, int length);
void SCmdAddMissile(const std::uint8_t* m, int length);

// Held: run at the unit's next update with the unit the message names.
void HeldUnitModeBytes(CUnit* unit, const std::uint8_t* m, int length);
void HeldUnitModeToXY(CUnit* unit, const std::uint8_t* m, int length);
void HeldUnitModeToUnit(CUnit* unit, const std::uint8_t* m, int length);
void HeldUnitModeToXYResync(CUnit* unit, const std::uint8_t* m, int length);
void HeldUnitModeToUnitResync(CUnit* unit, const std::uint8_t* m, int length);
void HeldMonsterModeToXY(CUnit* unit, const std::uint8_t* m, int length);
void HeldMonsterModeToUnit(CUnit* unit, const std::uint8_t* m, int length);
void HeldMonsterModeResync(CUnit* unit, const std::uint8_t* m, int length);
void HeldUnitModePath(CUnit* unit, const std::uint8_t* m, int length);
void HeldUnitCastOnUnit(CUnit* unit, const std::uint8_t* m, int length);
void HeldUnitCastAtXY(CUnit* unit, const std::uint8_t* m, int length);

// What the act's graphics reload asked for (the act index), -1 before any.
std::int32_t ClientLastCommonCofReload();

// A message the client ignores because it cannot apply it (an act missing, a unit without a
// room): counted, and logged once per id in a game.
std::uint32_t ClientIgnoredMessages();
void ClientResetIgnoredMessages();
