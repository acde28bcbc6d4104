#pragma once

#include "render/Ref.h"
#include "sg/Group.h"

#include <string>
#include <vector>


namespace SG {

class NodeReader;

// One spark: a world position, the seconds it has left and its half-width.
struct Spark {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    float lifeLeft = 0.0f;
    float size = 0.0f;
};

// Sparks born at one source node: so many per second, each living `life`
// seconds, shrinking from `size` to nothing and sinking by `fallSpeed`.
struct SparkEmitter {
    std::string name;
    Group* node = nullptr;
    float rate = 0.0f;
    float accumulator = 0.0f;
    float life = 0.0f;
    float size = 0.0f;
    float fallSpeed = 0.0f;
    std::vector<Spark> sparks; // in birth order
};

// Short-lived camera-facing quads at the world positions of source nodes,
// drawn fading with an optional shader. The positions are world positions,
// so the node itself should have no transform.
class Sparks : public Group {
public:
    // Live sparks per emitter; births beyond it are dropped.
    static constexpr int MAX_SPARKS = 16384;

    Sparks();
    // Gives the shader back.
    ~Sparks() override;

    void copyTo(NamedObject& other) const override;
    bool write(std::ostream& out, int indent) const override;
    void updateSelf(float time) override;
    KeptState keepState() override;
    void draw() override;

    // Holds one reference and gives the previous shader back.
    void setShader(const Ref& handle);
    // An emitter whose life is not above 0 never emits (its sparks would
    // live no time).
    void addEmitter(const std::string& name, float rate, float life, float size, float fallSpeed);
    // Each emitter's node by name from the root; null when absent.
    void link(Group& root);

    void updateEmitter(SparkEmitter& emitter, float dt);
    static void drawEmitter(const SparkEmitter& emitter, const float* right, const float* up);

    // Reads a "Sparks {" block; an unknown shader throws.
    static Group* read(NodeReader& loader, std::istream& in);
    static void linkNode(Group& node, Group& root);

    float lastTime = 0.0f;
    Ref shader;
    std::vector<SparkEmitter> emitters;
};

} // namespace SG
