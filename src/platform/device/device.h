// Device services the menu needs: opening outside links in the desktop's browser, whether the
// internet is reachable, and the clipboard that sharing fills on the desktop.
//
// Links are only ever web addresses (http:// or https://, printable characters, no spaces); anything
// else is refused and logged. They are handed to the browser as one argument of a launched program,
// never through a shell. Reachability is found by a short connection attempt on a worker thread:
// asking never waits, it gives the last result and starts a new check when that one is old.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace Engine::Device {

// Whether a text is a link the game may open.
bool IsWebLink(std::string_view url);
// Opens a web link in the browser; false (and a logged warning) when refused or when the browser
// could not be started.
bool OpenLink(std::string_view url);
// Replaces what opens a link (the desktop's browser by default): headless runs and tests record.
// An empty function restores the browser.
void SetLinkOpener(std::function<bool(const std::string&)> opener);
// Every link passed to the opener so far in this process (after the check), in order.
const std::vector<std::string>& OpenedLinks();

// The last known reachability (false until a first check succeeded, and always false while
// forced offline). Starts a check in the background when the last one is older than a few seconds.
bool IsInternetReachable();
// Forces the no-internet path (--offline) or lifts it.
void SetForcedOffline(bool offline);
bool IsForcedOffline();
// Tests and the drive protocol: -1 back to the real check, 0 unreachable, 1 reachable.
void SetReachabilityOverride(int state);
// Where the check connects (host and port); a web host by default.
void SetReachabilityTarget(std::string host, int port);

// Puts text on the system clipboard (through the window system when there is one); the text is also
// kept here so headless runs can read it back. False when the window system refused it.
bool CopyToClipboard(std::string_view text);
const std::string& LastCopiedText();

}  // namespace Engine::Device
