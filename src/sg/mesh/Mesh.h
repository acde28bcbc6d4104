#pragma once

#include "math/Vector3.h"
#include "mesh/DynArray.h"
#include "render/Ref.h"
#include "sg/Group.h"
#include "sg/mesh/PointSprites.h"

#include <functional>
#include <string>

class Envelope;
class Mesh;

namespace SG {

class NodeReader;

// Draws a mesh of the mesh registry at the node's world transform with its
// batch shaders, and the scene's mesh effects: two-pass blending, glow
// shells, point sprites at the vertices, lazy points and a zoom trail.
class Mesh : public Group {
public:
    // Each shell is a draw of the whole mesh every frame; a "GlowShells "
    // count above this is held at it (shows use a handful; past a few
    // dozen the fade's steps are finer than a colour channel's).
    static constexpr int MAX_GLOW_SHELLS = 64;

    Mesh();
    // For the kinds built on the mesh node.
    explicit Mesh(int nodeType);
    // Gives the shaders back and forgets the mesh without deleting it.
    ~Mesh() override;

    void copyTo(NamedObject& other) const override;
    bool write(std::ostream& out, int indent) const override;
    void updateSelf(float time) override;
    KeptState keepState() override;
    // True when the node's update writes into its mesh's vertices.
    virtual bool changesMesh() const { return lazyPoints; }
    void draw() override;
    // Stores the mesh and bounds the node by its box.
    virtual void setMesh(::Mesh* mesh);
    ::Mesh* getMesh() const { return mesh; }

    void setLazyPoints(bool on);
    // The opaque batches only, for the lighting roots' first pass.
    void drawOpaqueBatches(bool applyShaders);
    // The blended pass, shells and sprites, for the lighting roots' second pass.
    void drawBlendedPart(bool applyShaders);
    void updateLazyPoints(float time);
    // Before the node moves its mesh's points: an edge mesh then gives every
    // triangle edges and judges its area at each volume build.
    void meshPointsMove();
    void drawGlowShells();
    void drawPointSprites();
    void drawZoomTrail();

    // The option lines that the Mesh, Morph and DeformMesh blocks share.
    static bool readOption(Mesh& node, const std::string& line, std::istream& in);
    bool writeOptions(std::ostream& out, int indent) const;
    // Reads a "Mesh {" block.
    static Group* read(NodeReader& loader, std::istream& in);
    // The MeshType a "Type " line names: BUMPMAP_EDGEMESH 3, BUMPMAP 2,
    // EDGEMESH 1, anything else 0.
    static int readMeshType(const std::string& line);
    // "Type BUMPMAP_EDGEMESH", "Type EDGEMESH", "Type BUMPMAP" or "Type MESH"
    // by the mesh's tangent and edge flags.
    static const char* typeLine(const ::Mesh& mesh);
    // The frame of the blocks of the kinds built on the mesh node: each line
    // goes to the common keys, the mesh options, then ownKey; the line
    // holding "}" ends the block, any other line drops the node (null). The
    // end of the input keeps the node as read so far. Takes the node.
    static Group* readDerivedBlock(NodeReader& loader, std::istream& in, Mesh* node,
        const std::function<bool(const std::string&)>& ownKey);
    // The registry's mesh of this name that has what the type asks for,
    // else the file loaded with the type, else the registry's mesh of the
    // name of any type; null when there is none.
    static ::Mesh* findOrLoadMesh(const std::string& name, int type);

    void setGlowShader(const Ref& shader);
    void setZoomShader(const Ref& shader);
    // Each takes ownership.
    void setGlowIntensity(Envelope* envelope);
    void setGlowSize(Envelope* envelope);
    void setGlowShininess(Envelope* envelope);
    void setZoomTime(Envelope* envelope);
    void setZoomCount(Envelope* envelope);

    int meshType = 0;
    ::Mesh* mesh = nullptr;
    bool lazyPoints = false;
    float lazyLagRate = 0.25f;
    DynArray<Vector3> lazyRest;
    bool twoPassBlending = false;
    bool surfaceBlending = false;
    bool zoom = false;
    Envelope* zoomTime = nullptr;
    float zoomStart = 0.0f;
    float zoomNow = 0.0f;
    Ref zoomShader;
    Envelope* zoomCount = nullptr;
    float zoomCountValue = 0.0f;
    Ref glowShader;
    int glowShells = 0;
    Envelope* glowIntensity = nullptr;
    float glowIntensityValue = 0.1f;
    Envelope* glowSize = nullptr;
    float glowSizeValue = 1.0f;
    Envelope* glowShininess = nullptr;
    float glowShininessValue = 30.0f;
    float glowColor[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    bool particles = false;
    PointSprites sprites{1.0f, 0.1f, 0.0f, 1.0f};

private:
    void drawBlendedPass(bool applyShaders);
    void fillLazyRest();
};

} // namespace SG
