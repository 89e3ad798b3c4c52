// The ad facade: the operations the game needs from its two ad networks, and the local stand-in
// network that serves them on desktop builds.
//
// The first network (banners, interstitials, a shared rewarded video) works on ads created once
// and loaded on request; each ad tells its listener when it loaded, failed to load, opened,
// started, rewarded, closed or left the application. The second network (rewarded and skippable
// videos by placement) is initialised with a game id, answers whether a placement is ready and
// shows one, reporting failed, skipped or finished.
//
// Every notice reaches the game on the main thread, in the frame after the network raised it
// (a phone build posts the SDK's callbacks into the same queue; see docs/ads.md). Listeners may
// load, show or unregister from inside a notice.
//
// The stand-in loads after a configurable delay (unscaled time, so a paused game keeps loading),
// can be told to fail or to have nothing to show, draws banners as marked placeholders and shows
// interstitials and videos as full-screen overlays with a countdown and a close button; while an
// overlay shows, the game's sound is held. Its journal records every placement for tests.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace Engine {

class Runtime;

namespace Ads {

enum class BannerSize { Banner, MediumRectangle };  // 320 × 50 dp and 300 × 250 dp
enum class BannerPosition { Top, BottomLeft, TopLeft };
enum class ShowResult { Failed, Skipped, Finished };

// Where the network draws a banner of this size and position on a screen of this size, in pixels
// from the top left (a landscape phone is taken as 411 dp tall, a 4:3 tablet as 768 dp). Screens that
// show banners keep their buttons clear of these areas.
struct ScreenRect {
  float x = 0, y = 0, w = 0, h = 0;
};
ScreenRect BannerArea(BannerPosition position, BannerSize size, float screenWidth, float screenHeight);

// An ad of the first network; 0 is no ad.
using AdId = uint32_t;

// Notices of one ad of the first network; empty members are not called.
struct Listener {
  std::function<void()> loaded;
  std::function<void(const std::string& error)> failedToLoad;
  std::function<void()> opening;
  std::function<void()> started;  // a rewarded video began playing
  std::function<void(const std::string& type, double amount)> rewarded;
  std::function<void()> closed;
  std::function<void()> leftApplication;
};

class FirstNetwork {
 public:
  static void Initialize(std::string_view appId);
  static bool IsInitialized();
  // A banner view placed at a screen position; hidden until loaded and shown.
  static AdId CreateBanner(std::string_view unitId, BannerSize size, BannerPosition position);
  static AdId CreateInterstitial(std::string_view unitId);
  // The one rewarded-video object of the network (the same id every call).
  static AdId RewardedVideo();
  // Registers (replaces) and removes the listener of an ad.
  static void SetListener(AdId ad, Listener listener);
  static void ClearListener(AdId ad);
  // Starts loading; unitId names the rewarded video's unit (the others keep their own). A load
  // while one is under way or the ad is loaded does nothing.
  static void Load(AdId ad, std::string_view unitId = {});
  static bool IsLoaded(AdId ad);
  // Shows a loaded ad (a banner: makes it visible); does nothing for an ad that has not loaded.
  static void Show(AdId ad);
  static void Hide(AdId ad);  // banners only
};

// The callbacks of one show of the second network.
struct ShowOptions {
  std::function<void()> started;           // the video began playing
  std::function<void(ShowResult)> result;  // once, at the end
};

class SecondNetwork {
 public:
  static bool IsSupported();
  static void Initialize(std::string_view gameId, bool testMode);
  static bool IsInitialized();
  // Whether a placement (the default one when empty) has a video ready.
  static bool IsReady(std::string_view placementId = {});
  // Shows a placement (the default, skippable one when empty). A placement that is not ready
  // reports failed.
  static void Show(std::string_view placementId = {}, ShowOptions options = {});
};

// The stand-in network of desktop builds.
enum class Fill { Fill, Fail, Empty };  // loads succeed, fail, or find nothing to show
enum class CloseMode {
  Late,
  Early,
  Manual
};  // the viewer closes after the end, near the start, or
    // only through the close button

struct StandInSettings {
  Fill fill = Fill::Fill;
  CloseMode close = CloseMode::Late;
  float loadDelay = 1.0f;            // seconds from a load request to its answer
  float interstitialSeconds = 5.0f;  // countdown of an interstitial or skippable video
  float videoSeconds = 15.0f;        // countdown of a rewarded video
  // The second network's placements, loaded from its initialisation on ("video" is the default,
  // skippable one).
  std::vector<std::string> placements = {"video", "rewardedVideo"};
};

// One line of the journal: the stand-in's unscaled time and what happened ("show interstitial").
struct JournalEntry {
  double time = 0;
  std::string what;
};

class StandIn {
 public:
  // Adds the stand-in to the frame loop and reads its settings file from the data directory (an
  // empty path reads none). Forgets every ad of an earlier runtime.
  static void Install(Runtime& runtime, const std::filesystem::path& dataDirectory);
  static constexpr const char* SettingsFileName = "ads.ini";
  // Reads "key = value" lines (fill, close, load_delay, interstitial_seconds, video_seconds; '#'
  // starts a comment). Unknown keys and bad values are logged and leave the setting unchanged.
  // False when the file exists but cannot be read.
  static bool ReadSettings(const std::filesystem::path& file, StandInSettings& settings);
  static StandInSettings& Settings();

  static const std::vector<JournalEntry>& Journal();
  static void ClearJournal();
  // Entries whose text starts with a prefix, in order.
  static std::vector<JournalEntry> JournalOf(std::string_view prefix);

  // The overlay showing now: "" when none, else "interstitial", "rewarded" or "video" (the second
  // network), and the seconds left on its countdown.
  static std::string OverlayKind();
  static float OverlaySecondsLeft();
  // Closes the overlay as the viewer would (the close button does the same).
  static void CloseOverlay();
  // Whether a banner of this position is drawn now.
  static bool BannerVisible(BannerPosition position);
  // The placeholder's rectangle on a screen of this size (BannerArea).
  using Rect = ScreenRect;
  static Rect BannerRect(BannerPosition position, BannerSize size, float screenWidth, float screenHeight) {
    return BannerArea(position, size, screenWidth, screenHeight);
  }
  // The stand-in's time (the engine's unscaled seconds), as the journal gives it.
  static double Now();
};

}  // namespace Ads
}  // namespace Engine
