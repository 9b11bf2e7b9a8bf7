// The one summon of a kind an owner keeps (a replace kills or removes the one before). Kept
// per game by the owner's type and id, so no unit record grows a word for it.
#pragma once

#include <cstdint>

struct SGAMEDATA;
struct Unit;

inline constexpr std::uint32_t SUNIT_NO_SUMMON = 0xFFFFFFFFu;

// The summon's unit id, SUNIT_NO_SUMMON for none.
std::uint32_t SUnitGetSingleSummonId(SGAMEDATA* game, const Unit* owner);
// SUNIT_NO_SUMMON forgets the owner's entry.
void SUnitSetSingleSummonId(SGAMEDATA* game, const Unit* owner, std::uint32_t id);
// Drops every entry of the game (at its end).
void SUnitForgetSingleSummons(SGAMEDATA* game);
