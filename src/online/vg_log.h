// The online client's log "Vossgard Log", in logs/ of the data folder, opened with its first line.
#pragma once

#include <cstddef>

void VgLogPrintf(const char* format, ...) __attribute__((format(printf, 1, 2)));
// 2: add value to the indentation (returns 0); 1: close the file, the next line opens it again
// (returns 1); anything else returns 0.
int VgLogControl(int command, int value);
// The log file's path ("" before it could be made).
void VgLogPath(char* buffer, std::size_t size);
// Every line also goes to this sink (mxtool online client prints them); null stops it.
void VgLogSetSink(void (*sink)(const char* line));
