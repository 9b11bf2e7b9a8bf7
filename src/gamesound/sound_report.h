// The sound state as text lines, for the play tool: every live instance with the levels,
// and the area song with every song's saved position.
#pragma once

using SoundReportLine = void (*)(const char* text);

// "instance NUMBER id ID state waiting|playing|finished volume V units N", then "levels pause P solo S".
void SoundReportInstances(SoundReportLine line);
// "music song ID position P event on|off", then "saved ID P" for each song id.
void SoundReportMusic(SoundReportLine line);
