// The portraits along the top left: party members, the hireling and the other pets with their
// life. The hireling's portrait takes the mouse: a tool tip, an item handed over with a click,
// its inventory on a right-click held 700 ms. A key steps the strip through three modes.
#pragma once

#include <cstdint>

#include "base/window_message.h"
#include "lang/unicode_text.h"

inline constexpr std::uint32_t HIRELING_HOVER_MS = 700;

enum PortraitMode : std::uint32_t
{
    PORTRAITS_ALL = 0,
    PORTRAITS_PETS = 1,
    PORTRAITS_HIDDEN = 2,
};

void HireablesInit();
void HireablesShutdown();
void HireablesCyclePortraits();
void HireablesResetPopup();
void HireablesUpdatePanel();
void HireablesDrawPortraits();
std::uint32_t HireablesGetMode();
bool HireablesArePortraitsShown();
bool HireablesIsOverHirelingIcon(int x, int y);
void HireablesOnMouseMove(ZMsgParams* params);
void HireablesOnMouseDown(ZMsgParams* params);
void HireablesOnRightButtonDown(ZMsgParams* params);
void HireablesOnHirelingKey(ZMsgParams* params);

// A life bar: its filled width of 46 and its colour (0 green, 1 yellow, 2 red); no bar at 0.
struct LifeBar
{
    bool drawn;
    int width;
    int colour;
};
LifeBar HireablesLifeBar(std::int64_t lifePercent);

// Whether the hireling takes the cursor's item, and the voice event it answers with (0 none).
struct HirelingItemView
{
    std::uint32_t flags;   // item flags: 0x10 identified, 0x100 ethereal-like refusal
    std::int32_t itemType; // the item's own type
    bool typeIs[128];      // the item types it counts as (by its type's equivalences)
    bool twoHanded;
    bool meetsRequirements; // the hireling meets the item's requirements
};
struct HirelingGive
{
    bool accepted;
    int voice;
};
HirelingGive HireablesCheckItem(const HirelingItemView& item, std::uint32_t hirelingClass, bool hirelingKnown);

// The portraits' view of the client: the expansion flag, the cursor's item (false: none) and
// what an item hand-over sends.
struct HireablesSource
{
    bool (*cursorItem)(HirelingItemView* out);
    void (*send)(std::uint8_t id, std::uint16_t word);
    void (*voice)(std::uint32_t unitId, int event);
};
void HireablesSetSource(const HireablesSource& source);
// The client's cursor item, its message sender and its voices: what HireablesInstall sets.
HireablesSource HireablesClientSource();
// The portraits laid out by the last draw, left to right (pet type, 0 for a party member).
// Cuts text from its end until it is at most maxWidth pixels wide in the current font.
void HireablesCutToWidth(UChar* text, int maxWidth);

int HireablesPortraitCount();
std::int32_t HireablesPortraitPetType(int index);

void HireablesInstall();
