#pragma once

#include <cstdint>

// `mxtool play --record FILE` and `--replay FILE`: the file the client's recording uses, and the
// lines a run prints: `digest N HEX` at the recording's last update (written, or reached by
// the playback) and `replay desync at update N` when a playback goes apart, ends on another
// digest than its recording's, or its game ends first.
// Arms the recording into the file, or loads the file as the playback (false: refused, with
// the reason on the error output, also for a file that does not keep its game's seed record;
// the game then runs on live input).
bool AppPlaySetRecordFile(const char* path, bool replay);
// HEX: SHA-1 of the player's subtile, level, mode and life and of every server unit of the
// store (type, class, id, subtile, mode) in id order.
void AppPlayDigest(char out[41]);
void AppPlayDigestBytes(std::uint8_t out[20]);
bool AppPlayReplayDesynced();
