// Device services: the browser launcher, the reachability check and the clipboard.
#include "platform/device/device.h"

#include "platform/core/log.h"
#include "platform/sdl/sdl_api.h"

#include <fcntl.h>
#include <netdb.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <memory>
#include <mutex>
#include <thread>

namespace Engine::Device {
namespace {

std::function<bool(const std::string&)>& Opener() {
  static std::function<bool(const std::string&)> opener;
  return opener;
}

std::vector<std::string>& Opened() {
  static std::vector<std::string> opened;
  return opened;
}

// Starts the desktop's opener with the address as its only argument. The child is reaped by a
// second fork so no zombie is left behind and the game never waits for the browser.
bool LaunchBrowser(const std::string& url) {
  const pid_t child = fork();
  if (child < 0) return false;
  if (child == 0) {
    const pid_t grandchild = fork();
    if (grandchild == 0) {
      const int devnull = open("/dev/null", O_RDWR);
      if (devnull >= 0) {
        dup2(devnull, STDIN_FILENO);
        dup2(devnull, STDOUT_FILENO);
        dup2(devnull, STDERR_FILENO);
      }
      execlp("xdg-open", "xdg-open", url.c_str(), static_cast<char*>(nullptr));
      _exit(127);
    }
    _exit(grandchild < 0 ? 1 : 0);
  }
  int status = 0;
  while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// One background check at a time; its result lands in the shared state, which outlives the thread
// even if the program ends first.
struct Reachability {
  std::mutex mutex;
  std::string host = "connectivitycheck.gstatic.com";
  int port = 80;
  std::atomic<bool> reachable{false};
  std::atomic<bool> checking{false};
  std::atomic<int64_t> lastCheckMs{-1000000};
  std::atomic<bool> forcedOffline{false};
  std::atomic<int> override{-1};
};

std::shared_ptr<Reachability>& State() {
  static auto state = std::make_shared<Reachability>();
  return state;
}

int64_t NowMs() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

constexpr int CheckTimeoutMs = 1500;
constexpr int64_t RecheckMs = 10000;

bool TryConnect(const std::string& host, int port) {
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* found = nullptr;
  if (getaddrinfo(host.c_str(), std::to_string(port).c_str(), &hints, &found) != 0 || !found) return false;
  bool ok = false;
  for (addrinfo* a = found; a && !ok; a = a->ai_next) {
    const int fd = socket(a->ai_family, a->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, a->ai_protocol);
    if (fd < 0) continue;
    if (connect(fd, a->ai_addr, a->ai_addrlen) == 0) {
      ok = true;
    } else if (errno == EINPROGRESS) {
      pollfd p{fd, POLLOUT, 0};
      if (poll(&p, 1, CheckTimeoutMs) == 1) {
        int err = 0;
        socklen_t len = sizeof err;
        ok = getsockopt(fd, SOL_SOCKET, SO_ERROR, &err, &len) == 0 && err == 0;
      }
    }
    close(fd);
  }
  freeaddrinfo(found);
  return ok;
}

void StartCheck() {
  std::shared_ptr<Reachability> state = State();
  bool expected = false;
  if (!state->checking.compare_exchange_strong(expected, true)) return;
  state->lastCheckMs = NowMs();
  std::string host;
  int port = 0;
  {
    std::lock_guard<std::mutex> lock(state->mutex);
    host = state->host;
    port = state->port;
  }
  try {
    std::thread([state, host, port] {
      state->reachable = TryConnect(host, port);
      state->lastCheckMs = NowMs();
      state->checking = false;
    }).detach();
  } catch (const std::exception& e) {
    state->checking = false;
    Log::Warningf("Internet check could not start: {}", e.what());
  }
}

// A refused text as it may appear in the log: controls escaped, cut to a readable length.
std::string Printable(std::string_view text) {
  std::string out;
  for (char c : text.substr(0, 200)) {
    const auto u = static_cast<unsigned char>(c);
    if (u < 0x20 || u == 0x7F) {
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\x%02X", u);
      out += buf;
    } else {
      out += c;
    }
  }
  if (text.size() > 200) out += "...";
  return out;
}

std::string& Copied() {
  static std::string text;
  return text;
}

}  // namespace

bool IsWebLink(std::string_view url) {
  auto starts = [&](std::string_view p) {
    if (url.size() <= p.size()) return false;
    for (size_t i = 0; i < p.size(); ++i)
      if (std::tolower(static_cast<unsigned char>(url[i])) != p[i]) return false;
    return true;
  };
  const size_t scheme = starts("https://") ? 8 : starts("http://") ? 7 : 0;
  if (scheme == 0 || url.size() > 2048) return false;
  // A host must follow; no spaces, controls or quotes anywhere (they would never be part of a link the
  // game ships, and a launcher should not have to decide what they mean).
  if (url[scheme] == '/' || url[scheme] == '?' || url[scheme] == '#') return false;
  for (char c : url) {
    const auto u = static_cast<unsigned char>(c);
    if (u <= 0x20 || u == 0x7F || c == '"' || c == '\'' || c == '\\' || c == '<' || c == '>' || c == '`')
      return false;
  }
  return true;
}

bool OpenLink(std::string_view url) {
  if (!IsWebLink(url)) {
    Log::Warningf("Link refused (only http:// and https:// addresses open): \"{}\"", Printable(url));
    return false;
  }
  const std::string link(url);
  Opened().push_back(link);
  const bool ok = Opener() ? Opener()(link) : LaunchBrowser(link);
  if (ok) {
    Log::Infof("Opened link {}", link);
  } else {
    Log::Warningf("The browser could not be started for {}", link);
  }
  return ok;
}

void SetLinkOpener(std::function<bool(const std::string&)> opener) {
  Opener() = std::move(opener);
}

const std::vector<std::string>& OpenedLinks() {
  return Opened();
}

bool IsInternetReachable() {
  Reachability& s = *State();
  if (s.forcedOffline) return false;
  const int o = s.override;
  if (o >= 0) return o == 1;
  if (!s.checking && NowMs() - s.lastCheckMs > RecheckMs) StartCheck();
  return s.reachable;
}

void SetForcedOffline(bool offline) {
  State()->forcedOffline = offline;
}
bool IsForcedOffline() {
  return State()->forcedOffline;
}
void SetReachabilityOverride(int state) {
  State()->override = state < 0 ? -1 : (state ? 1 : 0);
}

void SetReachabilityTarget(std::string host, int port) {
  Reachability& s = *State();
  std::lock_guard<std::mutex> lock(s.mutex);
  s.host = std::move(host);
  s.port = port;
  s.lastCheckMs = -1000000;
}

bool CopyToClipboard(std::string_view text) {
  Copied() = std::string(text);
  // No window system (SDL never loaded, or its video not started): kept here only.
  const SdlApi* sdl = LoadedSdl();
  if (!sdl || sdl->WasInit(SDL_INIT_VIDEO) == 0) return true;
  if (sdl->SetClipboardText(Copied().c_str()) != 0) {
    Log::Warningf("The clipboard refused the text: {}", sdl->GetError());
    return false;
  }
  return true;
}

const std::string& LastCopiedText() {
  return Copied();
}

}  // namespace Engine::Device
