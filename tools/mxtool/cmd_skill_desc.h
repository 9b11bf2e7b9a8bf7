// The description seams of mxtool skill: `skill line`.
#pragma once

int MxSkillLine(int argc, char** argv);
