// mxtool monster populate: the population of one level, as players walking in would see it.
#pragma once

int MxMonsterPopulate(int argc, char** argv);
