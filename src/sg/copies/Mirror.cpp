#include "sg/copies/Mirror.h"

#include "core/KeyNumbers.h"
#include "core/WriteIndent.h"
#include "mesh/Mesh.h"
#include "render/CullState.h"
#include "render/StencilState.h"
#include "sg/NodeListPasses.h"
#include "sg/NodeReader.h"
#include "sg/mesh/Mesh.h"

#include <GL/gl.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <stdexcept>
#include <vector>

namespace SG {

int Mirror::nesting = 0;
static_assert(Mirror::MAX_NESTING < 8, "a stencil bit for each level");

namespace {

// Colour and depth writes on or off together.
void writeColourAndDepth(bool on)
{
    GLboolean flag = on ? GL_TRUE : GL_FALSE;
    glColorMask(flag, flag, flag, flag);
    glDepthMask(flag);
}

// The stencil bits of a mirror drawn at a level: 1 when it is seen
// directly, one more for each mirror it is seen in. Bit 0 is the stamp a
// mirror seen directly leaves behind. While a mirror draws, it marks its
// stamp with a bit of its own level, from the top of the buffer down,
// cleared over the whole buffer before and after: what earlier passes left
// in the stencil, other mirrors' stamps among it, never counts as its
// stamp. Level 0, the screen round all mirrors, has no mark.
class StencilLevel {
public:
    StencilLevel(int level, int stencilBits) : level(level)
    {
        GLint callerMask = 0;
        glGetIntegerv(GL_STENCIL_WRITEMASK, &callerMask);
        writeMask = GLuint(callerMask);
        for (int outer = 1; outer <= level; ++outer)
            marks |= markOf(outer, stencilBits);
        mark = markOf(level, stencilBits);
        outerMark = markOf(level - 1, stencilBits);
    }

    // The deepest level a buffer of these bits has a mark for.
    static int deepest(int stencilBits) { return stencilBits - 1; }

    void clearMark() const
    {
        glPushAttrib(GL_SCISSOR_BIT);
        glDisable(GL_SCISSOR_TEST);
        glStencilMask(mark);
        glClearStencil(0);
        glClear(GL_STENCIL_BUFFER_BIT);
        glPopAttrib();
    }

    // The stamp is made only where the mirror it is seen in draws; seen
    // directly, it also leaves the stamp that stays.
    void stamp() const
    {
        glStencilOp(GL_KEEP, GL_REPLACE, GL_REPLACE);
        if (level == 1) {
            glStencilFunc(GL_ALWAYS, 1u | mark, 0u);
            glStencilMask(writeMask | mark);
        } else {
            glStencilFunc(GL_EQUAL, outerMark | mark, outerMark);
            glStencilMask(mark);
        }
        glEnable(GL_STENCIL_TEST);
        writeColourAndDepth(false);
    }

    // What the mirror shows draws where its stamp is, and cannot write the
    // marks in use.
    void drawInside() const
    {
        glStencilOp(GL_KEEP, GL_KEEP, GL_KEEP);
        glStencilFunc(GL_EQUAL, mark, mark);
        glStencilMask(writeMask & ~marks);
        writeColourAndDepth(true);
    }

    // A mesh mirror's surface: seen directly, drawn everywhere, putting 0
    // where it lies; seen in a mirror, drawn where that mirror draws.
    void drawSurface() const
    {
        if (level == 1) {
            glStencilOp(GL_REPLACE, GL_REPLACE, GL_REPLACE);
            glStencilFunc(GL_ALWAYS, 0u, 0u);
        } else {
            glStencilOp(GL_KEEP, GL_KEEP, GL_KEEP);
            glStencilFunc(GL_EQUAL, outerMark, outerMark);
        }
    }

private:
    static GLuint markOf(int level, int stencilBits) { return level > 0 ? 1u << (stencilBits - level) : 0u; }

    int level;
    GLuint writeMask = 0;
    GLuint marks = 0;
    GLuint mark = 0;
    GLuint outerMark = 0;
};

} // namespace

Mirror::Mirror() : Group(NODE_MIRROR) {}

Mirror::~Mirror()
{
    attached.freeNodes();
    attachNames.clear();
}

void Mirror::copyTo(NamedObject& other) const
{
    Group::copyTo(other);
    Mirror* node = dynamic_cast<Mirror*>(&other);
    if (!node)
        return;
    node->mirrorType = mirrorType;
    std::copy(plane, plane + 4, node->plane);
    node->planePosition = planePosition;
    node->planeSize = planeSize;
    node->mirrorMesh = mirrorMesh;
    for (StringList::Node* name = attachNames.first; name; name = name->next)
        node->addAttachName(name->text);
    for (ListNode* entry = attached.first; entry; entry = entry->next)
        node->attach(static_cast<Group*>(entry->value));
}

void Mirror::setPlane(float a, float b, float c, float d)
{
    plane[0] = a;
    plane[1] = b;
    plane[2] = c;
    plane[3] = d;
}

void Mirror::setMesh(::Mesh* mesh)
{
    mirrorMesh = mesh;
    if (mesh)
        setBoundingBox(mesh->boundsMin, mesh->boundsMax);
}

void Mirror::attach(Group* node)
{
    if (!node || node == this)
        return;
    for (ListNode* entry = attached.first; entry; entry = entry->next)
        if (entry->value == node)
            return;
    attached.pushBack(node);
}

void Mirror::multReflectionMatrix(const Vector3& n)
{
    const float v[3] = {n.x, n.y, n.z};
    float square = n.x * n.x + n.y * n.y + n.z * n.z;
    float m[16] = {};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            m[4 * j + i] = (i == j ? square : 0.0f) - 2.0f * v[i] * v[j];
    m[15] = 1.0f;
    glMultMatrixf(m); // symmetric: the same in either order
}

void Mirror::draw()
{
    GLint bits = 0;
    glGetIntegerv(GL_STENCIL_BITS, &bits);
    const int stencilBits = std::min(int(bits), 32);
    if (nesting >= std::min(MAX_NESTING, StencilLevel::deepest(stencilBits)))
        return;
    ++nesting;
    if (mirrorType == PLANE)
        drawPlaneMirror(stencilBits);
    else if (mirrorType == MESH && mirrorMesh)
        drawMeshMirror(stencilBits);
    --nesting;
}

void Mirror::drawAttachedMirrored()
{
    // The reflection turns the winding round on the screen: the front face
    // swaps against the one in force, which a mirror seen in a mirror's
    // reflection finds swapped already. The lock is given back as it was.
    GLint front = GL_CCW;
    glGetIntegerv(GL_FRONT_FACE, &front);
    const bool cullLocked = CullState::isLocked();
    CullState::setLocked(true);
    glFrontFace(front == GL_CW ? GL_CCW : GL_CW);
    drawOpaqueNodes(attached);
    drawRemainingNodes(attached);
    glFrontFace(GLenum(front));
    CullState::setLocked(cullLocked);
}

void Mirror::drawPlaneStamp() const
{
    // Across the two axes the normal leans on least, lifted along the third
    // onto the plane through the position.
    const float n[3] = {plane[0], plane[1], plane[2]};
    const float lean[3] = {std::fabs(n[0]), std::fabs(n[1]), std::fabs(n[2])};
    int normalAxis = lean[0] >= lean[1] && lean[0] >= lean[2] ? 0 : lean[1] >= lean[2] ? 1 : 2;
    int u = (normalAxis + 1) % 3, v = (normalAxis + 2) % 3;
    const float centre[3] = {planePosition.x, planePosition.y, planePosition.z};
    const float size[3] = {planeSize.x, planeSize.y, planeSize.z};
    // Counter-clockwise seen from the positive end of the normal's axis;
    // reversed when the normal points the other way, so that the quad
    // faces along the normal. Back faces are culled whatever the state:
    // the mirror is stamped seen from its front only. The front face in
    // force is kept: inside a mirror's reflection it is swapped, and the
    // reflected front is the one seen.
    const float signs[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
    bool reversed = n[normalAxis] < 0.0f;
    glPushAttrib(GL_ENABLE_BIT | GL_POLYGON_BIT);
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    glBegin(GL_QUADS);
    for (int i = 0; i < 4; ++i) {
        const float* s = signs[reversed ? 3 - i : i];
        float du = 0.5f * s[0] * size[u], dv = 0.5f * s[1] * size[v];
        float corner[3] = {centre[0], centre[1], centre[2]};
        corner[u] += du;
        corner[v] += dv;
        if (n[normalAxis] != 0.0f)
            corner[normalAxis] -= (n[u] * du + n[v] * dv) / n[normalAxis];
        glVertex3fv(corner);
    }
    glEnd();
    glPopAttrib();
}

void Mirror::drawPlaneMirror(int stencilBits)
{
    const StencilLevel stencil(nesting, stencilBits);
    glPushAttrib(GL_ENABLE_BIT | GL_STENCIL_BUFFER_BIT);
    stencil.clearMark();
    stencil.stamp();
    drawPlaneStamp();
    stencil.drawInside();
    glPushMatrix();
    multReflectionMatrix(Vector3(plane[0], plane[1], plane[2]));
    drawAttachedMirrored();
    glPopMatrix();
    stencil.clearMark();
    glPopAttrib();
}

void Mirror::drawMeshMirror(int stencilBits)
{
    // A mesh without triangles has no surface and no normal.
    if (mirrorMesh->triangleCount() == 0)
        return;
    const StencilLevel stencil(nesting, stencilBits);
    glPushAttrib(GL_ENABLE_BIT | GL_STENCIL_BUFFER_BIT);
    const Plane& face = mirrorMesh->triangles[0].plane;
    Vector3 normal(face.a, face.b, face.c);
    const bool stencilLocked = StencilState::isLocked();
    StencilState::setLocked(true);
    stencil.clearMark();
    stencil.stamp();
    mirrorMesh->enableArrays();
    mirrorMesh->draw(false);
    mirrorMesh->disableArrays();
    stencil.drawInside();
    multReflectionMatrix(normal);
    drawAttachedMirrored();
    stencil.drawSurface();
    mirrorMesh->enableArrays();
    mirrorMesh->draw(true);
    mirrorMesh->disableArrays();
    stencil.clearMark();
    StencilState::setLocked(stencilLocked);
    glPopAttrib();
}

bool Mirror::write(std::ostream& out, int indent) const
{
    auto line = [&](const char* key) -> std::ostream& {
        writeIndent(out, indent + 1);
        return out << key;
    };
    writeIndent(out, indent);
    out << "Mirror {\n";
    line("MirrorType ");
    writeIndent(out, indent + 1);
    out << (mirrorType == PLANE ? "PLANE" : mirrorType == MESH ? "MESH" : "UNKNOWN") << '\n';
    if (mirrorType == PLANE) {
        line("PlanePosition ") << planePosition.x << ' ' << planePosition.y << ' ' << planePosition.z << '\n';
        line("PlaneSize ") << planeSize.x << ' ' << planeSize.y << ' ' << planeSize.z << '\n';
        line("Plane ") << plane[0] << ' ' << plane[1] << ' ' << plane[2] << ' ' << plane[3] << '\n';
    } else if (mirrorType == MESH && mirrorMesh) {
        line("Mesh ") << '"' << mirrorMesh->getName() << "\"\n";
    }
    for (ListNode* entry = attached.first; entry; entry = entry->next)
        line("Attach ") << '"' << static_cast<Group*>(entry->value)->getName() << "\"\n";
    return writeBodyAndClose(out, indent);
}

Group* Mirror::read(NodeReader& loader, std::istream& in)
{
    auto node = std::make_unique<Mirror>();
    auto vector = [](const std::string& line, const Vector3& v) {
        float values[3] = {v.x, v.y, v.z};
        readKeyFloats(line, values, 3);
        return Vector3(values[0], values[1], values[2]);
    };
    std::string line;
    while (nextLine(in, line)) {
        if (loader.readNodeToken(node.get(), line, in))
            continue;
        auto has = [&](const char* key) { return ScriptReader::contains(line, key); };
        if (has("MirrorType ")) {
            if (has("PLANE"))
                node->mirrorType = PLANE;
            else if (has("MESH"))
                node->mirrorType = MESH;
        } else if (has("PlanePosition ")) {
            node->setPlanePosition(vector(line, node->planePosition));
        } else if (has("PlaneSize ")) {
            node->setPlaneSize(vector(line, node->planeSize));
        } else if (has("Plane ")) {
            readKeyFloats(line, node->plane, 4);
        } else if (has("Mesh ")) {
            ::Mesh* mesh = Mesh::findOrLoadMesh(ScriptReader::quoted(line), 0);
            if (!mesh)
                throw std::runtime_error("unable to load mirror mesh");
            node->setMesh(mesh);
        } else if (has("Attach ")) {
            std::string name = ScriptReader::quoted(line);
            if (!name.empty())
                node->addAttachName(name);
        } else if (has("}")) {
            loader.progressTick();
            return node.release();
        } else {
            break;
        }
    }
    loader.dropNode(node.release());
    return nullptr;
}

void Mirror::link(Group& node, Group& root)
{
    Mirror& mirror = static_cast<Mirror&>(node);
    std::vector<std::string> names;
    while (mirror.attachNames.count > 0)
        names.push_back(mirror.attachNames.popFront());
    while (!names.empty())
        mirror.attach(root.find(NodeReader::popName(names)));
}

} // namespace SG
