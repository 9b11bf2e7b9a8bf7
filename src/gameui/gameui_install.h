// Fills the client's table of UI entry points with this library's.
#pragma once

void GameUiInstall();
