// The engine's log: info, warning, error and exception entries, written to standard error and to
// any attached sinks (tests capture entries through LogCapture).
#pragma once

#include <fmt/format.h>

#include <functional>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

namespace Engine {

enum class LogLevel { Info, Warning, Error, Exception };

struct LogEntry {
  LogLevel level = LogLevel::Info;
  std::string message;
};

const char* ToString(LogLevel level);

class Log {
 public:
  using Sink = std::function<void(const LogEntry&)>;

  static void Write(LogLevel level, std::string_view message);
  static void Info(std::string_view message) { Write(LogLevel::Info, message); }
  static void Warning(std::string_view message) { Write(LogLevel::Warning, message); }
  static void Error(std::string_view message) { Write(LogLevel::Error, message); }
  // An exception entry: the message of an exception object that was reported, not thrown.
  static void Exception(std::string_view message) { Write(LogLevel::Exception, message); }

  template <class... A>
  static void Infof(fmt::format_string<A...> f, A&&... a) {
    fmt::memory_buffer text;  // a line of up to 500 characters is formatted without the heap
    fmt::format_to(std::back_inserter(text), f, std::forward<A>(a)...);
    Info(std::string_view(text.data(), text.size()));
  }
  template <class... A>
  static void Warningf(fmt::format_string<A...> f, A&&... a) {
    fmt::memory_buffer text;  // a line of up to 500 characters is formatted without the heap
    fmt::format_to(std::back_inserter(text), f, std::forward<A>(a)...);
    Warning(std::string_view(text.data(), text.size()));
  }
  template <class... A>
  static void Errorf(fmt::format_string<A...> f, A&&... a) {
    fmt::memory_buffer text;  // a line of up to 500 characters is formatted without the heap
    fmt::format_to(std::back_inserter(text), f, std::forward<A>(a)...);
    Error(std::string_view(text.data(), text.size()));
  }

  // Sinks are called for every entry; returns an id for RemoveSink.
  static int AddSink(Sink sink);
  static void RemoveSink(int id);
  // Whether entries are also printed to standard error (on by default).
  static void SetEcho(bool echo);
  // Lowest level printed to standard error (sinks receive everything).
  static void SetEchoLevel(LogLevel level);
};

// Collects every log entry written while it lives.
class LogCapture {
 public:
  LogCapture();
  ~LogCapture();
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;

  const std::vector<LogEntry>& Entries() const { return entries_; }
  // Number of entries of this level whose message contains the text.
  int Count(LogLevel level, std::string_view text) const;
  bool Contains(LogLevel level, std::string_view text) const { return Count(level, text) > 0; }
  void Clear() { entries_.clear(); }

 private:
  std::vector<LogEntry> entries_;
  int sink_ = -1;
};

}  // namespace Engine
