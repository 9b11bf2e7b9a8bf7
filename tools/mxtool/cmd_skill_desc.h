// The description seams of mxtool skill: `skill line`, `skill describe` and `skill figures`.
#pragma once

int MxSkillLine(int argc, char** argv);
int MxSkillDescribe(int argc, char** argv);
int MxSkillFigures(int argc, char** argv);
