// Timed item events (replenishing durability and quantity, counting timed stat lists down)
// and the callback through which a player's stat changes reach item events, derived life,
// mana and stamina, skills, states and owned skills.
#pragma once

#include <cstdint>

struct SGAMEDATA;
struct Unit;

// Event types of the item class that do something; every other type is skipped.
inline constexpr std::uint32_t ITEM_EVENT_REPLENISH = 3;
inline constexpr std::uint32_t ITEM_EVENT_IDLE = 4;
inline constexpr std::uint32_t ITEM_EVENT_COUNT_DOWN = 12;
// The unit-event id under which a stat's item events are kept.
inline constexpr std::uint32_t ITEM_STAT_EVENT_ID = 2;
// Replenishing never runs more often than this many frames.
inline constexpr std::uint32_t ITEM_REPLENISH_MIN_FRAMES = 125;

// Installs the item class's handler of the timed events.
void ItemModeInstallEvents();
// 1 when the type has a handler (run), 0 when it has none (skipped, logged).
int ItemModeRunEvent(SGAMEDATA* game, Unit* item, std::uint32_t eventType);
// One step of stat towards maximum at the rate in rateStat: 0 without a rate; 1 otherwise
// (also when the stat is full, which ends the replenishing).
int ItemModeReplenishStat(SGAMEDATA* game, Unit* item, std::int32_t rateStat, std::int32_t stat,
                          std::int32_t maximum);

// What a stat's item event runs: the event entry and the stat key it was registered with.
using ItemStatEventFn = std::int32_t (*)(SGAMEDATA* game, std::uint8_t kind, Unit* holder, Unit* other,
                                         std::int32_t value, std::uint32_t entry, std::uint32_t key);
void ItemModeSetStatEventHook(ItemStatEventFn fn);
// What stat changes ask of the skill code: passive states, item auras, state lists, pet limits.
struct ItemSkillHooks
{
    void (*applyPassiveStates)(Unit* unit);
    void (*startItemAura)(SGAMEDATA* game, Unit* unit, std::uint32_t itemId, std::int32_t skill,
                          std::int32_t level);
    void (*stopItemAura)(SGAMEDATA* game, Unit* unit, std::uint32_t itemId, std::int32_t skill);
    bool (*removeStateStats)(Unit* unit, std::int32_t state, int includeItself);
    void (*updatePetLimit)(SGAMEDATA* game, Unit* unit, std::int32_t skill);
};
void ItemModeSetSkillHooks(const ItemSkillHooks* hooks);
void ItemModeOnPlayerStatChanged(SGAMEDATA* game, Unit* unit, Unit* listOwner, std::uint32_t key,
                                 std::int32_t oldValue, std::int32_t newValue);
// The same in the stat list's callback form; the argument is the game.
void ItemModeStatChangeCallback(void* argument, Unit* owner, Unit* source, std::uint32_t key,
                                std::int32_t oldValue, std::int32_t newValue);

// Tells the owner's client of an item's changed stat (durability, quantity).
void ItemModeSendItemStat(SGAMEDATA* game, Unit* owner, Unit* item, std::int32_t stat);
