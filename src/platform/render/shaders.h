// GLSL sources of the renderer's programs, written for GLSL 330 core and kept within what GLSL ES
// 3.00 accepts (the version line is prepended at compile time).
#pragma once

namespace Engine::Shaders {

// Shared tone mapping and output encoding of the lit, unlit and sky programs: one rational curve
// fitted (within 1.5/255) to a filmic curve (a toe that keeps shadows open, a shoulder that rolls
// highlights off) followed by the sRGB transfer, so a pixel pays a handful of multiply-adds.
#define GUNWARD_SHADER_TONEMAP                                                                      \
  "vec3 toneMap(vec3 c) {\n"                                                                        \
  "  c = max(c * uExposure, vec3(0.0));\n"                                                          \
  "  return clamp((c * (6.90754 * c + 0.593346)) / (c * (6.78336 * c + 1.41081) + 0.117541), 0.0, " \
  "1.0);\n"                                                                                         \
  "}\n"

// Texture and vertex colours are display (sRGB) values: a cubic fit of the transfer curve turns
// them into linear light at the cost of three multiply-adds.
#define GUNWARD_SHADER_DECODE \
  "vec3 toLinear(vec3 c) { return c * (c * (c * 0.305306 + 0.682171) + 0.012523); }\n"

// Skinned meshes: each vertex blends the rows of up to four bone matrices (world placement times
// bind pose, three vec4 rows per bone) from its instance's row of the palette texture, where texel
// 0 is the instance's tint and texels 1 + 3 b .. 3 + 3 b bone b's rows; so every body of one mesh
// draws in one instanced call. The lit program's SKINNED variants and the skinned depth program use
// it in place of the per-instance placement.
#define GUNWARD_SHADER_SKIN                                                                            \
  "in vec4 aJoints;\n"                                                                                 \
  "in vec4 aWeights;\n"                                                                                \
  "in float aPaletteRow;\n"                                                                            \
  "uniform highp sampler2D uPalette;\n"                                                                \
  "vec4 paletteTexel(int x) { return texelFetch(uPalette, ivec2(x, int(aPaletteRow + 0.5)), 0); }\n"   \
  "void skinRows(out vec4 r0, out vec4 r1, out vec4 r2) {\n"                                           \
  "  vec4 w = aWeights / max(dot(aWeights, vec4(1.0)), 0.0001);\n"                                     \
  "  ivec4 j = ivec4(aJoints + 0.5) * 3 + 1;\n"                                                        \
  "  r0 = paletteTexel(j.x) * w.x + paletteTexel(j.y) * w.y + paletteTexel(j.z) * w.z +\n"             \
  "       paletteTexel(j.w) * w.w;\n"                                                                  \
  "  r1 = paletteTexel(j.x + 1) * w.x + paletteTexel(j.y + 1) * w.y + paletteTexel(j.z + 1) * w.z +\n" \
  "       paletteTexel(j.w + 1) * w.w;\n"                                                              \
  "  r2 = paletteTexel(j.x + 2) * w.x + paletteTexel(j.y + 2) * w.y + paletteTexel(j.z + 2) * w.z +\n" \
  "       paletteTexel(j.w + 2) * w.w;\n"                                                              \
  "}\n"

// The lit program comes in variants chosen by defines (LIT, TEXTURED, SHADOWS 0 none / 1 shadowed,
// SPECULAR, FOG, SKINNED), so a pixel runs only the work its material needs. On a software
// renderer the fragment stage is what costs, so everything that is the same across a face is done
// per vertex: the hemisphere ambient and the sun's diffuse light (exact on flat faces, smooth on
// rounded ones), a faint highlight, the colour decode and the shadow map coordinates of both
// cascades. A pixel then reads its texture, its shadow and its fog and tone maps.
//
// The model placement arrives per instance as the three rows of an affine matrix (aModel), so runs
// of one mesh with one material draw in a single call. Normals turn with the placement divided by
// each axis' squared scale: the inverse transpose of a rotation times a scale, without inverting.
inline const char* kLitVertex =
    "in vec3 aPosition;\n"
    "in vec3 aNormal;\n"
    "in vec2 aUv;\n"
    "in vec4 aColor;\n"
    "#if SKINNED\n" GUNWARD_SHADER_SKIN
    "#else\n"
    "in mat3x4 aModel;\n"
    "in vec4 aTint;\n"
    "#endif\n"
    "uniform mat4 uViewProj;\n"
    "uniform vec4 uColor;\n"  // linear
    "uniform vec3 uCameraPos;\n"
    "out vec3 vToEye;\n"
    "out vec4 vBase;\n" GUNWARD_SHADER_DECODE R"(
#if TEXTURED
uniform vec4 uUvTransform;
out vec2 vUv;
#endif
#if LIT
uniform vec3 uSunDir;  // toward the sun
uniform vec3 uSunColor;
uniform vec3 uAmbientSky;
uniform vec3 uAmbientGround;
uniform vec2 uSpecular;  // strength, smoothness
uniform float uDoubleSided;
out vec3 vSun;
#if SPECULAR
out vec3 vNormal;
#endif
#if SHADOWS
uniform mat4 uLightViewProj[2];
uniform vec2 uShadowTexel;  // world metres per shadow texel, per cascade
out vec3 vShadow0;
out vec3 vShadow1;
#endif
#endif
void main() {
#if SKINNED
  mat3x4 model;
  skinRows(model[0], model[1], model[2]);
  vec4 tint = paletteTexel(0);
#else
  mat3x4 model = aModel;
  vec4 tint = aTint;
#endif
  vec4 p = vec4(aPosition, 1.0);
  vec3 wp = vec3(dot(model[0], p), dot(model[1], p), dot(model[2], p));
  vec3 albedo = toLinear(aColor.rgb) * toLinear(tint.rgb) * uColor.rgb;
  float alpha = aColor.a * tint.a * uColor.a;
  vToEye = uCameraPos - wp;
#if TEXTURED
  vUv = aUv * uUvTransform.xy + uUvTransform.zw;
#endif
#if LIT
  vec3 c0 = vec3(model[0].x, model[1].x, model[2].x);
  vec3 c1 = vec3(model[0].y, model[1].y, model[2].y);
  vec3 c2 = vec3(model[0].z, model[1].z, model[2].z);
  vec3 sn = aNormal / vec3(dot(c0, c0), dot(c1, c1), dot(c2, c2));
  vec3 n = normalize(c0 * sn.x + c1 * sn.y + c2 * sn.z);
  // A double-sided face seen from behind is lit as its front.
  if (uDoubleSided > 0.5 && dot(n, vToEye) < 0.0) n = -n;
  float ndl = max(dot(n, uSunDir), 0.0);
  // Sky and ground hemisphere: up-facing surfaces see the sky, down-facing the lit ground.
  vBase = vec4(albedo * mix(uAmbientGround, uAmbientSky, n.y * 0.5 + 0.5), alpha);
#if SPECULAR
  vNormal = n;
  vSun = albedo * uSunColor * ndl;
#else
  // A faint highlight is smooth enough to sit on the vertices. A skinned mesh may carry each
  // vertex's finish (strength, smoothness) in its uv, so a character and its gear draw as one.
#if SKINNED
  vec2 finish = aUv.y > 0.0 ? aUv : uSpecular;
#else
  vec2 finish = uSpecular;
#endif
  vec3 h = normalize(uSunDir + normalize(vToEye));
  float highlight = pow(max(dot(n, h), 0.0), mix(8.0, 96.0, finish.y)) * finish.x;
  vSun = uSunColor * ((albedo + vec3(highlight)) * ndl);
#endif
#if SHADOWS
  // Normal offset keeps flat ground from shadowing itself at low sun angles. Each cascade's
  // coordinates land in its half of the atlas.
  float lean = 1.5 + 2.0 * (1.0 - ndl);
  vec4 s0 = uLightViewProj[0] * vec4(wp + n * (uShadowTexel.x * lean), 1.0);
  vec4 s1 = uLightViewProj[1] * vec4(wp + n * (uShadowTexel.y * lean), 1.0);
  vShadow0 = vec3(s0.x * 0.25 + 0.25, s0.yz * 0.5 + 0.5);
  vShadow1 = vec3(s1.x * 0.25 + 0.75, s1.yz * 0.5 + 0.5);
#endif
#else
  vBase = vec4(albedo, alpha);
#endif
  gl_Position = uViewProj * vec4(wp, 1.0);
}
)";

inline const char* kSkinnedDepthVertex =
    "in vec3 aPosition;\n"
    "uniform mat4 uViewProj;\n" GUNWARD_SHADER_SKIN R"(
void main() {
  vec4 r0, r1, r2;
  skinRows(r0, r1, r2);
  vec4 p = vec4(aPosition, 1.0);
  gl_Position = uViewProj * vec4(dot(r0, p), dot(r1, p), dot(r2, p), 1.0);
}
)";

inline const char* kLitFragment =
    "in vec3 vToEye;\n"
    "in vec4 vBase;\n"
    "out vec4 fragColor;\n"
    "uniform vec3 uEmission;\n"
    "uniform float uExposure;\n" GUNWARD_SHADER_TONEMAP GUNWARD_SHADER_DECODE R"(
#if TEXTURED
in vec2 vUv;
uniform sampler2D uTexture;
#endif
#if FOG
uniform vec4 uFog;  // linear ramp a, b and exponential k1, k2: clamp(a d + b) * 2^-(k1 d + k2 d²)
uniform vec3 uFogColor;
#endif
#if LIT
in vec3 vSun;
#if SPECULAR
in vec3 vNormal;
uniform vec3 uSunDir;
uniform vec3 uSunColor;
uniform vec2 uSpecular;
uniform float uDoubleSided;
#endif
#if SHADOWS
in vec3 vShadow0;
in vec3 vShadow1;
uniform sampler2DShadow uShadowMap;  // two cascades side by side
uniform float uShadowStrength;
uniform float uCascadeSplit;  // view depth where the far cascade takes over
uniform vec3 uCameraForward;
uniform vec2 uShadowTexelUv;  // one atlas texel in texture coordinates
uniform float uShadowFade;    // distance over which shadows fade out at their far end
uniform float uShadowDistance;
float sampleShadow() {
  bool nearSlice = -dot(vToEye, uCameraForward) < uCascadeSplit;
  vec3 s = nearSlice ? vShadow0 : vShadow1;
  float lo = nearSlice ? 0.0 : 0.5;
  bool inside = s.x > lo && s.x < lo + 0.5 && s.y > 0.0 && s.y < 1.0 && s.z < 1.0;
  // Kept a texel and a half from the seam between the cascades.
  s.x = clamp(s.x, lo + 1.5 * uShadowTexelUv.x, lo + 0.5 - 1.5 * uShadowTexelUv.x);
  // One comparison, filtered by the sampler (between the four nearest texels for soft shadows): on
  // a software renderer each lookup costs more than the rest of the pixel, so there is just one.
  float visible = texture(uShadowMap, vec3(s.xy, s.z - 0.0008));
  return inside ? visible : 1.0;
}
#endif
#endif
void main() {
  vec3 albedo = vec3(1.0);
  float alpha = vBase.a;
#if TEXTURED
  vec4 tex = texture(uTexture, vUv);
  albedo = toLinear(tex.rgb);
  alpha *= tex.a;
#endif
#if FOG || SHADOWS || SPECULAR
  float dist = length(vToEye);
#endif
#if LIT
  float shadow = 1.0;
#if SHADOWS
  shadow = mix(1.0, sampleShadow(), uShadowStrength * clamp((uShadowDistance - dist) / uShadowFade, 0.0, 1.0));
#endif
  vec3 color = albedo * (vBase.rgb + vSun * shadow);
#if SPECULAR
  vec3 n = normalize(vNormal);
  if (uDoubleSided > 0.5 && !gl_FrontFacing) n = -n;
  vec3 h = normalize(uSunDir + vToEye / dist);
  color += uSunColor * (pow(max(dot(n, h), 0.0), mix(8.0, 96.0, uSpecular.y)) * uSpecular.x *
                        max(dot(n, uSunDir), 0.0) * shadow);
#endif
#else
  vec3 color = albedo * vBase.rgb;
#endif
  color += uEmission;
#if FOG
  float f = clamp(uFog.x * dist + uFog.y, 0.0, 1.0) * exp2(-(uFog.z + uFog.w * dist) * dist);
  color = mix(uFogColor, color, f);
#endif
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

// The shadow map has no colour attachment: the depth is all it writes.
inline const char* kDepthFragment = R"(
void main() {}
)";

// The sky: one triangle over the screen. A view ray's direction is affine in screen position, so
// the corners' directions interpolate exactly and a pixel only normalises its own.
inline const char* kSkyVertex = R"(
uniform mat4 uInvViewProj;
uniform vec3 uCameraPos;
out vec3 vDir;
void main() {
  vec2 p = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2)) * 2.0 - 1.0;
  vec4 far = uInvViewProj * vec4(p, 1.0, 1.0);
  vDir = far.xyz / far.w - uCameraPos;
  gl_Position = vec4(p, 1.0, 1.0);
}
)";

inline const char* kSkyFragment =
    "in vec3 vDir;\n"
    "out vec4 fragColor;\n"
    "uniform vec3 uTop;\n"
    "uniform vec3 uHorizon;\n"
    "uniform vec3 uGround;\n"
    "uniform vec3 uSunDir;\n"
    "uniform vec3 uSunColor;\n"
    "uniform vec2 uSunFalloff;\n"  // sharpness of the disc and of its glow, per unit of 1 - cos
    "uniform vec4 uFogHorizon;\n"  // the fog's colour (linear) and 1 when fog is on
    "uniform float uExposure;\n" GUNWARD_SHADER_TONEMAP
    R"(
void main() {
  vec3 dir = normalize(vDir);
  float y = dir.y;
  // Up the sky a square root's curve from the horizon, down to the ground a steeper one.
  vec3 c = y >= 0.0 ? mix(uHorizon, uTop, sqrt(y)) : mix(uHorizon, uGround, clamp(sqrt(sqrt(-y)) * 1.25, 0.0, 1.0));
  // The disc and its glow: powers of the cosine near 1 as exponentials of (cos - 1).
  float d = dot(dir, uSunDir) - 1.0;
  c += uSunColor * (exp2(d * uSunFalloff.x) * 6.0 + exp2(d * uSunFalloff.y) * 0.25);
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
#undef GUNWARD_SHADER_SKIN

}  // namespace Engine::Shaders
