/*
 * Implements the scene node that draws a registry mesh with optional effects. These are two-pass
 * blending for the blended batches, glow shells drawn at growing scale, a trail of past poses, and
 * point sprites. Lazy points make the vertices lag behind the node's motion, more the further they
 * are from the pivot. updateSelf evaluates the envelopes into the value fields that draw and its
 * helpers read, so an update must come before drawing for current values to show. The node owns
 * its envelopes and holds one shader handle per effect, given back on replace and on destruction.
 * readOption and writeOptions carry the shared keys that derived nodes reuse through
 * readDerivedBlock.
 */
#include "sg/mesh/Mesh.h"

#include "anim/Envelope.h"
#include "anim/EnvelopeBlock.h"
#include "app/Extensions.h"
#include "core/KeyNumbers.h"
#include "core/Logger.h"
#include "core/WriteIndent.h"
#include "mesh/EdgeMesh.h"
#include "mesh/Mesh.h"
#include "mesh/MeshMgr.h"
#include "render/BlendState.h"
#include "render/CullState.h"
#include "render/Shader.h"
#include "render/ShaderMgr.h"
#include "render/ZBufferState.h"
#include "sg/NodeFields.h"
#include "sg/NodeReader.h"

#include <GL/gl.h>

#include <algorithm>
#include <memory>
#include <stdexcept>

namespace SG {

namespace {

void giveBack(Ref& shader)
{
    // Given back only when both the handle and the registry exist; the handle is cleared either
    // way.
    if (shader && ShaderMgr::instance)
        ShaderMgr::instance->releaseShader(shader);
    shader.reset();
}

Ref shaderNamed(const std::string& name)
{
    // Null without a registry, the same as for a name the registry lacks.
    return ShaderMgr::instance ? ShaderMgr::instance->findShader(name) : Ref();
}

bool writeEnvelopeOption(std::ostream& out, int indent, const char* key, const Envelope* envelope)
{
    // A missing envelope writes nothing and counts as success.
    return !envelope || writeEnvelopeBlock(out, key, *envelope, indent + 1, indent + 2);
}

void writeFour(std::ostream& out, const float v[4])
{
    out << v[0] << ' ' << v[1] << ' ' << v[2] << ' ' << v[3] << '\n';
}

// The render-state locks as they were, put back after a special pass.
struct SavedLocks {
    // The fields are captured at construction, so a SavedLocks declared before any lock changes
    // holds the state that restore brings back.
    bool blend = BlendState::isLocked();
    bool cull = CullState::isLocked();
    bool zbuffer = ZBufferState::isLocked();
    void restore() const
    {
        ZBufferState::setLocked(zbuffer);
        CullState::setLocked(cull);
        BlendState::setLocked(blend);
    }
};

void blendFunc(GLenum source, GLenum destination, GLenum alphaSource)
{
    // With the separate-blend extension, the destination alpha becomes alphaSource times the
    // source alpha and loses its old value; without it, colour and alpha share the same factors.
    if (GL_EXT_blend_func_separate_Flag && glBlendFuncSeparateEXT)
        glBlendFuncSeparateEXT(source, destination, alphaSource, GL_ZERO);
    else
        glBlendFunc(source, destination);
}

} // namespace

Mesh::Mesh() : Group(NODE_MESH) {}

Mesh::Mesh(int type) : Group(type) {}

Mesh::~Mesh()
{
    giveBack(zoomShader);
    giveBack(glowShader);
    delete zoomTime;
    delete zoomCount;
    delete glowIntensity;
    delete glowSize;
    delete glowShininess;
    // The mesh belongs to the registry and is only forgotten here.
    mesh = nullptr;
}

void Mesh::copyTo(NamedObject& other) const
{
    Group::copyTo(other);
    Mesh* node = dynamic_cast<Mesh*>(&other);
    if (!node)
        return;
    node->meshType = meshType;
    node->mesh = mesh;
    node->lazyPoints = lazyPoints;
    node->lazyLagRate = lazyLagRate;
    if (lazyPoints) {
        // Sized for the shared mesh, so that no update runs past it.
        int count = std::min(lazyRest.getCount(), mesh ? mesh->vertexCount() : 0);
        node->lazyRest.reserve(count);
        for (int i = 0; i < count; ++i)
            node->lazyRest.add(lazyRest[i]);
    }
    node->twoPassBlending = twoPassBlending;
    node->surfaceBlending = surfaceBlending;
    node->zoom = zoom;
    // Envelopes are cloned so each node owns and deletes its own.
    node->setZoomTime(cloneEnvelope(zoomTime));
    node->setZoomCount(cloneEnvelope(zoomCount));
    node->setGlowIntensity(cloneEnvelope(glowIntensity));
    node->setGlowSize(cloneEnvelope(glowSize));
    node->setGlowShininess(cloneEnvelope(glowShininess));
    node->zoomStart = zoomStart;
    node->zoomNow = zoomNow;
    node->zoomCountValue = zoomCountValue;
    node->glowIntensityValue = glowIntensityValue;
    node->glowSizeValue = glowSizeValue;
    node->glowShininessValue = glowShininessValue;
    // Shaders go through the setters, so the target gives back what it held and takes the same
    // handle.
    node->setZoomShader(zoomShader);
    node->setGlowShader(glowShader);
    node->glowShells = glowShells;
    std::copy(glowColor, glowColor + 4, node->glowColor);
    node->particles = particles;
    node->sprites = sprites;
}

void Mesh::setMesh(::Mesh* next)
{
    mesh = next;
    // Rest positions are filled only once; a later setMesh keeps those taken from the first mesh.
    if (lazyPoints && lazyRest.getCount() == 0)
        fillLazyRest();
    if (mesh)
        setBoundingBox(mesh->boundsMin, mesh->boundsMax);
}

void Mesh::setLazyPoints(bool on)
{
    lazyPoints = on;
    // Turning lazy points on before there is a mesh leaves the list empty; the next setMesh fills
    // it.
    if (on && lazyRest.getCount() == 0)
        fillLazyRest();
}

void Mesh::fillLazyRest()
{
    if (!mesh || mesh->vertexCount() == 0)
        return;
    lazyRest.reserve(mesh->vertexCount());
    for (int i = 0; i < mesh->vertexCount(); ++i) {
        const float* p = mesh->vertices[i].position;
        lazyRest.add(Vector3(p[0], p[1], p[2]));
    }
}

void Mesh::setGlowShader(const Ref& shader)
{
    // Setting the handle already held returns early, so it is not given back while still in use.
    if (shader == glowShader)
        return;
    giveBack(glowShader);
    glowShader = shader;
}

void Mesh::setZoomShader(const Ref& shader)
{
    if (shader == zoomShader)
        return;
    giveBack(zoomShader);
    zoomShader = shader;
}

void Mesh::setGlowIntensity(Envelope* envelope)
{
    replaceEnvelope(glowIntensity, envelope);
}

void Mesh::setGlowSize(Envelope* envelope)
{
    replaceEnvelope(glowSize, envelope);
}

void Mesh::setGlowShininess(Envelope* envelope)
{
    replaceEnvelope(glowShininess, envelope);
}

void Mesh::setZoomTime(Envelope* envelope)
{
    replaceEnvelope(zoomTime, envelope);
}

void Mesh::setZoomCount(Envelope* envelope)
{
    replaceEnvelope(zoomCount, envelope);
}

void Mesh::updateSelf(float time)
{
    if (!mesh)
        return;
    if (glowShells > 0) {
        // Values when an envelope is missing: intensity 0.1, size 1, shininess 30.
        glowIntensityValue = glowIntensity ? glowIntensity->evaluate(time) : 0.1f;
        glowSizeValue = glowSize ? glowSize->evaluate(time) : 1.0f;
        glowShininessValue = glowShininess ? glowShininess->evaluate(time) : 30.0f;
    }
    if (zoom) {
        // zoomNow is the current time and zoomStart the time from the envelope; drawZoomTrail
        // spreads the trail between them.
        zoomNow = time;
        zoomCountValue = zoomCount ? zoomCount->evaluate(time) : 0.0f;
        zoomStart = zoomTime ? zoomTime->evaluate(time) : 0.0f;
    }
    // The count check skips a node whose lazy list was never filled, because no mesh vertices were
    // there at the time.
    if (lazyPoints && lazyRest.getCount() > 0)
        updateLazyPoints(time);
}

void Mesh::meshPointsMove()
{
    if (::EdgeMesh* edgeMesh = dynamic_cast<::EdgeMesh*>(mesh))
        edgeMesh->followMovingPoints();
}

void Mesh::updateLazyPoints(float time)
{
    meshPointsMove();
    // Bounded by both counts, so a rest list from a larger mesh stops at this mesh's last vertex.
    int count = std::min(lazyRest.getCount(), mesh->vertexCount());
    for (int i = 0; i < count; ++i) {
        Vector3 d = lazyRest[i].subtract(pivot);
        // Each vertex takes the node's pose from distance times lazyLagRate earlier, so far points
        // trail near ones. For example, rate 0.5 and a vertex 4 units from the pivot at time 10
        // use the pose at time 8.
        float at = time - d.length() * lazyLagRate;
        Vector3 p = positionAt(at);
        // The rest offset is turned by the past rotation and shifted by the past position less the
        // current one, since the current position is still applied when drawing.
        Vector3 turned = rotationAt(at).transformPoint(d);
        float* v = mesh->vertices[i].position;
        v[0] = turned.x + p.x - position.x + pivot.x;
        v[1] = turned.y + p.y - position.y + pivot.y;
        v[2] = turned.z + p.z - position.z + pivot.z;
    }
    // The rotation now lives in the vertices.
    rotation.setIdentity();
    // Planes and normals are rebuilt so they match the moved vertices.
    mesh->computeFacePlanes();
    mesh->computeVertexNormals();
}

void Mesh::draw()
{
    if (!mesh)
        return;
    glColor3f(1.0f, 1.0f, 1.0f);
    mesh->enableArrays();
    // Opaque batches are drawn first, then the blended ones through drawBlendedPass with depth
    // writes off.
    if (twoPassBlending) {
        mesh->drawOpaque(true);
        drawBlendedPass(true);
    } else {
        mesh->draw(true);
    }
    // At least one ghost is needed; the count is truncated in drawZoomTrail, so 0.9 draws nothing.
    if (zoom && zoomCountValue >= 1.0f)
        drawZoomTrail();
    if (glowShells > 0)
        drawGlowShells();
    mesh->disableArrays();
    if (particles)
        drawPointSprites();
}

// The opaque part only, for callers that draw the blended part separately through drawBlendedPart.
void Mesh::drawOpaqueBatches(bool applyShaders)
{
    if (!mesh)
        return;
    mesh->enableArrays();
    mesh->drawOpaque(applyShaders);
    mesh->disableArrays();
}

void Mesh::drawBlendedPart(bool applyShaders)
{
    // Without two-pass blending there is no separate blended part; draw covers everything.
    if (!twoPassBlending || !mesh)
        return;
    mesh->enableArrays();
    drawBlendedPass(applyShaders);
    if (glowShells > 0)
        drawGlowShells();
    mesh->disableArrays();
    if (particles)
        drawPointSprites();
}

void Mesh::drawBlendedPass(bool applyShaders)
{
    SavedLocks saved;
    // Surface blending keeps the mesh's own blend and cull state and only stops depth writes,
    // using GL_LEQUAL so blended faces lying on already-drawn depth still pass.
    if (surfaceBlending) {
        ZBufferState::setLocked(true);
        glDepthMask(GL_FALSE);
        glDepthFunc(GL_LEQUAL);
        mesh->drawBlended(applyShaders);
        // Depth state is set back by hand to writes on and GL_LESS, not to whatever it was before.
        glDepthMask(GL_TRUE);
        glDepthFunc(GL_LESS);
        saved.restore();
        return;
    }
    // Locking stops the render-state wrappers from changing the blend, cull and depth settings
    // made here while the batches draw.
    BlendState::setLocked(true);
    CullState::setLocked(true);
    ZBufferState::setLocked(true);
    glPushAttrib(GL_ENABLE_BIT);
    glDepthMask(GL_FALSE);
    glEnable(GL_BLEND);
    // Back faces first, then the front faces over them.
    blendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_SRC_ALPHA);
    glDepthFunc(GL_LESS);
    // Culling front faces leaves the back faces, drawn first with ordinary alpha blending.
    glCullFace(GL_FRONT);
    mesh->drawBlended(applyShaders);
    // The front faces then blend by destination alpha. Where the back pass left alpha a, the new
    // colour is weighted 1 − a and the old one a; for example, a = 0.25 keeps a quarter of the
    // back pass.
    blendFunc(GL_ONE_MINUS_DST_ALPHA, GL_DST_ALPHA, GL_DST_ALPHA);
    glDepthFunc(GL_LESS);
    glCullFace(GL_BACK);
    mesh->drawBlended(applyShaders);
    glDepthMask(GL_TRUE);
    glPopAttrib();
    saved.restore();
}

void Mesh::drawGlowShells()
{
    // Nothing is drawn with no shells, a size or intensity of 0 or less, or no mesh.
    if (glowShells <= 0 || glowSizeValue <= 0.0f || glowIntensityValue <= 0.0f || !mesh)
        return;
    glPushAttrib(GL_COLOR_BUFFER_BIT | GL_ENABLE_BIT | GL_DEPTH_BUFFER_BIT | GL_LIGHTING_BIT);
    // Colour and texture-coordinate arrays are turned off, so the glColor4f calls alone colour the
    // shells; only sets 3 down to 1 are checked, so unit 0's coordinates stay on, and the client
    // unit goes back to 0 afterwards.
    if (mesh->hasFlag(MESH_COLOURS))
        glDisableClientState(GL_COLOR_ARRAY);
    if (glClientActiveTextureARB) {
        for (int set = 3; set >= 1; --set) {
            if (!mesh->hasFlag(uint16_t(MESH_TEXCOORDS0 << set)))
                continue;
            glClientActiveTextureARB(GL_TEXTURE0_ARB + set);
            glDisableClientState(GL_TEXTURE_COORD_ARRAY);
        }
        glClientActiveTextureARB(GL_TEXTURE0_ARB);
    }
    // Without a glow shader the shells are drawn in the state as it stands.
    Shader* shader = glowShader.as<Shader>();
    if (shader)
        shader->apply();
    // Colour material is off while glColorMaterial changes its mode and back on afterwards, so the
    // glColor4f calls below set the specular material colour; the global ambient is black.
    glDisable(GL_COLOR_MATERIAL);
    const float black[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    glLightModelfv(GL_LIGHT_MODEL_AMBIENT, black);
    // Shininess is held to 0..128; for example, 200 becomes 128.
    glMaterialf(GL_FRONT_AND_BACK, GL_SHININESS, std::min(std::max(glowShininessValue, 0.0f), 128.0f));
    glColorMaterial(GL_FRONT_AND_BACK, GL_SPECULAR);
    glEnable(GL_COLOR_MATERIAL);
    const int shells = std::min(glowShells, MAX_GLOW_SHELLS);
    // Shell i of n is scaled by 1 + (i/n)·size and coloured by (1 − i/n)·intensity. With 4 shells,
    // size 1 and intensity 0.1, the first is scaled 1.25 at 0.075 of glowColor and the last 2.0 at
    // 0.
    for (int i = 1; i <= shells; ++i) {
        float c = float(i) / float(shells);
        float k = (1.0f - c) * glowIntensityValue;
        glColor4f(k * glowColor[0], k * glowColor[1], k * glowColor[2], k * glowColor[3]);
        glPushMatrix();
        float s = c * glowSizeValue + 1.0f;
        glScalef(s, s, s);
        mesh->draw(false);
        glPopMatrix();
    }
    if (shader)
        shader->restore();
    glPopAttrib();
}

void Mesh::drawPointSprites()
{
    if (mesh)
        sprites.draw(*mesh, true);
}

void Mesh::drawZoomTrail()
{
    int n = int(zoomCountValue);
    // No ghosts are drawn when the count is below 1 or the trail has zero length.
    if (n < 1 || zoomNow == zoomStart || !mesh)
        return;
    // Ghost k sits at zoomStart + k·step, so n ghosts run from zoomStart up to but not including
    // zoomNow. For example, start 1, now 2 and n 4 give times 1, 1.25, 1.5, 1.75.
    float step = (zoomNow - zoomStart) / float(n);
    Shader* shader = zoomShader.as<Shader>();
    if (shader)
        shader->apply();
    glPushMatrix();
    // Handed over untransposed: OpenGL applies the transpose of this rotation.
    glMultMatrixf(rotationAt(zoomNow).m);
    for (int k = 0; k < n; ++k) {
        float at = zoomStart + float(k) * step;
        Vector3 p = positionAt(at);
        Vector3 s = scaleAt(at);
        glPushMatrix();
        // Each ghost is offset by the current position less its past one, inside the rotation
        // pushed above.
        glTranslatef(position.x - p.x, position.y - p.y, position.z - p.z);
        glMultMatrixf(rotationAt(at).transposed().m);
        glScalef(s.x, s.y, s.z);
        // Without a zoom shader the mesh applies its own shaders; with one, they are left out so
        // the zoom shader stays in force.
        mesh->draw(!shader);
        glPopMatrix();
    }
    glPopMatrix();
    if (shader)
        shader->restore();
}

bool Mesh::writeOptions(std::ostream& out, int indent) const
{
    bool ok = true;
    auto yes = [](bool on) { return on ? "yes" : "no"; };
    auto line = [&](const char* keyword) -> std::ostream& {
        writeIndent(out, indent + 1);
        return out << keyword;
    };
    line("TwoPassBlending ") << yes(twoPassBlending) << '\n';
    line("SurfaceBlending ") << yes(surfaceBlending) << '\n';
    line("LazyPoints ") << yes(lazyPoints) << '\n';
    line("LazyLagRate ") << lazyLagRate << '\n';
    if (Shader* shader = glowShader.as<Shader>())
        line("GlowShader ") << '"' << shader->getName() << "\"\n";
    line("GlowShells ") << glowShells << '\n';
    // Each write runs before && ok, so a failed envelope does not stop the later keys from being
    // written; the result is false if any failed.
    ok = writeEnvelopeOption(out, indent, "GlowIntensity", glowIntensity) && ok;
    ok = writeEnvelopeOption(out, indent, "GlowSize", glowSize) && ok;
    ok = writeEnvelopeOption(out, indent, "GlowShininess", glowShininess) && ok;
    writeFour(line("GlowColor "), glowColor);
    line("Particles ") << yes(particles) << '\n';
    sprites.write(out, indent);
    line("Zoom ") << yes(zoom) << '\n';
    if (Shader* shader = zoomShader.as<Shader>())
        line("ZoomShader ") << '"' << shader->getName() << "\"\n";
    ok = writeEnvelopeOption(out, indent, "ZoomCount", zoomCount) && ok;
    ok = writeEnvelopeOption(out, indent, "ZoomTime", zoomTime) && ok;
    return ok;
}

bool Mesh::write(std::ostream& out, int indent) const
{
    writeIndent(out, indent);
    out << "Mesh {\n";
    if (mesh) {
        writeIndent(out, indent + 1);
        // STATIC comes from the mesh's flag, which Mesh::read sets on the shared mesh, so every
        // Mesh node drawing that mesh writes STATIC.
        out << typeLine(*mesh) << (mesh->hasFlag(MESH_STATIC) ? " STATIC" : " DYNAMIC") << '\n';
        writeIndent(out, indent + 1);
        out << "Object \"" << mesh->getName() << "\"\n";
    }
    return writeOptions(out, indent) && writeBodyAndClose(out, indent);
}

bool Mesh::readOption(Mesh& node, const std::string& line, std::istream& in)
{
    auto envelope = [&](void (Mesh::*set)(Envelope*), const char* message) {
        Envelope* read = readEnvelopeKeyBlock(in);
        if (!read)
            throw std::runtime_error(message);
        (node.*set)(read);
    };
    auto has = [&](const char* key) { return ScriptReader::contains(line, key); };
    // yes is searched for in the whole line and applies to whichever boolean key matches.
    bool yes = has("yes");
    if (has("TwoPassBlending ")) {
        node.twoPassBlending = yes;
    } else if (has("SurfaceBlending ")) {
        node.surfaceBlending = yes;
    } else if (has("LazyPoints ")) {
        node.setLazyPoints(yes);
    } else if (has("LazyLagRate ")) {
        readKeyFloats(line, &node.lazyLagRate, 1);
    } else if (has("GlowShader ")) {
        // A name the registry lacks leaves no glow shader.
        node.setGlowShader(shaderNamed(ScriptReader::quoted(line)));
    } else if (has("GlowShells ")) {
        // Counts above MAX_GLOW_SHELLS are held to it with a log line that prints the count as
        // read.
        readKeyInt(line, node.glowShells);
        if (node.glowShells > MAX_GLOW_SHELLS) {
            if (Logger::instance)
                Logger::instance->printf("GlowShells %d: more than %d shells, %d drawn", node.glowShells,
                    MAX_GLOW_SHELLS, MAX_GLOW_SHELLS);
            node.glowShells = MAX_GLOW_SHELLS;
        }
    } else if (has("GlowIntensity {")) {
        envelope(&Mesh::setGlowIntensity, "unable to load glow intensity envelope");
    } else if (has("GlowSize {")) {
        envelope(&Mesh::setGlowSize, "unable to load glow size envelope");
    } else if (has("GlowShininess {")) {
        envelope(&Mesh::setGlowShininess, "unable to load glow shininess envelope");
    } else if (has("GlowColor ")) {
        readKeyFloats(line, node.glowColor, 4);
    } else if (has("Particles ")) {
        node.particles = yes;
    } else if (node.sprites.readKey(line, true)) {
        // the smaller size becomes the minimum
    } else if (has("Zoom ")) {
        node.zoom = yes;
    } else if (has("ZoomShader ")) {
        Ref shader = shaderNamed(ScriptReader::quoted(line));
        // Unlike GlowShader, an unknown zoom shader name stops the read with an exception.
        if (!shader)
            throw std::runtime_error("unable to find zoom shader");
        node.setZoomShader(shader);
    } else if (has("ZoomCount {")) {
        envelope(&Mesh::setZoomCount, "unable to load zoom count envelope");
    } else if (has("ZoomTime {")) {
        envelope(&Mesh::setZoomTime, "unable to load zoom time envelope");
    } else {
        return false;
    }
    return true;
}

int Mesh::readMeshType(const std::string& line)
{
    // BUMPMAP_EDGEMESH is tested first because it also contains BUMPMAP and EDGEMESH; for example,
    // "Type BUMPMAP_EDGEMESH STATIC" gives 3 and "Type MESH" gives 0.
    return ScriptReader::contains(line, "BUMPMAP_EDGEMESH") ? 3
         : ScriptReader::contains(line, "BUMPMAP")          ? 2
         : ScriptReader::contains(line, "EDGEMESH")         ? 1
                                                            : 0;
}

const char* Mesh::typeLine(const ::Mesh& mesh)
{
    bool tangents = mesh.hasFlag(MESH_TANGENTS), edges = mesh.hasFlag(MESH_EDGES);
    // The reverse of readMeshType, taken from the mesh's tangent and edge flags.
    return tangents && edges ? "Type BUMPMAP_EDGEMESH"
         : edges             ? "Type EDGEMESH"
         : tangents          ? "Type BUMPMAP"
                             : "Type MESH";
}

::Mesh* Mesh::findOrLoadMesh(const std::string& name, int type)
{
    if (!MeshMgr::instance)
        return nullptr;
    MeshMgr& registry = *MeshMgr::instance;
    // A mesh registered under another type may lack what this one asks for
    // (the edges a shadow caster needs, tangent space): the file is loaded
    // again with the type. The registry's mesh of the name stands in when
    // that load fails (a mesh that no file holds).
    if (::Mesh* mesh = registry.findMesh(name, type))
        return mesh;
    if (::Mesh* mesh = registry.loadMesh(name, type))
        return mesh;
    return registry.findMesh(name);
}

Group* Mesh::readDerivedBlock(NodeReader& loader, std::istream& in, Mesh* taken,
    const std::function<bool(const std::string&)>& ownKey)
{
    std::unique_ptr<Mesh> node(taken);
    std::string line;
    while (nextLine(in, line)) {
        // Each line goes to the node keys, then the shared mesh options, then the caller's keys;
        // the first that takes it wins.
        if (loader.readNodeToken(node.get(), line, in) || readOption(*node, line, in) || ownKey(line))
            continue;
        // A line none of them takes ends the block if it holds "}"; otherwise the node goes to the
        // loader's dropNode and null is returned.
        if (ScriptReader::contains(line, "}"))
            break;
        loader.dropNode(node.release());
        return nullptr;
    }
    loader.progressTick();
    return node.release();
}

Group* Mesh::read(NodeReader& loader, std::istream& in)
{
    auto node = std::make_unique<Mesh>();
    int type = 0;
    bool isStatic = false;
    loader.readNodeBlock(node.get(), in, [&](const std::string& line) {
        if (readOption(*node, line, in))
            return true;
        if (ScriptReader::contains(line, "Type ")) {
            type = readMeshType(line);
            // STATIC is taken from the Type line, so that line must come before Object to mark the
            // mesh.
            isStatic = ScriptReader::contains(line, "STATIC");
        } else if (ScriptReader::contains(line, "Object ")) {
            std::string name = ScriptReader::quoted(line);
            ::Mesh* mesh = findOrLoadMesh(name, type);
            if (!mesh)
                throw std::runtime_error("unable to load mesh" + name);
            // The flag is set on the registry's mesh itself, so other nodes sharing it see it as
            // static too; DeformMesh::updateSelf reacts to exactly that.
            if (isStatic)
                mesh->setFlags(uint16_t(mesh->getFlags() | MESH_STATIC));
            node->setMesh(mesh);
            node->meshType = type;
        } else {
            return false;
        }
        return true;
    });
    loader.progressTick();
    return node.release();
}

KeptState Mesh::keepState()
{
    // Geometry is kept only for node types whose changesMesh is true, such as DeformMesh, and only
    // when a mesh is set.
    return keptTogether({Group::keepState(), mesh && changesMesh() ? mesh->keepGeometry() : KeptState()});
}

} // namespace SG
