// Runs a Python 3 script and hands back what it printed, for tests that check
// our results against Python's own codecs and integers.
#pragma once

#include <string>

// The script's standard output; empty with ok false when python3 failed.
std::string RunPython(const std::string& script, bool* ok);
