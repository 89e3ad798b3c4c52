// Drive command of the audio facility: the sounds started since the previous ask.
//   sound  -> ok [{"clip":"Shot_Rifle","source":"Player/Weapon"},...]   (oldest first)
// The facility keeps the latest 256 starts; older ones are dropped.
#include "drive.h"
#include "platform/audio/audio.h"

#include <string>

namespace App {
namespace {

DriveReply Sound(const DriveArgs& args) {
  if (args.Count() != 0) return DriveReply::Error("sound takes no arguments");
  std::string out = "[";
  bool first = true;
  for (const auto& start : Engine::Audio::TakeStarts()) {
    if (!first) out += ',';
    first = false;
    out += "{\"clip\":";
    out += JsonString(start.clip);
    out += ",\"source\":";
    out += JsonString(start.source);
    out += '}';
  }
  out += ']';
  return DriveReply::Ok(out);
}

const DriveCommand soundCommand("sound", Sound);

}  // namespace
}  // namespace App
