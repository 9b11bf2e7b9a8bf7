// What the ui commands share: the UI library opened headless over the archives beside the
// program, and the `ui run` command.
#pragma once

#include <string>

bool UiToolOpen(std::string* error);
void UiToolClose();
int UiRunCommand(int argc, char** argv);
