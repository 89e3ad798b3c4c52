// Drive command of the audio facility: the sounds started since the previous ask.
//   sound  -> ok [{"clip":"Shot_Rifle","source":"Player/Weapon"},...]   (oldest first)
// The facility keeps the latest 256 starts; older ones are dropped.
#include "drive.h"
#include "platform/audio/audio.h"

#include <string>

namespace App {
namespace {

void AppendJsonString(std::string& out, const std::string& s) {
  out += '"';
  for (char c : s) {
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (static_cast<unsigned char>(c) < 0x20) {
      static constexpr char Hex[] = "0123456789abcdef";
      out += "\\u00";
      out += Hex[(c >> 4) & 0xf];
      out += Hex[c & 0xf];
    } else {
      out += c;
    }
  }
  out += '"';
}

DriveReply Sound(const DriveArgs& args) {
  if (args.Count() != 0) return DriveReply::Error("sound takes no arguments");
  std::string out = "[";
  bool first = true;
  for (const auto& start : Engine::Audio::TakeStarts()) {
    if (!first) out += ',';
    first = false;
    out += "{\"clip\":";
    AppendJsonString(out, start.clip);
    out += ",\"source\":";
    AppendJsonString(out, start.source);
    out += '}';
  }
  out += ']';
  return DriveReply::Ok(out);
}

const DriveCommand soundCommand("sound", Sound);

}  // namespace
}  // namespace App
