// The drive protocol's command registry: a line protocol on standard input for automated play.
// Each facility adds its commands from its own app/drive_<facility>.cpp through a static
// DriveCommand object, so the protocol grows without touching the loop.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace Engine {
class GameObject;
}

namespace App {

// One reply line: "ok" followed by text (if any), or "error" followed by the reason.
struct DriveReply {
  bool ok = true;
  std::string text;
  static DriveReply Ok(std::string text = {}) { return {true, std::move(text)}; }
  static DriveReply Error(std::string reason) { return {false, std::move(reason)}; }
};

// Arguments after the command word, split on runs of spaces and tabs; Rest(i) gives the raw rest of
// the line after argument i-1 and the single space or tab that follows it (for texts with spaces,
// kept exactly), Rest(0) the whole line after the command word and its separator.
struct DriveArgs {
  std::vector<std::string> words;
  std::vector<size_t> ends;  // where each word ends in line
  std::string line;          // the whole line after the command word
  size_t Count() const { return words.size(); }
  const std::string& operator[](size_t i) const { return words[i]; }
  std::string Rest(size_t i) const;
};

using DriveHandler = std::function<DriveReply(const DriveArgs&)>;

// Registers a command at static initialisation time: static App::DriveCommand cmd("raycast", fn);
class DriveCommand {
 public:
  DriveCommand(std::string name, DriveHandler handler);
};

// The handler for a command word, or null.
const DriveHandler* FindDriveCommand(std::string_view name);

// The whole word as a number: no trailing text, in range, finite. False leaves out unchanged.
bool ParseInt(const std::string& word, int& out);
bool ParseFloat(const std::string& word, float& out);
// A whole decimal number within [min, max] (no sign for an unsigned one); false leaves out unchanged.
bool ParseInt64(std::string_view word, long long min, long long max, long long& out);
bool ParseUInt64(std::string_view word, uint64_t& out);
// An index written in a name, "soldier[3]": digits only, at most MaxDriveIndex.
constexpr int MaxDriveIndex = 1000000;
bool ParseIndex(std::string_view digits, int& out);

// The object at a slash-separated path of names from a scene root, the first match in sibling
// order: the active scene's roots first, then the roots kept across scene loads. Null when none.
Engine::GameObject* FindObjectByPath(std::string_view path);

// Shortest exact text of a float ("0.1", "3", "1e-07").
std::string FormatFloat(float v);
// "x y z" with each component in FormatFloat form.
std::string FormatVec3(float x, float y, float z);
// A JSON string literal: quoted, with quotes, backslashes and control characters escaped.
std::string JsonString(std::string_view text);
// A text value for a reply: escaped as inside a JSON string (no quotes around it), so a stored
// newline or tab can never split or bend the reply line. Every command replying with a text uses it.
std::string EscapeText(std::string_view text);
// A JSON array of strings.
std::string JsonArray(const std::vector<std::string>& items);

}  // namespace App
