// Installs the quests into the server's hooks, commands and test commands; once, after the
// monsters' and the skills' installs (it wraps the content hooks they set).
#pragma once

void QuestsInstall();
// Takes the hooks back out (tests that run games with and without the quests).
void QuestsUninstall();
