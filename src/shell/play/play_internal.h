// The driver's own state, shared by the driver and its built-in verbs.
#pragma once

#include <chrono>
#include <string>
#include <vector>

#include "shell/play/play.h"

struct PlayState
{
    bool active = false;
    std::vector<PlayStep> steps;
    std::size_t next = 0; // the step that runs at the next pump
    PlayServices services;
    std::string shotFolder;
    std::string screen;                      // the last screen that named itself
    std::vector<std::string> texts;          // drawn since the last pump
    std::vector<std::string> lastFrameTexts; // drawn between the two pumps before
    bool endAsked = false;
    std::uint32_t framesSinceEnd = 0;
    void (*output)(const char* text) = nullptr;
    std::uint32_t wallPaceMs = 0;
    std::chrono::steady_clock::time_point lastPump{};
};
PlayState& PlayGetState();

void PlayRegisterBuiltinVerbs();
// "play: line N: TEXT: reason"
std::string PlayFailure(const PlayStep& step, const std::string& reason);
