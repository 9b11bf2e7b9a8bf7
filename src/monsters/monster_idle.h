// Monsters of idle rooms: what is kept of them (modifiers, name, type flags, superunique
// row, level) and how they come back (uniques, minions and plain ones each their own way).
#pragma once

struct InactiveMonsterHooks;

const InactiveMonsterHooks* MonstersGetIdleHooks();
