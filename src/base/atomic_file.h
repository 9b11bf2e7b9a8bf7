// Files written whole or not at all: the bytes go to a temporary file in the target's own
// folder, are synced to the disk, and the temporary is renamed over the target. A crash, a
// full disk or a kill at any moment leaves either the old file or the new one, never a torn
// one. Every file the game keeps for the player (characters, key files, map files) goes
// through here.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <sys/types.h>

// The calls a write makes, replaceable so tests can fail any of them.
struct AtomicFileOps
{
    int (*open)(const char* path, int flags, mode_t mode);
    ssize_t (*write)(int fd, const void* bytes, std::size_t count);
    int (*fsync)(int fd);
    int (*close)(int fd);
    int (*rename)(const char* from, const char* to);
};
// Null puts back the system's calls.
void AtomicFileSetOps(const AtomicFileOps* ops);

// The temporary a write of `path` by this process uses: "<path>.tmp<pid>".
std::string AtomicFileTempPath(const std::string& path);

// Writes the bytes as the file at `path` (mode 0644, never through a link at the temporary).
// False, with the old file untouched and the temporary removed, when any step fails; the
// reason (the failed step, the file and the system's error) is in *why.
bool AtomicWriteFile(const std::string& path, const void* bytes, std::size_t size, std::string* why);

// Removes the temporaries that processes no longer running left in the folder (a crash in
// the middle of a write), for the files whose names end in `suffix` (".vrs", say; empty for
// any). Returns the number removed.
int AtomicFileRemoveLeftovers(const std::string& folder, const char* suffix);
// The same for every file in the folder and in the folders below it, down to `depth` levels
// (a program's own user folder at its start: saves, key and map files, a realm's folders).
int AtomicFileRemoveLeftoversBelow(const std::string& folder, int depth);
