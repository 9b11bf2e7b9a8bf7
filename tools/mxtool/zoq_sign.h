// mxtool zoq sign and zoq verify.
#pragma once

int ZoqSign(int argc, char** argv);
int ZoqVerify(int argc, char** argv);
