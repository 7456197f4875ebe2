#pragma once

namespace gfx {

// Sources of the scene's programs; ShaderProgram adds the version line. Attribute locations: 0
// position, 1 normal, 2 bone indices, 3 bone weights; 4.. per copy (instance).

/// One directional light and an ambient term, unless uLit is 0.
constexpr const char* LIGHT_FUNCTION = R"(
uniform int uLit;
uniform vec3 uToLight;
uniform vec3 uLightColor;
uniform vec3 uAmbient;
// `color` lit on a face whose unit normal `n` is turned towards the eye.
vec3 Light(vec3 color, vec3 n) {
    return uLit != 0 ? color * (uAmbient + uLightColor * max(dot(n, uToLight), 0.0)) : color;
}
)";

/// Normals in the fragment shaders are lit from both sides, so meshes of either winding look solid.
constexpr const char* LIT_FRAGMENT_SHADER = R"(
in vec3 vNormal;
in vec4 vColor;
out vec4 fragColor;
void main() {
    float len = length(vNormal);
    vec3 n = len > 1e-6 ? vNormal / len : uToLight;
    if (!gl_FrontFacing) {
        n = -n;
    }
    fragColor = OutputColor(vec4(Light(vColor.rgb, n), vColor.a));
}
)";

/// The transpose of the inverse of `m` up to a positive factor: turns normals as `m` turns faces.
constexpr const char* NORMAL_MATRIX_FUNCTION = R"(
mat3 NormalMatrix(mat3 m) {
    mat3 cofactor = mat3(cross(m[1], m[2]), cross(m[2], m[0]), cross(m[0], m[1]));
    return dot(m[0], cofactor[0]) < 0.0 ? -cofactor : cofactor;
}
)";

/// Copies of one mesh, each with its own model matrix and colour.
constexpr const char* INSTANCED_MESH_VERTEX_SHADER = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 4) in vec4 iModel0;
layout(location = 5) in vec4 iModel1;
layout(location = 6) in vec4 iModel2;
layout(location = 7) in vec4 iModel3;
layout(location = 8) in vec4 iColor;
uniform mat4 uViewProjection;
out vec3 vNormal;
out vec4 vColor;
void main() {
    mat4 model = mat4(iModel0, iModel1, iModel2, iModel3);
    vNormal = NormalMatrix(mat3(model)) * aNormal;
    vColor = iColor;
    // A zeroed copy (room kept for later ones) lies outside the view: its faces are dropped at once.
    gl_Position = model[3][3] == 0.0 ? vec4(2.0, 2.0, 2.0, 1.0) : uViewProjection * model * vec4(aPosition, 1.0);
}
)";

/// Copies of one rest shape bent by their bones (linear blend skinning). Each copy's matrices lie in
/// the palette from its first row: the node's own (for vertices without bones), then one per bone,
/// three rows each (figures with a bone gone are bent on the CPU instead). The palette block shows one
/// chunk of rows, from uRowBase; PALETTE_ROWS is defined before this source.
constexpr const char* SKINNED_MESH_VERTEX_SHADER = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec4 aBones;
layout(location = 3) in vec4 aWeights;
layout(location = 4) in vec4 iColor;
layout(location = 5) in vec2 iPalette;
uniform mat4 uViewProjection;
uniform int uRowBase;
uniform int uSlots;  // bone slots the mesh uses: 2 or 4
layout(std140) uniform Palette {
    vec4 uRows[PALETTE_ROWS];
};
out vec3 vNormal;
out vec4 vColor;
// Branch-free per slot: an unused slot and a bone out of range weigh nothing.
mat4 Matrix(int row) {
    return transpose(mat4(uRows[row], uRows[row + 1], uRows[row + 2], vec4(0.0, 0.0, 0.0, 1.0)));
}
void AddBone(int first, int boneCount, float boneIndex, float weight, inout mat4 blend, inout float total) {
    int bone = int(boneIndex + 0.5);
    bool used = weight > 0.0 && bone >= 0 && bone < boneCount;
    int row = first + 3 + 3 * clamp(bone, 0, max(boneCount - 1, 0));
    float w = used ? weight : 0.0;
    blend += Matrix(row) * w;
    total += w;
}
void main() {
    int first = int(iPalette.x + 0.5) - uRowBase;
    int boneCount = int(iPalette.y + 0.5);
    mat4 blend = mat4(0.0);
    float total = 0.0;
    AddBone(first, boneCount, aBones.x, aWeights.x, blend, total);
    AddBone(first, boneCount, aBones.y, aWeights.y, blend, total);
    if (uSlots > 2) {
        AddBone(first, boneCount, aBones.z, aWeights.z, blend, total);
        AddBone(first, boneCount, aBones.w, aWeights.w, blend, total);
    }
    if (total > 0.0) {
        blend /= total;
    } else {
        blend = Matrix(first);
    }
    vNormal = NormalMatrix(mat3(blend)) * aNormal;
    vColor = iColor;
    gl_Position = uViewProjection * vec4((blend * vec4(aPosition, 1.0)).xyz, 1.0);
}
)";

/// Copies of a round sphere of radius uRadius about its mesh's origin (MeshInstance attributes), each
/// drawn as a square facing the eye that holds its outline; the fragment shader finds where each
/// pixel's ray meets the sphere. Copies with nothing in their matrix draw nothing, as does a copy
/// with the eye inside it.
constexpr const char* SPHERE_VERTEX_SHADER = R"(
layout(location = 4) in vec4 iModel0;
layout(location = 5) in vec4 iModel1;
layout(location = 6) in vec4 iModel2;
layout(location = 7) in vec4 iModel3;
layout(location = 8) in vec4 iColor;
uniform mat4 uViewProjection;
uniform vec3 uEye;
uniform float uRadius;
uniform float uPixelPerMetre;  // world width of a pixel one metre from the eye
flat out vec3 vEyeLocal;       // the eye in the copy's own frame
out vec3 vRayLocal;            // from the eye to this corner, in the copy's own frame
flat out vec4 vEyeClip;
out vec4 vRayClip;
flat out mat3 vNormalMatrix;
flat out vec4 vColor;
void main() {
    mat4 model = mat4(iModel0, iModel1, iModel2, iModel3);
    mat3 linear = mat3(model);
    vec3 centre = model[3].xyz;
    float bound = uRadius * max(length(linear[0]), max(length(linear[1]), length(linear[2])));
    vec3 toCentre = centre - uEye;
    float distance = length(toCentre);
    vEyeLocal = vec3(0.0);
    vRayLocal = vec3(0.0);
    vEyeClip = vec4(0.0);
    vRayClip = vec4(0.0);
    vNormalMatrix = mat3(1.0);
    vColor = iColor;
    if (model[3][3] == 0.0 || determinant(linear) == 0.0 || distance <= bound * 1.001) {
        gl_Position = vec4(2.0, 2.0, 2.0, 1.0);  // outside the view: the copy is dropped at once
        return;
    }
    vec3 forward = toCentre / distance;
    vec3 helper = abs(forward.y) < 0.99 ? vec3(0.0, 1.0, 0.0) : vec3(1.0, 0.0, 0.0);
    vec3 right = normalize(cross(helper, forward));
    vec3 up = cross(forward, right);
    // Half the side of a square through the centre that holds the outline seen from the eye, and a
    // pixel more for its soft edge (shaded half a pixel beyond it).
    float halfSide = bound * distance / sqrt(distance * distance - bound * bound) + uPixelPerMetre * distance;
    vec2 corner = vec2(float(gl_VertexID & 1), float((gl_VertexID >> 1) & 1)) * 2.0 - 1.0;
    vec3 world = centre + (right * corner.x + up * corner.y) * halfSide;
    mat3 toLocal = inverse(linear);
    vEyeLocal = toLocal * (uEye - centre);
    vRayLocal = toLocal * (world - uEye);
    vEyeClip = uViewProjection * vec4(uEye, 1.0);
    vRayClip = uViewProjection * vec4(world - uEye, 0.0);
    vNormalMatrix = NormalMatrix(linear);
    gl_Position = uViewProjection * vec4(world, 1.0);
}
)";

/// The near or the far half of each sphere, as its mesh's front or back faces would show it: depth
/// where the ray meets it, cut by the near and far planes, its edge as soft as multisampling makes
/// a mesh's (the far half takes what the near one adds at the edge, so that both together cover an
/// edge pixel as much as the samples inside it would).
constexpr const char* SPHERE_FRAGMENT_SHADER = R"(
flat in vec3 vEyeLocal;
in vec3 vRayLocal;
flat in vec4 vEyeClip;
in vec4 vRayClip;
flat in mat3 vNormalMatrix;
flat in vec4 vColor;
uniform float uRadius;
uniform int uFarHalf;
out vec4 fragColor;
void main() {
    vec3 o = vEyeLocal;
    vec3 d = vRayLocal;
    float a = dot(d, d);
    float b = dot(o, d);
    float disc = b * b - a * (dot(o, o) - uRadius * uRadius);
    // How far inside the outline this pixel's centre lies, in pixels.
    float inside = disc / max(length(vec2(dFdx(disc), dFdy(disc))), 1e-30);
    float cover = clamp(inside + 0.5, 0.0, 1.0);
    if (cover <= 0.0) {
        discard;
    }
    float root = sqrt(max(disc, 0.0));
    float t = (uFarHalf != 0 ? root - b : -root - b) / a;
    vec4 clip = vEyeClip + vRayClip * t;
    if (clip.w <= 0.0 || abs(clip.z) > clip.w) {
        discard;
    }
    gl_FragDepth = 0.5 * (gl_DepthRange.diff * (clip.z / clip.w) + gl_DepthRange.near + gl_DepthRange.far);
    vec3 normal = normalize(vNormalMatrix * (o + d * t));
    vec3 color = Light(vColor.rgb, uFarHalf != 0 ? -normal : normal);
    float alpha = vColor.a * cover;
    if (uFarHalf != 0) {
        float both = cover * (1.0 - (1.0 - vColor.a) * (1.0 - vColor.a));
        alpha = 1.0 - (1.0 - both) / max(1.0 - vColor.a * cover, 1e-6);
    }
    fragColor = OutputColor(vec4(color, alpha));
}
)";

/// Trail ribbons kept on the GPU: each vertex lies on the path and is moved across it, at right
/// angles to the eye, by half the width (never less than uHalfMinPerMetre times its distance from the
/// eye, so that thin trails stay visible far away). An edge of 0 marks a vertex of nothing.
constexpr const char* TRAIL_VERTEX_SHADER = R"(
layout(location = 0) in vec3 aPoint;
layout(location = 1) in vec3 aTangent;
layout(location = 2) in vec2 aEdge;  // x: -1 left, +1 right, 0 nothing; y: half the width
uniform mat4 uViewProjection;
uniform vec3 uEye;
uniform float uHalfMinPerMetre;
uniform vec4 uColor;
out vec2 vUv;
out vec4 vColor;
void main() {
    vec3 toEye = uEye - aPoint;
    vec3 side = cross(aTangent, toEye);
    float len = length(side);
    if (len > 1e-12) {
        side /= len;
    } else {
        // Seen straight along the path: any direction across it.
        vec3 axis = abs(aTangent.y) < 0.9 ? vec3(0.0, 1.0, 0.0) : vec3(1.0, 0.0, 0.0);
        side = normalize(cross(aTangent, axis));
    }
    float halfWidth = max(aEdge.y, uHalfMinPerMetre * length(toEye));
    vUv = vec2(0.0);
    vColor = uColor;
    // A vertex of nothing lies outside the view: its faces are dropped at once.
    gl_Position = aEdge.x == 0.0 ? vec4(2.0, 2.0, 2.0, 1.0)
                                 : uViewProjection * vec4(aPoint + side * (halfWidth * aEdge.x), 1.0);
}
)";

constexpr const char* COLOR_VERTEX_SHADER = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
uniform mat4 uViewProjection;
out vec2 vUv;
out vec4 vColor;
void main() {
    vUv = aUv;
    vColor = aColor;
    gl_Position = uViewProjection * vec4(aPosition, 1.0);
}
)";

constexpr const char* COLOR_FRAGMENT_SHADER = R"(
in vec2 vUv;
in vec4 vColor;
uniform int uDisc;
out vec4 fragColor;
void main() {
    if (uDisc != 0) {
        // A soft round spot: full at the centre, gone at the edge.
        float falloff = clamp(1.0 - length(vUv * 2.0 - 1.0), 0.0, 1.0);
        fragColor = OutputColor(vec4(vColor.rgb, vColor.a * falloff * falloff));
    } else {
        fragColor = OutputColor(vColor);
    }
}
)";

}  // namespace gfx
