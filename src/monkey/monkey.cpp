// The monkey: picks an action from what the screen offers, plays it through injected input frame by
// frame, then checks the invariants and the ways on from the screen it reached.
#include "monkey/monkey.h"

#include "core/game_manager.h"
#include "input/desktop_input.h"
#include "monkey/interface_probe.h"
#include "monkey/invariants.h"
#include "platform/ads/ads.h"
#include "platform/clock/clock.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/core/scene.h"
#include "platform/device/device.h"
#include "platform/input/input.h"
#include "platform/window/screen.h"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <ostream>
#include <set>
#include <vector>

namespace Monkey {
namespace {

using Engine::Vec2;
namespace Key = Engine::KeyCode;

// splitmix64: the monkey's own source, apart from the game's, so its choices never shift the game's.
class Rng {
 public:
  // The same seed gives the same sequence, so adding, removing or reordering a draw anywhere in
  // this file changes every later choice of a seeded run.
  explicit Rng(uint64_t seed) : state_(seed ^ 0x6d6f6e6b6579ull) {}
  uint64_t Next() {
    uint64_t z = (state_ += 0x9e3779b97f4a7c15ull);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
    return z ^ (z >> 31);
  }
  // Keeps the top 53 bits, as many as a double holds exactly, and scales them by 2 to the power
  // -53. The result is at least 0 and below 1.
  double Unit() { return static_cast<double>(Next() >> 11) * (1.0 / 9007199254740992.0); }
  // Both ends are included: Int(-5, 5) has 11 outcomes. hi must not be below lo, as a span of zero
  // would divide by zero.
  int Int(int lo, int hi) { return lo + static_cast<int>(Next() % static_cast<uint64_t>(hi - lo + 1)); }
  float Range(float lo, float hi) { return lo + static_cast<float>(Unit()) * (hi - lo); }
  bool Chance(double p) { return Unit() < p; }
  template <class T>
  const T& Pick(const std::vector<T>& v) {
    // The vector must not be empty, because Int would then get the range 0 to -1. Callers test for
    // that first or pass a fixed list.
    return v[static_cast<size_t>(Int(0, static_cast<int>(v.size()) - 1))];
  }
  // An index by weight; -1 when every weight is zero.
  int Weighted(const std::vector<double>& weights) {
    double total = 0;
    for (double w : weights) total += w;
    if (total <= 0) return -1;
    // Walks the weights, taking each off the drawn value. With 0.7, 0.15, 0.15 and a draw of 0.8,
    // the first leaves 0.1, which is below 0.15, so index 1 is chosen. An entry of weight zero is
    // not chosen in this loop.
    double r = Unit() * total;
    for (size_t i = 0; i < weights.size(); ++i) {
      if (r < weights[i]) return static_cast<int>(i);
      r -= weights[i];
    }
    // Reached only when rounding leaves a tiny rest after the last weight; the last index then
    // stands in.
    return static_cast<int>(weights.size()) - 1;
  }

 private:
  uint64_t state_;
};

// One injection, or frames to run. Each reads as a line of the drive protocol, so an action can be
// played again by hand.
struct Op {
  // Wait and Guide are the two kinds that run frames. The others are injected at once by Apply, so
  // several in a row reach the game within the same frame.
  enum Type {
    Key,
    MouseTo,
    MouseButton,
    Touch,
    Text,
    Scroll,
    Wait,
    ClockAdvance,
    Network,
    AdFill,
    Away,
    Guide
  } type = Wait;
  int a = 0;  // key code, mouse button, finger
  int b = 0;  // down (1) / up (0); touch phase 0 down, 1 move, 2 up; network state
  Vec2 p{0, 0};
  Vec2 delta{0, 0};  // mouse motion
  std::string text;
  long long amount = 0;  // frames, clock seconds

  // The meaning of a and b depends on the type. Values that do not fit them, such as frame counts,
  // seconds and text, go through the two named makers below.
  Op() = default;
  Op(Type t, int a_ = 0, int b_ = 0) : type(t), a(a_), b(b_) {}
  static Op Amount(Type t, long long n) {
    Op op(t);
    op.amount = n;
    return op;
  }
  static Op Typed(std::string t) {
    Op op(Text);
    op.text = std::move(t);
    return op;
  }
};

// A complete plan, built before any of it is played. It keeps its ops afterwards so that Run can
// print them when a check fails.
struct Action {
  std::string what;
  std::vector<Op> ops;
};

std::string OpLine(const Op& op) {
  switch (op.type) {
    case Op::Key:
      return fmt::format("key {} {}", op.b ? "down" : "up", op.a);
    case Op::MouseTo:
      // The line gives the motion, not the position: a move from 100,100 to 130,90 reads "mouse
      // move 30 -10".
      return fmt::format("mouse move {:.0f} {:.0f}", op.delta.x, op.delta.y);
    case Op::MouseButton:
      return fmt::format("mouse {} {}", op.b ? "down" : "up", op.a);
    case Op::Touch:
      return fmt::format("touch {} {} {:.0f} {:.0f}",
                         op.b == 0   ? "down"
                         : op.b == 1 ? "move"
                                     : "up",
                         op.a, op.p.x, op.p.y);
    case Op::Text:
      return "type " + op.text;
    case Op::Scroll:
      return fmt::format("scroll {}", op.amount);
    case Op::Wait:
      return fmt::format("step {}", op.amount);
    case Op::ClockAdvance:
      return fmt::format("clock advance {}", op.amount);
    case Op::Network:
      return op.b ? "net online" : "net offline";
    case Op::AdFill:
      return op.b == 0 ? "ads fill" : op.b == 1 ? "ads fail" : "ads empty";
    // Leaving the game and the guide's play are written in parentheses as remarks for the reader;
    // the other kinds give command lines.
    case Op::Away:
      return op.b ? "(the game goes to the background)" : "(the game comes back to the foreground)";
    case Op::Guide:
      return fmt::format("(the guide plays {} frames)", op.amount);
  }
  return {};
}

// Presses that end the session rather than play it: the monkey never confirms leaving the game.
bool Denied(const std::string& path) {
  // The match is on the exact path from PathOf, so moving or renaming that button in the scene has
  // to be followed here.
  return path == "Canvas/ExitPanel/Frame/Yes";
}

// Tests a bare screen point by asking what a press there would hit, for presses that are not aimed
// at a listed element.
bool DeniedAt(Vec2 p) {
  const Engine::GameObject* target = PressTarget(p);
  return target && Denied(PathOf(*target));
}

// Keys a player of the desktop build presses: movement, run, jump, crouch, reload, grenade, drop,
// weapon choice and numbers, use, pause, confirm, and a few the game does not use.
constexpr std::array<int, 28> PlayKeys = {
    'w',        'a',          's',           'd',         Key::LeftShift,
    Key::Space, 'c',          'r',           'g',         'k',
    'p',        'f',          Key::Escape,   Key::Return, '0',
    '1',        '2',          '3',           '4',         '5',
    '6',        '7',          '8',           '9',         Key::Tab,
    'h',        Key::UpArrow, Key::Backspace};

// Texts a player types into a field: short and long names, spaces, accents, emoji, control-like.
const std::vector<std::string>& Texts() {
  static const std::vector<std::string> texts = {"Ana",
                                                 "Bob",
                                                 "Monkey",
                                                 "x",
                                                 "  ",
                                                 "Zoë Ångström",
                                                 "名前テスト",
                                                 "🙂🙂🙂",
                                                 "ABCDEFGHIJKLMNOP",
                                                 "a b c d e f g",
                                                 "O'Brien",
                                                 "%s%d{}",
                                                 "Robert'); --",
                                                 "1234567890123",
                                                 "\\n\\t"};
  return texts;
}

// Names of the presses that lead back toward the main menu, best first.
constexpr std::array<const char*, 10> HomeWords = {"Close", "Home",  "Back",    "No",   "Ok",
                                                   "Later", "Claim", "Collect", "Done", "Pause"};

std::string LastName(const std::string& path) {
  const size_t slash = path.rfind('/');
  // A path without a slash is a root object's own name and is returned whole.
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

bool DesktopKeysWork() {
  // Once the game is finished the keys lead nowhere, even if the input component is still there.
  // Look uses this to decide whether a level without any visible element still has a way on.
  if (Gunward::GameManager::IsGameFinished()) return false;
  const Engine::Scene* scene = Engine::SceneManager::GetActiveScene();
  if (!scene) return false;
  for (const Engine::GameObject* root : scene->Roots())
    if (root && !root->IsDestroyed())
      if (const auto* d = root->GetComponentInChildren<Gunward::DesktopInput>(); d && d->IsActiveAndEnabled())
        return true;
  return false;
}

}  // namespace

struct Player::State {
  Config config;
  std::function<bool()> step;
  std::ostream& log;
  Rng rng;
  Result result;
  long long frames = 0;
  double clockCarry = 0;
  Vec2 mouse{0, 0};
  std::vector<Element> elements;
  std::set<std::string> screens;
  std::string screen;
  int logSink = -1;
  std::vector<std::string> gameErrors;
  // Filled from the log callback while frames run, and read by Look once the action is over.
  std::string raced;  // set by the log when two scene loads competed
  // Screen checks.
  double noWayOnSince = -1;
  // For the times that start as -1, a negative value means the state is not going on; otherwise it
  // holds the run time at which it began.
  double loadingSince = -1;
  double lastHome = 0;
  double nextHomeTrip = 0;
  double homingSince = -1;
  bool stopped = false;
  bool guiding = false;
  bool guideDone = false;

  State(Config c, std::function<bool()> s, std::ostream& l)
      : config(c), step(std::move(s)), log(l), rng(c.seed) {}

  // Run time is counted in frames, not read from a real clock, so the limits do not depend on how
  // fast the machine is. 600 frames of 0.02 s are 12 s.
  double Now() const { return static_cast<double>(frames) * config.frameTime; }
  Vec2 ScreenSize() const {
    return {static_cast<float>(Engine::Screen::Width()), static_cast<float>(Engine::Screen::Height())};
  }
  Vec2 RandomPoint() {
    const Vec2 s = ScreenSize();
    // Whole pixels from 0 to size - 1, which keeps the point on the screen.
    return {std::floor(rng.Range(0, s.x - 1)), std::floor(rng.Range(0, s.y - 1))};
  }
  Vec2 PointIn(Vec2 lo, Vec2 hi) {
    return {std::floor(rng.Range(lo.x, hi.x)), std::floor(rng.Range(lo.y, hi.y))};
  }
  bool InLevel() const {
    const Engine::Scene* scene = Engine::SceneManager::GetActiveScene();
    return scene && scene->BuildIndex() != 0;
  }

  // --- running ops -----------------------------------------------------------------------------

  bool Frames(long long n) {
    for (long long i = 0; i < n && !stopped; ++i) {
      // The guide is called with 0 before each frame and with 1 after it. When it returns false it
      // is not called again for this stretch, but the remaining frames still run.
      if (guiding && !config.guide(0)) guiding = false;
      // A false step means the host wants to stop. stopped then ends every later call at once, and
      // the result is marked as interrupted.
      if (!step()) {
        stopped = true;
        result.interrupted = true;
        return false;
      }
      ++frames;
      if (guiding && !config.guide(1)) guiding = false;
      // The game's clock follows the frames (whole seconds), so timers run as in play.
      clockCarry += config.frameTime;
      // Only whole seconds are passed on and the fraction is kept. At 0.3 s a frame the carry
      // reaches 1.2 after four frames: the clock moves by 1 and 0.2 stays for the next round.
      if (clockCarry >= 1) {
        const double whole = std::floor(clockCarry);
        Engine::Clock::Advance(static_cast<int64_t>(whole));
        clockCarry -= whole;
      }
      // Tested after every frame, so a long wait is cut off as soon as the run's time is used up.
      if (Now() >= config.seconds) return false;
    }
    return !stopped;
  }

  void Apply(const Op& op) {
    switch (op.type) {
      case Op::Key:
        Engine::Input::InjectKey(op.a, op.b != 0);
        break;
      case Op::MouseTo:
        // Motion and position are injected together: a locked cursor reads the first, the
        // interface's pointer the second.
        Engine::Input::InjectMouseMove(op.delta.x, op.delta.y);
        Engine::Input::InjectMousePosition(op.p.x, op.p.y);
        break;
      case Op::MouseButton:
        Engine::Input::InjectMouseButton(op.a, op.b != 0);
        break;
      case Op::Touch:
        Engine::Input::InjectTouch(op.a, op.b, op.p.x, op.p.y);
        break;
      case Op::Text:
        Engine::Input::InjectText(op.text);
        break;
      case Op::Scroll:
        Engine::Input::InjectScroll(static_cast<float>(op.amount));
        break;
      case Op::ClockAdvance:
        Engine::Clock::Advance(op.amount);
        break;
      case Op::Network:
        Engine::Device::SetReachabilityOverride(op.b);
        break;
      case Op::AdFill:
        Engine::Ads::StandIn::Settings().fill = op.b == 0   ? Engine::Ads::Fill::Fill
                                                : op.b == 1 ? Engine::Ads::Fill::Fail
                                                            : Engine::Ads::Fill::Empty;
        break;
      case Op::Away:
        // The hook is optional; without one, leaving the game comes down to the waiting and the
        // clock jump around it.
        if (config.away) config.away(op.b != 0);
        break;
      case Op::Wait:
      // Play handles these two itself, because they run frames and can end the action.
      case Op::Guide:
        break;
    }
  }

  // Plays the ops; false once the run's time is up or it was stopped. Whatever the action still
  // holds when time runs out is let go, so the game never keeps a key down.
  bool Play(const Action& action) {
    bool more = true;
    for (const Op& op : action.ops) {
      if (op.type == Op::Guide) {
        guiding = true;
        const bool ran = Frames(op.amount);
        guiding = false;
        // The call with 2 closes the stretch, even when time ran out during it. A false answer
        // means the guide has nothing left, and NextAction stops offering it. No null test is
        // needed, as a Guide op is made only when there is a guide.
        if (!config.guide(2)) guideDone = true;
        if (!ran) {
          more = false;
          break;
        }
      } else if (op.type == Op::Wait) {
        if (!Frames(op.amount)) {
          more = false;
          break;
        }
      } else {
        Apply(op);
      }
    }
    if (!more) {
      // Goes over the whole plan, not only the part played, so a release may also be sent for
      // something already up. A finger is lifted at the point where it went down.
      for (const Op& op : action.ops) {
        if (op.type == Op::Key && op.b) Engine::Input::InjectKey(op.a, false);
        if (op.type == Op::MouseButton && op.b) Engine::Input::InjectMouseButton(op.a, false);
        if (op.type == Op::Touch && op.b == 0) Engine::Input::InjectTouch(op.a, 2, op.p.x, op.p.y);
      }
    }
    return more;
  }

  // --- building actions ------------------------------------------------------------------------

  void Wait(Action& a, long long frames_) { a.ops.push_back(Op::Amount(Op::Wait, std::max(1LL, frames_))); }
  void KeyOp(Action& a, int code, bool down) { a.ops.push_back(Op(Op::Key, code, down ? 1 : 0)); }
  void MouseTo(Action& a, Vec2 p) {
    Op op(Op::MouseTo);
    op.p = p;
    // The tracked position moves on while the action is still being planned. That works because
    // each action is played to its end before the next is built, and one cut short ends the run.
    op.delta = p - mouse;
    mouse = p;
    a.ops.push_back(op);
  }
  void MouseLook(Action& a, Vec2 delta) {
    // Motion with the position kept on screen (a locked cursor reads the motion only).
    const Vec2 s = ScreenSize();
    Op op(Op::MouseTo);
    op.delta = delta;
    // With the pointer at x 1910 on a screen 1920 wide, a motion of 40 is injected in full while
    // the position stops at 1919. Turning the view therefore goes on at the edge.
    op.p = glm::clamp(mouse + delta, Vec2(0), s - Vec2(1));
    mouse = op.p;
    a.ops.push_back(op);
  }
  void Button(Action& a, int button, bool down) {
    a.ops.push_back(Op(Op::MouseButton, button, down ? 1 : 0));
  }
  void TouchOp(Action& a, int finger, int phase, Vec2 p) {
    Op op(Op::Touch, finger, phase);
    op.p = p;
    a.ops.push_back(op);
  }
  long long FramesFor(double seconds) const {
    // At 0.02 s a frame, 0.5 s gives 25 frames. The minimum of 1 keeps very short times from
    // giving no frame at all.
    return std::max(1LL, static_cast<long long>(std::lround(seconds / config.frameTime)));
  }

  // A press and release at a point, with the mouse or a finger.
  void Press(Action& a, Vec2 p, int hold) {
    if (config.touch) {
      // The finger number varies so the game meets presses from fingers other than the first.
      const int finger = rng.Int(0, 3);
      TouchOp(a, finger, 0, p);
      if (hold > 0) Wait(a, hold);  // 0: down and up between two frames
      TouchOp(a, finger, 2, p);
    } else {
      MouseTo(a, p);
      // One frame passes before the button goes down, so the interface has seen the pointer at its
      // new place.
      Wait(a, 1);
      Button(a, 0, true);
      if (hold > 0) Wait(a, hold);
      Button(a, 0, false);
    }
    // Two frames let the game react to the release before the next op or the check.
    Wait(a, 2);
  }

  // A press at from, moved in steps to to, released there.
  void Drag(Action& a, Vec2 from, Vec2 to, int steps) {
    // Drawn before the mode is known, so a drag uses up one random number with the mouse as well.
    const int finger = rng.Int(0, 3);
    if (config.touch) {
      TouchOp(a, finger, 0, from);
    } else {
      MouseTo(a, from);
      Wait(a, 1);
      Button(a, 0, true);
    }
    // The press gets a frame of its own before the first move, so the game sees a press at the
    // start point and then a motion.
    Wait(a, 1);
    for (int i = 1; i <= steps; ++i) {
      // The share grows evenly and ends at 1: in 4 steps from 0 to 100 the points are 25, 50, 75
      // and 100. steps must be at least 1, or the pointer never moves before the release.
      const Vec2 p = glm::floor(from + (to - from) * (static_cast<float>(i) / static_cast<float>(steps)));
      if (config.touch) {
        TouchOp(a, finger, 1, p);
      } else {
        MouseTo(a, p);
      }
      Wait(a, 1);
    }
    if (config.touch) {
      TouchOp(a, finger, 2, to);
    } else {
      Button(a, 0, false);
    }
    Wait(a, 2);
  }

  Action UseElement(const Element& e) {
    Action a;
    a.what = fmt::format("{} {} ({}) at {:.0f},{:.0f}", config.touch ? "tap" : "click", e.path,
                         ToString(e.kind), e.point.x, e.point.y);
    // Each kind gets the gesture that exercises it. Where a plain tap is not what happens, the
    // text set above is replaced or extended so the log names the real gesture.
    switch (e.kind) {
      case ElementKind::Slider: {
        const Vec2 to = PointIn(e.min, e.max);
        a.what = fmt::format("drag {} (slider) from {:.0f},{:.0f} to {:.0f},{:.0f}", e.path, e.point.x,
                             e.point.y, to.x, to.y);
        Drag(a, e.point, to, rng.Int(2, 12));
        break;
      }
      case ElementKind::TextField: {
        // The press gives the field the focus; the text that follows goes to whichever field has
        // it.
        Press(a, e.point, rng.Int(1, 4));
        const std::string& text = rng.Pick(Texts());
        a.what += fmt::format(" and type \"{}\"", text);
        a.ops.push_back(Op::Typed(text));
        Wait(a, 2);
        if (!config.touch && rng.Chance(0.3)) {
          // Down and up with no frame between them, which tests that a very short key press is not
          // lost.
          KeyOp(a, Key::Backspace, true);
          KeyOp(a, Key::Backspace, false);
          Wait(a, 1);
        }
        break;
      }
      case ElementKind::Pad:
        if (rng.Chance(0.6)) {
          // The drag may leave the pad, as a thumb does, but the clamp keeps it on the screen.
          const Vec2 to = glm::clamp(e.point + Vec2(rng.Range(-300, 300), rng.Range(-200, 200)), Vec2(0),
                                     ScreenSize() - Vec2(1));
          a.what = fmt::format("drag on {} (pad) from {:.0f},{:.0f} to {:.0f},{:.0f}", e.path, e.point.x,
                               e.point.y, to.x, to.y);
          Drag(a, e.point, glm::floor(to), rng.Int(3, 30));
          break;
        }
        Press(a, e.point, rng.Int(1, 40));
        break;
      default:
        // In 15 of 100 cases the press and the release fall between the same two frames, the
        // shortest tap there is.
        Press(a, e.point, rng.Chance(0.15) ? 0 : rng.Int(1, 8));
        break;
    }
    return a;
  }

  Vec2 SafePoint() {
    // Draws up to eight points and takes the first that does not hit the denied button. If all
    // eight do, the top left corner is used.
    for (int i = 0; i < 8; ++i) {
      const Vec2 p = RandomPoint();
      if (!DeniedAt(p)) return p;
    }
    return {0, 0};
  }

  Action PressAnywhere() {
    Action a;
    const Vec2 p = SafePoint();
    a.what = fmt::format("{} anywhere at {:.0f},{:.0f}", config.touch ? "tap" : "click", p.x, p.y);
    Press(a, p, rng.Int(1, 10));
    return a;
  }

  Action DragAnywhere() {
    Action a;
    const Vec2 from = SafePoint();
    Vec2 to = RandomPoint();
    // The release point is tested too. If it hits the denied button, the pointer comes back to
    // where it started.
    if (DeniedAt(to)) to = from;
    a.what = fmt::format("drag from {:.0f},{:.0f} to {:.0f},{:.0f}", from.x, from.y, to.x, to.y);
    Drag(a, from, to, rng.Int(2, 40));
    return a;
  }

  Action KeyTap(int code) {
    Action a;
    // A hold of 0 puts both edges into one frame, so code that looks only at whether a key is held
    // may not see it.
    const int hold = rng.Chance(0.15) ? 0 : rng.Int(1, 30);
    a.what = fmt::format("key {} for {} frames", code, hold);
    KeyOp(a, code, true);
    if (hold > 0) Wait(a, hold);
    KeyOp(a, code, false);
    Wait(a, 2);
    return a;
  }

  // Moving, looking and shooting for a while with keys and mouse, as in a fight.
  Action PlayDesktop() {
    Action a;
    const double seconds = rng.Range(0.5f, 3.0f);
    std::vector<int> held;
    // Forward is chosen more often than the others, so the character tends to get somewhere.
    // Opposite keys may be held together.
    for (int code : {int{'w'}, int{'a'}, int{'s'}, int{'d'}, int{Key::LeftShift}})
      if (rng.Chance(code == 'w' ? 0.6 : 0.25)) held.push_back(code);
    const bool fire = rng.Chance(0.5), aim = rng.Chance(0.3);
    a.what = fmt::format("play {:.1f} s holding", seconds);
    for (int code : held) a.what += fmt::format(" {}", code);
    if (fire) a.what += " fire";
    if (aim) a.what += " aim";
    for (int code : held) KeyOp(a, code, true);
    if (aim) Button(a, 1, true);
    if (fire) Button(a, 0, true);
    const long long total = FramesFor(seconds);
    // Turns the view every 5 frames: a total of 60 gives 12 turns. A key tapped on the way adds a
    // frame, so the action can last slightly longer than its text says.
    for (long long f = 0; f < total; f += 5) {
      MouseLook(a, Vec2(rng.Range(-40, 40), rng.Range(-15, 15)));
      if (rng.Chance(0.05)) {
        // Entries 5 to 23 of PlayKeys run from Space to '9'. The movement keys and Shift come
        // before them and stay out, because a tap would release a key that is being held.
        // Reordering the table means adjusting these bounds.
        const int code = PlayKeys[static_cast<size_t>(rng.Int(5, 23))];
        // Escape lies within that range and is skipped, so the fight is not broken off halfway.
        if (code != Key::Escape) {
          KeyOp(a, code, true);
          Wait(a, 1);
          KeyOp(a, code, false);
        }
      }
      Wait(a, 5);
    }
    // All that was pressed at the start is let go here, so no key or button stays down into the
    // next action.
    if (fire) Button(a, 0, false);
    if (aim) Button(a, 1, false);
    for (int code : held) KeyOp(a, code, false);
    Wait(a, 2);
    return a;
  }

  // A thumb on the stick (left side) while the other drags the look pad or presses something.
  Action PlayTouch() {
    Action a;
    const Vec2 s = ScreenSize();
    // The origin is the top left, so this is the lower half of the screen near its left edge,
    // where a thumb would rest.
    const Vec2 stick = glm::floor(Vec2(rng.Range(0.05f, 0.35f) * s.x, rng.Range(0.5f, 0.95f) * s.y));
    const Vec2 push = glm::floor(stick + Vec2(rng.Range(-200, 200), rng.Range(-200, 200)));
    Vec2 other = glm::floor(Vec2(rng.Range(0.55f, 0.95f) * s.x, rng.Range(0.3f, 0.95f) * s.y));
    std::vector<Element> right;
    for (const Element& e : elements)
      if (e.point.x > s.x * 0.5f && !Denied(e.path)) right.push_back(e);
    const bool pressButton = !right.empty() && rng.Chance(0.5);
    if (pressButton) other = rng.Pick(right).point;
    const long long total = FramesFor(rng.Range(0.5f, 3.0f));
    a.what = fmt::format(
        "two thumbs: stick at {:.0f},{:.0f} pushed to {:.0f},{:.0f}; other at {:.0f},{:.0f} for {} frames",
        stick.x, stick.y, push.x, push.y, other.x, other.y, total);
    // Finger 0 is the stick and finger 1 the other thumb. They go down a frame apart, so the game
    // has to keep two touches separate.
    TouchOp(a, 0, 0, stick);
    Wait(a, 1);
    TouchOp(a, 1, 0, other);
    Wait(a, 1);
    Vec2 look = other;
    for (long long f = 0; f < total; f += 4) {
      // The stick reaches its full push after 20 frames: the share is 0 at frame 0, 0.4 at frame 8
      // and 1 from frame 20 on.
      const float t = std::min(1.0f, static_cast<float>(f) / 20.0f);
      TouchOp(a, 0, 1, glm::floor(stick + (push - stick) * t));
      if (!pressButton) {
        look =
            glm::clamp(look + glm::floor(Vec2(rng.Range(-30, 30), rng.Range(-12, 12))), Vec2(0), s - Vec2(1));
        TouchOp(a, 1, 1, look);
      }
      Wait(a, 4);
    }
    // When a button is held, look was never moved, so the finger lifts where it went down and the
    // press can count as a click.
    TouchOp(a, 1, 2, look);
    TouchOp(a, 0, 2, push);
    Wait(a, 2);
    return a;
  }

  Action Idle() {
    Action a;
    const double seconds = rng.Range(0.3f, 4.0f);
    a.what = fmt::format("wait {:.1f} s", seconds);
    Wait(a, FramesFor(seconds));
    return a;
  }

  Action TypeText() {
    Action a;
    const std::string& text = rng.Pick(Texts());
    a.what = fmt::format("type \"{}\"", text);
    a.ops.push_back(Op::Typed(text));
    Wait(a, 2);
    return a;
  }

  Action Scroll() {
    Action a;
    // The sign gives the direction, and 0 is possible too.
    const int notches = rng.Int(-5, 5);
    a.what = fmt::format("scroll {}", notches);
    a.ops.push_back(Op::Amount(Op::Scroll, notches));
    Wait(a, 2);
    return a;
  }

  // The player puts the phone away and comes back later.
  Action TimePasses() {
    Action a;
    // Half the jumps are between a minute and 3 hours, for the short timers; the rest go up to 50
    // hours, which crosses at least two midnights, for everything counted in days.
    const long long seconds = rng.Chance(0.5) ? rng.Int(60, 3 * 3600) : rng.Int(3600, 50 * 3600);
    a.what = fmt::format("time passes: {} s", seconds);
    a.ops.push_back(Op::Amount(Op::ClockAdvance, seconds));
    Wait(a, 1);
    return a;
  }

  // The guide plays a while: levels get won, the shop and the level list used as a player would.
  Action Guided() {
    Action a;
    const double seconds = rng.Range(15, 80);
    a.what = fmt::format("the guide plays {:.1f} s", seconds);
    // The length is fixed when the action is planned. If the guide gives up early, the rest of it
    // passes as plain waiting.
    a.ops.push_back(Op::Amount(Op::Guide, FramesFor(seconds)));
    Wait(a, 1);
    return a;
  }

  // The player switches to another app and back (the phone's home button), while time passes.
  Action LeaveAndReturn() {
    Action a;
    const long long seconds = rng.Chance(0.7) ? rng.Int(5, 600) : rng.Int(3600, 30 * 3600);
    a.what = fmt::format("leave the game for {} s and come back", seconds);
    a.ops.push_back(Op(Op::Away, 0, 1));
    Wait(a, rng.Int(1, 30));
    // The clock jumps while the game is still in the background, so on its return it finds the
    // time already gone.
    a.ops.push_back(Op::Amount(Op::ClockAdvance, seconds));
    a.ops.push_back(Op(Op::Away, 0, 0));
    Wait(a, 2);
    return a;
  }

  // The network comes and goes; the ad networks fill, fail or have nothing.
  Action Weather() {
    Action a;
    if (rng.Chance(0.5)) {
      const int online = rng.Chance(0.7) ? 1 : 0;
      a.what = online ? "the internet is back" : "the internet drops";
      a.ops.push_back(Op(Op::Network, 0, online));
    } else {
      // The indices match what Apply expects in b: 0 fills, 1 fails, 2 is empty. Filling is the
      // usual case, so rewards can be earned in most stretches.
      const int fill = rng.Weighted({0.7, 0.15, 0.15});
      a.what = fill == 0 ? "ads fill" : fill == 1 ? "ads fail to load" : "ads have nothing to show";
      a.ops.push_back(Op(Op::AdFill, 0, fill));
    }
    Wait(a, 1);
    return a;
  }

  double Weight(const Element& e) const {
    switch (e.kind) {
      case ElementKind::Button:
        return 6;
      case ElementKind::Toggle:
        return 4;
      case ElementKind::Slider:
      case ElementKind::TextField:
        return 3;
      case ElementKind::Pad:
        return 1.5;
    }
    return 1;
  }

  Action PickElement() {
    std::vector<double> weights;
    // The denied button stays in the list with weight 0 instead of being removed, so the index
    // drawn still fits elements.
    for (const Element& e : elements) weights.push_back(Denied(e.path) ? 0 : Weight(e));
    const int i = rng.Weighted(weights);
    // A negative index means there is nothing to press, or only the denied button; the press then
    // goes to some point of the screen.
    return i < 0 ? PressAnywhere() : UseElement(elements[static_cast<size_t>(i)]);
  }

  // On the way home: the press named most like a way back, a name typed where one is asked for,
  // else the back key or anything at all.
  Action HomeAction() {
    // Words are tried best first. A name equal to the word counts for any kind of element; for a
    // button the word may stand anywhere in its path, so Canvas/PausePanel/Resume matches "Pause".
    // There is no Denied test here: the denied path contains none of these words, and a new word
    // has to keep it so.
    for (const char* word : HomeWords) {
      std::vector<const Element*> found;
      for (const Element& e : elements)
        if (LastName(e.path) == word ||
            (e.path.find(word) != std::string::npos && e.kind == ElementKind::Button))
          found.push_back(&e);
      // In 15 of 100 cases a match is passed over and the next word gets its turn. Without that, a
      // press that leads nowhere could be repeated until the time for the trip runs out.
      if (!found.empty() && rng.Chance(0.85)) {
        Action a = UseElement(*found[static_cast<size_t>(rng.Int(0, static_cast<int>(found.size()) - 1))]);
        a.what = "homeward: " + a.what;
        return a;
      }
    }
    for (const Element& e : elements)
      if (e.kind == ElementKind::TextField && rng.Chance(0.7)) {
        Action a;
        a.what = fmt::format("homeward: {} {} and type \"Monkey\"", config.touch ? "tap" : "click", e.path);
        // A screen that asks for a name may not let the player on without one, so the field is
        // filled before other ways are tried.
        Press(a, e.point, 2);
        a.ops.push_back(Op::Typed("Monkey"));
        Wait(a, 2);
        return a;
      }
    if (rng.Chance(0.4)) {
      Action a = KeyTap(Key::Escape);
      a.what = "homeward: " + a.what;
      return a;
    }
    // With nothing to press, waiting gives a running animation or a load the time to bring up the
    // next screen.
    Action a = elements.empty() ? Idle() : PickElement();
    a.what = "homeward: " + a.what;
    return a;
  }

  Action NextAction() {
    // A trip home takes over completely: no clock jumps, network changes or guided play are chosen
    // until Look sees the main menu.
    if (homingSince >= 0) return HomeAction();
    // About a third of the time in the guide's hands when there is one.
    if (config.guide && !guideDone && rng.Chance(0.003)) return Guided();
    const bool level = InLevel();
    if (config.touch) {
      // The place of a weight is the case number below, so the two lists have to change together.
      // In a level with elements the weights add up to 100 and read as percentages; with no
      // elements, the first drops to 0 and the others share its part.
      const int i =
          rng.Weighted({elements.empty() ? 0.0 : 45.0, 10, 10, level ? 20.0 : 2.0, 3, 3, 6, 1, 1, 1});
      switch (i) {
        case 0:
          return PickElement();
        case 1:
          return PressAnywhere();
        case 2:
          return DragAnywhere();
        case 3:
          return PlayTouch();
        case 4: {
          Action a = KeyTap(Key::Escape);  // the phone's back key
          a.what = "back key";
          return a;
        }
        case 5:
          return TypeText();
        case 6:
          return Idle();
        case 7:
          return TimePasses();
        case 8:
          return Weather();
        default:
          return LeaveAndReturn();
      }
    }
    // The same scheme with eleven entries for keys and mouse. Single key taps weigh 12 here, as
    // the desktop build is played mostly through keys.
    const int i =
        rng.Weighted({elements.empty() ? 0.0 : 40.0, 8, 6, level ? 25.0 : 1.0, 12, 2, 2, 5, 1, 1, 0.5});
    switch (i) {
      case 0:
        return PickElement();
      case 1:
        return PressAnywhere();
      case 2:
        return DragAnywhere();
      case 3:
        return PlayDesktop();
      case 4:
        return KeyTap(PlayKeys[static_cast<size_t>(rng.Int(0, static_cast<int>(PlayKeys.size()) - 1))]);
      case 5:
        return TypeText();
      case 6:
        return Scroll();
      case 7:
        return Idle();
      case 8:
        return TimePasses();
      case 9:
        return Weather();
      default:
        return LeaveAndReturn();
    }
  }

  // --- checks ----------------------------------------------------------------------------------

  static Vec2 Pick(void* context, Vec2 lo, Vec2 hi) { return static_cast<State*>(context)->PointIn(lo, hi); }

  // Looks at the screen reached; returns the broken invariant, if any.
  std::string Look() {
    // Comes first because the screen name, the way on, the test for home and the next action all
    // read this list. The picker draws from the monkey's random source, so the look itself is part
    // of the seeded sequence.
    ExposedElements(elements, &State::Pick, this);
    screen = ScreenName(elements);
    if (screens.insert(screen).second) log << fmt::format("{:9.2f}s  screen {}\n", Now(), screen);
    if (std::string problem = CheckInvariants(); !problem.empty()) return problem;
    // Not cleared once set; the run ends on the first problem anyway.
    if (!raced.empty()) return raced;
    const double now = Now();
    const bool loading = Loading();
    // A load has to end.
    if (loading) {
      // The clock starts at the first look that finds a load and is reset by any look that does
      // not. The limit is thus for one unbroken load, as far as the looks after each action can
      // tell.
      if (loadingSince < 0) loadingSince = now;
      if (now - loadingSince > config.loadingSeconds)
        return fmt::format("the screen \"{}\" has been loading for {:.0f} s", screen, now - loadingSince);
    } else {
      loadingSince = -1;
    }
    // Outside loading, something must lead on: an element to press, or (desktop, in a level) the keys.
    const bool wayOn = loading || !elements.empty() || (!config.touch && DesktopKeysWork());
    if (wayOn) {
      noWayOnSince = -1;
    } else {
      // One look with a way on clears the count, so a short gap between two panels is not
      // reported. Time spent loading does not count here, as it has its own limit above.
      if (noWayOnSince < 0) noWayOnSince = now;
      if (now - noWayOnSince > config.stuckSeconds)
        return fmt::format("the screen \"{}\" has offered nothing to press and no key for {:.0f} s", screen,
                           now - noWayOnSince);
    }
    // From anywhere, a way back to the main menu: now and then the monkey heads home and must get there.
    const bool home = !loading && InHome();
    if (home) {
      lastHome = now;
      if (homingSince >= 0) {
        log << fmt::format("{:9.2f}s  back on the main menu after {:.1f} s\n", now, now - homingSince);
        homingSince = -1;
        // The next trip is counted from the arrival, not from the start of the last one. Each trip
        // is timed by itself: homeSeconds runs from the moment the monkey turned back.
        nextHomeTrip = now + HomeTripDelay();
      }
    } else if (homingSince < 0 && now >= nextHomeTrip) {
      homingSince = now;
      log << fmt::format("{:9.2f}s  heading back to the main menu from \"{}\"\n", now, screen);
    } else if (homingSince >= 0 && now - homingSince > config.homeSeconds) {
      return fmt::format("no way back to the main menu found from \"{}\" in {:.0f} s", screen,
                         now - homingSince);
    }
    return {};
  }

  // Spreads the trips around the configured interval: with homeEvery at 100 they start 50 to 150 s
  // apart, so they set out from different screens.
  double HomeTripDelay() { return config.homeEvery * rng.Range(0.5f, 1.5f); }

  bool InHome() const {
    const Engine::Scene* scene = Engine::SceneManager::GetActiveScene();
    if (!scene || scene->BuildIndex() != 0) return false;
    // Reads the list Look has just filled. OnMainMenu in the probe answers the same question but
    // collects the elements anew.
    return std::any_of(elements.begin(), elements.end(),
                       [](const Element& e) { return e.path == "Canvas/Menu/Play"; });
  }
};

Player::Player(Config config, std::function<bool()> stepFrame, std::ostream& log)
    : s_(new State(config, std::move(stepFrame), log)) {}

Player::~Player() {
  // The sink's callback holds a reference to the state, so it has to be removed before the state
  // is deleted. A run that never started has no sink.
  if (s_->logSink >= 0) Engine::Log::RemoveSink(s_->logSink);
  delete s_;
}

Result Player::Run() {
  State& s = *s_;
  // A stopped clock and a known network, so the run depends on the seed and the store only.
  const bool clockWasSet = Engine::Clock::IsSet();
  // A clock the caller has already set is kept and moved on from there; only one set here is given
  // back to the system at the end.
  if (!clockWasSet) {
    int64_t start = 0;
    Engine::Clock::FromLocal(2026, 6, 1, 12, 0, 0, start);
    Engine::Clock::Set(start);
  }
  Engine::Device::SetReachabilityOverride(s.rng.Chance(0.8) ? 1 : 0);
  Engine::SceneManager::SetJobsFinishWithinFrame(true);
  s.logSink = Engine::Log::AddSink([&s](const Engine::LogEntry& e) {
    // Errors are collected, not written at once, and come out after the action that caused them.
    // The cap of 1000 bounds the memory when a fault repeats every frame within one action.
    if (e.level >= Engine::LogLevel::Error && s.gameErrors.size() < 1000) s.gameErrors.push_back(e.message);
    // Two choices raced: a load was started while another had not finished, and the first is lost.
    if (e.message.find("A scene load replaced one that had not finished") != std::string::npos &&
        s.raced.empty())
      s.raced = "a scene load replaced one that had not finished (two choices raced)";
  });
  s.log << fmt::format("monkey seed={} seconds={} input={} frame-time={}\n", s.config.seed, s.config.seconds,
                       s.config.touch ? "touch" : "desktop", s.config.frameTime);
  // The assumed starting position; the first mouse move is measured from here.
  s.mouse = s.ScreenSize() * 0.5f;
  s.nextHomeTrip = s.HomeTripDelay();
  // The first scene loads before anything is pressed.
  s.Frames(1);
  std::string problem = s.Look();
  if (!problem.empty()) {
    s.result.action = "#0 (none: the game as it started)";
    s.log << fmt::format("VIOLATION seed={} before the first action: {}\n", s.config.seed, problem);
  }
  // A problem found before the first action skips the loop, so the closing steps below are still
  // carried out.
  while (problem.empty() && !s.stopped && s.Now() < s.config.seconds) {
    const Action action = s.NextAction();
    ++s.result.actions;
    s.log << fmt::format("{:9.2f}s  #{} [{}] {}\n", s.Now(), s.result.actions, s.screen, action.what);
    const bool more = s.Play(action);
    for (const std::string& e : s.gameErrors) s.log << fmt::format("{:9.2f}s  game error: {}\n", s.Now(), e);
    s.gameErrors.clear();
    // Runs even when time ran out during the action, so the last action is checked like the
    // others.
    problem = s.Look();
    if (!problem.empty()) {
      s.result.action = fmt::format("#{} {}", s.result.actions, action.what);
      s.log << fmt::format("VIOLATION seed={} after action {}: {}\n", s.config.seed, s.result.action,
                           problem);
      s.log << "  the action as drive commands:\n";
      // Written in the order they were planned, waits included, so the timing can be followed step
      // by step.
      for (const Op& op : action.ops) s.log << "    " << OpLine(op) << "\n";
      s.log << fmt::format(
          "  replay: the same seed, input mode and store play the same run up to action #{}\n",
          s.result.actions);
    }
    if (!more) break;
  }
  // What the run changed for its own sake goes back as it was.
  if (!clockWasSet) Engine::Clock::UseSystem();
  // A negative value takes the override away, where 0 and 1 mean offline and online.
  Engine::Device::SetReachabilityOverride(-1);
  Engine::SceneManager::SetJobsFinishWithinFrame(false);
  // Empty when the run ended by time or by the host, which is how the caller tells a clean run
  // from a failed one.
  s.result.violation = problem;
  s.result.seconds = s.Now();
  s.result.screens = static_cast<int>(s.screens.size());
  return s.result;
}

std::string Player::Summary(const Result& r) {
  // The count is 0 or 1, because a run ends at its first violation.
  return fmt::format("monkey seconds={:.1f} actions={} screens={} violations={}", r.seconds, r.actions,
                     r.screens, r.violation.empty() ? 0 : 1);
}

}  // namespace Monkey
