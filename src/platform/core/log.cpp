// The engine's log: standard error plus sinks (tests, the drive protocol's log command).
#include "platform/core/log.h"

#include <cstdio>
#include <utility>

namespace Engine {
namespace {

// Sends messages to standard error and to registered sinks, with the settings for both in one
// shared LogState. The two are independent: the echo level limits standard error, not what the
// sinks receive. LogCapture registers a sink for as long as it lives and keeps the entries for
// counting.
struct LogState {
  std::vector<std::pair<int, Log::Sink>> sinks;
  int nextId = 1;
  bool echo = true;
  LogLevel echoLevel = LogLevel::Info;
  bool writing = false;  // a sink that logs must not recurse forever
};

LogState& State() {
  static LogState state;
  return state;
}

}  // namespace

const char* ToString(LogLevel level) {
  switch (level) {
    case LogLevel::Info:
      return "info";
    case LogLevel::Warning:
      return "warning";
    case LogLevel::Error:
      return "error";
    case LogLevel::Exception:
      return "exception";
  }
  return "info";
}

void Log::Write(LogLevel level, std::string_view message) {
  LogState& s = State();
  if (s.echo && level >= s.echoLevel) {
    std::fprintf(stderr, "[%s] %.*s\n", ToString(level), static_cast<int>(message.size()), message.data());
  }
  // A message logged by a sink can still be echoed above, but is passed to no sink.
  if (s.writing || s.sinks.empty()) return;
  s.writing = true;
  LogEntry entry{level, std::string(message)};
  // Copy so a sink may remove itself while being called.
  auto sinks = s.sinks;
  // A sink removed by another one during this loop still gets this entry, since the copy holds it.
  for (auto& [id, sink] : sinks) sink(entry);
  s.writing = false;
}

int Log::AddSink(Sink sink) {
  LogState& s = State();
  int id = s.nextId++;
  s.sinks.emplace_back(id, std::move(sink));
  return id;
}

void Log::RemoveSink(int id) {
  auto& sinks = State().sinks;
  for (auto it = sinks.begin(); it != sinks.end(); ++it) {
    if (it->first == id) {
      sinks.erase(it);
      return;
    }
  }
}

void Log::SetEcho(bool echo) {
  State().echo = echo;
}
void Log::SetEchoLevel(LogLevel level) {
  State().echoLevel = level;
}

LogCapture::LogCapture() {
  // The sink holds a pointer to this object, so the destructor must remove it before entries_ goes
  // away.
  sink_ = Log::AddSink([this](const LogEntry& e) { entries_.push_back(e); });
}

LogCapture::~LogCapture() {
  Log::RemoveSink(sink_);
}

int LogCapture::Count(LogLevel level, std::string_view text) const {
  int n = 0;
  for (const LogEntry& e : entries_)
    if (e.level == level && e.message.find(text) != std::string::npos) ++n;
  return n;
}

}  // namespace Engine
