// The client sound library's context record, filled with what the client knows. Part of the
// program's composition root.
#pragma once

void AppInstallGameSound();
// mxtool play's verbs that report the sound state; registered before a script is read.
void AppRegisterGameSoundVerbs();
