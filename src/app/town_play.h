// `mxtool play`'s verbs of the town's panels (touch, choose, store, waypoints).
#pragma once

void AppRegisterTownPlayVerbs();
