#pragma once

#include "core/List.h"
#include "math/Vector3.h"
#include "render/StringList.h"
#include "sg/Group.h"

#include <istream>
#include <string>

class Mesh;

namespace SG {

class NodeReader;

// Draws mirror images of other nodes: stamps its surface (a rectangle, or a
// mesh) into the stencil buffer, multiplies a reflection through its own
// frame onto the model-view matrix and draws the attached nodes mirrored
// where the stamp is, and nowhere else, whatever the stencil held before.
// A mirror seen in a mirror stamps and draws only where that mirror draws.
class Mirror : public Group {
public:
    enum Type { PLANE = 0, MESH = 1 };
    // Mirrors seen in mirrors are drawn this many levels deep at the most
    // (and no deeper than the stencil buffer has bits for), so mirrors
    // attached to each other end.
    static constexpr int MAX_NESTING = 3;

    Mirror();
    ~Mirror() override; // frees the attached list's links

    void copyTo(NamedObject& other) const override;
    bool write(std::ostream& out, int indent) const override;
    void draw() override;

    void setMirrorType(int type) { mirrorType = type; }
    void setPlane(float a, float b, float c, float d);
    void setPlanePosition(const Vector3& v) { planePosition = v; }
    void setPlaneSize(const Vector3& v) { planeSize = v; }
    // Bounds the node by the mesh's box.
    void setMesh(::Mesh* mesh);
    ::Mesh* getMesh() const { return mirrorMesh; }
    void addAttachName(const std::string& name) { attachNames.pushBack(name); }
    // Appends the node unless it is null, already attached or this mirror.
    void attach(Group* node);
    const List& getAttached() const { return attached; }
    const StringList& getAttachNames() const { return attachNames; }

    // The reflection |n|²·I − 2·n·nᵀ onto the current matrix.
    static void multReflectionMatrix(const Vector3& n);

    // Reads a "Mirror {" block; null (nothing kept) at a line it does not know.
    static Group* read(NodeReader& loader, std::istream& in);
    // Attaches the named nodes, from the last name to the first.
    static void link(Group& node, Group& root);

    int mirrorType = PLANE;
    float plane[4] = {0.0f, 1.0f, 0.0f, 0.0f};
    Vector3 planePosition;
    Vector3 planeSize{1.0f, 0.0f, 1.0f};

private:
    void drawPlaneMirror(int stencilBits);
    // The rectangle around the plane position, plane size across, facing
    // along the plane's normal; its back is culled.
    void drawPlaneStamp() const;
    void drawMeshMirror(int stencilBits);
    void drawAttachedMirrored();

    ::Mesh* mirrorMesh = nullptr;
    StringList attachNames;
    List attached;
    static int nesting;
};

} // namespace SG
