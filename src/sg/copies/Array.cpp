/*
 * Reads, writes, animates and draws an Array node, which repeats the mesh of another Mesh node
 * over a 3-D grid. read fills the fields and owned envelopes from a script block but keeps only
 * the clone's name; link later resolves that name under the root. Each update evaluates the
 * envelopes, stores the time and refits the bounding sphere; the draw calls replay the grid at
 * that stored time, each copy under its own transform from instanceTransform. Envelopes are owned
 * per node: copies clone them, and setting one deletes the one replaced.
 */
#include "sg/copies/Array.h"

#include "anim/Envelope.h"
#include "anim/EnvelopeBlock.h"
#include "core/KeyNumbers.h"
#include "core/Logger.h"
#include "core/WriteIndent.h"
#include "mesh/Mesh.h"
#include "sg/NodeReader.h"
#include "sg/mesh/Mesh.h"

#include <GL/gl.h>

#include <algorithm>
#include <memory>
#include <stdexcept>

namespace SG {

namespace {

constexpr float RADIANS_TO_DEGREES = 57.29578f;

// The channels' block keys and the messages of an envelope that fails to load.
struct ChannelKey {
    const char* key;
    const char* error;
};
// Indexed by Channel, so the order must match the enum.
const ChannelKey CHANNEL_KEYS[Array::CHANNELS] = {
    {"OffsetX", "unable to load offset x envelope"}, {"OffsetY", "unable to load offset y envelope"},
    {"OffsetZ", "unable to load offset z envelope"}, {"ScaleX", "unable to load scale x envelope"},
    {"ScaleY", "unable to load scale y envelope"},   {"ScaleZ", "unable to load scale z envelope"},
    {"RotateH", "unable to load rotate h envelope"}, {"RotateP", "unable to load rotate p envelope"},
    {"RotateB", "unable to load rotate b envelope"},
};

// Any axis other than 0 or 1 gives z.
float* component(Vector3& v, int axis)
{
    return axis == 0 ? &v.x : axis == 1 ? &v.y : &v.z;
}

void writeVector(std::ostream& out, const Vector3& v)
{
    out << v.x << ' ' << v.y << ' ' << v.z << '\n';
}

} // namespace

Array::Array() : Group(NODE_ARRAY) {}

Array::~Array()
{
    for (Envelope*& envelope : envelopes) {
        delete envelope;
        envelope = nullptr;
    }
}

void Array::copyTo(NamedObject& other) const
{
    Group::copyTo(other);
    Array* node = dynamic_cast<Array*>(&other);
    if (!node)
        return;
    node->lazyOffset = lazyOffset;
    node->lazyScale = lazyScale;
    node->lazyRotate = lazyRotate;
    node->lazyLagRate = lazyLagRate;
    node->time = time;
    std::copy(count, count + 3, node->count);
    node->offset = offset;
    node->scaleValue = scaleValue;
    node->rotate = rotate;
    node->cloneName = cloneName;
    // The clone node is shared, not copied, while each envelope is cloned so that both nodes own
    // and later delete their own.
    node->cloneNode = cloneNode;
    for (int i = 0; i < CHANNELS; ++i)
        node->setEnvelope(Channel(i), envelopes[i] ? envelopes[i]->clone() : nullptr);
}

void Array::setEnvelope(Channel channel, Envelope* envelope)
{
    // Setting the held pointer again must not delete it, or the node would keep a freed envelope.
    if (envelopes[channel] == envelope)
        return;
    delete envelopes[channel];
    envelopes[channel] = envelope;
}

void Array::setOffsetXEnvelope(Envelope* e) { setEnvelope(OFFSET_X, e); }
void Array::setOffsetYEnvelope(Envelope* e) { setEnvelope(OFFSET_Y, e); }
void Array::setOffsetZEnvelope(Envelope* e) { setEnvelope(OFFSET_Z, e); }
void Array::setScaleXEnvelope(Envelope* e) { setEnvelope(SCALE_X, e); }
void Array::setScaleYEnvelope(Envelope* e) { setEnvelope(SCALE_Y, e); }
void Array::setScaleZEnvelope(Envelope* e) { setEnvelope(SCALE_Z, e); }
void Array::setRotateHEnvelope(Envelope* e) { setEnvelope(ROTATE_H, e); }
void Array::setRotatePEnvelope(Envelope* e) { setEnvelope(ROTATE_P, e); }
void Array::setRotateBEnvelope(Envelope* e) { setEnvelope(ROTATE_B, e); }

void Array::setCount(int x, int y, int z)
{
    count[0] = x;
    count[1] = y;
    count[2] = z;
    // A count with an axis at 0 or below gives 0 copies and is kept as given.
    if (copiesOf(count) <= MAX_COPIES)
        return;
    // Example: 2000 2000 2000 passes the limit; x stays 2000, y becomes min(2000, 1048576 / 2000)
    // = 524, z becomes min(2000, 1048576 / 1048000) = 1, so 1,048,000 copies are drawn.
    long long copies = 1;
    for (int axis = 0; axis < 3; ++axis) {
        count[axis] = int(std::min<long long>(count[axis], MAX_COPIES / copies));
        copies *= count[axis];
    }
}

long long Array::copiesOf(const int values[3])
{
    long long copies = 1;
    for (int axis = 0; axis < 3; ++axis) {
        if (values[axis] <= 0)
            return 0;
        // Holding the product at MAX_COPIES + 1 keeps the next multiplication by an int well
        // inside long long.
        copies = std::min(copies * values[axis], MAX_COPIES + 1);
    }
    return copies;
}

void Array::setCloneNode(Group* node)
{
    cloneNode = node;
    // A null node leaves the old name in place.
    if (node)
        cloneName = node->getName();
}

void Array::updateSelf(float t)
{
    for (int axis = 0; axis < 3; ++axis) {
        // Envelopes override the stored offset, scale and rotation; a channel without one keeps
        // its value.
        if (const Envelope* e = envelopes[OFFSET_X + axis])
            *component(offset, axis) = e->evaluate(t);
        if (const Envelope* e = envelopes[SCALE_X + axis])
            *component(scaleValue, axis) = e->evaluate(t);
        if (const Envelope* e = envelopes[ROTATE_H + axis])
            *component(rotate, axis) = e->evaluate(t);
    }
    // The radius takes, over the axes, count times offset plus scale, then adds the clone's own
    // radius: a count of 4, an offset of 2 and a scale of 1 give 9 plus that radius.
    if (cloneNode) {
        float radius = 0.0f;
        for (int axis = 0; axis < 3; ++axis)
            radius = std::max(radius, float(count[axis]) * *component(offset, axis) + *component(scaleValue, axis));
        setBoundingSphere(Vector3(), radius + cloneNode->boundingSphere.radius);
    }
    // The draw calls read this time, so they show the state of the last update.
    time = t;
}

void Array::instanceTransform(float a, float b, float c, float t) const
{
    const float grid[3] = {a, b, c};
    Vector3 p(a * offset.x, b * offset.y, c * offset.z);
    // Copies farther from the centre read the envelopes earlier: at distance 4 with the default
    // rate 0.125, half a time unit earlier.
    float lagged = t - p.length() * lazyLagRate;
    Vector3 translation = p, scaling = scaleValue, rotation = rotate;
    for (int axis = 0; axis < 3; ++axis) {
        if (lazyOffset && envelopes[OFFSET_X + axis])
            *component(translation, axis) = grid[axis] * envelopes[OFFSET_X + axis]->evaluate(lagged);
        if (lazyScale && envelopes[SCALE_X + axis])
            *component(scaling, axis) = envelopes[SCALE_X + axis]->evaluate(lagged);
        if (lazyRotate && envelopes[ROTATE_H + axis])
            *component(rotation, axis) = envelopes[ROTATE_H + axis]->evaluate(lagged);
    }
    // Translation, then heading about y, pitch about x and bank about z, each angle negated and
    // turned to degrees, then scale.
    glTranslatef(translation.x, translation.y, translation.z);
    glRotatef(-rotation.x * RADIANS_TO_DEGREES, 0.0f, 1.0f, 0.0f);
    glRotatef(-rotation.y * RADIANS_TO_DEGREES, 1.0f, 0.0f, 0.0f);
    glRotatef(-rotation.z * RADIANS_TO_DEGREES, 0.0f, 0.0f, 1.0f);
    glScalef(scaling.x, scaling.y, scaling.z);
}

void Array::drawGrid(Batches which, bool useShaders, bool inCurrentColour)
{
    // Only a plain Mesh node is cloned (not a DeformMesh or Morph).
    if (!cloneNode || cloneNode->getNodeType() != NODE_MESH || copiesOf(count) == 0)
        return;
    // The type check alone does not prove the cast; a failed cast draws nothing.
    Mesh* clone = dynamic_cast<Mesh*>(cloneNode);
    ::Mesh* mesh = clone ? clone->getMesh() : nullptr;
    if (!mesh)
        return;
    mesh->enableArrays();
    // Turned off after enableArrays, so the vertex colours cannot replace the current colour.
    if (inCurrentColour)
        glDisableClientState(GL_COLOR_ARRAY);
    glPushMatrix();
    // With the half-offset shift the copies sit centred: a count of 3 gives grid values -1.5, -0.5
    // and 0.5, placed at -1, 0 and 1 times the offset; a count of 2 at -0.5 and 0.5.
    glTranslatef(0.5f * offset.x, 0.5f * offset.y, 0.5f * offset.z);
    for (int z = 0; z < count[2]; ++z) {
        for (int y = 0; y < count[1]; ++y) {
            for (int x = 0; x < count[0]; ++x) {
                glPushMatrix();
                instanceTransform(float(x) - float(count[0]) / 2.0f, float(y) - float(count[1]) / 2.0f,
                    float(z) - float(count[2]) / 2.0f, time);
                if (which == OPAQUE_BATCHES)
                    mesh->drawOpaque(useShaders);
                else if (which == BLENDED_BATCHES)
                    mesh->drawBlended(useShaders);
                else
                    mesh->draw(true);
                // Each copy's transform is popped before the next, so transforms never add up
                // across copies.
                glPopMatrix();
            }
        }
    }
    glPopMatrix();
    mesh->disableArrays();
}

void Array::draw()
{
    drawGrid(ALL_BATCHES, true);
}

void Array::drawOpaque(bool useShaders)
{
    drawGrid(OPAQUE_BATCHES, useShaders);
}

void Array::drawBlended(bool useShaders)
{
    drawGrid(BLENDED_BATCHES, useShaders);
}

void Array::drawCaster()
{
    drawGrid(OPAQUE_BATCHES, false, true);
}

bool Array::write(std::ostream& out, int indent) const
{
    auto line = [&](const char* key) -> std::ostream& {
        writeIndent(out, indent + 1);
        return out << key << '\t';
    };
    auto yes = [](bool on) { return on ? "yes" : "no"; };
    // The three envelope blocks of a group follow its static vector; the first that fails to write
    // ends write with false.
    auto channels = [&](int first) {
        for (int i = first; i < first + 3; ++i)
            if (envelopes[i] && !writeEnvelopeBlock(out, CHANNEL_KEYS[i].key, *envelopes[i], indent + 1, indent + 2))
                return false;
        return true;
    };
    writeIndent(out, indent);
    out << "Array {\n";
    if (cloneNode)
        line("CloneNode") << '"' << cloneNode->getName() << "\"\n";
    line("LazyOffset") << yes(lazyOffset) << '\n';
    line("LazyScale") << yes(lazyScale) << '\n';
    line("LazyRotate") << yes(lazyRotate) << '\n';
    line("LazyLagRate") << lazyLagRate << '\n';
    line("Count") << count[0] << ' ' << count[1] << ' ' << count[2] << '\n';
    writeVector(line("Offset"), offset);
    if (!channels(OFFSET_X))
        return false;
    writeVector(line("Scale"), scaleValue);
    if (!channels(SCALE_X))
        return false;
    writeVector(line("Rotate"), rotate);
    if (!channels(ROTATE_H))
        return false;
    return writeBodyAndClose(out, indent);
}

Group* Array::read(NodeReader& loader, std::istream& in)
{
    auto node = std::make_unique<Array>();
    auto vector = [](const std::string& line, Vector3 v) {
        float values[3] = {v.x, v.y, v.z};
        readKeyFloats(line, values, 3);
        return Vector3(values[0], values[1], values[2]);
    };
    auto loadChannel = [&](int channel) {
        Envelope* envelope = readEnvelopeKeyBlock(in);
        if (!envelope)
            throw std::runtime_error(CHANNEL_KEYS[channel].error);
        node->setEnvelope(Channel(channel), envelope);
    };
    std::string line;
    while (nextLine(in, line)) {
        // The shared node tokens are tried first; only lines they do not take reach the Array
        // keys.
        if (loader.readNodeToken(node.get(), line, in))
            continue;
        auto has = [&](const char* key) { return ScriptReader::contains(line, key); };
        // "yes" is looked for anywhere in the line, so any Lazy line without it turns the option
        // off.
        bool yes = has("yes");
        int channel = -1;
        for (int i = 0; i < CHANNELS && channel < 0; ++i)
            if (has((std::string(CHANNEL_KEYS[i].key) + " {").c_str()))
                channel = i;
        // The Lazy keys are tested before "Offset ", "Scale " and "Rotate ", which their lines
        // also contain.
        if (has("LazyOffset ")) {
            node->setLazyOffset(yes);
        } else if (has("LazyScale ")) {
            node->setLazyScale(yes);
        } else if (has("LazyRotate ")) {
            node->setLazyRotate(yes);
        } else if (has("LazyLagRate ")) {
            readKeyFloats(line, &node->lazyLagRate, 1);
        } else if (has("Count ")) {
            int values[3] = {node->count[0], node->count[1], node->count[2]};
            readKeyInts(line, values, 3);
            node->setCount(values[0], values[1], values[2]);
            // The log line appears only when setCount held the count down.
            if (!std::equal(values, values + 3, node->count) && Logger::instance)
                Logger::instance->printf("Array: more than %lld copies, Count held at %d %d %d: %s", MAX_COPIES,
                    node->count[0], node->count[1], node->count[2], line.c_str());
        } else if (channel >= OFFSET_X && channel <= OFFSET_Z) {
            loadChannel(channel);
        } else if (has("Offset ")) {
            node->setOffset(vector(line, node->offset));
        } else if (channel >= SCALE_X && channel <= SCALE_Z) {
            loadChannel(channel);
        } else if (has("Scale ")) {
            node->setScale(vector(line, node->scaleValue));
        } else if (channel >= ROTATE_H) {
            loadChannel(channel);
        } else if (has("Rotate ")) {
            // Unlike Offset and Scale, Rotate starts from zero rather than the value already held.
            node->setRotate(vector(line, Vector3()));
        } else if (has("CloneNode ")) {
            node->setCloneName(ScriptReader::quoted(line));
        } else if (has("}")) {
            loader.progressTick();
            return node.release();
        } else {
            // The exception leaves the unique_ptr to delete the half-read node.
            throw std::runtime_error("Unknown Array token: " + line);
        }
    }
    // The stream ended inside the block.
    loader.progressTick();
    // A block cut off by the end of the stream still yields the node read so far.
    return node.release();
}

void Array::link(Group& node, Group& root)
{
    Array& array = static_cast<Array&>(node);
    // A name not found leaves the clone node null, so nothing is drawn, while the name itself is
    // kept.
    array.setCloneNode(NodeReader::findDescendant(&root, array.cloneName));
}

} // namespace SG
