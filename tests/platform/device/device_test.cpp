// Device services: which links may open (and that refused ones never reach the opener), the forced
// no-internet path, and the clipboard without a window system.
#include "platform/device/device.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace Engine::Device;

// Checks which links may be opened, how reachability is decided and what the clipboard keeps.
// OpenLink hands an accepted address to the installed opener, so a test can record what arrives.
// The opener and the forced-offline flag outlast a single test, so the tests that set them clear
// them again.
TEST(Links, OnlyWebAddressesWithoutSpacesOrShellCharactersAreLinks) {
  // The scheme may be in capitals, and ampersands and semicolons pass, since query strings use
  // them.
  for (const char* good :
       {"https://play.google.com/store/apps/details?id=com.gunward.shooter", "http://example.com",
        "HTTPS://Example.com/a#b", "https://example.com/path?q=a&b=c;d"})
    EXPECT_TRUE(IsWebLink(good)) << good;
  for (const char* bad : {"", "https://", "file:///etc/passwd", "javascript:alert(1)", "ftp://example.com",
                          "https://example.com/ a", "https://example.com/\n",
                          "https://example.com/\"; rm -rf ~", "https://example.com/`id`", "https:///path",
                          "market://details?id=x", "-https://x.com", "https://a.com/'x'"})
    EXPECT_FALSE(IsWebLink(bad)) << bad;
}

TEST(Links, ARefusedLinkNeverReachesTheOpenerAndAnAcceptedOneArrivesWhole) {
  std::vector<std::string> opened;
  SetLinkOpener([&](const std::string& url) {
    opened.push_back(url);
    return true;
  });
  EXPECT_FALSE(OpenLink("file:///etc/passwd"));
  EXPECT_FALSE(OpenLink("https://example.com/$(reboot)x y"));
  EXPECT_TRUE(OpenLink("https://example.com/?a=1&b=2"));
  // Replaces the lambda before the local vector it refers to goes out of scope.
  SetLinkOpener({});
  ASSERT_EQ(opened.size(), 1u);
  EXPECT_EQ(opened[0], "https://example.com/?a=1&b=2");
}

TEST(Reachability, OfflineWinsOverEverythingAndTheOverrideIsExact) {
  SetReachabilityOverride(1);
  EXPECT_TRUE(IsInternetReachable());
  SetForcedOffline(true);
  // The override still says reachable, so the false answer comes from the offline flag.
  EXPECT_FALSE(IsInternetReachable());
  SetForcedOffline(false);
  SetReachabilityOverride(0);
  EXPECT_FALSE(IsInternetReachable());
  SetReachabilityOverride(-1);
}

TEST(Reachability, AnUnreachableTargetAnswersAtOnceAndStaysFalse) {
  // The .invalid domain is reserved and never resolves, so this holds on a connected machine too.
  // It needs no override of 1 left in place.
  SetReachabilityTarget("host.invalid", 9);
  for (int i = 0; i < 100; ++i) EXPECT_FALSE(IsInternetReachable());
}

TEST(Clipboard, WithoutAWindowSystemTheTextIsKept) {
  EXPECT_TRUE(CopyToClipboard("\"https://example.com\""));
  EXPECT_EQ(LastCopiedText(), "\"https://example.com\"");
}
