/*
 * Checks a camera's default state and the basis it derives from a look direction or from heading,
 * pitch and bank. Inside a GL context, it then compares the matrices the camera loads and the
 * lines it draws against expectations built independently here. Matrices read back from GL are
 * transposed into this engine's row-major layout. Expected perspectives come from the textbook
 * formula, and expected views come from the camera's own basis and position. The GL tests also
 * check which matrix mode is left current and that no GL error was raised.
 */
#include "MathTestUtil.h"

#include "math/Camera.h"
#include "math/EulerCamera.h"
#include "support/GLTestContext.h"

#include <GL/gl.h>

#include <cmath>

namespace {

// OpenGL's column-major array of a matrix, as this engine's row-major one.
Matrix4 readMatrix(GLenum which)
{
    // GL returns 16 floats in column-major order; copying them in and transposing gives element
    // m[row·4 + column].
    float values[16];
    glGetFloatv(which, values);
    Matrix4 columnMajor;
    for (int i = 0; i < 16; ++i)
        columnMajor.m[i] = values[i];
    return columnMajor.transposed();
}

// The perspective matrix, written out from its definition.
Matrix4 perspective(float fovDegrees, float aspect, float n, float f)
{
    // fovDegrees·π/360 is half the field of view in radians, so a 90° view gives cot = 1. Elements
    // that are not set, m[15] included, stay 0, since a new Matrix4 is all zeros.
    float cot = 1.0f / std::tan(fovDegrees * PI / 360.0f);
    Matrix4 p;
    p.m[0] = cot / aspect;
    p.m[5] = cot;
    p.m[10] = (f + n) / (n - f);
    p.m[11] = 2 * f * n / (n - f);
    p.m[14] = -1;
    return p;
}

// The view of a camera: rows (−right, up, −direction), then the move of the
// position to the origin.
Matrix4 viewOf(const Camera& camera)
{
    Vector3 side(-camera.right.x, -camera.right.y, -camera.right.z);
    Vector3 back(-camera.direction.x, -camera.direction.y, -camera.direction.z);
    Matrix4 rotation, move;
    // The rows send −right to +X and −direction to +Z, so the view direction maps to −Z; the move
    // is the right operand and therefore applies first.
    rotation.fromBasisRows(side, camera.up, back);
    move.makeTranslation(-camera.position.x, -camera.position.y, -camera.position.z, 1);
    return rotation.multiply(move);
}

GLint matrixMode()
{
    GLint mode = 0;
    glGetIntegerv(GL_MATRIX_MODE, &mode);
    return mode;
}

} // namespace

TEST(CameraTest, FreshCamera)
{
    EulerCamera camera;
    EXPECT_EQ(camera.name, "");
    EXPECT_EQ(camera.fov, 45.0f);
    EXPECT_EQ(camera.nearDistance, 1.0f);
    EXPECT_EQ(camera.farDistance, 1000.0f);
    EXPECT_EQ(camera.viewportWidth, 1);
    EXPECT_EQ(camera.viewportHeight, 1);
    EXPECT_TRUE(vectorsNear(camera.position, Vector3(0, 0, 0), 0));
    EXPECT_TRUE(vectorsNear(camera.right, Vector3(1, 0, 0), 0));
    EXPECT_TRUE(vectorsNear(camera.up, Vector3(0, 1, 0), 0));
    EXPECT_TRUE(vectorsNear(camera.direction, Vector3(0, 0, 1), 0));
    EXPECT_EQ(camera.heading + camera.pitch + camera.bank, 0.0f);
}

TEST(CameraTest, LookDirectionBasis)
{
    struct Case {
        const char* label;
        Vector3 direction, wantDirection, wantUp, wantRight;
    };
    const float h = std::sqrt(0.5f);
    // The direction is normalised and right comes out as up × direction; looking straight down or
    // up, up turns to +Z or −Z while right stays +X.
    const Case cases[] = {
        {"straight down", {0, -2, 0}, {0, -1, 0}, {0, 0, 1}, {1, 0, 0}},
        {"straight up", {0, 3, 0}, {0, 1, 0}, {0, 0, -1}, {1, 0, 0}},
        {"level diagonal", {1, 0, 1}, {h, 0, h}, {0, 1, 0}, {h, 0, -h}},
        {"along +Z", {0, 0, 5}, {0, 0, 1}, {0, 1, 0}, {1, 0, 0}},
        {"tilted down", {0, -1, 1}, {0, -h, h}, {0, h, h}, {1, 0, 0}},
    };
    for (const Case& c : cases) {
        Camera camera;
        camera.direction = c.direction;
        camera.updateBasis();
        EXPECT_TRUE(vectorsNear(camera.direction, c.wantDirection)) << c.label;
        EXPECT_TRUE(vectorsNear(camera.up, c.wantUp)) << c.label;
        EXPECT_TRUE(vectorsNear(camera.right, c.wantRight)) << c.label;
        EXPECT_TRUE(vectorsNear(camera.right, camera.up.cross(camera.direction))) << c.label;
    }
}

TEST(CameraTest, EulerBasis)
{
    EulerCamera camera;
    camera.setAngles(PI / 2, 0, 0);
    camera.updateBasis();
    EXPECT_TRUE(vectorsNear(camera.direction, Vector3(-1, 0, 0)));
    EXPECT_TRUE(vectorsNear(camera.up, Vector3(0, 1, 0)));
    // Positive pitch looks up.
    camera.setAngles(0, 0.5f, 0);
    camera.updateBasis();
    EXPECT_TRUE(vectorsNear(camera.direction, Vector3(0, std::sin(0.5f), std::cos(0.5f))));
    // Any angles: an orthonormal basis with right = up × direction.
    camera.setAngles(0.4f, -0.9f, 2.0f);
    camera.updateBasis();
    EXPECT_TRUE(vectorsNear(camera.right, camera.up.cross(camera.direction)));
    EXPECT_NEAR(camera.direction.length(), 1.0f, TOLERANCE);
    Matrix4 m;
    m.fromHeadingPitchBank(0.4f, -0.9f, 2.0f);
    // The Euler basis's up equals fromHeadingPitchBank with the same angles applied to +Y.
    EXPECT_TRUE(vectorsNear(camera.up, m.transformPoint(Vector3(0, 1, 0))));
}

// GLTest supplies the context along with readPixel and takeGLErrors, which the tests below use.
class CameraGLTest : public GLTest {};

TEST_F(CameraGLTest, SetViewportLoadsThePerspective)
{
    Camera camera;
    camera.setFov(60);
    camera.setClipPlanes(0.5f, 200);
    camera.setViewport(640, 480);
    EXPECT_EQ(camera.viewportWidth, 640);
    EXPECT_EQ(camera.viewportHeight, 480);
    // setViewport loads the perspective built from the stored fov, the clip planes and the aspect
    // 640 / 480, and leaves modelview current.
    EXPECT_TRUE(matricesNear(readMatrix(GL_PROJECTION_MATRIX), perspective(60, 640.0f / 480, 0.5f, 200)));
    EXPECT_EQ(matrixMode(), GL_MODELVIEW);

    // A height of 0 becomes 1.
    camera.setViewport(640, 0);
    EXPECT_EQ(camera.viewportHeight, 1);
    // With the height clamped to 1, the aspect becomes 640.
    EXPECT_TRUE(matricesNear(readMatrix(GL_PROJECTION_MATRIX), perspective(60, 640, 0.5f, 200)));
    EXPECT_TRUE(takeGLErrors().empty());
}

TEST_F(CameraGLTest, ApplyProjectionWithAndWithoutIdentity)
{
    Camera camera;
    camera.viewportWidth = 300;
    camera.viewportHeight = 200;
    Matrix4 want = perspective(45, 1.5f, 1, 1000);

    glMatrixMode(GL_PROJECTION);
    glScalef(2, 3, 4);
    // With true the projection is replaced, so the scale already on it is discarded; the defaults
    // give fov 45, clip 1..1000 and aspect 300 / 200 = 1.5.
    camera.applyProjection(true);
    EXPECT_TRUE(matricesNear(readMatrix(GL_PROJECTION_MATRIX), want));
    EXPECT_EQ(matrixMode(), GL_MODELVIEW);

    // Without the flag the perspective goes onto the current matrix.
    glMatrixMode(GL_TEXTURE);
    glLoadIdentity();
    glScalef(2, 3, 4);
    camera.applyProjection(false);
    Matrix4 scale;
    scale.makeScale(2, 3, 4, 1);
    // The perspective ends up to the right of the existing scale, and the mode stays GL_TEXTURE
    // instead of returning to modelview.
    EXPECT_TRUE(matricesNear(readMatrix(GL_TEXTURE_MATRIX), scale.multiply(want), 1e-4f));
    EXPECT_EQ(matrixMode(), GL_TEXTURE);
    // Resetting the texture matrix and the mode keeps later tests from starting in this state.
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    EXPECT_TRUE(takeGLErrors().empty());
}

TEST_F(CameraGLTest, ApplyViewUpdatesTheBasisFirst)
{
    EulerCamera camera;
    camera.setPosition(Vector3(1, 2, 3));
    camera.setAngles(PI / 2, 0, 0); // the basis is stale until applyView
    glMatrixMode(GL_PROJECTION);
    camera.applyView();
    EXPECT_EQ(matrixMode(), GL_MODELVIEW);
    EXPECT_TRUE(vectorsNear(camera.direction, Vector3(-1, 0, 0)));
    // The position is (1, 2, 3), so the (0, 2, 3) checked below is one unit along (−1, 0, 0).
    Matrix4 view = readMatrix(GL_MODELVIEW_MATRIX);
    EXPECT_TRUE(matricesNear(view, viewOf(camera)));
    // One unit along the view direction lands one unit down −Z.
    EXPECT_TRUE(vectorsNear(view.transformPoint(Vector3(0, 2, 3)), Vector3(0, 0, -1)));
}

TEST_F(CameraGLTest, LookAtUsesTheStoredBasis)
{
    EulerCamera camera;
    camera.setPosition(Vector3(0, 0, -4));
    camera.setAngles(PI / 2, 0, 0);
    glMatrixMode(GL_MODELVIEW);
    glTranslatef(9, 9, 9);
    // lookAt does not refresh the basis: the heading π/2 is ignored, direction stays the default
    // +Z, and the earlier translation is replaced.
    camera.lookAt(true);
    EXPECT_TRUE(vectorsNear(camera.direction, Vector3(0, 0, 1), 0));
    EXPECT_TRUE(matricesNear(readMatrix(GL_MODELVIEW_MATRIX), viewOf(camera)));

    // Without the flag it goes onto the current modelview.
    glLoadIdentity();
    glScalef(2, 2, 2);
    camera.lookAt(false);
    Matrix4 scale;
    scale.makeScale(2, 2, 2, 1);
    EXPECT_TRUE(matricesNear(readMatrix(GL_MODELVIEW_MATRIX), scale.multiply(viewOf(camera))));
}

TEST_F(CameraGLTest, InfiniteProjection)
{
    Camera camera;
    camera.fov = 90;
    camera.nearDistance = 2;
    camera.viewportWidth = 400;
    camera.viewportHeight = 200;
    glMatrixMode(GL_PROJECTION);
    glScalef(5, 5, 5);
    camera.applyInfiniteProjection();
    EXPECT_EQ(matrixMode(), GL_MODELVIEW);
    // top = 2·tan 45° = 2, right = 2·top = 4.
    Matrix4 want;
    // With top 2 and right 4, m[0] = near/right = 0.5 and m[5] = near/top = 1.
    want.m[0] = 0.5f;
    want.m[5] = 1.0f;
    // A far plane at infinity gives −1 and −2·near; each term is pulled in by 2^−23 or 2^−22, so
    // m[10] stays just inside −1, which the test checks exactly below.
    want.m[10] = -(1.0f - std::ldexp(1.0f, -23));
    want.m[11] = -(2.0f - std::ldexp(1.0f, -22)) * 2;
    want.m[14] = -1;
    Matrix4 got = readMatrix(GL_PROJECTION_MATRIX);
    EXPECT_TRUE(matricesNear(got, want));
    EXPECT_EQ(got.m[10], want.m[10]);
    // With m[14] = −1 and m[15] exactly 0, the clip w is −z.
    EXPECT_EQ(got.m[15], 0.0f);
    EXPECT_TRUE(takeGLErrors().empty());
}

TEST_F(CameraGLTest, DrawFrustumDrawsTheViewVolume)
{
    // Identity projection and view: the volume's x and y are window
    // coordinates in −1..1. Near corners at ±0.5, far corners at ±0.9.
    Camera camera;
    camera.fov = 90;
    camera.setClipPlanes(0.5f, 0.9f);
    glColor4f(1, 1, 1, 1);
    camera.drawFrustum();
    EXPECT_TRUE(takeGLErrors().empty());

    // litNear accepts any of the 3 × 3 pixels around a point, which allows a line to land one
    // pixel off; a pixel counts as lit when its red exceeds 128 under the white colour set above.
    auto litNear = [this](int x, int y) {
        for (int dx = -1; dx <= 1; ++dx)
            for (int dy = -1; dy <= 1; ++dy)
                if (readPixel(x + dx, y + dy).r > 128)
                    return true;
        return false;
    };
    // x = ±0.5 → columns 64 and 192, x = ±0.9 → 12.8 and 243.2.
    EXPECT_TRUE(litNear(192, 128)) << "near rectangle, right edge";
    EXPECT_TRUE(litNear(64, 100)) << "near rectangle, left edge";
    EXPECT_TRUE(litNear(128, 192)) << "near rectangle, top edge";
    EXPECT_TRUE(litNear(243, 128)) << "far rectangle, right edge";
    EXPECT_TRUE(litNear(128, 13)) << "far rectangle, bottom edge";
    // (218, 218) lies about halfway between the near corner (192, 192) and the far corner (243.2,
    // 243.2).
    EXPECT_TRUE(litNear(218, 218)) << "edge from a near to a far corner";
    EXPECT_FALSE(litNear(218, 128)) << "between the rectangles";
    EXPECT_FALSE(litNear(128, 150)) << "inside the near rectangle";
}
