// The utility library's logs: any thread formats a line and queues it, and one
// thread, "LogThread", writes the lines into dated files, one per tag and day,
// so that a producer never waits for the disk.
#pragma once

#include <cstddef>

inline constexpr int LOG_FILE_SLOTS = 20;
inline constexpr std::size_t LOG_TAG_SIZE = 16; // at most 15 characters
inline constexpr std::size_t LOG_LINE_SIZE = 4096;
inline constexpr std::size_t LOG_PATH_SIZE = 260;
inline constexpr unsigned LOG_IDLE_CLOSE_MS = 5001;  // a file idle this long is closed
inline constexpr unsigned LOG_OPEN_CLOSE_MS = 15000; // and one opened this long ago
inline constexpr unsigned LOG_DRAIN_MS = 15000;      // what shutdown waits for the queue
inline constexpr unsigned LOG_CLEANUP_PERIOD_MS = 86400000;
inline constexpr unsigned LOG_OLD_FILE_HIGH_WORDS = 1207; // about six days of FILETIME high words

void LogInit();
void LogShutdown();
void LogMessage(const char* format, ...) __attribute__((format(printf, 1, 2)));
void LogTagged(const char* tag, const char* format, ...) __attribute__((format(printf, 2, 3)));
void LogTaggedRaw(const char* tag, const char* format, ...) __attribute__((format(printf, 2, 3)));
// Waits up to a second for the queue to empty, then closes every open log file.
void LogFlush();
void LogFlushAll();
// The product code that starts the file names; the log folder is found again at each LogInit.
void LogSetFilePrefix(const char* code);
// The log folder: "logs\" in the user's data folder (the program's folder may not be
// writable), created when missing. 0 when it cannot be had.
int LogGetFolder(char* buffer, std::size_t size);
// Copies the path each file slot last opened (empty when none): the log thread rewrites the slots.
void LogGetFilePaths(char (*paths)[LOG_PATH_SIZE], int count);
// Deletes the dated log files about six days old or older in the log folder now.
void LogDeleteOldFiles();
