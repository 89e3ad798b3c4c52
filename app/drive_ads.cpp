// Drive commands of the stand-in ad network:
//   ads                       the settings and the overlay showing now
//   ads fill|fail|empty       loads succeed, fail, or find nothing to show
//   ads close early|late|manual   the viewer closes videos near the start, a second after the end,
//                             or only through the close button (click AdOverlay/Close)
//   ads delay SECONDS         the time a load takes
//   ads journal [PREFIX]      the placements and loads so far, as a JSON array of "TIME WHAT"
//   ads journal clear         forgets them
//   ads dismiss               closes the overlay now, as the close button does
//   ads owed                  the owed video rewards (bits: energy, four gifts, spin, name)
#include "ads/reward_dispatch.h"
#include "drive.h"
#include "platform/ads/ads.h"

#include <cstdio>
#include <string>

namespace {

using App::DriveArgs;
using App::DriveReply;
using Engine::Ads::StandIn;

std::string Status() {
  const Engine::Ads::StandInSettings& s = StandIn::Settings();
  const char* fill = s.fill == Engine::Ads::Fill::Fill   ? "fill"
                     : s.fill == Engine::Ads::Fill::Fail ? "fail"
                                                         : "empty";
  const char* close = s.close == Engine::Ads::CloseMode::Late    ? "late"
                      : s.close == Engine::Ads::CloseMode::Early ? "early"
                                                                 : "manual";
  std::string overlay = StandIn::OverlayKind();
  if (overlay.empty()) overlay = "none";
  return std::string(fill) + " close=" + close + " delay=" + App::FormatFloat(s.loadDelay) +
         " overlay=" + overlay +
         (overlay == "none" ? "" : " left=" + App::FormatFloat(StandIn::OverlaySecondsLeft()));
}

DriveReply Ads(const DriveArgs& a) {
  Engine::Ads::StandInSettings& s = StandIn::Settings();
  if (a.Count() == 0) return DriveReply::Ok(Status());
  const std::string& w = a[0];
  if (a.Count() == 1 && (w == "fill" || w == "fail" || w == "empty")) {
    s.fill = w == "fill"   ? Engine::Ads::Fill::Fill
             : w == "fail" ? Engine::Ads::Fill::Fail
                           : Engine::Ads::Fill::Empty;
    return DriveReply::Ok(Status());
  }
  if (w == "close" && a.Count() == 2 && (a[1] == "early" || a[1] == "late" || a[1] == "manual")) {
    s.close = a[1] == "early"  ? Engine::Ads::CloseMode::Early
              : a[1] == "late" ? Engine::Ads::CloseMode::Late
                               : Engine::Ads::CloseMode::Manual;
    return DriveReply::Ok(Status());
  }
  if (w == "delay" && a.Count() == 2) {
    float seconds = 0;
    if (!App::ParseFloat(a[1], seconds) || seconds < 0 || seconds > 3600)
      return DriveReply::Error("not a delay in seconds (0..3600): " + a[1]);
    s.loadDelay = seconds;
    return DriveReply::Ok(Status());
  }
  if (w == "journal") {
    if (a.Count() == 2 && a[1] == "clear") {
      StandIn::ClearJournal();
      return DriveReply::Ok();
    }
    std::vector<std::string> lines;
    for (const Engine::Ads::JournalEntry& e :
         StandIn::JournalOf(a.Count() >= 2 ? a.Rest(1) : std::string())) {
      char t[32];
      std::snprintf(t, sizeof t, "%.2f ", e.time);
      lines.push_back(t + e.what);
    }
    return DriveReply::Ok(App::JsonArray(lines));
  }
  if (w == "dismiss" && a.Count() == 1) {
    if (StandIn::OverlayKind().empty()) return DriveReply::Error("no ad is showing");
    StandIn::CloseOverlay();
    return DriveReply::Ok();
  }
  if (w == "owed" && a.Count() == 1) return DriveReply::Ok(std::to_string(RewardDispatch::Owed()));
  return DriveReply::Error(
      "usage: ads [fill|fail|empty | close early|late|manual | delay SECONDS | journal [PREFIX|clear] | "
      "dismiss | "
      "owed]");
}

const App::DriveCommand adsCommand("ads", Ads);

}  // namespace
