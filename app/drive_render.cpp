// Drive command of the renderer: "screenshot FILE" writes the current frame as a PNG (headless
// runs get an offscreen GL context on first use).
#include "drive.h"
#include "platform/render/render.h"

namespace {

App::DriveReply Screenshot(const App::DriveArgs& args) {
  if (args.Count() == 0) return App::DriveReply::Error("usage: screenshot FILE");
  const std::string path = args.Rest(0);  // file names may hold spaces
  if (!Engine::Render::IsInstalled()) return App::DriveReply::Error("no renderer in this run");
  std::string error;
  if (!Engine::Render::CaptureNow(path, &error)) return App::DriveReply::Error(error);
  return App::DriveReply::Ok(path);
}

const App::DriveCommand screenshotCommand("screenshot", Screenshot);

}  // namespace
