// A mode request of the current player: the client predicts the mode at once and sends the
// command only when the prediction started (a walk with nowhere to go sends nothing).
#pragma once

#include <cstdint>

struct CUnit;

// Commands as the client sends them: 1 walk to a point, 2 walk to a unit, 3 and 4 run,
// 5 to 18 the left and right skills at a point or on a unit, 19 interact.
inline constexpr std::uint32_t REQUEST_INTERACT = 19;

// For points a and b are x and y; for units the type and the id. 1 when the mode started.
int RequestUnitMode(std::uint32_t command, CUnit* unit, std::uint32_t a, std::uint32_t b);
// The command ids sent since the counters were reset (tests).
std::uint32_t ClientRequestsSent();
std::uint32_t ClientLastRequest();
void ClientResetRequestCounts();
