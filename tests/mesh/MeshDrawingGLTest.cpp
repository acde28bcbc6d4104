/*
 * Draws meshes into the shared test GL context and reads pixels back. The checks cover client
 * arrays against buffer objects, the opaque and blended passes, and the GL state that enableArrays
 * and disableArrays leave behind. fillTwoQuads builds a red quad over the left half and a green
 * one over the right, so expectHalves can test one pixel in the middle of each half. The fixture
 * makes the context current once per suite and turns off lighting, culling and depth testing
 * before each test. After each test it restores the saved buffer-object flag, requires that no GL
 * error is pending and empties the shader registry. Every draw runs enableArrays, a draw call,
 * then disableArrays.
 */
#include "app/Extensions.h"
#include "mesh/Mesh.h"
#include "mesh/MeshBatch.h"
#include "mesh/MeshFixtures.h"
#include "render/BlendState.h"
#include "render/Shader.h"
#include "render/ShaderMgr.h"
#include "support/GLTestContext.h"

#include <GL/gl.h>

namespace {
constexpr int W = GLTestContext::WIDTH;
constexpr int H = GLTestContext::HEIGHT;

// Two quads side by side in the -1..1 square: left with the first shader,
// right with the second; colours red (left) and green (right).
void fillTwoQuads(Mesh& mesh, const Ref& left, const Ref& right)
{
    // Flags go in before allocate, which sizes its arrays from them; 8 vertices and 4 triangles
    // are exactly two quads of four corners and two triangles each.
    mesh.setFlags(MESH_COLOURS);
    mesh.allocate(8, 4);
    const float xs[2][2] = { { -1.0f, 0.0f }, { 0.0f, 1.0f } };
    for (int q = 0; q < 2; ++q) {
        // Corners run counter-clockwise seen from +z: bottom-left, bottom-right, top-right,
        // top-left of the quad's x range.
        const float corners[4][2] = { { xs[q][0], -1 }, { xs[q][1], -1 }, { xs[q][1], 1 }, { xs[q][0], 1 } };
        for (const auto& corner : corners) {
            Vertex vertex;
            vertex.position[0] = corner[0];
            vertex.position[1] = corner[1];
            // Only red is set on the left quad and only green on the right, so each sampled half
            // shows which quad covered it.
            vertex.colour[0] = q == 0 ? 255 : 0;
            vertex.colour[1] = q == 1 ? 255 : 0;
            mesh.addVertex(vertex);
        }
        for (int t = 0; t < 2; ++t) {
            Triangle triangle;
            // A fan from the quad's first corner: t = 0 gives (4q, 4q+1, 4q+2) and t = 1 gives
            // (4q, 4q+2, 4q+3), e.g. (4, 6, 7) for the right quad.
            triangle.vertexIndex[0] = q * 4;
            triangle.vertexIndex[1] = q * 4 + 1 + t;
            triangle.vertexIndex[2] = q * 4 + 2 + t;
            // The quad index picks the shader, so the two quads fall into separate batches
            // whenever the two Refs differ.
            triangle.setShader(q == 0 ? left : right);
            mesh.addTriangle(triangle);
        }
    }
    mesh.computeBounds();
    mesh.computeFacePlanes();
    // Batches are built last, once every triangle has been added.
    mesh.buildBatches();
}

// Reports the client-active texture unit, which disableArrays has to leave at unit 0.
GLint clientActiveUnit()
{
    GLint unit = 0;
    glGetIntegerv(GL_CLIENT_ACTIVE_TEXTURE_ARB, &unit);
    return unit;
}
}

class MeshDrawingGLTest : public GLTest {
protected:
    // Runs once before any test of the suite; the shared context is made current before the
    // extensions are initialised.
    static void SetUpTestSuite()
    {
        GLTestContext::get().makeCurrent();
        initExtensions();
    }
    void SetUp() override
    {
        GLTest::SetUp();
        // One test zeroes the buffer-object flag to force the client-array path; saving it here
        // lets TearDown give later tests the real value back.
        savedVbo = GL_ARB_vertex_buffer_object_Flag;
        // Unlit, unculled and without depth rejection, the vertex colours reach the framebuffer as
        // given whatever the winding, and a later draw over the same pixels is not discarded.
        glDisable(GL_LIGHTING);
        glDisable(GL_CULL_FACE);
        glDisable(GL_DEPTH_TEST);
    }
    void TearDown() override
    {
        GL_ARB_vertex_buffer_object_Flag = savedVbo;
        EXPECT_TRUE(takeGLErrors().empty());
        // registeredShader reuses a shader by name, so clearing the registry keeps one test's
        // shaders out of the next.
        ShaderMgr::instance->clear();
        GLTest::TearDown();
    }
    void expectHalves(RGBA left, RGBA right)
    {
        // The quads span x -1..0 and 0..1, so W/4 and 3W/4 on row H/2 are the centres of the left
        // and right quads.
        expectPixel(W / 4, H / 2, left);
        expectPixel(3 * W / 4, H / 2, right);
    }
    unsigned char savedVbo = 0;
};

TEST_F(MeshDrawingGLTest, ClientArraysAndBuffersDrawTheSamePixels)
{
    ASSERT_TRUE(GL_ARB_vertex_buffer_object_Flag) << "Mesa offers vertex buffer objects";
    // Dynamic first, then static: both must draw the same pixels, and buffer objects exist only
    // for the static mesh.
    for (bool isStatic : { false, true }) {
        glClear(GL_COLOR_BUFFER_BIT);
        Mesh mesh;
        fillTwoQuads(mesh, Ref(), Ref());
        // MESH_STATIC is added after the geometry and batches are built, so the buffers checked
        // below can only come from enableArrays and draw.
        if (isStatic)
            mesh.setFlags(uint16_t(mesh.getFlags() | MESH_STATIC));
        mesh.enableArrays();
        mesh.draw(false);
        mesh.disableArrays();
        expectHalves({ 255, 0, 0, 255 }, { 0, 255, 0, 255 });
        EXPECT_EQ(mesh.vertexBuffer != 0, isStatic);
        EXPECT_EQ(mesh.elementBuffer != 0, isStatic);
    }
}

TEST_F(MeshDrawingGLTest, StaticMeshFirstDrawnWhileItsGeometryWasKeptDrawsItsPointsAfterwards)
{
    ASSERT_TRUE(GL_ARB_vertex_buffer_object_Flag) << "Mesa offers vertex buffer objects";
    Mesh mesh;
    fillTwoQuads(mesh, Ref(), Ref());
    mesh.setFlags(uint16_t(mesh.getFlags() | MESH_STATIC));
    const KeptState kept = mesh.keepGeometry();
    // Both quads moved into the left half, then drawn: the buffer is filled.
    for (int i = 0; i < mesh.vertexCount(); ++i)
        mesh.vertices[i].position[0] = mesh.vertices[i].position[0] * 0.5f - 0.5f;
    glClear(GL_COLOR_BUFFER_BIT);
    mesh.enableArrays();
    mesh.draw(false);
    mesh.disableArrays();
    const RGBA right = readPixel(3 * W / 4, H / 2);
    // Only red and green are summed: the right half must hold neither quad's colour after the
    // first draw.
    EXPECT_EQ(right.r + right.g, 0);

    // After kept() the same mesh is drawn again and must show both quads in their original halves,
    // not the shifted positions the first draw used.
    kept();
    glClear(GL_COLOR_BUFFER_BIT);
    mesh.enableArrays();
    mesh.draw(false);
    mesh.disableArrays();
    expectHalves({ 255, 0, 0, 255 }, { 0, 255, 0, 255 });
}

TEST_F(MeshDrawingGLTest, MeshWithoutVerticesDrawsNothingAndRaisesNoError)
{
    // Locking an empty vertex range is an OpenGL error, and so is the
    // unlock of a range never locked.
    for (bool isStatic : { false, true }) {
        Mesh mesh;
        // Flags are set but nothing is allocated and no vertex is added; each path must draw
        // nothing and leave no GL error.
        mesh.setFlags(uint16_t(MESH_NORMALS | MESH_COLOURS | (isStatic ? MESH_STATIC : 0)));
        mesh.enableArrays();
        mesh.draw(false);
        mesh.disableArrays();
        EXPECT_TRUE(takeGLErrors().empty()) << (isStatic ? "static" : "dynamic");
    }
}

TEST_F(MeshDrawingGLTest, StaticMeshWithoutBufferObjectsDrawsAsDynamic)
{
    // With the flag cleared, a static mesh must fall back to client arrays: it draws the same
    // pixels and creates no buffer object. TearDown restores the flag.
    GL_ARB_vertex_buffer_object_Flag = 0;
    Mesh mesh;
    fillTwoQuads(mesh, Ref(), Ref());
    mesh.setFlags(uint16_t(mesh.getFlags() | MESH_STATIC));
    mesh.enableArrays();
    mesh.draw(false);
    mesh.disableArrays();
    expectHalves({ 255, 0, 0, 255 }, { 0, 255, 0, 255 });
    EXPECT_EQ(mesh.vertexBuffer, 0u);
    EXPECT_EQ(mesh.elementBuffer, 0u);
}

TEST_F(MeshDrawingGLTest, BufferLayoutAndBatchOffsets)
{
    // Normals, colours, sets 0 and 2: position 0, normal 12, colour 24, set 0 at 28, set 2 at 36.
    Mesh mesh;
    // Stride 44 = 12 position + 12 normal + 4 colour + 8 set 0 + 8 set 2; set 1 is not flagged and
    // takes no room.
    mesh.setFlags(MESH_STATIC | MESH_NORMALS | MESH_COLOURS | MESH_TEXCOORDS0 | MESH_TEXCOORDS2);
    mesh.allocate(3, 3);
    for (int i = 0; i < 3; ++i)
        mesh.addVertex(Vertex(), TexCoord(), TexCoord(), TexCoord());
    Ref a = registeredShader("draw.a"), b = registeredShader("draw.b");
    for (int i = 0; i < 3; ++i) {
        Triangle triangle;
        for (int corner = 0; corner < 3; ++corner)
            triangle.vertexIndex[corner] = corner;
        // Triangles 0 and 1 use a and triangle 2 uses b, so batch 0 holds 6 indices and batch 1
        // starts after them: 6 indices of 4 bytes give element offset 24.
        triangle.setShader(i == 2 ? b : a);
        mesh.addTriangle(triangle);
    }
    mesh.buildBatches();
    // enableArrays alone lays out the stride and offsets; no draw call is needed before they are
    // read.
    mesh.enableArrays();
    mesh.disableArrays();
    EXPECT_EQ(mesh.vertexStride, 44);
    const uint32_t expected[5] = { 0, 12, 24, 28, 36 };
    // attributeOffsets is indexed by stream, with texture set n at stream 3 + n, so set 2 is
    // stream 5 and the unused stream 4 is not checked.
    const int streams[5] = { 0, 1, 2, 3, 5 };
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(mesh.attributeOffsets[streams[i]], expected[i]) << "stream " << streams[i];
    ASSERT_EQ(mesh.batchCount(), 2);
    EXPECT_EQ(mesh.batch(0)->count, 6);
    EXPECT_EQ(mesh.batch(1)->elementOffset, 24u);
}

TEST_F(MeshDrawingGLTest, OpaqueThenBlendedDrawsEveryBatchOnce)
{
    // The left quad's shader is blended and adds its colour over grey.
    Shader* blended = new Shader;
    blended->setName("draw.blended");
    BlendState* blend = new BlendState;
    blend->enabled = true;
    blended->addState(blend);
    blended->setBlended(true);
    ShaderMgr::instance->addShader(blended);
    Ref left(blended), right = registeredShader("draw.opaque");

    struct Pass {
        const char* name;
        // A pointer to member lets one loop run drawOpaque and drawBlended with the same setup and
        // checks.
        void (Mesh::*draw)(bool);
        RGBA left, right;
    } passes[] = {
        { "opaque", &Mesh::drawOpaque, { 64, 64, 64, 255 }, { 0, 255, 0, 255 } },
        { "blended", &Mesh::drawBlended, { 255, 64, 64, 255 }, { 64, 64, 64, 255 } },
    };
    for (bool isStatic : { false, true }) {
        Mesh mesh;
        fillTwoQuads(mesh, left, right);
        if (isStatic)
            mesh.setFlags(uint16_t(mesh.getFlags() | MESH_STATIC));
        for (const Pass& pass : passes) {
            // 0.25 clears each channel to 64. In the opaque pass only the right green quad draws
            // and the left stays grey. In the blended pass only the left draws: red 255 plus 64
            // clamps to 255, green and blue stay 64, and the right stays grey.
            glClearColor(0.25f, 0.25f, 0.25f, 1.0f);
            glClear(GL_COLOR_BUFFER_BIT);
            mesh.enableArrays();
            (mesh.*pass.draw)(true);
            mesh.disableArrays();
            // The trace opens after the draw but before expectHalves, so it still labels any
            // failing pixel check with its pass and path.
            SCOPED_TRACE(std::string(pass.name) + (isStatic ? " static" : " dynamic"));
            expectHalves(pass.left, pass.right);
        }
    }
    // Clear colour and blending are put back by hand, because the fixture resets neither and later
    // tests clear to black and expect unblended colours.
    glClearColor(0, 0, 0, 0);
    glDisable(GL_BLEND);
}

TEST_F(MeshDrawingGLTest, BatchWithoutShaderDrawsInEveryPassThatAppliesShaders)
{
    Mesh mesh;
    fillTwoQuads(mesh, Ref(), registeredShader("draw.some"));
    mesh.enableArrays();
    // The blended pass draws neither half: the left batch has no shader and the right one is not
    // blended, so both halves keep the clear colour.
    mesh.drawBlended(true);
    expectHalves({ 0, 0, 0, 255 }, { 0, 0, 0, 255 });
    // No clear is needed before the opaque pass, since the blended pass drew nothing; this pass
    // draws the unshaded left batch as well as the right one.
    mesh.drawOpaque(true);
    expectHalves({ 255, 0, 0, 255 }, { 0, 255, 0, 255 });
    glClear(GL_COLOR_BUFFER_BIT);
    // The combined draw(true) also draws both batches after a clear.
    mesh.draw(true);
    mesh.disableArrays();
    expectHalves({ 255, 0, 0, 255 }, { 0, 255, 0, 255 });
}

TEST_F(MeshDrawingGLTest, DisableLeavesUnitZeroClientActive)
{
    for (bool isStatic : { false, true }) {
        Mesh mesh;
        mesh.setFlags(uint16_t(MESH_NORMALS | MESH_TEXCOORDS0 | MESH_TEXCOORDS1 | (isStatic ? MESH_STATIC : 0)));
        // Texture set 1 is sent to unit 3 while tangents use units 1 and 2, so arrays can be
        // enabled on units 0 to 3 and each must be off afterwards.
        mesh.textureUnits[1] = GL_TEXTURE3_ARB;
        fillCube(mesh);
        mesh.computeVertexNormals();
        mesh.computeTangents();
        mesh.buildBatches();
        mesh.enableArrays();
        mesh.draw(false);
        mesh.disableArrays();
        EXPECT_EQ(clientActiveUnit(), GL_TEXTURE0_ARB) << (isStatic ? "static" : "dynamic");
        // Probing switches the client-active unit, so it is set back to unit 0 below before the
        // remaining checks and later tests.
        for (GLenum unit : { GL_TEXTURE0_ARB, GL_TEXTURE1_ARB, GL_TEXTURE2_ARB, GL_TEXTURE3_ARB }) {
            glClientActiveTextureARB(unit);
            EXPECT_FALSE(glIsEnabled(GL_TEXTURE_COORD_ARRAY)) << unit;
        }
        glClientActiveTextureARB(GL_TEXTURE0_ARB);
        EXPECT_FALSE(glIsEnabled(GL_VERTEX_ARRAY));
        EXPECT_FALSE(glIsEnabled(GL_NORMAL_ARRAY));
        // Starts at -1 so that a query which writes nothing cannot pass as an unbound buffer.
        GLint bound = -1;
        glGetIntegerv(GL_ARRAY_BUFFER_BINDING_ARB, &bound);
        EXPECT_EQ(bound, 0);
    }
}

TEST_F(MeshDrawingGLTest, TangentSpaceOnUnitsOneAndTwo)
{
    Mesh mesh;
    // Without MESH_STATIC the client arrays point into the mesh's own storage, so their pointers
    // can be compared directly.
    mesh.setFlags(MESH_NORMALS | MESH_TEXCOORDS0);
    fillCube(mesh);
    mesh.computeVertexNormals();
    mesh.computeTangents();
    mesh.enableArrays();
    struct Unit {
        GLenum unit;
        GLint size;
        const void* pointer;
    } units[] = {
        { GL_TEXTURE0_ARB, 2, mesh.texCoords[0].data() },
        { GL_TEXTURE1_ARB, 3, mesh.tangents[0].tangent },
        { GL_TEXTURE2_ARB, 3, mesh.tangents[0].binormal },
    };
    // Set 0 goes to unit 0 as two floats; tangents go to unit 1 and binormals to unit 2 as three
    // floats each, all starting at the first element.
    for (const Unit& unit : units) {
        glClientActiveTextureARB(unit.unit);
        GLint size = 0;
        void* pointer = nullptr;
        glGetIntegerv(GL_TEXTURE_COORD_ARRAY_SIZE, &size);
        glGetPointerv(GL_TEXTURE_COORD_ARRAY_POINTER, &pointer);
        EXPECT_TRUE(glIsEnabled(GL_TEXTURE_COORD_ARRAY)) << unit.unit;
        EXPECT_EQ(size, unit.size) << unit.unit;
        EXPECT_EQ(pointer, unit.pointer) << unit.unit;
    }
    // Disabled only after the checks, since the state is read while the arrays are still enabled.
    mesh.disableArrays();
}
