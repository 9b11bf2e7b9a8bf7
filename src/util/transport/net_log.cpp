/*
 * Formats a log line into a fixed stack buffer, cutting what does not fit, and hands it to the
 * installed callback or to stderr.
 */
#include "util/transport/net_log.h"

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>

namespace
{
struct NetLogState
{
    std::atomic<NetLogSinkFn> sink{nullptr};
};
NetLogState sNetLogState;
} // namespace

NetLogSinkFn NetLogSetSink(NetLogSinkFn sink)
{
    return sNetLogState.sink.exchange(sink, std::memory_order_acq_rel);
}

void NetLogLine(const char* format, ...)
{
    // Loaded once, so a sink swapped by another thread cannot change between the test and the
    // call.
    NetLogSinkFn sink = sNetLogState.sink.load(std::memory_order_acquire);
    if (!sink && !std::getenv("MX_NET_LOG"))
        return;
    char line[NET_LOG_LINE_SIZE];
    va_list args;
    va_start(args, format);
    std::vsnprintf(line, sizeof line, format, args);
    va_end(args);
    if (sink)
        sink(line);
    else
        std::fprintf(stderr, "%s\n", line);
}
