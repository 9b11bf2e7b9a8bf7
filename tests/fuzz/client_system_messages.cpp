// Fuzz target: sequences of system messages as a hostile host sends them ({length, bytes}
// records), above all the character file's chunks. The image check refuses every file here,
// so nothing is written; the assembly must never read or write past what it holds.
#include <cstdint>
#include <cstring>
#include <string>

#include "client/core/client_env.h"
#include "client/core/dispatch.h"
#include "client/core/hosted_game.h"
#include "client/game/game_session.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    ClientServices services{};
    services.checkCharImage = [](const std::uint8_t*, std::uint32_t, const char*, std::string*) -> std::uint32_t
    { return 1; };
    ClientSetServices(services);
    std::strcpy(ClientPlayerName(), "Tester");
    SetGameType(GAME_JOIN_TCP);
    ClientResetCharFileReceive();
    std::size_t at = 0;
    while (at < size)
    {
        const std::size_t n = std::min<std::size_t>(data[at], size - at - 1);
        ++at;
        std::uint8_t packet[256] = {};
        std::memcpy(packet, data + at, n);
        if (n)
            packet[0] = static_cast<std::uint8_t>(0xAF + packet[0] % 6);
        HandleSystemMessage(packet, static_cast<int>(n));
        at += n;
    }
    ClientResetCharFileReceive();
    ClientSetServices({});
    return 0;
}
