// Host paths given to our tools and tests, as the Windows-style paths the
// game's file calls take: a marker for the root folder, then the path with backslashes.
#pragma once

#include <string>

// Empty when the path cannot be written so.
std::string ZoqWinPath(const std::string& hostPath);
