// Drive commands of the clock and the device services:
//   clock                     the current moment, ISO-8601 local time with offset
//   clock set ISO-8601        stops the clock at that moment
//   clock advance SECONDS     moves it (back when negative)
//   clock system              back to the system's clock
//   net online|offline|auto   forces internet reachability, or back to the real check
//   clipboard                 the text last put on the clipboard, as a JSON string
#include "drive.h"
#include "platform/clock/clock.h"
#include "platform/device/device.h"

#include <cerrno>
#include <cstdlib>
#include <string>

namespace {

using App::DriveArgs;
using App::DriveReply;

DriveReply Clock(const DriveArgs& a) {
  if (a.Count() == 0) return DriveReply::Ok(Engine::Clock::FormatIso8601(Engine::Clock::Now()));
  if (a[0] == "set" && a.Count() >= 2) {
    int64_t moment = 0;
    const std::string text = a.Rest(1);
    if (!Engine::Clock::ParseIso8601(text, moment))
      return DriveReply::Error("not an ISO-8601 date-time: " + text);
    Engine::Clock::Set(moment);
    return DriveReply::Ok(Engine::Clock::FormatIso8601(moment));
  }
  if (a[0] == "advance" && a.Count() == 2) {
    errno = 0;
    char* end = nullptr;
    const long long seconds = std::strtoll(a[1].c_str(), &end, 10);
    if (errno != 0 || end == a[1].c_str() || *end != '\0' || seconds > 100LL * 366 * 86400 ||
        seconds < -100LL * 366 * 86400)
      return DriveReply::Error("not a number of seconds: " + a[1]);
    Engine::Clock::Advance(seconds);
    return DriveReply::Ok(Engine::Clock::FormatIso8601(Engine::Clock::Now()));
  }
  if (a[0] == "system" && a.Count() == 1) {
    Engine::Clock::UseSystem();
    return DriveReply::Ok(Engine::Clock::FormatIso8601(Engine::Clock::Now()));
  }
  return DriveReply::Error("usage: clock [set ISO-8601 | advance SECONDS | system]");
}

DriveReply Net(const DriveArgs& a) {
  if (a.Count() == 0) return DriveReply::Ok(Engine::Device::IsInternetReachable() ? "online" : "offline");
  if (a.Count() == 1 && (a[0] == "online" || a[0] == "offline" || a[0] == "auto")) {
    Engine::Device::SetReachabilityOverride(a[0] == "online" ? 1 : a[0] == "offline" ? 0 : -1);
    return DriveReply::Ok();
  }
  return DriveReply::Error("usage: net [online|offline|auto]");
}

DriveReply Clipboard(const DriveArgs&) {
  return DriveReply::Ok(App::JsonString(Engine::Device::LastCopiedText()));
}

const App::DriveCommand clockCommand("clock", Clock);
const App::DriveCommand netCommand("net", Net);
const App::DriveCommand clipboardCommand("clipboard", Clipboard);

}  // namespace
