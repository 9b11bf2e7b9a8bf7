// The in-game UI in the program: the client's UI entry points and the play tool's verbs and
// notes of the panels, the globes, the belt and the key bindings.
#pragma once

void AppInstallGameUi();
void AppRegisterGameUiVerbs(); // before a script is read
