#pragma once

// `mxtool play` verbs of unit states and the weather.
void AppRegisterStatePlayVerbs();
