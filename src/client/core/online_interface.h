// The online-service client's interface (the launch settings' COMINT word), by the slots the
// client calls; the front end stores it in the shell's record as an untyped pointer.
#pragma once

#include <cstdint>

struct VgClientInterface
{
    // Slot 13: the hosted game is listed again.
    void (*listGame)(const char* gameName, const char* string581, const char* string605, std::uint32_t flags);
    std::uint32_t (*clientVersion)(); // slot 23
    void (*unlistGame)();             // slot 36: full, or no longer hosted
    void (*gameLeft)();               // slot 49
};
