/*
 * Builds a tube mesh in init and reshapes it in place on every update, then draws it with an
 * optional shader and clears the depth buffer. init fixes the vertex layout, ring by ring with
 * `around` vertices per ring, and update indexes it as ring × around + position. update does
 * nothing without a mesh. The phases in tunnelParams, lastTime and the texture coordinates
 * accumulate across frames, which is why keepState saves them with the mesh geometry. A size read
 * by the loader takes effect at the next init.
 */
#include "effects/TunnelEffect.h"

#include "app/Extensions.h"
#include "core/LineScan.h"
#include "core/Logger.h"
#include "core/WriteIndent.h"
#include "effects/EffectFields.h"
#include "effects/EffectType.h"
#include "math/Vector3.h"
#include "mesh/Mesh.h"
#include "render/Shader.h"
#include "render/ShaderMgr.h"
#include "render/WholeBufferClear.h"

#include <GL/gl.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <stdexcept>

namespace {

const float TWO_PI = 6.2831853f;
// The smallest time step, 1/128 s, is taken even when time stands still or goes back.
const float MIN_STEP = 0.0078125f;

} // namespace

TunnelEffect::TunnelEffect() : Effect(EFFECT_TUNNEL) {}

TunnelEffect::~TunnelEffect()
{
    // The manager is asked to release the shader only while it still exists.
    if (shader && ShaderMgr::instance)
        ShaderMgr::instance->releaseShader(shader);
    shader.reset();
    delete mesh;
}

void TunnelEffect::setShader(const Ref& handle)
{
    if (handle)
        shader = handle;
}

bool TunnelEffect::release()
{
    Effect::release();
    if (shader && ShaderMgr::instance)
        ShaderMgr::instance->releaseShader(shader);
    delete mesh;
    mesh = nullptr;
    return true;
}

bool TunnelEffect::init()
{
    // Any earlier mesh is dropped first, so after a failed init there is no mesh, and update and
    // render skip it.
    delete mesh;
    mesh = nullptr;
    Effect::init();
    const int A = around, R = rings;
    if (A < 10 || R < 10)
        return false;
    if (A > MAX_SIDE || R > MAX_SIDE) {
        Logger::instance->printf("ERROR! TunnelEffect \"%s\" size %dx%d above %d", name.c_str(), A, R, MAX_SIDE);
        return false;
    }
    Logger::instance->printf("TUNNEL CREATED WITH SIZE %dx%d (l=%f, s=%f)", A, R, length, speed);

    mesh = new Mesh;
    mesh->setFlags(MESH_NORMALS | MESH_TEXCOORDS0);
    mesh->textureUnits[0] = GL_TEXTURE0_ARB;
    // The default 64 by 64 gives 4096 vertices and 2 × 63 × 63 = 7938 triangles.
    mesh->allocate(R * A, (2 * R - 2) * (A - 1));
    for (int r = 0; r < R; ++r) {
        // v starts at -0.5 and goes up by 1/R, so z starts at -length/2. Vertex alpha is (v +
        // 0.5)² × 255: 0 at the first ring and rising along the tube.
        const float v = -0.5f + float(r) / float(R);
        for (int j = 0; j < A; ++j) {
            const float angle = TWO_PI * float(j) / float(A);
            Vertex vertex;
            vertex.position[0] = 10.0f * std::cos(angle);
            vertex.position[1] = 10.0f * std::sin(angle);
            vertex.position[2] = v * length;
            vertex.normal[1] = 1.0f;
            vertex.colour[0] = vertex.colour[1] = vertex.colour[2] = 255;
            vertex.colour[3] = uint8_t(int((v + 0.5f) * (v + 0.5f) * 255.0f));
            TexCoord tc;
            tc.u = float(j) / float(A);
            tc.v = v + 0.5f;
            mesh->addVertex(vertex, tc);
        }
    }
    // Each quad between ring r and ring r + 1 splits into two triangles that share the edge from
    // (r, j) to (r + 1, k).
    for (int r = 0; r < R - 1; ++r)
        for (int j = 0; j < A - 1; ++j) {
            const int k = (j + 1) % A;
            Triangle first, second;
            first.vertexIndex[0] = r * A + j;
            first.vertexIndex[1] = (r + 1) * A + j;
            first.vertexIndex[2] = (r + 1) * A + k;
            second.vertexIndex[0] = r * A + j;
            second.vertexIndex[1] = (r + 1) * A + k;
            second.vertexIndex[2] = r * A + k;
            mesh->addTriangle(first);
            mesh->addTriangle(second);
        }
    mesh->buildBatches();
    return true;
}

KeptState TunnelEffect::keepState()
{
    // The phases and the texture coordinates run on from frame to frame.
    std::array<float, 6> params;
    // The values are copied into the closure now, so it restores these values and not whatever the
    // fields hold later.
    std::copy_n(tunnelParams, 6, params.begin());
    return keptTogether({Effect::keepState(), mesh ? mesh->keepGeometry() : KeptState(),
                         [this, params, time = lastTime] {
                             std::copy_n(params.begin(), 6, tunnelParams);
                             lastTime = time;
                         }});
}

void TunnelEffect::update(float t)
{
    if (!mesh)
        return;
    // lastTime 0 marks the first update. It steps as if 1 ms had passed, and MIN_STEP then raises
    // that to 1/128 s.
    if (lastTime == 0.0f)
        lastTime = t - 0.001f;
    const float dt = std::max(t - lastTime, MIN_STEP);  // phases never run backwards
    lastTime = t;
    // The four phases advance by dt × speed. Entries 4 and 5 are texture scroll rates per second:
    // dt 0.02 with a rate of 0.5 scrolls by 0.01.
    for (int p = 0; p < 4; ++p)
        tunnelParams[p] += dt * speed;
    const float su = dt * tunnelParams[4], sv = dt * tunnelParams[5];

    const float* L = linear;
    const float* C = circular;
    const float tl = t * L[0];
    const float k1 = L[3] * L[1];
    const float k2 = L[3] * L[2];
    const float c = std::cos(t * 0.125f);
    // The whole tube's twist swings between 0 and 2π with cos²(t/8), and ring j adds a further j ×
    // 4π / R.
    const float twist0 = TWO_PI * c * c;
    const int A = around, R = rings;
    Vertex* vertices = mesh->vertices.data();
    TexCoord* coords = mesh->texCoords[0].data();
    for (int i = 0; i < A; ++i) {
        const float a = -tunnelParams[2] + float(i) / float(A - 1);
        const float sumPhase = float(i) * L[1] / float(A - 1);
        const float angleBase = TWO_PI * a;
        const float sa = std::sin(TWO_PI * a);
        const float ss = std::sin(TWO_PI * sumPhase);
        for (int j = 0; j < R; ++j) {
            const float D = -tunnelParams[3] + float(j) / float(R);
            const float alongPhase = float(j) * L[2] / float(R);
            const float twist = twist0 + float(j) * 12.566371f / float(R);
            // H measures, in (sin 2πa, D), the distance from the wave centre that params 2 and 3
            // move. w is the circular wave's phase there.
            const float H = std::hypot(sa, D);
            const float w = H * C[1] + t * C[0];
            const float theta = twist + angleBase;
            const float alpha = ss + tunnelParams[0] + tl;
            const float beta = alongPhase + tunnelParams[1] + tl;
            const float rho = L[3] * (std::sin(alpha) + std::sin(beta)) + C[2] * std::sin(w);
            // With the defaults, the linear waves add at most ±1 and the circular wave ±0.5. rho
            // stays in ±1.5, so the radius stays between 7 and 13.
            const float radius = 10.0f - 2.0f * rho;
            const float ct = std::cos(theta), st = std::sin(theta);
            // Ring j, position i, in the same layout init built. z is left as init set it.
            Vertex& vertex = vertices[j * A + i];
            vertex.position[0] = radius * ct;
            vertex.position[1] = radius * st;
            // At the wave's centre (H = 0) the wave has no slope to add.
            float g = H > 0.0f ? (C[2] / H) * C[1] * std::cos(w) : 0.0f;
            // A non-finite slope, as C[2] / H can give at a tiny H, counts as no slope.
            if (!std::isfinite(g))
                g = 0.0f;
            // The normal comes from the radius's slopes along the two waves and the circular wave,
            // scaled by -0.2. Its x and y are then mixed by theta's cosine and sine.
            Vector3 n(-0.2f * (k1 * std::cos(alpha) + g * sa), -0.2f * (k2 * std::cos(beta) + g * D), 1.0f);
            n.normalize();
            vertex.normal[0] = n.x * ct + n.y * st;
            vertex.normal[1] = n.y * ct - n.x * st;
            vertex.normal[2] = n.z;
            // Texture coordinates add the scroll to their last values instead of being recomputed,
            // so they depend on every earlier update.
            TexCoord& tc = coords[j * A + i];
            tc.u += su;
            tc.v += sv;
        }
    }
}

void TunnelEffect::render()
{
    // The enable bits are saved so the pop undoes disabling lighting.
    glPushAttrib(GL_ENABLE_BIT);
    glDisable(GL_LIGHTING);
    Shader* held = static_cast<Shader*>(shader.get());
    if (held) {
        held->apply();
        Logger::instance->line("bind shader");
    }
    if (mesh) {
        Logger::instance->line("draw tunnel mesh");
        mesh->enableArrays();
        mesh->draw(false);
        mesh->disableArrays();
    }
    if (held)
        held->restore();
    glPopAttrib();
    // Clearing depth after the draw means later effects are not hidden by the tube.
    clearWholeBuffer(GL_DEPTH_BUFFER_BIT);
}

bool TunnelEffect::write(std::ostream& out, int indent) const
{
    if (!writeBlockHead(out, indent, "Tunnel", *this))
        return false;
    writeIndent(out, indent + 1);
    // Written as integers, the form the loader's "%*s %d %d" reads.
    out << "Size\t" << around << " " << rings << "\n";
    writeFloats(out, indent, "Length", &length, 1);
    writeFloats(out, indent, "Speed", &speed, 1);
    writeFloats(out, indent, "Linear", linear, 4);
    writeFloats(out, indent, "Circular", circular, 3);
    writeFloats(out, indent, "Params", tunnelParams, 6);
    // A shader is written by name only when one is held, and is read back through the shader
    // manager.
    if (const Shader* held = static_cast<const Shader*>(shader.get())) {
        writeIndent(out, indent + 1);
        out << "Shader\t\"" << held->getName() << "\"\n";
    }
    return writeBlockEnd(out, indent);
}

Effect* TunnelEffectLoader::create()
{
    return new TunnelEffect;
}

bool TunnelEffectLoader::onToken(const std::string& line, std::istream& in, Effect* effect)
{
    if (EffectLoader::onToken(line, in, effect))
        return true;
    TunnelEffect* tunnel = static_cast<TunnelEffect*>(effect);
    if (contains(line, "Size ")) {
        scanLine(line, "%*s %d %d", &tunnel->around, &tunnel->rings);
        return true;
    }
    if (contains(line, "Length ")) {
        scanFloats(line, &tunnel->length, 1);
        return true;
    }
    if (contains(line, "Speed ")) {
        scanFloats(line, &tunnel->speed, 1);
        return true;
    }
    if (contains(line, "Linear ")) {
        scanFloats(line, tunnel->linear, 4);
        return true;
    }
    if (contains(line, "Circular ")) {
        scanFloats(line, tunnel->circular, 3);  // a fourth value is read and dropped
        return true;
    }
    if (contains(line, "Params ")) {
        float p[6];
        // Only the n values scanned are copied. For "Params 1 2" the last four entries are kept,
        // and a failed scan copies none.
        const int n = scanLine(line, "%*s %f %f %f %f %f %f", &p[0], &p[1], &p[2], &p[3], &p[4], &p[5]);
        std::copy(p, p + std::max(n, 0), tunnel->tunnelParams);
        return true;
    }
    if (contains(line, "Shader ")) {
        // Without a manager the line is accepted and ignored. A null result leaves the current
        // shader, because setShader ignores null handles.
        if (ShaderMgr::instance)
            tunnel->setShader(ShaderMgr::instance->findShader(quoted(line)));
        return true;
    }
    throw std::runtime_error("TunnelEffect unknown token");
}
