// HeadshotTally: the fight's count of headshots. Every head hit on a soldier or a zombie adds one
// to the stored "totalheads", which the menu's statistics show.
#pragma once

#include "platform/core/component.h"

namespace Content {

class HeadshotTally : public Engine::Component {
 public:
  void OnEnable() override;
  void OnDisable() override;

 private:
  void OnHeadshot();
};

}  // namespace Content
