// The SRP group the client and our test service share. The wire fixes the
// modulus at 32 bytes, which is weak by today's measure; nothing here can make
// it stronger without both ends changing.
#pragma once

#include <cstdint>

inline constexpr std::uint32_t SRP_GENERATOR_SIZE = 1;
inline constexpr std::uint32_t SRP_MODULUS_SIZE = 32;

// The generator byte first, the modulus right behind it, least significant byte first.
extern const std::uint8_t kSrpGroup[SRP_GENERATOR_SIZE + SRP_MODULUS_SIZE];

inline const std::uint8_t* SrpGroupGenerator() { return kSrpGroup; }
inline const std::uint8_t* SrpGroupModulus() { return kSrpGroup + SRP_GENERATOR_SIZE; }
