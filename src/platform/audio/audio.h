// The audio facility: installing it into the frame loop, which device it runs on, and the log of
// sounds started (for automated play and tests).
#pragma once

#include <memory>
#include <string>
#include <vector>

namespace Engine {

class AudioClip;
class Runtime;

namespace Audio {

enum class DeviceKind {
  None,      // no device: sources keep their state, nothing is mixed
  Loopback,  // mixed in memory, in step with the frame time (headless runs, no sound card)
  Hardware,  // the system's sound output
};

// Adds the audio system to the frame loop. headless (or a machine without a sound card) mixes on
// the loopback device, or with mixHeadless false on none at all: a run nobody listens to then
// synthesises and mixes nothing, while every source keeps its play state exactly as it would.
// Returns the device chosen. Installing twice does nothing more.
DeviceKind Install(Runtime& runtime, bool headless, bool mixHeadless = true);
DeviceKind CurrentDevice();

// Holds every voice (a full-screen ad is showing, as the phone's system does while one plays);
// false lets them go on. Sources keep their own play state.
void SetInterrupted(bool interrupted);
bool IsInterrupted();

// Loopback only: the largest absolute sample mixed during the last frame (0 when silent), so
// tests can tell what the player would hear.
float LastFramePeak();

// Makes the device ready to play a clip without allocating: its buffer is made and a voice of its
// own holds it. For a clip first made after the level's load (ReserveForPlay binds the rest).
void Preload(const std::shared_ptr<const AudioClip>& clip);

// One sound started on a source: the clip's name and the source object's path ("Player/Weapon").
struct StartRecord {
  std::string clip;
  std::string source;
};
// The sounds started since the last call (at most the latest 256), oldest first.
std::vector<StartRecord> TakeStarts();

}  // namespace Audio
}  // namespace Engine
