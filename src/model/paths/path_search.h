// The grid searches of the path types that must find their way around obstacles: an
// iterative-deepening search and a best-first search with a small node pool. Both cost a
// straight step 2 and a diagonal 3, test subtiles with the request's pattern and block mask,
// and write the turning points of what they find.
#pragma once

#include <cstdint>

struct PathRequest;

inline constexpr std::int32_t PATH_IDA_NODES = 900;
inline constexpr std::int32_t PATH_IDA_EXPANSIONS = 10000;
inline constexpr std::int32_t PATH_IDA_GRID_CELLS = 50000;
inline constexpr std::int32_t PATH_ASTAR_NODES = 200;
inline constexpr std::int32_t PATH_ASTAR_STACK = 200;

std::int32_t PathSearchIDAStar(PathRequest* request);
std::int32_t PathSearchAStar(PathRequest* request);

// Expansions counted by the last deepening search of this thread, over all its passes.
std::int32_t PathSearchLastExpansions();
