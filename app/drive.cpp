// The drive protocol: command registry, the base commands and the read loop.
#include "drive.h"

#include "drive_session.h"
#include "platform/core/log.h"
#include "platform/core/scene.h"

#include "platform/core/game_object.h"

#include <fmt/format.h>
#include <chrono>

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <limits>

#include <iostream>
#include <map>
#include <sstream>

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

// Log lines since the previous `log` command.
struct LogJournal {
  std::vector<std::string> lines;
  int sink = -1;
};

LogJournal& Journal() {
  static LogJournal journal;
  return journal;
}

DriveCommand stepCommand("step", [](const DriveArgs& a) -> DriveReply {
  int n = 1;
  if (a.Count() > 1 || (a.Count() == 1 && (!ParseInt(a[0], n) || n < 0)))
    return DriveReply::Error("usage: step N (N >= 0)");
  DriveSession::Get().Step(n);
  return DriveReply::Ok(std::to_string(DriveSession::Get().FramesRun()));
});

DriveCommand sceneCommand("scene", [](const DriveArgs& a) -> DriveReply {
  if (a.Count() != 0) return DriveReply::Error("usage: scene");
  Engine::Scene* s = Engine::SceneManager::GetActiveScene();
  if (!s) return DriveReply::Error("no active scene");
  return DriveReply::Ok(fmt::format("{} {}", s->BuildIndex(), s->Name()));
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
  auto lines = std::move(Journal().lines);
  Journal().lines.clear();
  return DriveReply::Ok(JsonArray(lines));
});

}  // namespace

std::string DriveArgs::Rest(size_t i) const {
  // Skip i words (and the single spaces after them) in the raw line.
  size_t pos = 0;
  for (size_t w = 0; w < i; ++w) {
    while (pos < line.size() && line[pos] == ' ') ++pos;
    while (pos < line.size() && line[pos] != ' ') ++pos;
    if (pos < line.size()) ++pos;  // the one separating space
  }
  return pos < line.size() ? line.substr(pos) : std::string();
}

DriveCommand::DriveCommand(std::string name, DriveHandler handler) {
  Registry()[std::move(name)] = std::move(handler);
}

const DriveHandler* FindDriveCommand(std::string_view name) {
  auto it = Registry().find(name);
  return it == Registry().end() ? nullptr : &it->second;
}

bool ParseInt(const std::string& word, int& out) {
  if (word.empty()) return false;
  errno = 0;
  char* end = nullptr;
  const long long v = std::strtoll(word.c_str(), &end, 10);
  if (errno != 0 || *end != '\0' || v < std::numeric_limits<int>::min() ||
      v > std::numeric_limits<int>::max())
    return false;
  out = static_cast<int>(v);
  return true;
}

bool ParseFloat(const std::string& word, float& out) {
  if (word.empty()) return false;
  errno = 0;
  char* end = nullptr;
  const float v = std::strtof(word.c_str(), &end);
  if (errno != 0 || *end != '\0' || !std::isfinite(v)) return false;
  out = v;
  return true;
}

Engine::GameObject* FindObjectByPath(std::string_view path) {
  const size_t slash = path.find('/');
  const std::string first(path.substr(0, slash));
  const std::string_view rest = slash == std::string_view::npos ? std::string_view() : path.substr(slash + 1);
  Engine::GameObject* root = nullptr;
  if (Engine::Scene* scene = Engine::SceneManager::GetActiveScene()) {
    for (Engine::GameObject* r : scene->Roots())
      if (r->Name() == first && !r->IsDestroyed()) {
        root = r;
        break;
      }
  }
  // Roots kept across scene loads live outside the active scene.
  if (!root) root = Engine::GameObject::Find(first);
  if (!root || rest.empty()) return root;
  Engine::Transform* t = root->GetTransform().Find(rest);
  return t ? &t->GetGameObject() : nullptr;
}

std::string JsonString(std::string_view text) {
  return '"' + JsonEscape(text) + '"';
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
    auto& lines = Journal().lines;
    if (lines.size() < 10000) lines.push_back(fmt::format("{}: {}", Engine::ToString(e.level), e.message));
  });
}

DriveReply RunDriveLine(const std::string& rawLine) {
  std::string line = rawLine;
  if (!line.empty() && line.back() == '\r') line.pop_back();
  size_t start = line.find_first_not_of(' ');
  if (start == std::string::npos) return DriveReply::Error("empty command");
  size_t end = line.find(' ', start);
  std::string word = line.substr(start, end == std::string::npos ? std::string::npos : end - start);
  DriveArgs args;
  args.line = end == std::string::npos ? std::string() : line.substr(end + 1);
  std::istringstream in(args.line);
  for (std::string w; in >> w;) args.words.push_back(w);
  const DriveHandler* handler = FindDriveCommand(word);
  if (!handler) return DriveReply::Error("unknown command " + word);
  return (*handler)(args);
}

int RunDriveLoop(std::istream& in, std::ostream& out) {
  for (std::string line; std::getline(in, line);) {
    std::string trimmed = line;
    while (!trimmed.empty() && (trimmed.back() == '\r' || trimmed.back() == ' ')) trimmed.pop_back();
    if (trimmed == "quit" || trimmed.rfind("quit ", 0) == 0) {
      out << "ok" << std::endl;
      return 0;
    }
    DriveReply reply = RunDriveLine(line);
    out << (reply.ok ? "ok" : "error");
    if (!reply.text.empty()) out << ' ' << reply.text;
    out << std::endl;  // flushed at once: the other side waits for each reply
  }
  return 0;  // end of input acts as quit
}

}  // namespace App

namespace App {
DriveSession& DriveSession::Get() {
  static DriveSession session;
  return session;
}
}  // namespace App
