// The item-use table: what a usable item does, by the use kind of its items row (or of
// its books row for tomes and scrolls). Identification and the potions are here; the kinds
// that need the skills of the server (portals, cures, panels, permanent stats, timed states,
// casts) are the skill code's rows, stand-ins answering "not used" until it installs them.
#pragma once

#include <cstdint>

struct SGAMEDATA;
struct Unit;

enum ItemUseKind : std::int32_t
{
    ITEMUSE_IDENTIFY = 1,
    ITEMUSE_TOWN_PORTAL = 2,
    ITEMUSE_POTION = 3,
    ITEMUSE_PLAIN_POTION = 4,
    ITEMUSE_PERCENT_POTION = 5,
    ITEMUSE_CURE_STATES = 6,
    ITEMUSE_OPEN_PANEL = 7,
    ITEMUSE_ADD_STAT = 8,
    ITEMUSE_TIMED_STATE = 9,
    ITEMUSE_CAST_ON_TARGET = 10,
    ITEMUSE_CAST_AT_POINT = 11,
    ITEMUSE_KIND_COUNT = 12,
};

struct StatList;
using ItemUseFn = int (*)(SGAMEDATA* game, Unit* unit, Unit* item, Unit* target, std::int32_t x, std::int32_t y,
                          std::int32_t skillId);
struct ItemUseSkillHooks
{
    // Rows 2 and 6-11 (the others are ignored); null: the stand-in.
    ItemUseFn rows[ITEMUSE_KIND_COUNT];
    // The unit's timed list of a state, made when missing, expiring at that frame (its end
    // event queued); null when the state cannot be carried. Without it timed potions fail.
    StatList* (*timedStateList)(SGAMEDATA* game, Unit* unit, std::int32_t state, std::uint32_t expiry);
};
void ItemUseSetSkillHooks(const ItemUseSkillHooks* hooks);

// Non-zero when the table carried out the use for the unit. An identify item is first
// armed (marked in use) and answers 0; used again on a target item it identifies it.
int SkillItemUseItem(SGAMEDATA* game, Unit* unit, Unit* item, Unit* target, std::int32_t x, std::int32_t y);
// The use kind and the skill id handed to the use function (-1 when none).
std::int32_t SkillItemGetUseKind(Unit* item, std::int32_t* skillId);
