#pragma once

#include "core/List.h"
#include "render/Ref.h"
#include "sg/Group.h"


namespace SG {

class MetaballGrid;
class NodeReader;

// Metaballs: the field of the MetaObject nodes of the subtree sampled on a
// grid every update and drawn where it equals the threshold.
class CubeGrid : public Group {
public:
    CubeGrid();
    // Gives the shader back, deletes the envelope and the grid.
    ~CubeGrid() override;

    void copyTo(NamedObject& other) const override;
    bool write(std::ostream& out, int indent) const override;
    void updateSelf(float time) override;
    // The field again, of the shapes as their nodes' settle left them.
    void settleSelf(float time) override { updateSelf(time); }
    void draw() override;

    // A new grid of n cells per axis, the node bounded by the sphere round
    // it. False, nothing changed, for n outside 1..64.
    bool setGridSize(int n);
    // Holds one reference and gives the previous shader back.
    void setShader(const Ref& handle);
    void setThreshold(float value) { threshold = value; }
    // Takes ownership.
    void setThresholdEnvelope(Envelope* envelope);
    // Appends the shape of every MetaObject of the subtree not yet listed.
    void collectMetaObjects();

    const MetaballGrid* getGrid() const { return grid; }
    const List& getShapes() const { return shapes; }

    // Reads a "CubeGrid {" block; an unknown shader or a broken envelope throws.
    static Group* read(NodeReader& loader, std::istream& in);

    Ref shader;
    float threshold = 0.0f;
    Envelope* thresholdEnvelope = nullptr;
    MetaballGrid* grid = nullptr;
    List shapes; // MetaShape pointers, owned by their nodes

private:
    void collectFrom(Group* node);
};

} // namespace SG
