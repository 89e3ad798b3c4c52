// Drive commands for the menu:
//   type TEXT            the text (the rest of the line, UTF-8) typed into the focused field at the next step
//   await scene INDEX    steps frames until the scene of that build index is active and started (a load the
//                        menu began, which may wait on worker threads); ok FRAMES, or an error after 120 s
#include "drive.h"
#include "drive_session.h"
#include "platform/core/scene.h"
#include "platform/input/input.h"

#include <chrono>
#include <string>

namespace {

App::DriveReply Type(const App::DriveArgs& a) {
  if (a.Count() == 0) return App::DriveReply::Error("usage: type TEXT");
  Engine::Input::InjectText(a.Rest(0));
  return App::DriveReply::Ok();
}

App::DriveReply Await(const App::DriveArgs& a) {
  int index = 0;
  if (a.Count() != 2 || a[0] != "scene" || !App::ParseInt(a[1], index))
    return App::DriveReply::Error("usage: await scene INDEX");
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
  int frames = 0;
  auto active = [index] {
    Engine::Scene* s = Engine::SceneManager::GetActiveScene();
    return s && s->BuildIndex() == index && !Engine::SceneManager::IsLoading();
  };
  while (!active() && std::chrono::steady_clock::now() < deadline) {
    App::DriveSession::Get().Step(1);
    ++frames;
  }
  if (!active()) return App::DriveReply::Error("the scene did not become active");
  App::DriveSession::Get().Step(1);  // its start hooks run
  return App::DriveReply::Ok(std::to_string(frames + 1));
}

const App::DriveCommand typeCommand("type", Type);
const App::DriveCommand awaitCommand("await", Await);

}  // namespace
