// The verbs of `mxtool online`, one function each; argv[0] is the verb.
#pragma once

int MxOnlineGroup(int argc, char** argv);
