// The split between the world on screen and the subtiles under it: the view offsets kept
// from the player's screen position, a click's screen point as a subtile, the hovered unit
// and the target a skill click resolves to.
#pragma once

#include <cstdint>

struct CUnit;
struct CSkill;

// Recomputed before each world draw (and before a click is read) from the player's position.
void SelectUpdateViewOffset();
std::int32_t SelectGetViewOffsetX();
std::int32_t SelectGetViewOffsetY();
std::int32_t SelectGetViewOffsetXRaw();
std::int32_t SelectGetViewOffsetYRaw();
void SelectSetPanelShift(std::int32_t shift);
void SelectSetPerspective(bool on);
// The screen size the view is laid out on (the renderer's; 800 x 600 without one).
void SelectGetScreenSize(int* width, int* height);
void SelectSetScreenSizeOverride(int width, int height); // 0 x 0: the renderer's

void SelectScreenToSubtile(std::int32_t* x, std::int32_t* y);

CUnit* SelectGetHoverUnit();
void SelectSetHoverUnit(CUnit* unit);
void SelectClearHoverUnit();
void SelectUnlockHover();

CUnit* SelectResolveSkillTarget(CSkill* skill, CUnit* target, std::int32_t* x, std::int32_t* y,
                                std::uint32_t flags, int searchInFront);
