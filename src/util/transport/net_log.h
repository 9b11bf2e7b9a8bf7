// The transport's log hook. The log thread installs itself as the sink; until
// then lines go to stderr when MX_NET_LOG is set, and nowhere otherwise.
#pragma once

inline constexpr int NET_LOG_LINE_SIZE = 512;

using NetLogSinkFn = void (*)(const char* line);

void NetLogLine(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Returns the sink it replaces.
NetLogSinkFn NetLogSetSink(NetLogSinkFn sink);
