// Drive commands of the animation facility: "anim PATH PARAM" reports an animator parameter of the
// object at PATH (slash-separated names from the scene root, first match in sibling order).
#include "drive.h"
#include "platform/animation/animator.h"
#include "platform/core/game_object.h"
#include "platform/core/scene.h"

#include <string>
#include <string_view>

namespace {

App::DriveReply Anim(const App::DriveArgs& args) {
  if (args.Count() != 2) return App::DriveReply::Error("usage: anim PATH PARAM");
  Engine::GameObject* object = App::FindObjectByPath(args[0]);
  if (!object) return App::DriveReply::Error("no object at " + args[0]);
  const Engine::Animator* animator = object->GetComponent<Engine::Animator>();
  if (!animator) return App::DriveReply::Error("no animator on " + args[0]);
  const Engine::AnimatorParameterValue* p = animator->FindParameter(args[1]);
  if (!p) return App::DriveReply::Error("no parameter " + args[1]);
  switch (p->type) {
    case Engine::AnimatorParameterType::Float:
      return App::DriveReply::Ok(App::FormatFloat(p->f));
    case Engine::AnimatorParameterType::Int:
      return App::DriveReply::Ok(std::to_string(p->i));
    case Engine::AnimatorParameterType::Bool:
    case Engine::AnimatorParameterType::Trigger:
      return App::DriveReply::Ok(p->b ? "true" : "false");
  }
  return App::DriveReply::Error("unknown parameter kind");
}

const App::DriveCommand animCommand("anim", Anim);

}  // namespace
