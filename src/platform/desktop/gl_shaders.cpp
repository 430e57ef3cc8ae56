/*
 * Holds the GLSL text of the renderer's programs and the arithmetic that numbers the variants of
 * the lit one. Vertex and fragment stages are joined by the names of their out and in variables,
 * so a rename on one side must be made on the other. The lit fragment stage sums ambient, sun and
 * lamp light, applies reflections, projectors and emission, and mixes in fog last so that it
 * covers them all. The full-screen vertex stage hands vUv to the copy and blur stages.
 */
#include "platform/desktop/gl_shaders.h"

namespace sl::GlShaders {

// Packs the feature bits lowest, then the light bucket, then the projector flag. The largest
// result is 15 + 16 × (4 + 5) = 159, the last index below kLitVariants, provided features stays
// under kLitFeatures.
int LitVariant(int features, int lights, bool projectors) {
    // Stops at the first bucket with room for the lights: 3 lights pass sizes 0, 1 and 2 and end
    // at bucket 3, of size 4. A count above 8 stays in the last bucket, so the index never leaves
    // the table.
    int bucket = 0;
    while (bucket < kLightBuckets - 1 && kLightBucketSize[bucket] < lights) ++bucket;
    // Features 7 with 3 lights and projectors give 7 + 16 × (3 + 5) = 135; without projectors, 55.
    return features + kLitFeatures * (bucket + kLightBuckets * (projectors ? 1 : 0));
}

// The instance attributes must stay at the locations given by kInstanceModelLocation and
// kInstanceNormalLocation. vNormal goes out unnormalised, since interpolation can shorten it
// anyway and the fragment stage normalises it. The shadow bias comes to 0.0005 for a surface
// facing the sun, 0.0015 edge-on to it and 0.003 facing away.
const char* const kLitVertex = R"(#version 330 core
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
// Per instance: the model matrix (four columns) and the normal matrix (three).
layout(location = 3) in vec4 iModel0;
layout(location = 4) in vec4 iModel1;
layout(location = 5) in vec4 iModel2;
layout(location = 6) in vec4 iModel3;
layout(location = 7) in vec3 iNormal0;
layout(location = 8) in vec3 iNormal1;
layout(location = 9) in vec3 iNormal2;
uniform mat4 uViewProj;
// The sun's view to shadow-map coordinates (0 to 1), orthographic: no divide.
uniform mat4 uShadowVP;
uniform vec3 uSunDir;
out vec3 vWorld;
out vec3 vNormal;
out vec2 vUv;
out vec3 vShadow;
void main() {
    vec4 w = mat4(iModel0, iModel1, iModel2, iModel3) * vec4(aPos, 1.0);
    vWorld = w.xyz;
    vNormal = mat3(iNormal0, iNormal1, iNormal2) * aNormal;
    vUv = aUv;
    vShadow = (uShadowVP * w).xyz;
    // The depth bias against acne, larger where the surface slopes away from the sun: per
    // vertex, since it is flat over a face and barely varies over a smooth one.
    vShadow.z -= max(0.0015 * (1.0 - dot(normalize(vNormal), -uSunDir)), 0.0005);
    gl_Position = uViewProj * w;
}
)";

// Compiled in variants (see kLitVariants): LIT (off: unlit, the colour as it is), HAS_TEX (the
// main texture), SHADOWS (the sun's shadow map), LIGHTS (how many point and spot lights the
// loop runs over; uLightCount of them are set) and PROJECTORS. A software GL runs both sides of
// every branch, and a loop over a uniform count at least once, so what a draw does not use is
// left out of its program rather than switched off.
// Lit with "uSelfIllum" above 0 is the self-illuminated mode: the material's colour ×
// "_Intensity" shines on its own, for lamps and brake lights.
const char* const kLitFragment = R"(
in vec3 vWorld;
in vec3 vNormal;
in vec2 vUv;
in vec3 vShadow;
out vec4 fragColor;
uniform vec4 uColor;
uniform sampler2D uTex;
uniform vec4 uOverlay;
uniform float uOverlayOn;
uniform samplerCube uCube;
uniform float uReflect;
uniform float uReflectGloss;
uniform float uGloss;
uniform float uMetal;
uniform vec3 uEmission;
uniform float uSelfIllum;
uniform vec3 uAmbient;
uniform vec3 uSunDir;
uniform vec3 uSunColor;
uniform int uHasSun;
uniform int uLightCount;
uniform vec4 uLightPosRange[8];
uniform vec4 uLightColor[8];
uniform vec4 uLightSpot[8];
uniform vec3 uCamPos;
uniform vec3 uFogColor;
uniform vec2 uFog;
uniform int uFogOn;
uniform sampler2DShadow uShadowMap;
uniform int uProjCount;
uniform mat4 uProjVP[4];
uniform vec4 uProjColor[4];
uniform int uProjAdd[4];
uniform sampler2D uProjTex[4];
uniform int uProjHasTex[4];

float SunShadow() {
#if !SHADOWS
    return 1.0;
#else
    // Outside the map the border (the far depth) leaves the pixel lit, so there is no bounds
    // check here; one tap with linear filtering is already a 2 x 2 comparison.
    return texture(uShadowMap, vShadow);
#endif
}

#if PROJECTORS
vec4 ProjectorSample(int i) {
    vec4 c = uProjVP[i] * vec4(vWorld, 1.0);
    vec3 p = c.xyz / c.w;
    if (c.w <= 0.0 || any(greaterThan(abs(p), vec3(1.0)))) return vec4(0.0);
    vec2 uv = p.xy * 0.5 + 0.5;
    vec4 t;
    if (uProjHasTex[i] == 1) {
        if (i == 0) t = texture(uProjTex[0], uv);
        else if (i == 1) t = texture(uProjTex[1], uv);
        else if (i == 2) t = texture(uProjTex[2], uv);
        else t = texture(uProjTex[3], uv);
    } else {
        // A soft round blob when the material has no texture.
        float r = length(p.xy);
        t = vec4(1.0, 1.0, 1.0, clamp(1.0 - r, 0.0, 1.0));
    }
    return t * uProjColor[i];
}
#endif

void main() {
    vec4 base = uColor;
#if HAS_TEX
    {
        vec4 t = texture(uTex, vUv);
        // A material with an overlay colour wears its texture as a decal (a vinyl): the
        // texture's colour tinted by the overlay, laid over the main colour by the texture's
        // alpha times the overlay's. Any other texture multiplies the colour.
        vec3 decal = mix(base.rgb, t.rgb * uOverlay.rgb, t.a * uOverlay.a);
        base = mix(base * t, vec4(decal, base.a), uOverlayOn);
    }
#endif
    vec3 rgb;
#if !LIT
    rgb = base.rgb;
#else
    {
        vec3 n = normalize(vNormal);
        if (!gl_FrontFacing) n = -n;
        vec3 v = normalize(uCamPos - vWorld);
        float shininess = mix(8.0, 128.0, clamp(uGloss, 0.0, 1.0));
        vec3 specColor = mix(vec3(0.04), base.rgb, clamp(uMetal, 0.0, 1.0)) * (0.2 + uGloss);
        vec3 diffuse = base.rgb * (1.0 - 0.6 * clamp(uMetal, 0.0, 1.0));
        vec3 light = uAmbient * diffuse;
        if (uHasSun == 1) {
            vec3 l = -uSunDir;
            float nd = dot(n, l);
            if (nd > 0.0) {  // surfaces facing away from the sun need no shadow lookup
                float sh = SunShadow();
                vec3 h = normalize(l + v);
                light += uSunColor * sh * (diffuse * nd + specColor * pow(max(dot(n, h), 0.0), shininess));
            }
        }
        for (int i = 0; i < LIGHTS; ++i) {
            if (i >= uLightCount) break;
            // Straight-line code: a software GL runs every branch for every pixel anyway.
            // Beyond the range the falloff is 0; a point light's cone term is 1 (its cosine
            // limit is -2); the colour's w holds 1 / range.
            vec3 d = uLightPosRange[i].xyz - vWorld;
            float d2 = dot(d, d);
            float invDist = inversesqrt(max(d2, 1e-8));
            vec3 l = d * invDist;
            float att = clamp(1.0 - d2 * invDist * uLightColor[i].w, 0.0, 1.0);
            att *= att;
            att *= smoothstep(uLightSpot[i].w, uLightSpot[i].w + 0.05, dot(-l, uLightSpot[i].xyz));
            float nd = max(dot(n, l), 0.0);
            vec3 h = normalize(l + v);
            light += uLightColor[i].rgb * att * (diffuse * nd + specColor * pow(max(dot(n, h), 0.0), shininess));
        }
        rgb = light;
#if REFLECT
        {
            // The surroundings in the paint: stronger at grazing angles and on a glossier
            // finish, tinted by the colour on metal.
            vec3 env = texture(uCube, reflect(-v, n)).rgb;
            float facing = 1.0 - max(dot(n, v), 0.0);
            float fresnel = 0.2 + 0.8 * facing * facing * facing;
            float k = uReflect * fresnel * mix(0.2, 1.0, clamp(uReflectGloss, 0.0, 1.0));
            rgb += env * k * mix(vec3(1.0), base.rgb, clamp(uMetal, 0.0, 1.0));
        }
#endif
#if PROJECTORS
        for (int i = 0; i < uProjCount; ++i) {
            vec4 p = ProjectorSample(i);
            if (uProjAdd[i] == 1) rgb += p.rgb * p.a;
            else rgb = mix(rgb, rgb * p.rgb, p.a);
        }
#endif
    }
#endif
    rgb += uEmission;
    rgb += base.rgb * uSelfIllum;
    if (uFogOn == 1) {
        float f = clamp((length(vWorld - uCamPos) - uFog.x) / max(uFog.y - uFog.x, 1e-3), 0.0, 1.0);
        rgb = mix(rgb, uFogColor, f);
    }
    fragColor = vec4(rgb, base.a);
}
)";

// Reads the model matrix from the same locations as the lit program, so one instance layout serves
// both. A change to how kLitVertex places vertices has to be made here too, or shadows part from
// their objects.
const char* const kShadowVertex = R"(#version 330 core
layout(location = 0) in vec3 aPos;
layout(location = 3) in vec4 iModel0;
layout(location = 4) in vec4 iModel1;
layout(location = 5) in vec4 iModel2;
layout(location = 6) in vec4 iModel3;
uniform mat4 uViewProj;
void main() {
    vec4 w = mat4(iModel0, iModel1, iModel2, iModel3) * vec4(aPos, 1.0);
    gl_Position = uViewProj * w;
}
)";

// An empty main is enough: there is no colour output, and the depth comes from gl_Position.
const char* const kShadowFragment = R"(#version 330 core
void main() {}
)";

// Needs no vertex attributes: a draw of three vertices gives (-1, -1), (3, -1) and (-1, 3), one
// triangle covering the whole view. Depth 0.9999 lies just short of the far plane, so the sky can
// pass a less-than test against a cleared depth of 1 yet stay behind nearer geometry.
const char* const kSkyVertex = R"(#version 330 core
out vec2 vNdc;
void main() {
    vec2 p = vec2((gl_VertexID << 1) & 2, gl_VertexID & 2) * 2.0 - 1.0;
    vNdc = p;
    gl_Position = vec4(p, 0.9999, 1.0);
}
)";

// Unprojects the pixel to the far plane to get its view direction. The square root makes the
// colour change fastest near the horizon: dir.y = 0.1 gives up = 0.16 and already 40% of uTop.
// Below the horizon it darkens to 75%, reached at dir.y = -1/3. The sun's dot product is held at 0
// or more because pow is undefined for a negative base.
const char* const kSkyFragment = R"(#version 330 core
in vec2 vNdc;
out vec4 fragColor;
uniform mat4 uInvViewProj;
uniform vec3 uCamPos;
uniform vec3 uTop;
uniform vec3 uHorizon;
uniform vec3 uSunDir;
uniform vec3 uSunColor;
void main() {
    vec4 far = uInvViewProj * vec4(vNdc, 1.0, 1.0);
    vec3 dir = normalize(far.xyz / far.w - uCamPos);
    float up = clamp(dir.y * 1.6, 0.0, 1.0);
    vec3 c = mix(uHorizon, uTop, sqrt(up));
    if (dir.y < 0.0) c = uHorizon * mix(1.0, 0.75, clamp(-dir.y * 3.0, 0.0, 1.0));
    float s = max(dot(dir, -uSunDir), 0.0);
    c += uSunColor * (pow(s, 900.0) * 4.0 + pow(s, 12.0) * 0.15);
    fragColor = vec4(c, 1.0);
}
)";

// Positions arrive in world space, with no model matrix. Locations 1 and 2 carry uv and colour,
// not the lit program's normal and uv, so the vertex layouts are not interchangeable.
const char* const kSpriteVertex = R"(#version 330 core
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
uniform mat4 uViewProj;
out vec2 vUv;
out vec4 vColor;
void main() {
    vUv = aUv;
    vColor = aColor;
    gl_Position = uViewProj * vec4(aPos, 1.0);
}
)";

const char* const kSpriteFragment = R"(#version 330 core
in vec2 vUv;
in vec4 vColor;
out vec4 fragColor;
uniform sampler2D uTex;
uniform int uHasTex;
void main() {
    vec4 t;
    if (uHasTex == 1) {
        t = texture(uTex, vUv);
    } else {
        float r = length(vUv * 2.0 - 1.0);
        t = vec4(1.0, 1.0, 1.0, clamp(1.0 - r, 0.0, 1.0) * clamp(1.0 - r, 0.0, 1.0));
    }
    fragColor = t * vColor;
}
)";

// The sky's three-vertex triangle with uv added: the corners get (0, 0), (2, 0) and (0, 2), which
// leaves 0 to 1 across the visible part.
const char* const kPostVertex = R"(#version 330 core
out vec2 vUv;
void main() {
    vec2 p = vec2((gl_VertexID << 1) & 2, gl_VertexID & 2);
    vUv = p;
    gl_Position = vec4(p * 2.0 - 1.0, 0.0, 1.0);
}
)";

// Takes nothing from the vertex stage, so geometry, viewport and scissor alone set the filled
// area.
const char* const kFillFragment = R"(#version 330 core
out vec4 fragColor;
uniform vec4 uColor;
void main() { fragColor = uColor; }
)";

// Alpha is forced to 1, so the source's own alpha doesn't reach the output.
const char* const kCopyFragment = R"(#version 330 core
in vec2 vUv;
out vec4 fragColor;
uniform sampler2D uTex;
void main() { fragColor = vec4(texture(uTex, vUv).rgb, 1.0); }
)";

// Blurs along one axis, nine taps in the direction of uStep, so blurring both ways takes two
// passes. uStep is in uv units: one texel of a 400-pixel-wide texture is (0.0025, 0). The centre
// weight plus twice the other four comes to about 1, which keeps the brightness.
const char* const kBlurFragment = R"(#version 330 core
in vec2 vUv;
out vec4 fragColor;
uniform sampler2D uTex;
uniform vec2 uStep;
void main() {
    const float w[5] = float[](0.227027, 0.1945946, 0.1216216, 0.054054, 0.016216);
    vec3 c = texture(uTex, vUv).rgb * w[0];
    for (int i = 1; i < 5; ++i) {
        c += texture(uTex, vUv + uStep * float(i)).rgb * w[i];
        c += texture(uTex, vUv - uStep * float(i)).rgb * w[i];
    }
    fragColor = vec4(c, 1.0);
}
)";

}  // namespace sl::GlShaders
