// `mxtool play`'s measure of what a frame costs: `framestats FRAMES` times the program between
// the pumps of FRAMES frames and prints the percentiles, with the process's memory.
#pragma once

void AppRegisterFrameStatsPlayVerbs();
