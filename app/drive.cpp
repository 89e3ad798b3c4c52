// The drive protocol: command registry, the base commands and the read loop.
#include "drive.h"

#include "drive_session.h"
#include "platform/core/log.h"
#include "platform/core/scene.h"

#include "platform/core/game_object.h"
#include "platform/core/object_path.h"

#include <fmt/format.h>
#include <chrono>

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <limits>

#include <csignal>
#include <deque>
#include <iostream>
#include <map>

#include <poll.h>
#include <signal.h>
#include <unistd.h>

namespace App {
namespace {

std::map<std::string, DriveHandler, std::less<>>& Registry() {
  static std::map<std::string, DriveHandler, std::less<>> registry;
  return registry;
}

std::string JsonEscape(std::string_view s) {
  std::string out;
  out.reserve(s.size() + 2);
  for (unsigned char c : s) {
    switch (c) {
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\t':
        out += "\\t";
        break;
      default:
        if (c < 0x20)
          out += fmt::format("\\u{:04x}", c);
        else
          out += static_cast<char>(c);
    }
  }
  return out;
}

// Log lines since the previous `log` command, bounded in lines and bytes: the oldest go first and
// are counted, so a run that logs a lot between two asks keeps its memory and its reply small.
struct LogJournal {
  std::deque<std::string> lines;
  size_t bytes = 0;
  long long dropped = 0;
  int sink = -1;

  void Add(std::string line) {
    if (line.size() > MaxJournalLineBytes) {
      line.resize(MaxJournalLineBytes);
      line += "...";
    }
    bytes += line.size();
    lines.push_back(std::move(line));
    while (lines.size() > MaxJournalLines || bytes > MaxJournalBytes) {
      bytes -= lines.front().size();
      lines.pop_front();
      ++dropped;
    }
  }
};

LogJournal& Journal() {
  static LogJournal journal;
  return journal;
}

DriveCommand stepCommand("step", [](const DriveArgs& a) -> DriveReply {
  int n = 1;
  if (a.Count() > 1 || (a.Count() == 1 && (!ParseInt(a[0], n) || n < 0 || n > MaxStepFrames)))
    return DriveReply::Error(fmt::format("usage: step N (N from 0 to {})", MaxStepFrames));
  const int ran = DriveSession::Get().Step(n);
  if (ran < n)
    return DriveReply::Error(fmt::format("interrupted after {} of {} frames; at frame {}", ran, n,
                                         DriveSession::Get().FramesRun()));
  return DriveReply::Ok(std::to_string(DriveSession::Get().FramesRun()));
});

DriveCommand sceneCommand("scene", [](const DriveArgs& a) -> DriveReply {
  if (a.Count() != 0) return DriveReply::Error("usage: scene");
  Engine::Scene* s = Engine::SceneManager::GetActiveScene();
  if (!s) return DriveReply::Error("no active scene");
  return DriveReply::Ok(fmt::format("{} {}", s->BuildIndex(), EscapeText(s->Name())));
});

DriveCommand loadCommand("load", [](const DriveArgs& a) -> DriveReply {
  int index = 0;
  if (a.Count() != 1 || !ParseInt(a[0], index)) return DriveReply::Error("usage: load INDEX");
  if (index < 0 || index >= Engine::SceneManager::SceneCountInBuildSettings())
    return DriveReply::Error(fmt::format("no scene with build index {}", index));
  auto op = Engine::SceneManager::LoadSceneAsync(index);
  if (!op) return DriveReply::Error("the load could not start");
  int frames = 0;
  // A load may wait on work of a worker thread (a navigation bake): the limit is wall time.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
  while (!op->IsDone() && std::chrono::steady_clock::now() < deadline) {
    DriveSession::Get().Step(1);
    ++frames;
  }
  if (!op->IsDone()) return DriveReply::Error("the scene did not finish loading");
  // One more frame so the new scene's start hooks have run.
  DriveSession::Get().Step(1);
  ++frames;
  return DriveReply::Ok(std::to_string(frames));
});

DriveCommand logCommand("log", [](const DriveArgs& a) -> DriveReply {
  if (a.Count() != 0) return DriveReply::Error("usage: log");
  LogJournal& j = Journal();
  std::vector<std::string> lines;
  lines.reserve(j.lines.size() + 1);
  if (j.dropped > 0) lines.push_back(fmt::format("warning: {} older log lines were dropped", j.dropped));
  for (std::string& l : j.lines) lines.push_back(std::move(l));
  j.lines.clear();
  j.bytes = 0;
  j.dropped = 0;
  return DriveReply::Ok(JsonArray(lines));
});

volatile std::sig_atomic_t stopSignal = 0;

void OnStopSignal(int) {
  stopSignal = 1;
}

// Standard input read line by line through a buffer of our own, so a long step can look for the
// end of input without losing the commands that follow it.
class LineReader {
 public:
  explicit LineReader(int fd) : fd_(fd) {}

  // The next line without its newline; false at the end of input with nothing left.
  bool Next(std::string& line) {
    for (;;) {
      const size_t nl = buffer_.find('\n', start_);
      if (nl != std::string::npos) {
        line.assign(buffer_, start_, nl - start_);
        start_ = nl + 1;
        Compact();
        return true;
      }
      if (eof_) {
        if (start_ >= buffer_.size()) return false;
        line.assign(buffer_, start_);
        start_ = buffer_.size();
        return true;
      }
      Fill(true);
    }
  }

  // True when the input has ended and no command is left to read; never blocks.
  bool Ended() {
    if (!eof_) Fill(false);
    return eof_ && start_ >= buffer_.size();
  }

 private:
  void Fill(bool block) {
    if (!block) {
      pollfd p{fd_, POLLIN, 0};
      if (poll(&p, 1, 0) <= 0) return;
    }
    char chunk[4096];
    ssize_t n;
    do {
      n = ::read(fd_, chunk, sizeof chunk);
    } while (n < 0 && errno == EINTR && !stopSignal);
    if (n <= 0) {
      eof_ = true;  // end of input, or input that can no longer be read
      return;
    }
    buffer_.append(chunk, static_cast<size_t>(n));
  }
  void Compact() {
    if (start_ > 65536) {
      buffer_.erase(0, start_);
      start_ = 0;
    }
  }

  int fd_;
  std::string buffer_;
  size_t start_ = 0;
  bool eof_ = false;
};

}  // namespace

std::string DriveArgs::Rest(size_t i) const {
  if (i == 0) return line;
  if (i > ends.size()) return std::string();
  size_t pos = ends[i - 1];
  if (pos < line.size()) ++pos;  // the one separating space or tab
  return line.substr(pos);
}

DriveCommand::DriveCommand(std::string name, DriveHandler handler) {
  Registry()[std::move(name)] = std::move(handler);
}

const DriveHandler* FindDriveCommand(std::string_view name) {
  auto it = Registry().find(name);
  return it == Registry().end() ? nullptr : &it->second;
}

bool ParseInt64(std::string_view word, long long min, long long max, long long& out) {
  if (word.empty() || word.size() > 40) return false;
  const std::string text(word);
  errno = 0;
  char* end = nullptr;
  const long long v = std::strtoll(text.c_str(), &end, 10);
  if (errno != 0 || *end != '\0' || std::isspace(static_cast<unsigned char>(text[0])) || v < min || v > max)
    return false;
  out = v;
  return true;
}

bool ParseUInt64(std::string_view word, uint64_t& out) {
  // strtoull takes "-1" for the largest value; a sign is never part of an unsigned number here.
  if (word.empty() || word.size() > 40 || !std::isdigit(static_cast<unsigned char>(word[0]))) return false;
  const std::string text(word);
  errno = 0;
  char* end = nullptr;
  const unsigned long long v = std::strtoull(text.c_str(), &end, 10);
  if (errno != 0 || *end != '\0') return false;
  out = v;
  return true;
}

bool ParseIndex(std::string_view digits, int& out) {
  if (digits.empty() || digits.size() > 7) return false;
  int v = 0;
  for (char c : digits) {
    if (c < '0' || c > '9') return false;
    v = v * 10 + (c - '0');
  }
  if (v > MaxDriveIndex) return false;
  out = v;
  return true;
}

bool ParseInt(const std::string& word, int& out) {
  long long v = 0;
  if (!ParseInt64(word, std::numeric_limits<int>::min(), std::numeric_limits<int>::max(), v)) return false;
  out = static_cast<int>(v);
  return true;
}

bool ParseFloat(const std::string& word, float& out) {
  if (word.empty() || std::isspace(static_cast<unsigned char>(word[0]))) return false;
  errno = 0;
  char* end = nullptr;
  const float v = std::strtof(word.c_str(), &end);
  if (errno != 0 || *end != '\0' || !std::isfinite(v)) return false;
  out = v;
  return true;
}

Engine::GameObject* FindObjectByPath(std::string_view path) {
  return Engine::FindObjectByPath(path);
}

std::string JsonString(std::string_view text) {
  return '"' + JsonEscape(text) + '"';
}

std::string EscapeText(std::string_view text) {
  return JsonEscape(text);
}

std::string FormatFloat(float v) {
  return fmt::format("{}", v);
}

std::string FormatVec3(float x, float y, float z) {
  return fmt::format("{} {} {}", FormatFloat(x), FormatFloat(y), FormatFloat(z));
}

std::string JsonArray(const std::vector<std::string>& items) {
  std::string out = "[";
  for (size_t i = 0; i < items.size(); ++i) {
    if (i) out += ',';
    out += JsonString(items[i]);
  }
  out += ']';
  return out;
}

void StartDriveLogJournal() {
  LogJournal& j = Journal();
  if (j.sink >= 0) return;
  j.sink = Engine::Log::AddSink([](const Engine::LogEntry& e) {
    Journal().Add(fmt::format("{}: {}", Engine::ToString(e.level), e.message));
  });
}

DriveReply RunDriveLine(const std::string& rawLine) {
  std::string line = rawLine;
  if (!line.empty() && line.back() == '\r') line.pop_back();
  auto separator = [](char c) { return c == ' ' || c == '\t'; };
  size_t start = 0;
  while (start < line.size() && separator(line[start])) ++start;
  if (start == line.size()) return DriveReply::Error("empty command");
  size_t end = start;
  while (end < line.size() && !separator(line[end])) ++end;
  const std::string word = line.substr(start, end - start);
  DriveArgs args;
  args.line = end < line.size() ? line.substr(end + 1) : std::string();
  for (size_t i = 0; i < args.line.size();) {
    while (i < args.line.size() && separator(args.line[i])) ++i;
    if (i == args.line.size()) break;
    const size_t from = i;
    while (i < args.line.size() && !separator(args.line[i])) ++i;
    args.words.push_back(args.line.substr(from, i - from));
    args.ends.push_back(i);
  }
  const DriveHandler* handler = FindDriveCommand(word);
  if (!handler) return DriveReply::Error("unknown command " + EscapeText(word));
  return (*handler)(args);
}

std::string ReplyLine(const DriveReply& reply) {
  std::string out = reply.ok ? "ok" : "error";
  if (reply.text.empty()) return out;
  out += ' ';
  // The last guard of the framing: whatever a command put in its text, no control character
  // reaches the line (JSON payloads carry none, so they pass unchanged).
  for (unsigned char c : reply.text) {
    if (c >= 0x20 && c != 0x7f) {
      out += static_cast<char>(c);
    } else if (c == '\n') {
      out += "\\n";
    } else if (c == '\r') {
      out += "\\r";
    } else if (c == '\t') {
      out += "\\t";
    } else {
      out += fmt::format("\\u{:04x}", c);
    }
  }
  return out;
}

void InstallStopSignals() {
  struct sigaction sa {};
  sa.sa_handler = OnStopSignal;
  sigemptyset(&sa.sa_mask);
  for (int sig : {SIGINT, SIGTERM, SIGHUP}) sigaction(sig, &sa, nullptr);
  // A reader that went away shows as a failed write, not as the end of the process.
  std::signal(SIGPIPE, SIG_IGN);
}

bool StopRequested() {
  return stopSignal != 0;
}

int RunDriveLoop(int inputFd, std::ostream& out) {
  LineReader reader(inputFd);
  DriveSession::Get().SetInterrupt([&reader] { return StopRequested() || reader.Ended(); });
  for (std::string line; !StopRequested() && reader.Next(line);) {
    std::string trimmed = line;
    while (!trimmed.empty() && (trimmed.back() == '\r' || trimmed.back() == ' ' || trimmed.back() == '\t'))
      trimmed.pop_back();
    if (trimmed == "quit" || trimmed.rfind("quit ", 0) == 0) {
      out << "ok" << std::endl;
      break;
    }
    out << ReplyLine(RunDriveLine(line)) << std::endl;  // flushed at once: the other side waits
    if (!out) break;                                    // nobody reads the replies any more
  }
  DriveSession::Get().SetInterrupt(nullptr);
  return 0;  // end of input acts as quit
}

}  // namespace App

namespace App {
DriveSession& DriveSession::Get() {
  static DriveSession session;
  return session;
}
}  // namespace App
