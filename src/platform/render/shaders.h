// GLSL sources of the renderer's programs, written for GLSL 330 core and kept within what GLSL ES
// 3.00 accepts (the version line is prepended at compile time).
#pragma once

namespace Engine::Shaders {

// Shared tone mapping and output encoding of the lit, unlit and sky programs: a filmic curve
// (a toe that keeps shadows open, a shoulder that rolls highlights off) and the sRGB transfer.
#define GUNWARD_SHADER_TONEMAP                                                                 \
  "vec3 toneMap(vec3 c) {\n"                                                                   \
  "  c = max(c * uExposure, vec3(0.0));\n"                                                     \
  "  c = clamp((c * (2.51 * c + 0.03)) / (c * (2.43 * c + 0.59) + 0.14), 0.0, 1.0);\n"         \
  "  vec3 s1 = sqrt(c), s2 = sqrt(s1), s3 = sqrt(s2);\n" /* the sRGB curve from three roots */ \
  "  return clamp(0.662003 * s1 + 0.684122 * s2 - 0.323584 * s3 - 0.022541 * c, 0.0, 1.0);\n"  \
  "}\n"

// Texture and vertex colours are display (sRGB) values: a cubic fit of the transfer curve turns
// them into linear light at the cost of three multiply-adds.
#define GUNWARD_SHADER_DECODE \
  "vec3 toLinear(vec3 c) { return c * (c * (c * 0.305306 + 0.682171) + 0.012523); }\n"

// The model placement arrives per instance as the three rows of an affine matrix (aModel), so runs
// of one mesh with one material draw in a single call. Normals turn with the placement divided by
// each axis' squared scale: the inverse transpose of a rotation times a scale, without inverting.
inline const char* kLitVertex =
    "in vec3 aPosition;\n"
    "in vec3 aNormal;\n"
    "in vec2 aUv;\n"
    "in vec4 aColor;\n"
    "in mat3x4 aModel;\n"
    "in vec4 aTint;\n"
    "uniform mat4 uViewProj;\n"
    "uniform vec4 uUvTransform;\n"
    "out vec3 vWorldPos;\n"
    "out vec3 vNormal;\n"
    "out vec2 vUv;\n"
    "out vec4 vColor;\n" GUNWARD_SHADER_DECODE R"(
void main() {
  vec4 p = vec4(aPosition, 1.0);
  vec4 wp = vec4(dot(aModel[0], p), dot(aModel[1], p), dot(aModel[2], p), 1.0);
  vec3 c0 = vec3(aModel[0].x, aModel[1].x, aModel[2].x);
  vec3 c1 = vec3(aModel[0].y, aModel[1].y, aModel[2].y);
  vec3 c2 = vec3(aModel[0].z, aModel[1].z, aModel[2].z);
  vec3 n = aNormal / vec3(dot(c0, c0), dot(c1, c1), dot(c2, c2));
  vWorldPos = wp.xyz;
  vNormal = c0 * n.x + c1 * n.y + c2 * n.z;
  vUv = aUv * uUvTransform.xy + uUvTransform.zw;
  vColor = vec4(toLinear(aColor.rgb) * toLinear(aTint.rgb), aColor.a * aTint.a);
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
    "uniform sampler2DShadow uShadowMap;\n"  // two cascades side by side
    "uniform mat4 uLightViewProj[2];\n"
    "uniform vec4 uColor;\n"  // linear
    "uniform vec3 uEmission;\n"
    "uniform int uLit;\n"
    "uniform int uShadowMode;\n"  // 0 none, 1 hard, 2 soft
    "uniform float uShadowStrength;\n"
    "uniform vec2 uShadowTexel;\n"    // world metres per shadow texel, per cascade
    "uniform float uCascadeSplit;\n"  // view depth where the far cascade takes over
    "uniform vec3 uCameraForward;\n"
    "uniform vec3 uSunDir;\n"  // toward the sun
    "uniform vec3 uSunColor;\n"
    "uniform vec3 uAmbientSky;\n"
    "uniform vec3 uAmbientGround;\n"
    "uniform vec3 uCameraPos;\n"
    "uniform vec4 uFog;\n"  // mode (0 off, 1 linear, 2 exp, 3 exp2), density, start, end
    "uniform vec3 uFogColor;\n"
    "uniform vec2 uSpecular;\n"  // strength, smoothness
    "uniform int uTextured;\n"
    "uniform float uExposure;\n"
    "uniform float uShadowFade;\n"  // distance over which shadows fade out at their far end
    "uniform float uShadowDistance;\n" GUNWARD_SHADER_TONEMAP GUNWARD_SHADER_DECODE
    R"(
float sampleShadow(vec3 n, float ndl, float depth) {
  int c = depth < uCascadeSplit ? 0 : 1;
  float texelWorld = c == 0 ? uShadowTexel.x : uShadowTexel.y;
  // Normal offset keeps flat ground from shadowing itself at low sun angles.
  vec3 p = vWorldPos + n * texelWorld * (1.5 + 2.0 * (1.0 - ndl));
  vec4 sp = uLightViewProj[c] * vec4(p, 1.0);
  vec3 s = sp.xyz / sp.w * 0.5 + 0.5;
  if (s.x <= 0.0 || s.x >= 1.0 || s.y <= 0.0 || s.y >= 1.0 || s.z >= 1.0) return 1.0;
  vec2 texel = vec2(1.0) / vec2(textureSize(uShadowMap, 0));
  // Into the cascade's half of the atlas, kept a texel and a half from the seam.
  s.x = clamp(s.x * 0.5 + 0.5 * float(c), 0.5 * float(c) + 1.5 * texel.x, 0.5 * float(c) + 0.5 - 1.5 * texel.x);
  float ref = s.z - 0.0008;
  if (uShadowMode == 1) return texture(uShadowMap, vec3(s.xy, ref));
  float sum = 0.0;
  // Four bilinear comparisons a texel and a half apart: a soft edge about three texels wide.
  sum += texture(uShadowMap, vec3(s.xy + vec2(-0.75, -0.75) * texel, ref));
  sum += texture(uShadowMap, vec3(s.xy + vec2(0.75, -0.75) * texel, ref));
  sum += texture(uShadowMap, vec3(s.xy + vec2(-0.75, 0.75) * texel, ref));
  sum += texture(uShadowMap, vec3(s.xy + vec2(0.75, 0.75) * texel, ref));
  return sum * 0.25;
}

void main() {
  vec4 tex = uTextured == 1 ? texture(uTexture, vUv) : vec4(1.0);
  vec3 albedo = toLinear(tex.rgb) * vColor.rgb * uColor.rgb;
  float alpha = tex.a * uColor.a * vColor.a;
  vec3 color = albedo;
  vec3 toEye = uCameraPos - vWorldPos;
  float dist = length(toEye);
  if (uLit == 1) {
    vec3 n = normalize(vNormal);
    if (!gl_FrontFacing) n = -n;
    float ndl = max(dot(n, uSunDir), 0.0);
    float shadow = 1.0;
    if (uShadowMode > 0 && ndl > 0.0) {
      float visible = sampleShadow(n, ndl, dot(-toEye, uCameraForward));
      float fade = clamp((uShadowDistance - dist) / uShadowFade, 0.0, 1.0);
      shadow = mix(1.0, visible, uShadowStrength * fade);
    }
    // Sky and ground hemisphere: up-facing surfaces see the sky, down-facing the lit ground.
    vec3 ambient = mix(uAmbientGround, uAmbientSky, n.y * 0.5 + 0.5);
    color = albedo * (ambient + uSunColor * ndl * shadow);
    if (uSpecular.x > 0.0) {
      vec3 h = normalize(uSunDir + toEye / dist);
      float power = mix(8.0, 96.0, uSpecular.y);
      color += uSunColor * (pow(max(dot(n, h), 0.0), power) * uSpecular.x * ndl * shadow);
    }
  }
  color += uEmission;
  if (uFog.x > 0.5) {
    float f;
    if (uFog.x < 1.5) f = clamp((uFog.w - dist) / max(uFog.w - uFog.z, 0.001), 0.0, 1.0);
    else if (uFog.x < 2.5) f = exp(-uFog.y * dist);
    else f = exp(-(uFog.y * dist) * (uFog.y * dist));
    color = mix(uFogColor, color, f);
  }
  fragColor = vec4(toneMap(color), alpha);
}
)";

inline const char* kDepthVertex = R"(
in vec3 aPosition;
in mat3x4 aModel;
uniform mat4 uViewProj;
void main() {
  vec4 p = vec4(aPosition, 1.0);
  gl_Position = uViewProj * vec4(dot(aModel[0], p), dot(aModel[1], p), dot(aModel[2], p), 1.0);
}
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
    "uniform vec4 uFogHorizon;\n"  // the fog's colour (linear) and 1 when fog is on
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
  // Near the horizon the sky melts into the fog, so distant walls and the sky behind them meet.
  c = mix(c, uFogHorizon.rgb, uFogHorizon.a * (1.0 - smoothstep(0.0, 0.15, abs(y))));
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
#undef GUNWARD_SHADER_DECODE

}  // namespace Engine::Shaders
