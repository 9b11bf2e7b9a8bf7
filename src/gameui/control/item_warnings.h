// The item warnings at the right edge: a figure whose parts show worn and broken equipment,
// and icons for running-out thrown weapons and ammunition or ammunition that does not fit.
#pragma once

#include <cstdint>
#include <vector>

// What the warnings read of an item.
struct WarningItem
{
    bool present = false;
    bool hasDurability = false, stackable = false;
    bool magicOrBetter = false;
    bool type51 = false;         // item type 51
    std::int32_t quiverType = 0; // not 0: a weapon that shoots
    std::int32_t shootsType = 0; // the ammunition it shoots, 0 for none
    std::int32_t ownType = 0;    // the item's own type, matched against the other hand's shootsType
    std::int32_t qntWarning = 0; // the quantity-warning kind
    std::int64_t durability = 0, maxDurability = 0; // stats 72, 73
    std::int64_t quantity = 0;                      // stat 70
    std::uint32_t code = 0;
};

// The body locations the figure shows, in its order.
inline constexpr int WARNING_LOCATIONS = 7;
inline constexpr int kWarningLocations[WARNING_LOCATIONS] = {1, 3, 8, 9, 10, 4, 5};

// The figure's frames to draw for the items at those locations; empty when nothing is worn out.
std::vector<std::uint32_t> ItemWarningsFigureFrames(const WarningItem items[WARNING_LOCATIONS]);
// The icon frames of the right (location 4) and left (5) hands against the inventory's page 0.
std::vector<std::uint32_t> ItemWarningsQuantityFrames(const WarningItem& right, const WarningItem& left,
                                                      const std::vector<WarningItem>& pageZero);

// The items come from the client's inventory: the equipped item of a body location and the
// items of page 0. Without a source nothing is drawn.
struct WarningItemSource
{
    bool (*equipped)(int bodyLocation, WarningItem* out);
    void (*pageZero)(std::vector<WarningItem>* out);
    bool (*hostilePlayer)(); // some roster player is hostile
};
void ItemWarningsSetSource(const WarningItemSource& source);
// The client's copy of the player's items as a source: what ItemWarningsInstall sets.
WarningItemSource ItemWarningsClientSource();

void ItemWarningsInit();
void ItemWarningsFree();
void DrawDurabilityWarning();
void DrawQuantityWarnings();
void ItemWarningsInstall();
