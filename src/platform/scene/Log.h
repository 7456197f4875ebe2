#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

/// The platform log: info, warning and error lines delivered to every attached sink.
class Log {
public:
    enum class Level { info, warning, error };

    class Sink {
    public:
        virtual ~Sink() = default;
        virtual void Write(Level level, std::string_view text) = 0;
    };

    static void Info(std::string_view text) { Write(Level::info, text); }
    static void Warning(std::string_view text) { Write(Level::warning, text); }
    static void Error(std::string_view text) { Write(Level::error, text); }
    static void Write(Level level, std::string_view text);

    static void AddSink(std::shared_ptr<Sink> sink);
    static void RemoveSink(const std::shared_ptr<Sink>& sink);

    static std::string_view LevelName(Level level);
};

/// Writes each line to stderr with its level.
class ConsoleLogSink : public Log::Sink {
public:
    explicit ConsoleLogSink(Log::Level minimum = Log::Level::info) : minimum(minimum) {}
    void Write(Log::Level level, std::string_view text) override;

private:
    Log::Level minimum;
};

/// Keeps every line in memory; tests and reports read them back.
class CaptureLogSink : public Log::Sink {
public:
    struct Entry {
        Log::Level level;
        std::string text;
    };

    void Write(Log::Level level, std::string_view text) override;
    [[nodiscard]] const std::vector<Entry>& Entries() const { return entries; }
    [[nodiscard]] bool Contains(Log::Level level, std::string_view text) const;
    [[nodiscard]] bool Contains(std::string_view text) const;
    void Clear() { entries.clear(); }

private:
    std::vector<Entry> entries;
};

/// Attaches a sink for the lifetime of this object.
class ScopedLogSink {
public:
    explicit ScopedLogSink(std::shared_ptr<Log::Sink> sink) : sink(std::move(sink)) {
        Log::AddSink(this->sink);
    }
    ~ScopedLogSink() { Log::RemoveSink(sink); }
    ScopedLogSink(const ScopedLogSink&) = delete;
    ScopedLogSink& operator=(const ScopedLogSink&) = delete;

private:
    std::shared_ptr<Log::Sink> sink;
};

}  // namespace platform
