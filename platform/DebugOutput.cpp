/*
 * Sends a developer line to the installed sink, or to standard error as UTF-8 when there is none;
 * one lock covers both printing and changing the sink.
 */
#include "platform/DebugOutput.h"

#include <cstdio>
#include <mutex>

#include "platform/Text.h"

namespace platform {
namespace {

std::mutex& SinkLock()
{
    static std::mutex m;
    return m;
}

DebugOutputSink& Sink()
{
    static DebugOutputSink sink;
    return sink;
}

} // namespace

void DebugPrint(std::u16string_view text)
{
    if (text.size() > 1023) text = text.substr(0, 1023);
    std::lock_guard<std::mutex> l(SinkLock());
    // The sink runs under the lock, so it must not itself print or change the sink.
    if (Sink()) {
        Sink()(text);
        return;
    }
    const std::string utf8 = Utf8FromWide(std::u16string(text));
    std::fwrite(utf8.data(), 1, utf8.size(), stderr);
}

DebugOutputSink SetDebugOutputSink(DebugOutputSink sink)
{
    std::lock_guard<std::mutex> l(SinkLock());
    DebugOutputSink old = std::move(Sink());
    Sink() = std::move(sink);
    return old;
}

} // namespace platform
