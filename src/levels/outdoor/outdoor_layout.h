// The act layout: the levels of an act that lie side by side get their tile rectangles,
// each attached to a level already placed on a side drawn from a copy of the act's seed,
// backing off to other sides when it would overlap another. Levels that touch see each
// other and outdoor levels get the level links their outlines are built from.
#pragma once

#include <cstdint>

#include "levels/drlg/drlg_types.h"

inline constexpr int LAYOUT_MAX_ROWS = 15;
// Placements tried for one table before the act is refused: a table whose level sizes admit
// no arrangement would otherwise search for ever.
inline constexpr int LAYOUT_MAX_TRIES = 20000;

struct LayoutState
{
    DrlgAct* act;
    Seed seed;
    DrlgRect rect[LAYOUT_MAX_ROWS];
    std::int32_t side[LAYOUT_MAX_ROWS];
    std::int32_t firstSide[LAYOUT_MAX_ROWS];
    std::int32_t variant[LAYOUT_MAX_ROWS];
    std::int32_t firstVariant[LAYOUT_MAX_ROWS];
    std::int32_t row;
    std::int32_t levelId;
    std::uint32_t level104Flag; // noted by the right-side placement of level 104
};

struct LayoutRow
{
    int (*place)(LayoutState* state, const LayoutRow* rows);
    std::int32_t levelId;
    std::int32_t parent; // row index, -1 none
    std::int32_t second; // row index, -1 none
};

using LayoutFitFn = int (*)(const LayoutState* state, const LayoutRow* rows, std::int32_t k);
using LayoutAfterFn = void (*)(const LayoutState* state, const LayoutRow* rows, DrlgLevel* level, std::int32_t k);

// False refuses the act (the reason is on it).
bool OutdoorsLayoutAct(DrlgAct* act, int actIndex);
bool LayoutRunTable(DrlgAct* act, const LayoutRow* rows, LayoutFitFn fit, LayoutAfterFn after);
void LayoutLinkTouching(DrlgAct* act, std::int32_t first, std::int32_t last);
void LayoutAddLevelLinks(DrlgAct* act, std::int32_t first, std::int32_t last);

// Act index 2: the town, three jungle levels on a random walk above it with their block
// grids, and the city levels stacked above the northernmost. Each retry loop is bounded
// (JUNGLE_MAX_TRIES) and refuses the act with its reason.
inline constexpr int JUNGLE_MAX_TRIES = 1000;
bool OutdoorsLayoutJungle(DrlgAct* act);

// The act-0 town table: whether level 1 may attach with its variant and side to level 2's.
bool LayoutAct0TownAllowed(std::int32_t parentVariant, std::int32_t parentSide, std::int32_t variant,
                           std::int32_t side);
