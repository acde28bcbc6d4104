/*
 * Builds the shared fixtures for the scene tests: script text for envelopes and LW keyframers,
 * parse and write helpers around SceneLoader, procedural meshes, registered pictures, a quad node
 * drawn in immediate mode, and the set-up and tear-down of the GL scene fixtures. A global gtest
 * environment makes the GL test context current and loads the extensions once, before any test
 * runs. Each mesh built here goes back to the caller, who owns it until it is handed to the mesh
 * registry with registerMesh or addMesh. SceneGLTest and MeshSceneTest empty the registries around
 * each test, clearing meshes before shaders.
 */
#include "SceneTestSupport.h"

#include "anim/KeyframerLW.h"
#include "app/Extensions.h"
#include "mesh/EdgeMesh.h"
#include "mesh/Mesh.h"
#include "mesh/MeshMgr.h"
#include "render/Image2D.h"
#include "render/ImageMgr.h"
#include "render/ImageState.h"
#include "render/ShaderMgr.h"
#include "sg/Group.h"
#include "sg/Scene.h"
#include "sg/SceneLoader.h"
#include "shapes/BoxMesh.h"
#include "support/GLTestContext.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <utility>
#include <stdexcept>

namespace {

// Lights read the driver's limit when made: every test here has the context.
class ContextEnvironment : public ::testing::Environment {
public:
    void SetUp() override
    {
        // The context is made current before initExtensions, because GL entry points can only be
        // queried with a current context.
        GLTestContext::get().makeCurrent();
        initExtensions();
    }
};

// Registering through a namespace-scope initialiser runs once, before main starts the tests; gtest
// takes ownership of the environment, and the pointer is kept only so that the call is made.
const ::testing::Environment* const environment =
    ::testing::AddGlobalTestEnvironment(new ContextEnvironment);

} // namespace

namespace scenetest {

// Builds one key: the value first, then time 0, then fixed fields. The leading "1" is the key
// count that rampEnvelope sets to 2.
std::string constantEnvelope(float value)
{
    std::ostringstream out;
    out << "{ Envelope\n1\nKey " << value << " 0 3 0 0 0 0 0 0 0\nBehaviors 1 1\n}\n";
    return out.str();
}

std::string rampEnvelope(float t0, float v0, float t1, float v1)
{
    std::ostringstream out;
    // Each key line gives the value before the time, so rampEnvelope(0, 30, 1, 60) yields "Key 30
    // 0 …" and then "Key 60 1 …".
    out << "{ Envelope\n2\nKey " << v0 << ' ' << t0 << " 3 0 0 0 0 0 0 0\nKey " << v1 << ' ' << t1
        << " 3 0 0 0 0 0 0 0\nBehaviors 1 1\n}\n";
    return out.str();
}

std::string lwChannel(int channel, float value)
{
    // For example, lwChannel(2, -5) gives "Channel 2" followed by a one-key envelope that holds
    // -5.
    return "Channel " + std::to_string(channel) + "\n" + constantEnvelope(value);
}

std::string lwKeyframer(const std::string& channels)
{
    return "KeyframerLW {\n" + channels + "}\n";
}

KeyframerLW* keyframer(const std::string& channels)
{
    auto made = std::make_unique<KeyframerLW>();
    // A closing brace is appended because load reads a block body whose head line counts as
    // already consumed. The keyframer is returned even when the EXPECT on load fails.
    std::istringstream in(channels + "}\n");
    EXPECT_TRUE(made->load(in));
    return made.release();
}

::Mesh* gridMesh(const std::string& name, int n, float half)
{
    auto* mesh = new ::Mesh;
    mesh->setName(name);
    mesh->setFlags(MESH_NEW | MESH_NORMALS | MESH_COLOURS | MESH_TEXCOORDS0);
    // side is the count of vertices per row. With n = 2 the grid has 3 × 3 = 9 vertices and 2·2·2
    // = 8 triangles.
    int side = n + 1;
    mesh->allocate(side * side, 2 * n * n);
    for (int j = 0; j < side; ++j) {
        for (int i = 0; i < side; ++i) {
            Vertex v;
            // x and y run from -half to +half in n steps; the texture coordinates run from 0 to 1
            // along the same steps.
            v.position[0] = -half + 2 * half * float(i) / float(n);
            v.position[1] = -half + 2 * half * float(j) / float(n);
            v.normal[2] = -1.0f;
            v.colour[0] = v.colour[1] = v.colour[2] = v.colour[3] = 255;
            mesh->addVertex(v, TexCoord{float(i) / float(n), float(j) / float(n)});
        }
    }
    for (int j = 0; j < n; ++j) {
        for (int i = 0; i < n; ++i) {
            int a = j * side + i;
            // Each cell is split along its diagonal. With n = 2 (side 3), cell (0, 0) has a = 0
            // and gives the triangles (0, 1, 4) and (0, 4, 3).
            const int corners[2][3] = {{a, a + 1, a + side + 1}, {a, a + side + 1, a + side}};
            for (const auto& c : corners) {
                Triangle t;
                for (int k = 0; k < 3; ++k)
                    t.vertexIndex[k] = c[k];
                mesh->addTriangle(t);
            }
        }
    }
    mesh->computeBounds();
    mesh->computeFacePlanes();
    mesh->buildBatches();
    return mesh;
}

SG::Group* parse(const std::string& text)
{
    // The loader is local to this call, so no pending state outlives it. The root comes back raw
    // and is null when the script has no lighting block; a runtime_error from parsing propagates
    // to the caller.
    std::istringstream in(text);
    SceneLoader loader;
    return loader.parse(in);
}

::Mesh* boxMesh(const std::string& name, const float lo[3], const float hi[3], uint16_t flags, int cells)
{
    ::Mesh* mesh = new ::Mesh;
    mesh->setName(name);
    // buildBox fills in the geometry, and batches are built only after it is complete.
    buildBox(*mesh, lo, hi, flags, cells);
    mesh->buildBatches();
    return mesh;
}

std::string written(const SG::Group& node)
{
    std::ostringstream out;
    // The text is returned even when the EXPECT on write fails, so a failed write shows up as a
    // test failure and not as a crash.
    EXPECT_TRUE(node.write(out, 0));
    return out.str();
}

::Mesh* squareMesh(const std::string& name, float half, int cells, bool edges, bool tangents, const uint8_t colour[3])
{
    ::Mesh* mesh = edges ? new ::EdgeMesh : new ::Mesh;
    mesh->setName(name);
    // The texture-coordinate flag and the coordinates themselves are set only when tangents are
    // asked for.
    mesh->setFlags(uint16_t(MESH_NORMALS | MESH_COLOURS | (tangents ? MESH_TEXCOORDS0 : 0)));
    int side = cells + 1;
    mesh->allocate(side * side, cells * cells * 2);
    for (int j = 0; j < side; ++j) {
        for (int i = 0; i < side; ++i) {
            Vertex v;
            v.position[0] = -half + 2 * half * i / cells;
            v.position[1] = -half + 2 * half * j / cells;
            v.normal[2] = -1.0f;
            for (int c = 0; c < 3; ++c)
                v.colour[c] = colour ? colour[c] : 255;
            if (tangents)
                mesh->addVertex(v, TexCoord{float(i) / cells, float(j) / cells});
            else
                mesh->addVertex(v);
        }
    }
    for (int j = 0; j < cells; ++j) {
        for (int i = 0; i < cells; ++i) {
            // Counter-clockwise seen from −Z, like the normals.
            int a = j * side + i, b = a + side, c = a + side + 1, d = a + 1;
            for (int t = 0; t < 2; ++t) {
                Triangle triangle;
                triangle.vertexIndex[0] = a;
                triangle.vertexIndex[1] = t ? c : b;
                triangle.vertexIndex[2] = t ? d : c;
                mesh->addTriangle(triangle);
            }
        }
    }
    mesh->computeBounds();
    mesh->computeFacePlanes();
    if (tangents)
        mesh->computeTangents();
    if (edges)
        static_cast<::EdgeMesh*>(mesh)->buildEdges();
    mesh->buildBatches();
    return mesh;
}

::EdgeMesh* lineMesh(const std::string& name)
{
    ::EdgeMesh* mesh = new ::EdgeMesh;
    mesh->setName(name);
    mesh->allocate(3, 1);
    for (float x : { -1.0f, 0.0f, 2.0f }) {
        Vertex vertex;
        vertex.position[0] = x;
        mesh->addVertex(vertex);
    }
    Triangle triangle;
    triangle.vertexIndex[0] = 0;
    triangle.vertexIndex[1] = 1;
    triangle.vertexIndex[2] = 2;
    mesh->addTriangle(triangle);
    mesh->computeBounds();
    mesh->computeFacePlanes();
    mesh->buildEdges();
    mesh->buildBatches();
    return mesh;
}

::Mesh* cubeMesh(const std::string& name, float half)
{
    // Corner i has +half on x when bit 0 is set, y bit 1, z bit 2; faces
    // counter-clockwise seen from outside.
    static const int faces[6][4] = {
        {1, 3, 7, 5}, {0, 4, 6, 2}, {2, 6, 7, 3}, {0, 1, 5, 4}, {4, 5, 7, 6}, {0, 2, 3, 1},
    };
    ::EdgeMesh* mesh = new ::EdgeMesh;
    mesh->setName(name);
    mesh->setFlags(MESH_NORMALS | MESH_COLOURS);
    mesh->allocate(8, 12);
    // Bits select the signs. For example, i = 5 (binary 101) sits at (+half, -half, +half).
    for (int i = 0; i < 8; ++i) {
        Vertex v;
        v.position[0] = (i & 1) ? half : -half;
        v.position[1] = (i & 2) ? half : -half;
        v.position[2] = (i & 4) ? half : -half;
        v.colour[0] = v.colour[1] = v.colour[2] = 255;
        mesh->addVertex(v);
    }
    // Each quad face becomes (f0, f1, f2) and (f0, f2, f3); for example, face {1, 3, 7, 5} becomes
    // (1, 3, 7) and (1, 7, 5).
    for (const auto& face : faces) {
        for (int t = 0; t < 2; ++t) {
            Triangle triangle;
            triangle.vertexIndex[0] = face[0];
            triangle.vertexIndex[1] = face[1 + t];
            triangle.vertexIndex[2] = face[2 + t];
            mesh->addTriangle(triangle);
        }
    }
    mesh->computeBounds();
    mesh->computeFacePlanes();
    // Vertex normals are derived from the faces, since no vertex above sets a normal.
    mesh->computeVertexNormals();
    mesh->buildEdges();
    mesh->buildBatches();
    return mesh;
}

void registerMesh(::Mesh* mesh)
{
    // Does the same as SceneGLTest::addMesh, for code that is not inside that fixture.
    MeshMgr::instance->meshes.pushBack(mesh);
}

void addPicture(const std::string& name, int width, int height, int format, uint8_t* pixels)
{
    Image2D* picture = new Image2D;
    picture->setName(name);
    picture->setAlias(name);
    picture->setData(width, height, format, pixels);
    ImageState state;
    // Nearest filtering means each texel is sampled without blending its neighbours.
    state.setMinFilter(GL_NEAREST);
    state.setMagFilter(GL_NEAREST);
    picture->setState(state);
    EXPECT_TRUE(ImageMgr::instance->addImage(picture));
}

} // namespace scenetest

#include <GL/gl.h>

namespace scenetest {

QuadNode::QuadNode(float r, float g, float b, bool lit, float half) : color{r, g, b}, lit(lit), half(half) {}

void QuadNode::draw()
{
    // The enable and lighting attribute groups hold every state changed below, so glPopAttrib at
    // the end restores the caller's lighting, culling and texturing.
    glPushAttrib(GL_ENABLE_BIT | GL_LIGHTING_BIT);
    glDisable(GL_CULL_FACE);
    glDisable(GL_TEXTURE_2D);
    if (lit) {
        glEnable(GL_LIGHTING);
        // Colour material makes glColor drive ambient and diffuse. With the model ambient and the
        // specular at zero, only the scene's diffuse light shades the quad.
        glColorMaterial(GL_FRONT_AND_BACK, GL_AMBIENT_AND_DIFFUSE);
        glEnable(GL_COLOR_MATERIAL);
        const float noAmbient[4] = {0, 0, 0, 1};
        glLightModelfv(GL_LIGHT_MODEL_AMBIENT, noAmbient);
        const float noSpecular[4] = {0, 0, 0, 1};
        glMaterialfv(GL_FRONT_AND_BACK, GL_SPECULAR, noSpecular);
    } else {
        glDisable(GL_LIGHTING);
    }
    glColor3fv(color);
    glNormal3f(0, 0, -1);
    // A fine grid: fixed-function light is computed at the vertices.
    const int cells = 40;
    // With half = 1, step is 0.05, so the quad is drawn as 40 × 40 = 1600 small quads.
    const float step = 2.0f * half / cells;
    glBegin(GL_QUADS);
    for (int j = 0; j < cells; ++j) {
        for (int i = 0; i < cells; ++i) {
            float x = -half + i * step, y = -half + j * step;
            glVertex3f(x, y, 0);
            glVertex3f(x + step, y, 0);
            glVertex3f(x + step, y + step, 0);
            glVertex3f(x, y + step, 0);
        }
    }
    glEnd();
    glPopAttrib();
}

std::unique_ptr<SG::Group> parseInRoot(const std::string& body)
{
    return std::unique_ptr<SG::Group>(parse("DefaultLighting {\n" + body + "}\n"));
}

std::string parseError(const std::string& body)
{
    try {
        // Only a runtime_error is caught; an empty string comes back both for a null root and for
        // a good parse.
        parseInRoot(body);
    } catch (const std::runtime_error& e) {
        return e.what();
    }
    return "";
}

void MeshSceneTest::TearDown()
{
    // Registered meshes hold their shaders: they go first.
    MeshMgr::instance->clear();
    // After meshes and shaders are cleared, the base tear-down resets the rest and checks for GL
    // errors.
    ShaderMgr::instance->clear();
    SceneGLTest::TearDown();
}

std::unique_ptr<SG::Scene> MeshSceneTest::litScene(const std::string& body)
{
    auto scene = std::make_unique<SG::Scene>();
    // The camera is active with FOV 60 and is placed by LW channel 2 held at -5. The light is pure
    // white diffuse with no ambient or specular, and the body is appended inside the same root.
    scene->setRoot(parse("DefaultLighting {\nCamera {\nActive yes\nFOV 60\n" + lwKeyframer(lwChannel(2, -5)) +
                         "}\nDirectionalLight {\nDiffuse 1 1 1 1\nAmbient 0 0 0 1\nSpecular 0 0 0 1\n}\n" + body +
                         "}\n"));
    // A null root fails the test, but the scene is still returned, so the caller decides how to go
    // on.
    EXPECT_NE(scene->getRoot(), nullptr);
    return scene;
}

void MeshSceneTest::litFrame(SG::Scene& scene, float time, bool twoSided)
{
    // update runs before render, so envelopes and keyframers are evaluated at the given time.
    scene.update(time);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glEnable(GL_LIGHTING);
    glEnable(GL_COLOR_MATERIAL);
    glColorMaterial(GL_FRONT_AND_BACK, GL_AMBIENT_AND_DIFFUSE);
    glDisable(GL_CULL_FACE);
    glLightModeli(GL_LIGHT_MODEL_TWO_SIDE, twoSided ? GL_TRUE : GL_FALSE);
    scene.render();
    // Two-sided lighting is reset after rendering, so later frames start one-sided unless they ask
    // again.
    glLightModeli(GL_LIGHT_MODEL_TWO_SIDE, GL_FALSE);
    glDisable(GL_LIGHTING);
}

int MeshSceneTest::pixelsPerUnit()
{
    // Half the height over tan(30°) gives the pixels per unit at distance 1 for a 60° field of
    // view. Dividing by 5, the camera's distance, gives the count at z = 0, truncated by int.
    return int(GLTestContext::HEIGHT / 2 / std::tan(30.0 * 3.14159265 / 180.0) / 5.0);
}

} // namespace scenetest

#include "mesh/MeshMgr.h"
#include "render/CameraMgr.h"
#include "render/ShaderMgr.h"
#include "sg/lighting/Light.h"

namespace scenetest {

void SceneGLTest::SetUp()
{
    // Runs after the base set-up: both registries are emptied, the viewport is set to the window
    // size, and the light allocator is reset to 8.
    GLTest::SetUp();
    MeshMgr::instance->clear();
    CameraMgr::instance->clear();
    CameraMgr::instance->setViewport(GLTestContext::WIDTH, GLTestContext::HEIGHT);
    SG::Light::resetAllocator(8);
}

void SceneGLTest::TearDown()
{
    MeshMgr::instance->clear();
    CameraMgr::instance->clear();
    // State locks, culling and lighting are reset so the next test starts from the same state. Any
    // GL error still pending fails this test.
    ShaderMgr::resetStateLocks();
    glDisable(GL_CULL_FACE);
    glDisable(GL_LIGHTING);
    EXPECT_TRUE(takeGLErrors().empty());
    GLTest::TearDown();
}

void SceneGLTest::addMesh(::Mesh* mesh)
{
    // The registry holds the pointer from here on, and the tear-down's clear releases it.
    MeshMgr::instance->meshes.pushBack(mesh);
}

} // namespace scenetest

