// Drive command of the event bus: the events called since the previous ask.
//   events  -> ok ["SceneLoaded","GamePaused"]   (oldest first; since start-up on the first ask)
// When more events were called than the journal holds, the oldest are dropped and the reply starts
// with the most recent ones it kept.
#include "core/events.h"
#include "drive.h"

#include <string>
#include <string_view>
#include <vector>

namespace App {
namespace {

DriveReply Events(const DriveArgs& args) {
  if (args.Count() != 0) return DriveReply::Error("events takes no arguments");
  std::vector<std::string_view> names;
  names.reserve(Norvik::EventJournal::Size());
  Norvik::EventJournal::Drain(names);
  return DriveReply::Ok(JsonArray(std::vector<std::string>(names.begin(), names.end())));
}

const DriveCommand eventsCommand("events", Events);

}  // namespace
}  // namespace App
