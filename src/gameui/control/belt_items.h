// The belt's items as the client's copy holds them: what each box shows, and the clicks and
// keys that take, put, swap and use them. Each request marks its item blocked until the
// server's answer about that item arrives, so a second click sends nothing.
#pragma once

#include <cstdint>

// Fills the control panel's belt source and the belt's click and use entries.
void BeltItemsInstall();

// A left click on belt box `box`.
void BeltClickBox(int box);
// Uses the item of belt slot `slot`, on the hireling when asked (expansion games only).
void BeltUseItem(int slot, bool onHireling);

// What the last uses asked for beyond the server: the item whose text was read instead of
// used (0 none), and how many use sounds played.
struct BeltItemsNotes
{
    std::uint32_t readItem = 0;
    std::uint32_t useSounds = 0;
    std::uint32_t dropSounds = 0;
};
const BeltItemsNotes& BeltItemsGetNotes();
void BeltItemsResetNotes();
