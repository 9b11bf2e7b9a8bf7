// The multiplayer module: the online lobby between character selection and a game. It shows the
// waiting room (the service's news) or the chat (text box, input line, buttons), takes the
// service's queued messages each frame and returns the next module state: 0 exit, 1 start the
// client, 4 back to the launcher.
#pragma once

#include <cstdint>

#include "shell/module_loop.h"

ModuleTableRow LobbyModuleRow();
std::uint32_t LobbyRun(LaunchSettings* settings);

// Installs the lobby's verbs of `mxtool play` (chat, lobby).
void LobbyInstallPlayVerbs();

// The road in before the launcher's online screens lead here: with no online client in the
// settings, the module logs on itself from the settings' service address, account, password,
// realm and character. False, with a line on the error output, when any step fails.
bool LobbyLogonFromSettings(LaunchSettings* settings);

// The chat mode's controls and one frame's work without the module's loop, for measures: the
// UI library must be running. The chat box's lines are what a flood leaves in memory.
struct VgClientInterface;
void LobbyOpenChatOnly(LaunchSettings* settings, VgClientInterface* vg);
void LobbyFrameOnce();
int LobbyChatBoxLines();
void LobbyCloseChatOnly();
