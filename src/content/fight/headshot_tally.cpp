// HeadshotTally: listens to both kinds of head hit while the fight runs.
#include "content/fight/headshot_tally.h"

#include "core/events.h"
#include "progress/stored_keys.h"

namespace Content {

using Norvik::Events;

void HeadshotTally::OnEnable() {
  Events::EnemyHeadshot.Subscribe(this, &HeadshotTally::OnHeadshot);
  Events::ZombieHeadshot.Subscribe(this, &HeadshotTally::OnHeadshot);
}

void HeadshotTally::OnDisable() {
  Events::EnemyHeadshot.Unsubscribe(this, &HeadshotTally::OnHeadshot);
  Events::ZombieHeadshot.Unsubscribe(this, &HeadshotTally::OnHeadshot);
}

void HeadshotTally::OnHeadshot() {
  StoredKeys::totalheads.Add(1);
}

}  // namespace Content
