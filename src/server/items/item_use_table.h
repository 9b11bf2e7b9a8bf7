// The item-use table: what a usable item does, by the use kind of its items row (or of
// its books row for tomes and scrolls). Identification and the instant potions are here;
// kinds that need the skills of the server (portals, timed states, casts, panels) are
// stand-ins that do nothing and answer "not used", so the item stays where it is.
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
    ITEMUSE_KIND_COUNT = 12,
};

// Non-zero when the table carried out the use for the unit. An identify item is first
// armed (marked in use) and answers 0; used again on a target item it identifies it.
int SkillItemUseItem(SGAMEDATA* game, Unit* unit, Unit* item, Unit* target, std::int32_t x, std::int32_t y);
// The use kind and the skill id handed to the use function (-1 when none).
std::int32_t SkillItemGetUseKind(Unit* item, std::int32_t* skillId);

// Stand-ins for code that is not built yet; each does nothing.
void ItemUsePlaceholderQueueSound(Unit* unit, std::uint32_t sound);
