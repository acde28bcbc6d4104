#pragma once

#include "render/Ref.h"
#include "sg/Group.h"

#include <string>

class Envelope;
class Mesh;

namespace SG {

class NodeReader;

// Fake volumetric light: the mesh of a volume node drawn again as a stack of
// transparent shells pushed out along its normals by the vertex program
// "ScaleAlongNormalVP", lit from an emitter node.
class Volumizer : public Group {
public:
    static constexpr const char* PROGRAM = "ScaleAlongNormalVP";

    Volumizer();
    // Gives the shader back and deletes the envelopes.
    ~Volumizer() override;

    void copyTo(NamedObject& other) const override;
    bool write(std::ostream& out, int indent) const override;
    void updateSelf(float time) override;
    void draw() override;

    void setEmitterName(const std::string& name) { emitterName = name; }
    void setVolumeName(const std::string& name) { volumeName = name; }
    const std::string& getEmitterName() const { return emitterName; }
    const std::string& getVolumeName() const { return volumeName; }
    void setEmitter(Group* node) { emitter = node; }
    // Only a Mesh or EdgeMesh node is taken; anything else leaves none.
    void setVolume(Group* node);
    // Holds one reference and gives the previous shader back.
    void setShader(const Ref& handle);
    void setColor(float r, float g, float b, float a);
    // Each takes ownership.
    void setLengthEnvelope(Envelope* envelope);
    void setStrengthEnvelope(Envelope* envelope);
    void setDensityEnvelope(Envelope* envelope);

    // The mesh of a Mesh or EdgeMesh node, else null.
    static ::Mesh* meshOf(Group* node);

    // Reads a "Volumizer {" block; null at a line without "}" that no key takes.
    static Group* read(NodeReader& loader, std::istream& in);
    // Resolves the volume and emitter names under the root.
    static void linkNode(Group& node, Group& root);

    unsigned program = 0;
    float color[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    Ref shader;
    std::string emitterName;
    Group* emitter = nullptr;
    std::string volumeName;
    Group* volume = nullptr;
    float length = 0.0f;
    Envelope* lengthEnvelope = nullptr;
    float strength = 0.0f;
    Envelope* strengthEnvelope = nullptr;
    float density = 0.0f;
    Envelope* densityEnvelope = nullptr;
};

} // namespace SG
