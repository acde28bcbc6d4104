/*
 * Simulates and draws sparks for a list of emitters, each tied by name to a source node. After
 * loading, link or linkNode resolves those names. Each updateSelf then ages, sinks, shrinks and
 * drops the existing sparks, and births new ones at the source's world position, paced by a
 * fractional accumulator. draw sends every emitter's sparks in one GL_QUADS batch as camera-facing
 * quads whose alpha is the life left. write and read round-trip the shader name and one "Node"
 * line per emitter.
 */
#include "sg/special/Sparks.h"

#include "core/KeyNumbers.h"
#include "core/WriteIndent.h"
#include "mesh/Triangle.h"
#include "render/FacingQuad.h"
#include "render/Shader.h"
#include "render/ShaderMgr.h"
#include "sg/NodeReader.h"

#include <GL/gl.h>

#include <cmath>
#include <memory>
#include <stdexcept>

namespace SG {

Sparks::Sparks() : Group(NODE_SPARKS)
{
    // The bounds are fixed at ±256 on each axis and are never refit to the sparks.
    setBoundingBox(Vector3(-256.0f, -256.0f, -256.0f), Vector3(256.0f, 256.0f, 256.0f));
}

Sparks::~Sparks()
{
    releaseShaderHandle(shader);
}

void Sparks::copyTo(NamedObject& other) const
{
    Group::copyTo(other);
    Sparks* sparks = dynamic_cast<Sparks*>(&other);
    if (!sparks)
        return;
    sparks->lastTime = lastTime;
    // The copy takes its own shader reference; emitters and their sparks are not copied.
    sparks->setShader(shader);
}

void Sparks::setShader(const Ref& handle)
{
    replaceShaderHandle(shader, handle);
}

void Sparks::addEmitter(const std::string& name, float rate, float life, float size, float fallSpeed)
{
    SparkEmitter emitter;
    emitter.name = name;
    emitter.rate = rate;
    // The accumulator starts at the rate, so the first update births at once. Example: rate 10 and
    // dt 0.1 give 10 + 1 = 11, so ceil(10) = 10 births, and 1 is left.
    emitter.accumulator = rate;
    emitter.life = life;
    emitter.size = size;
    emitter.fallSpeed = fallSpeed;
    emitters.push_back(emitter);
}

void Sparks::link(Group& root)
{
    // An emitter whose name finds no node gets null, and updateEmitter then skips it.
    for (SparkEmitter& emitter : emitters)
        emitter.node = root.find(emitter.name);
}

void Sparks::linkNode(Group& node, Group& root)
{
    // Any node may be passed; only Sparks nodes are linked.
    if (Sparks* sparks = dynamic_cast<Sparks*>(&node))
        sparks->link(root);
}

void Sparks::updateSelf(float time)
{
    float dt = time - lastTime;
    // A step back, a long stall or a time that is no number counts as a tiny step.
    if (!(dt > 0.0f && dt <= 1.0f))
        dt = 0.0001f;
    lastTime = time;
    for (SparkEmitter& emitter : emitters)
        updateEmitter(emitter, dt);
}

void Sparks::updateEmitter(SparkEmitter& emitter, float dt)
{
    if (!emitter.node)
        return;
    // Life is above 0 for every live spark: no spark is born otherwise.
    const float shrink = emitter.life > 0.0f ? emitter.size / emitter.life : 0.0f;
    // Survivors are compacted in place, which keeps birth order, and the resize then drops the
    // tail.
    size_t kept = 0;
    for (Spark& spark : emitter.sparks) {
        spark.lifeLeft -= dt;
        if (spark.lifeLeft <= 0.0f)
            continue;
        spark.y -= dt * emitter.fallSpeed;
        spark.size -= dt * shrink;
        emitter.sparks[kept++] = spark;
    }
    emitter.sparks.resize(kept);

    emitter.accumulator += dt * emitter.rate;
    // The negated test also stops a NaN accumulator.
    if (!(emitter.accumulator > 1.0f))
        return;
    // One birth each time the accumulator passes 1, counted at once so that
    // a huge rate neither loops for ever nor grows without bound.
    float births = std::ceil(emitter.accumulator - 1.0f);
    // Example: an accumulator of 3.4 gives ceil(2.4) = 3 births and leaves 0.4, while 2.0 gives 1
    // birth and leaves 1.0. The remainder stays in (0, 1].
    emitter.accumulator -= births;
    // An infinite or NaN accumulator, as from a huge rate, restarts at 0.
    if (!(emitter.accumulator >= 0.0f && emitter.accumulator <= 1.0f))
        emitter.accumulator = 0.0f;
    // The births are still taken from the accumulator here, even though none are added.
    if (!(emitter.life > 0.0f))
        return;
    // Example: 16380 live sparks leave room for 4, so 10 births become 4.
    const float room = float(MAX_SPARKS) - float(emitter.sparks.size());
    if (births > room)
        births = room;
    // Each spark keeps the source's position at birth; afterwards only y moves, downward.
    const Vector3& at = emitter.node->worldPosition;
    for (int i = 0; i < int(births); ++i) {
        Spark spark;
        spark.x = at.x;
        spark.y = at.y;
        spark.z = at.z;
        spark.lifeLeft = emitter.life;
        spark.size = emitter.size;
        emitter.sparks.push_back(spark);
    }
}

void Sparks::draw()
{
    // Pushing the enable bits brings lighting back afterwards.
    glPushAttrib(GL_ENABLE_BIT);
    glDisable(GL_LIGHTING);
    float right[3], up[3];
    cameraAxes(right, up);
    Shader* s = shader.as<Shader>();
    if (s)
        s->apply();
    // Every emitter's quads go into this single batch, so drawEmitter must only send colours and
    // vertices.
    glBegin(GL_QUADS);
    for (const SparkEmitter& emitter : emitters)
        drawEmitter(emitter, right, up);
    glEnd();
    if (s)
        s->restore();
    glPopAttrib();
}

void Sparks::drawEmitter(const SparkEmitter& emitter, const float* r, const float* u)
{
    for (const Spark& spark : emitter.sparks) {
        const float p[3] = {spark.x, spark.y, spark.z};
        // The alpha runs from 1 at birth toward 0; life is above 0 for any emitter that holds
        // sparks.
        glColor4f(1.0f, 1.0f, 1.0f, spark.lifeLeft / emitter.life);
        facingQuadVertices(p, spark.size, r, u);
    }
}

bool Sparks::write(std::ostream& out, int indent) const
{
    writeIndent(out, indent);
    out << "Sparks {\n";
    if (Shader* s = shader.as<Shader>()) {
        writeIndent(out, indent + 1);
        out << "Shader \"" << s->getName() << "\"\n";
    }
    // The numbers right after the key, where the reader takes them.
    for (const SparkEmitter& emitter : emitters) {
        writeIndent(out, indent + 1);
        // The four numbers come before the quoted name.
        out << "Node " << emitter.rate << ' ' << emitter.life << ' ' << emitter.size << ' ' << emitter.fallSpeed
            << " \"" << emitter.name << "\"\n";
    }
    return writeBodyAndClose(out, indent);
}

namespace {

// rate, life, size, fallSpeed after the key, or after the quoted name when
// it comes first (as older files have it); 0 where none reads.
void readEmitterNumbers(const std::string& line, float* values)
{
    // The +5 skips past "Node ". Example: for Node "Torch" 10 1 2 0.5, the numbers after the last
    // quote are read as "Node  10 1 2 0.5".
    std::string::size_type key = line.find("Node ");
    std::string::size_type next = line.find_first_not_of(' ', key + 5);
    if (next != std::string::npos && line[next] == '"') {
        std::string::size_type close = line.rfind('"');
        readKeyFloats("Node " + line.substr(close + 1), values, 4);
    } else {
        readKeyFloats(line.substr(key), values, 4);
    }
}

} // namespace

Group* Sparks::read(NodeReader& loader, std::istream& in)
{
    auto sparks = std::make_unique<Sparks>();
    loader.readNodeBlock(sparks.get(), in, [&](const std::string& line) {
        if (ScriptReader::contains(line, "Shader ")) {
            std::string name = ScriptReader::quoted(line);
            // The throw frees the node through its unique_ptr.
            Ref found = ShaderMgr::instance ? ShaderMgr::instance->findShader(name) : Ref();
            if (!found)
                throw std::runtime_error("unable to find shader: " + name);
            sparks->setShader(found);
        } else if (ScriptReader::contains(line, "Node ")) {
            float values[4] = {0.0f, 0.0f, 0.0f, 0.0f};
            readEmitterNumbers(line, values);
            // Missing numbers stay 0, and an emitter with life 0 never emits.
            sparks->addEmitter(ScriptReader::quoted(line), values[0], values[1], values[2], values[3]);
        } else {
            return false;
        }
        return true;
    });
    return sparks.release();
}

KeptState Sparks::keepState()
{
    // The lambda holds a copy of the emitters as they are now, sparks and node pointers included,
    // and restoring replaces the whole list.
    return keptTogether({Group::keepState(), [this, kept = emitters, time = lastTime] {
                             emitters = kept;
                             lastTime = time;
                         }});
}

} // namespace SG
