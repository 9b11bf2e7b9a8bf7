// The cube's notice: a short animation over the screen's middle when a quest item the cube makes
// lands in the cube (once per quest for the two quest pieces, at once for anything else). The
// cube's items are hidden until the animation's frame 14; after frame 29 it ends and its art goes.
#pragma once

#include <cstdint>

inline constexpr std::uint32_t CUBE_NOTICE_FRAMES = 30;
inline constexpr std::uint32_t CUBE_NOTICE_REVEAL_FRAME = 14;
inline constexpr std::uint32_t CUBE_NOTICE_STEP_MS = 70;

// An item of that code (four characters, blank-padded, as the items table keeps it) landed in
// the cube.
void InvShowMysticNotice(std::uint32_t code);
void InvFreeMysticNotice();
bool CubeNoticeShowing();
std::uint32_t CubeNoticeFrame();
// While the animation has not reached its reveal frame the cube's items are not drawn.
bool CubeNoticeHidesItems();
// One frame of the cube's draw step: advances the animation by the clock and draws its frame.
void CubeNoticeDraw();
void CubeNoticeInstall();
