// The sun (a directional light with shadows) and the scene's lighting environment: ambient light,
// fog and the sky.
#pragma once

#include "platform/core/component.h"
#include "platform/core/math.h"

namespace Engine {

enum class LightShadows { None, Hard, Soft };

// A directional light shining along its object's forward axis. The first enabled one is the sun.
class Light : public Component {
 public:
  Color color{1.0f, 0.96f, 0.88f, 1.0f};  // display colour
  float intensity = 1.0f;
  LightShadows shadows = LightShadows::Soft;
  float shadowStrength = 0.85f;  // 0 no darkening .. 1 full shadow

  // The enabled light that lights the scene, or null.
  static Light* Sun();

  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

 private:
  bool registered_ = false;
};

enum class FogMode { Linear, Exponential, ExponentialSquared };

// The lighting environment shared by every camera; scenes set it when they are built. Colours are
// display colours, as everywhere in the renderer.
struct RenderSettings {
  // Hemisphere ambient: surfaces facing up get the sky colour, facing down the ground colour (the
  // sun's light bounced off the ground). Bright enough that a side turned from the sun keeps about
  // a third of its lit value at noon.
  Color ambientSky{0.62f, 0.68f, 0.78f, 1};
  Color ambientGround{0.46f, 0.42f, 0.36f, 1};
  float ambientIntensity = 1.0f;

  bool fog = true;
  FogMode fogMode = FogMode::ExponentialSquared;
  Color fogColor{0.62f, 0.72f, 0.84f, 1};  // the sky's horizon, which also melts into it
  float fogDensity = 0.006f;               // exponential modes, per metre
  float fogStart = 30.0f;                  // linear mode, metres
  float fogEnd = 300.0f;

  // The gradient sky drawn by cameras that clear to the sky.
  Color skyTop{0.16f, 0.36f, 0.70f, 1};
  Color skyHorizon{0.62f, 0.72f, 0.84f, 1};
  Color skyGround{0.30f, 0.29f, 0.27f, 1};
  float sunDiscSize = 1.0f;  // 0 hides the sun disc

  // Shadows are drawn up to this distance from the camera, in metres, in two cascades: a sharp
  // one near the camera and one to the distance.
  float shadowDistance = 60.0f;
  int shadowMapSize = 2048;  // texels across the atlas (each cascade is half of it, square)

  // Linear colour multiplier before tone mapping.
  float exposure = 1.0f;

  static RenderSettings& Current();
  // Back to the defaults above (a new scene starts from these).
  static void Reset();
};

}  // namespace Engine
