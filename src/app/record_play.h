#pragma once

// `mxtool play --record FILE` and `--replay FILE`: the file the client's recording uses, and the
// lines a run prints: `digest N HEX` at the recording's last update (written, or reached by
// the playback) and `replay desync at update N` when a playback goes apart.
// Arms the recording into the file, or loads the file as the playback (false: refused, with
// the reason on the error output; the game then runs on live input).
bool AppPlaySetRecordFile(const char* path, bool replay);
// HEX: SHA-1 of the player's subtile, level, mode and life and of every server unit of the
// store (type, class, id, subtile, mode) in id order.
void AppPlayDigest(char out[41]);
bool AppPlayReplayDesynced();
