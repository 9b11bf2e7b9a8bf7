// The part of the shell's launch settings the client reads, and the online-service interface
// it calls: a record of the client's own until the client reads the shell's `LaunchSettings`
// (a type of its own name, so the two never meet as one type in a program that links both).
#pragma once

#include <cstdint>

// The online-service client's interface (the COMINT word), by the slots the client calls.
struct VgClientInterface
{
    // Slot 13: the hosted game is listed again.
    void (*listGame)(const char* gameName, const char* string581, const char* string605, std::uint32_t flags);
    std::uint32_t (*clientVersion)(); // slot 23
    void (*unlistGame)();             // slot 36: full, or no longer hosted
    void (*gameLeft)();               // slot 49
};

struct ClientLaunchSettings
{
    std::uint32_t ExpansionInstalled = 0;
    std::uint8_t WINDOW = 0, ASPECT = 0;
    std::uint8_t FX3D = 0; // the "3dfx" renderer flag
    std::uint8_t OPENGL = 0, RAVE = 0, D3D = 0;
    std::uint32_t GAMMA = 0;
    std::uint8_t VSYNC = 0;
    std::uint32_t GAMETYPE = 0;
    std::uint16_t JOINID = 0;
    char GAMENAME[24] = {};
    char SERVERIP[24] = {};
    char VOSSGARDNETIP[24] = {};
    char MCPIP[24] = {};
    std::uint8_t RANGER = 0, WARDEN = 0, ELEMENTALIST = 0, GRAVECALLER = 0, BERSERKER = 0;
    std::uint8_t StartClassFlag5 = 0, StartClassFlag6 = 0;
    char NAME[24] = {};
    char REALM[24] = {};
    std::uint8_t CTEMP = 0;
    std::uint16_t StartStatusWord = 0;
    std::uint32_t ACT = 0;
    std::uint8_t NOCOMPRESS = 0;
    std::uint16_t ARENA = 0;
    std::uint32_t StartGameFlags = 0;
    std::uint8_t StartGameByte525 = 0;
    std::uint8_t StartGameBytes526[2] = {};
    std::uint8_t StartGameByte528 = 0;
    std::uint8_t TXT = 0, LOG = 0, NOSAVE = 0;
    std::uint32_t SEED = 0;
    VgClientInterface* COMINT = nullptr;
    std::uint32_t StartValue553 = 0;
    char StartString581[24] = {};
    char StartString605[24] = {};
};
