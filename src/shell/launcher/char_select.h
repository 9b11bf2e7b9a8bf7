// The character selection screen: the rules it is made of, kept apart from the controls so
// that they can be checked on their own, and a view of its state for tests.
#pragma once

#include <cstdint>

// The layered figure an entry is drawn with.
struct CharSelLook
{
    int charClass;
    int mode;
};
CharSelLook CharSelLookFor(int classId, std::uint32_t status, bool expansionInstalled);

inline int CharSelProgress(std::uint32_t status) { return static_cast<int>((status >> 8) & 31); }
// Whether the difficulty pop-up opens, and whether its third button is enabled.
bool CharSelOffersDifficulty(std::uint32_t status);
bool CharSelOffersThirdDifficulty(std::uint32_t status);
// The expansion layout's scroll maximum for that many entries.
int CharSelScrollMaximum(int count);

struct CharSelWindow
{
    int selected;
    int firstVisible;
    int count;
    int slotCount;
};
// The keys' moves; the expansion's returns the scroll bar's step (-1, 0 or 1).
void CharSelKeyClassicMove(CharSelWindow* w, int key);
int CharSelKeyExpansionMove(CharSelWindow* w, int key);

// What the screen holds now.
CharSelWindow CharSelGetWindow();
int CharSelCreateIndex();
const char* CharSelEntryName(int index);
bool CharSelEntryHasFigure(int index);
// A click on slot k at the tick (a left mouse-down).
void CharSelClickSlot(int slot, std::uint32_t tick);
void CharSelPlaySelected();

// The character rows as drawn, for `mxtool play chars` (the create and more entries left out).
struct CharSelRow
{
    const char* name;
    int classId;
    int level;
    std::uint32_t status;
};
int CharSelRowCount();
bool CharSelGetRow(int index, CharSelRow* out);
