// GLSL sources of the renderer's programs, written for GLSL 330 core and kept within what GLSL ES
// 3.00 accepts (the version line is prepended at compile time).
#pragma once

namespace Engine::Shaders {

// Shared tone mapping and output encoding of the lit, unlit and sky programs.
#define GUNWARD_SHADER_TONEMAP                                        \
  "vec3 toneMap(vec3 c) {\n"                                          \
  "  c = max(c * uExposure, vec3(0.0));\n"                            \
  "  c = (c * (2.51 * c + 0.03)) / (c * (2.43 * c + 0.59) + 0.14);\n" \
  "  return sqrt(clamp(c, 0.0, 1.0));\n"                              \
  "}\n"

inline const char* kLitVertex = R"(
in vec3 aPosition;
in vec3 aNormal;
in vec2 aUv;
in vec4 aColor;
uniform mat4 uModel;
uniform mat3 uNormalMatrix;
uniform mat4 uViewProj;
uniform vec4 uUvTransform;
out vec3 vWorldPos;
out vec3 vNormal;
out vec2 vUv;
out vec4 vColor;
void main() {
  vec4 wp = uModel * vec4(aPosition, 1.0);
  vWorldPos = wp.xyz;
  vNormal = uNormalMatrix * aNormal;
  vUv = aUv * uUvTransform.xy + uUvTransform.zw;
  vColor = aColor;
  gl_Position = uViewProj * wp;
}
)";

inline const char* kLitFragment =
    "in vec3 vWorldPos;\n"
    "in vec3 vNormal;\n"
    "in vec2 vUv;\n"
    "in vec4 vColor;\n"
    "out vec4 fragColor;\n"
    "uniform sampler2D uTexture;\n"
    "uniform sampler2DShadow uShadowMap;\n"
    "uniform mat4 uLightViewProj;\n"
    "uniform vec4 uColor;\n"
    "uniform vec3 uEmission;\n"
    "uniform int uLit;\n"
    "uniform int uShadowMode;\n"  // 0 none, 1 hard, 2 soft
    "uniform float uShadowStrength;\n"
    "uniform float uShadowTexel;\n"  // world metres per shadow texel
    "uniform vec3 uSunDir;\n"        // toward the sun
    "uniform vec3 uSunColor;\n"
    "uniform vec3 uAmbientSky;\n"
    "uniform vec3 uAmbientGround;\n"
    "uniform vec3 uCameraPos;\n"
    "uniform vec4 uFog;\n"  // mode (0 off, 1 linear, 2 exp, 3 exp2), density, start, end
    "uniform vec3 uFogColor;\n"
    "uniform vec2 uSpecular;\n"  // strength, smoothness
    "uniform float uExposure;\n"
    "uniform float uShadowFade;\n"  // distance over which shadows fade out at their far end
    "uniform float uShadowDistance;\n" GUNWARD_SHADER_TONEMAP
    R"(
float sampleShadow(vec3 n, float ndl) {
  // Normal offset keeps flat ground from shadowing itself at low sun angles.
  vec3 p = vWorldPos + n * uShadowTexel * (1.5 + 2.0 * (1.0 - ndl));
  vec4 sp = uLightViewProj * vec4(p, 1.0);
  vec3 s = sp.xyz / sp.w * 0.5 + 0.5;
  if (s.x <= 0.0 || s.x >= 1.0 || s.y <= 0.0 || s.y >= 1.0 || s.z >= 1.0) return 1.0;
  float bias = 0.0008;
  float ref = s.z - bias;
  if (uShadowMode == 1) return texture(uShadowMap, vec3(s.xy, ref));
  vec2 texel = vec2(1.0) / vec2(textureSize(uShadowMap, 0));
  float sum = 0.0;
  // Four bilinear comparisons a texel and a half apart: a soft edge about three texels wide.
  sum += texture(uShadowMap, vec3(s.xy + vec2(-0.75, -0.75) * texel, ref));
  sum += texture(uShadowMap, vec3(s.xy + vec2(0.75, -0.75) * texel, ref));
  sum += texture(uShadowMap, vec3(s.xy + vec2(-0.75, 0.75) * texel, ref));
  sum += texture(uShadowMap, vec3(s.xy + vec2(0.75, 0.75) * texel, ref));
  return sum * 0.25;
}

void main() {
  vec4 tex = texture(uTexture, vUv);
  // Gamma 2 instead of 2.2 both ways: a square and a square root are far cheaper than pow.
  vec3 encoded = tex.rgb * vColor.rgb;
  vec3 albedo = encoded * encoded * uColor.rgb;
  float alpha = tex.a * uColor.a * vColor.a;
  vec3 color = albedo;
  if (uLit == 1) {
    vec3 n = normalize(vNormal);
    if (!gl_FrontFacing) n = -n;
    float ndl = max(dot(n, uSunDir), 0.0);
    float shadow = 1.0;
    float dist = length(uCameraPos - vWorldPos);
    if (uShadowMode > 0 && ndl > 0.0) {
      float visible = sampleShadow(n, ndl);
      float fade = clamp((uShadowDistance - dist) / uShadowFade, 0.0, 1.0);
      shadow = mix(1.0, visible, uShadowStrength * fade);
    }
    vec3 ambient = mix(uAmbientGround, uAmbientSky, n.y * 0.5 + 0.5);
    vec3 v = normalize(uCameraPos - vWorldPos);
    vec3 h = normalize(uSunDir + v);
    float power = mix(8.0, 96.0, uSpecular.y);
    float highlight = pow(max(dot(n, h), 0.0), power) * uSpecular.x * ndl;
    color = albedo * (ambient + uSunColor * ndl * shadow) + uSunColor * highlight * shadow;
  }
  color += uEmission;
  if (uFog.x > 0.5) {
    float d = length(uCameraPos - vWorldPos);
    float f;
    if (uFog.x < 1.5) f = clamp((uFog.w - d) / max(uFog.w - uFog.z, 0.001), 0.0, 1.0);
    else if (uFog.x < 2.5) f = exp(-uFog.y * d);
    else f = exp(-(uFog.y * d) * (uFog.y * d));
    color = mix(uFogColor, color, f);
  }
  fragColor = vec4(toneMap(color), alpha);
}
)";

inline const char* kDepthVertex = R"(
in vec3 aPosition;
uniform mat4 uModel;
uniform mat4 uViewProj;
void main() { gl_Position = uViewProj * uModel * vec4(aPosition, 1.0); }
)";

inline const char* kDepthFragment = R"(
out vec4 fragColor;
void main() { fragColor = vec4(1.0); }
)";

inline const char* kSkyVertex = R"(
out vec2 vNdc;
void main() {
  vec2 p = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2)) * 2.0 - 1.0;
  vNdc = p;
  gl_Position = vec4(p, 1.0, 1.0);
}
)";

inline const char* kSkyFragment =
    "in vec2 vNdc;\n"
    "out vec4 fragColor;\n"
    "uniform mat4 uInvViewProj;\n"
    "uniform vec3 uCameraPos;\n"
    "uniform vec3 uTop;\n"
    "uniform vec3 uHorizon;\n"
    "uniform vec3 uGround;\n"
    "uniform vec3 uSunDir;\n"
    "uniform vec3 uSunColor;\n"
    "uniform float uSunSize;\n"
    "uniform float uExposure;\n" GUNWARD_SHADER_TONEMAP
    R"(
void main() {
  vec4 far = uInvViewProj * vec4(vNdc, 1.0, 1.0);
  vec3 dir = normalize(far.xyz / far.w - uCameraPos);
  float y = dir.y;
  vec3 c;
  if (y >= 0.0) c = mix(uHorizon, uTop, pow(y, 0.55));
  else c = mix(uHorizon, uGround, clamp(pow(-y, 0.35) * 1.4, 0.0, 1.0));
  float sd = max(dot(dir, uSunDir), 0.0);
  if (uSunSize > 0.0) {
    c += uSunColor * (pow(sd, 600.0 / uSunSize) * 6.0 + pow(sd, 12.0) * 0.25);
  }
  fragColor = vec4(toneMap(c), 1.0);
}
)";

// Particles, lines, bars: colours are display colours, the texture's alpha shapes them.
inline const char* kEffectVertex = R"(
in vec3 aPosition;
in vec2 aUv;
in vec4 aColor;
uniform mat4 uViewProj;
out vec2 vUv;
out vec4 vColor;
void main() {
  vUv = aUv;
  vColor = aColor;
  gl_Position = uViewProj * vec4(aPosition, 1.0);
}
)";

inline const char* kEffectFragment = R"(
in vec2 vUv;
in vec4 vColor;
out vec4 fragColor;
uniform sampler2D uTexture;
void main() { fragColor = texture(uTexture, vUv) * vColor; }
)";

// The interface layer: positions in logical pixels, (0,0) top left.
inline const char* k2DVertex = R"(
in vec3 aPosition;
in vec2 aUv;
in vec4 aColor;
uniform vec2 uScreen;
out vec2 vUv;
out vec4 vColor;
void main() {
  vUv = aUv;
  vColor = aColor;
  gl_Position = vec4(aPosition.x / uScreen.x * 2.0 - 1.0, 1.0 - aPosition.y / uScreen.y * 2.0, 0.0, 1.0);
}
)";

inline const char* k2DFragment = R"(
in vec2 vUv;
in vec4 vColor;
out vec4 fragColor;
uniform sampler2D uTexture;
void main() { fragColor = texture(uTexture, vUv) * vColor; }
)";

#undef GUNWARD_SHADER_TONEMAP

}  // namespace Engine::Shaders
