/*
 * Delivers each log line, on the caller's thread and in the order of attachment, to the sinks in
 * one process-wide list, and implements one sink that prints and one that stores. The list shares
 * ownership, so an attached sink lives until it is removed.
 */
#include "platform/scene/Log.h"

#include <algorithm>
#include <iostream>

namespace platform {
namespace {

// Built on first use, so a static initialiser elsewhere can already attach a sink.
std::vector<std::shared_ptr<Log::Sink>>& Sinks() {
    static std::vector<std::shared_ptr<Log::Sink>> sinks;
    return sinks;
}

}  // namespace

void Log::Write(Level level, std::string_view text) {
    // Copy so that a sink may detach itself while writing.
    const auto sinks = Sinks();
    for (const auto& sink : sinks) {
        sink->Write(level, text);
    }
}

void Log::AddSink(std::shared_ptr<Sink> sink) {
    Sinks().push_back(std::move(sink));
}

void Log::RemoveSink(const std::shared_ptr<Sink>& sink) {
    auto& sinks = Sinks();
    // Takes out every entry for this sink, even one added twice; an unknown sink changes nothing.
    sinks.erase(std::remove(sinks.begin(), sinks.end(), sink), sinks.end());
}

std::string_view Log::LevelName(Level level) {
    switch (level) {
        case Level::info:
            return "info";
        case Level::warning:
            return "warning";
        case Level::error:
            return "error";
    }
    return "info";
}

void ConsoleLogSink::Write(Log::Level level, std::string_view text) {
    // Relies on the order of the enumerators: a minimum of warning drops info.
    if (level < minimum) {
        return;
    }
    std::cerr << '[' << Log::LevelName(level) << "] " << text << '\n';
}

void CaptureLogSink::Write(Log::Level level, std::string_view text) {
    // Copied, as the viewed text may not outlive the call.
    entries.push_back({level, std::string(text)});
}

bool CaptureLogSink::Contains(Log::Level level, std::string_view text) const {
    return std::any_of(entries.begin(), entries.end(),
                       [&](const Entry& e) { return e.level == level && e.text == text; });
}

bool CaptureLogSink::Contains(std::string_view text) const {
    return std::any_of(entries.begin(), entries.end(), [&](const Entry& e) { return e.text == text; });
}

}  // namespace platform
