#pragma once

#include "math/Vector3.h"
#include "sg/Group.h"

#include <istream>
#include <string>

class Envelope;

namespace SG {

class NodeReader;

// Draws the mesh of another Mesh node (the clone node) on a 3-D grid under
// the Array's transform. Offset, scale and rotation may follow envelopes;
// with the Lazy options each copy reads them at a time delayed by its
// distance from the grid centre, so the animation ripples outwards.
class Array : public Group {
public:
    // The most copies a grid draws, so that a frame of the largest still
    // ends in seconds; a larger count is held to it.
    static constexpr long long MAX_COPIES = 1 << 20;
    // The copies a grid of this count draws: none when an axis is 0 or
    // below, else the product, held at MAX_COPIES + 1 once it passes it.
    static long long copiesOf(const int count[3]);

    Array();
    ~Array() override; // deletes the nine envelopes

    void copyTo(NamedObject& other) const override;
    bool write(std::ostream& out, int indent) const override;
    void updateSelf(float time) override;
    void draw() override;
    // The shadow map's passes: the opaque or the blended batches.
    void drawOpaque(bool useShaders);
    void drawBlended(bool useShaders);
    // The opaque batches without shaders or vertex colours, in the current
    // colour: the shadow map's caster draw.
    void drawCaster();

    void setLazyOffset(bool on) { lazyOffset = on; }
    void setLazyScale(bool on) { lazyScale = on; }
    void setLazyRotate(bool on) { lazyRotate = on; }
    void setLazyLagRate(float rate) { lazyLagRate = rate; }
    // A grid of more than MAX_COPIES copies is held to it: the axes taken
    // in order x, y, z, each kept to what the ones before leave room for.
    void setCount(int x, int y, int z);
    void setOffset(const Vector3& v) { offset = v; }
    void setScale(const Vector3& v) { scaleValue = v; }
    void setRotate(const Vector3& v) { rotate = v; }
    void setCloneName(const std::string& name) { cloneName = name; }
    // The clone name becomes the node's name.
    void setCloneNode(Group* node);
    Group* getCloneNode() const { return cloneNode; }
    const std::string& getCloneName() const { return cloneName; }

    // Each takes ownership, deleting the envelope held before.
    void setOffsetXEnvelope(Envelope* envelope);
    void setOffsetYEnvelope(Envelope* envelope);
    void setOffsetZEnvelope(Envelope* envelope);
    void setScaleXEnvelope(Envelope* envelope);
    void setScaleYEnvelope(Envelope* envelope);
    void setScaleZEnvelope(Envelope* envelope);
    void setRotateHEnvelope(Envelope* envelope);
    void setRotatePEnvelope(Envelope* envelope);
    void setRotateBEnvelope(Envelope* envelope);

    // Multiplies the transform of the copy at grid position (a, b, c),
    // counted from the grid centre, onto the current OpenGL matrix.
    void instanceTransform(float a, float b, float c, float time) const;

    // Reads an "Array {" block.
    static Group* read(NodeReader& loader, std::istream& in);
    // Binds the clone name to a descendant of the root.
    static void link(Group& node, Group& root);

    bool lazyOffset = false;
    bool lazyScale = false;
    bool lazyRotate = false;
    float lazyLagRate = 0.125f;
    float time = 0.0f;
    int count[3] = {1, 1, 1};
    Vector3 offset{1.0f, 1.0f, 1.0f};
    Vector3 scaleValue{1.0f, 1.0f, 1.0f};
    Vector3 rotate; // heading, pitch, bank in radians

    // OffsetX, OffsetY, OffsetZ, ScaleX, ScaleY, ScaleZ, RotateH, RotateP, RotateB.
    enum Channel { OFFSET_X, OFFSET_Y, OFFSET_Z, SCALE_X, SCALE_Y, SCALE_Z, ROTATE_H, ROTATE_P, ROTATE_B, CHANNELS };
    Envelope* envelopes[CHANNELS] = {};

private:
    enum Batches { ALL_BATCHES, OPAQUE_BATCHES, BLENDED_BATCHES };
    void drawGrid(Batches which, bool useShaders, bool inCurrentColour = false);
    void setEnvelope(Channel channel, Envelope* envelope);

    std::string cloneName;
    Group* cloneNode = nullptr;
};

} // namespace SG
