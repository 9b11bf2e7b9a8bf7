// The name labels of the items on the ground while the item-label key is held: one boxed label
// above each item near the player, pushed apart so none covers another, the one under the
// cursor highlighted and made the hovered unit so that a click picks its item up.
#pragma once

#include <cstdint>

#include "gameui/items/item_label.h"
#include "lang/unicode_text.h"

struct CUnit;

inline constexpr int GROUND_LABELS_MAX = 32;
inline constexpr int GROUND_LABEL_TEXT = 128;

struct GroundLabel
{
    std::int32_t left = 0, top = 0, right = 0, bottom = 0;
    CUnit* item = nullptr;
    UChar text[GROUND_LABEL_TEXT] = {};
    int boxColour = 0, boxMode = 0, textColour = 0;
};

// An item that may get a label: its screen point (already 16 pixels above its feet) and what
// its label says.
struct GroundLabelCandidate
{
    CUnit* item = nullptr;
    std::int32_t x = 0, y = 0;
    ItemLabelInput label{};
};

// How wide and high a text is drawn; the current font's measure by default.
using GroundLabelMeasure = void (*)(const UChar* text, int* width, int* height);
void GroundLabelsSetMeasure(GroundLabelMeasure measure);

// Keeps a box on the screen between minX and maxX; true when it then overlaps no placed label,
// else it is moved away from the first it overlaps (attempts 0-6 vertically, 7-11
// horizontally) and false.
bool ShowItemsNudgeLabel(std::int32_t* left, std::int32_t* top, std::int32_t* right, std::int32_t* bottom,
                         int attempt, std::int32_t maxX, std::int32_t minX);
// Lays this frame's labels out from the candidates, in order, at most 32, for a view split and
// the cursor; the item under the cursor becomes the hovered unit, and without one the hovered
// unit is cleared. highlight is the palette index of a highlighted box.
int GroundLabelsLayout(const GroundLabelCandidate* candidates, int count, std::uint32_t split,
                       std::int32_t cursorX, std::int32_t cursorY, int highlight);
const GroundLabel* GroundLabelsGet(int* count);
// The draw step of the item-label panel: the floor items of the near rooms, laid out and drawn.
void ShowItemsDraw();
