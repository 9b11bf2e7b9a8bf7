// The stash (panel 25) and the item cube (panel 26) on the left beside the inventory: they open
// when the server says so, their grids take clicks like the inventory's, and closing tells the
// server once per closing (the stash's action 18, the cube's action 23). A cube opened from the
// stash gives the stash back when it closes.
#pragma once

#include <cstdint>

#include "base/window_message.h"

struct CelFile;

inline constexpr std::uint16_t TRADE_ACTION_STASH_CLOSED = 18;
inline constexpr std::uint16_t TRADE_ACTION_CUBE_CLOSED = 23;
inline constexpr std::uint16_t TRADE_ACTION_TRANSMUTE = 24;
inline constexpr std::uint32_t STASH_OBJECT_CLASS = 267;

// The trade prompts call these on the server's messages.
void InvOpenStash();
void InvStashClosedByServer();
void InvOpenCube();
// Closes the cube: one action 23 however often, then the stash again when it came from there.
void InvCloseCube();
// A right-clicked cube while the stash is open remembers where it came from.
void InvNoteCubeFromStash();
bool InvCubeOpenedFromStash();
std::uint32_t InvStashObjectId();

// Buttons (hit tests at the screen's size and offsets).
bool StashIsOverClose(std::int32_t x, std::int32_t y);
bool StashIsOverWithdraw(std::int32_t x, std::int32_t y);
bool CubeIsOverClose(std::int32_t x, std::int32_t y);
bool CubeIsOverTransmute(std::int32_t x, std::int32_t y);

void StashOnLButtonDown(ZMsgParams* params);
void StashOnLButtonUp(ZMsgParams* params);
void StashOnCloseKey(ZMsgParams* params);
void CubeOnLButtonDown(ZMsgParams* params);
void CubeOnLButtonUp(ZMsgParams* params);
void CubeOnCloseKey(ZMsgParams* params);
// The right button over the stash or cube panels (the store's shared handler for these).
void InvOnRButtonDownShared(ZMsgParams* params);

// The four frames of a left panel's art (stash, cube, trade) in their places.
void InvDrawLeftPanel(CelFile* cel);
void StashCubeDraw(); // the left panel's art and buttons, beside the inventory's drawing
void StashCubeInstall();
