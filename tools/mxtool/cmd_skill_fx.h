// mxtool skill fx: what the client's skill code does for one skill, frame by frame.
#pragma once

// argv[1] is "fx"; the exit status.
int SkillFxRun(int argc, char** argv);
