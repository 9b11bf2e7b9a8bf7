// The play verbs of a fight in the field (`fight`, `pickup`).
#pragma once

void AppRegisterFightPlayVerbs();
