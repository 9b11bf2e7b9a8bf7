// The screen shake: an amplitude that rises, holds and falls over ms, and the offset it gives
// the view each drawn frame. Missiles and skills start it; the view applies it.
#pragma once

#include <cstdint>

// A rise, a hold and a fall in ms; a hold of 0 starts nothing.
void ViewStartShake(std::int32_t amplitude, std::uint32_t rise, std::uint32_t hold, std::uint32_t fall);
void ViewApplyShake(std::int32_t* x, std::int32_t* y);
bool ViewGetShakeOffset(std::int32_t* x, std::int32_t* y);
void ViewStopShake();
// The amplitude the shake has at e ms after its start (0 once it is over).
std::int32_t ViewShakeAmplitudeAt(std::uint32_t elapsed);
// The view's own small random numbers (the shake, the stars, the clouds): a step of a 32-bit
// seed, its low 16 bits; and one below n (0 when n < 1).
std::uint32_t ViewRandom(std::uint32_t* seed);
std::uint32_t ViewRandomBelow(std::uint32_t* seed, std::int32_t n);
