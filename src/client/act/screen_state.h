// The screen the client runs at and the cache budget a game's drawing is made with: state
// that the session above sets and the drawing reads.
#pragma once

#include <cstdint>

struct ClientScreen
{
    int screenWidth = 640, screenHeight = 480, viewWidth = 640, viewHeight = 440, viewWidthCopy = 640;
    int highResolution = 0;
    int mode = 0;
    int switches = 0; // resizes actually made
};
const ClientScreen& ClientGetScreen();
// The record the resolution switch writes.
ClientScreen& ClientScreenForSwitch();
void ClientResetScreen();

struct ClientMemoryBudget
{
    bool enough = false;
    std::uint64_t usable = 0, soundReserve = 0, tileCache = 0, spriteCache = 0;
};
void ClientSetAppliedCacheBudget(const ClientMemoryBudget& budget);
// The budget the caches of a game are made with: the last one applied, or this machine's
// (from the source the session installs) when none was.
ClientMemoryBudget ClientGetCacheBudget();
void ClientSetMachineBudgetSource(ClientMemoryBudget (*source)());
