/*
 * Lists the scene script's block kinds as tables of head text, node type, block reader and link
 * pass. The loader tests child blocks against childNodeKinds row by row, taking the first row
 * whose head a line contains. It looks for the single root block in rootNodeKinds. After reading,
 * it finds a type's link pass through childKindOfType. The tables are static, so the pointers
 * handed out stay valid for the whole program.
 */
#include "sg/NodeKinds.h"

#include "sg/Camera.h"
#include "sg/Group.h"
#include "sg/NodeReader.h"
#include "sg/copies/Array.h"
#include "sg/copies/Mirror.h"
#include "sg/copies/Reference.h"
#include "sg/flock/FlockSystem.h"
#include "sg/ik/IKController.h"
#include "sg/lighting/DefaultLighting.h"
#include "sg/lighting/DirectionalLight.h"
#include "sg/lighting/PerPixelBumpMapLighting.h"
#include "sg/lighting/PerPixelLighting.h"
#include "sg/lighting/PointLight.h"
#include "sg/lighting/SpotLight.h"
#include "sg/mesh/DeformMesh.h"
#include "sg/mesh/EdgeMesh.h"
#include "sg/mesh/Mesh.h"
#include "sg/mesh/Morph.h"
#include "sg/mesh/Octree.h"
#include "sg/metaballs/CubeGrid.h"
#include "sg/metaballs/MetaObject.h"
#include "sg/shadows/ShadowPlane.h"
#include "sg/special/LensFlare.h"
#include "sg/special/ParticleImage.h"
#include "sg/special/Particles.h"
#include "sg/special/Sparks.h"
#include "sg/special/Text.h"
#include "sg/special/Volumizer.h"

namespace SG {

namespace {

// Fits the plain group block to the table's reader signature by forwarding to the loader's own
// readGroup.
Group* readGroup(NodeReader& loader, std::istream& in)
{
    return loader.readGroup(in);
}

// In the order the loader tests them, so that "EdgeMesh {" and "DeformMesh {"
// win over "Mesh {". A kind joins the table with its reader when it is
// built; until then its blocks are skipped.
const NodeKind children[] = {
    {"Array {", NODE_ARRAY, Array::read, Array::link},
    {"EdgeMesh {", NODE_EDGE_MESH, EdgeMesh::read, nullptr},
    {"DeformMesh {", NODE_DEFORM_MESH, DeformMesh::read, nullptr},
    {"FlockSystem {", NODE_FLOCK_SYSTEM, FlockSystem::read, nullptr},
    {"Mesh {", NODE_MESH, Mesh::read, nullptr},
    {"Mirror {", NODE_MIRROR, Mirror::read, Mirror::link},
    {"Morph {", NODE_MORPH, Morph::read, nullptr},
    {"Octree {", NODE_OCTREE, Octree::read, nullptr},
    {"Particles {", NODE_PARTICLES, Particles::read, nullptr},
    {"Group {", NODE_GROUP, readGroup, nullptr},
    {"Reference {", NODE_REFERENCE, Reference::read, Reference::linkNode},
    {"DirectionalLight {", NODE_DIRECTIONAL_LIGHT, DirectionalLight::read, nullptr},
    {"SpotLight {", NODE_SPOT_LIGHT, SpotLight::read, nullptr},
    {"PointLight {", NODE_POINT_LIGHT, PointLight::read, nullptr},
    {"Camera {", NODE_CAMERA, Camera::read, nullptr},
    {"ShadowPlane {", NODE_SHADOW_PLANE, ShadowPlane::read, nullptr},
    {"Sparks {", NODE_SPARKS, Sparks::read, Sparks::linkNode},
    {"LensFlare {", NODE_LENS_FLARE, LensFlare::read, LensFlare::linkNode},
    {"Volumizer {", NODE_VOLUMIZER, Volumizer::read, Volumizer::linkNode},
    {"CubeGrid {", NODE_CUBE_GRID, CubeGrid::read, nullptr},
    {"MetaObject {", NODE_META_OBJECT, MetaObject::read, nullptr},
    {"Text {", NODE_TEXT, Text::read, nullptr},
    {"ParticleImage {", NODE_PARTICLE_IMAGE, ParticleImage::read, nullptr},
};

// The first of these heads that any line holds starts the one root block read per script.
const NodeKind roots[] = {
    {"DefaultLighting {", NODE_DEFAULT_LIGHTING, DefaultLighting::read, nullptr},
    {"PerPixelLighting {", NODE_PER_PIXEL_LIGHTING, PerPixelLighting::read, nullptr},
    {"PerPixelBumpMapLighting {", NODE_PER_PIXEL_BUMP_MAP_LIGHTING, PerPixelBumpMapLighting::read, nullptr},
};

// The single controller block; the loader tests it only after no child kind has matched the line.
const ControllerKind ikController = {"IKController {", IKController::read};

} // namespace

NodeKindTable childNodeKinds()
{
    // The count comes from the array size (23 rows now), so adding a row needs no other change.
    return {children, int(sizeof children / sizeof children[0])};
}

NodeKindTable rootNodeKinds()
{
    return {roots, int(sizeof roots / sizeof roots[0])};
}

const ControllerKind& ikControllerKind()
{
    return ikController;
}

// A linear search over the child rows; each type appears once, so the first match is the only one.
// Root kinds are never found here.
const NodeKind* childKindOfType(int type)
{
    for (const NodeKind& kind : children)
        if (kind.type == type)
            return &kind;
    return nullptr;
}

} // namespace SG
