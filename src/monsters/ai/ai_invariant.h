// The rule every brain keeps: a living monster that no movement skill holds always has
// something queued that will run it again (a mode frame, a mode end or an AI event), unless
// its think left it dormant on purpose. A monster that breaks it stands frozen for good.
#pragma once

#include <cstdint>
#include <vector>

struct SGAMEDATA;
struct Unit;

// 1 when the monster breaks the rule.
int AiIsFrozenMonster(SGAMEDATA* game, Unit* unit);
// The monsters of the game that break it (0 when none); their ids go to frozenIds when given.
int AiCountFrozenMonsters(SGAMEDATA* game, std::vector<std::uint32_t>* frozenIds = nullptr);
