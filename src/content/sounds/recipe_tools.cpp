// Shared helpers of the sound recipes.
#include "content/sounds/recipes.h"

#include <cmath>

namespace Engine::Sounds::Recipes {

Samples Render(float seconds, const std::function<float(float, int)>& f) {
  Samples s(static_cast<size_t>(Synth::Frames(seconds)));
  // Runs strictly in order, because recipes' f carries filter and noise state from one sample to
  // the next.
  for (size_t i = 0; i < s.size(); ++i)
    s[i] = f(static_cast<float>(i) / Synth::SampleRate, static_cast<int>(i));
  return s;
}

void Finish(Samples& s, float peak, float fadeSeconds) {
  Synth::RemoveDC(s);
  Synth::FadeIn(s, 0.0005f);
  Synth::FadeOut(s, fadeSeconds);
  // Comes last, since removing the offset and fading can both change the peak.
  Synth::Normalize(s, peak);
}

float Note(float midi) {
  // Twelve steps double the frequency: 81 gives 880 Hz.
  return 440.0f * std::pow(2.0f, (midi - 69.0f) / 12.0f);
}

}  // namespace Engine::Sounds::Recipes
