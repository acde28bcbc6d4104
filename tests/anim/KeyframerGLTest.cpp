/*
 * Checks in a live OpenGL context that each keyframer's pushTransform puts on the modelview matrix
 * the same transform that getPosition, getRotationMatrix and getScale report at that time, and
 * that popTransform restores the matrix underneath. One keyframer is loaded from envelope channels
 * and the other from track blocks, and both go through the shared check.
 */
#include "anim/KeyframerLW.h"
#include "anim/TrackKeyframer.h"

#include "support/GLTestContext.h"

#include <sstream>
#include <string>

namespace {

class KeyframerGLTest : public GLTest {
protected:
    // The modelview matrix applied to a point (OpenGL's array is column-major).
    static Vector3 modelview(const Vector3& p)
    {
        float m[16];
        glGetFloatv(GL_MODELVIEW_MATRIX, m);
        // Column-major: the translation sits in m[12], m[13] and m[14].
        return Vector3(m[0] * p.x + m[4] * p.y + m[8] * p.z + m[12],
                       m[1] * p.x + m[5] * p.y + m[9] * p.z + m[13],
                       m[2] * p.x + m[6] * p.y + m[10] * p.z + m[14]);
    }

    // pushTransform applies position · rotation-at-t · scale; popTransform undoes it.
    void expectPushMatchesQueries(Keyframer& keyframer, float t)
    {
        keyframer.evaluate(t);
        glMatrixMode(GL_MODELVIEW);
        // Starting from identity makes the pushed matrix the keyframer's own transform, and lets
        // the pop be checked against points that come back unchanged.
        glLoadIdentity();
        keyframer.pushTransform();
        Matrix4 rotation = keyframer.getRotationMatrix(t);
        Vector3 position = keyframer.getPosition(t);
        Vector3 scale = keyframer.getScale(t);
        const Vector3 points[] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {0.5f, -2, 3}};
        for (const Vector3& p : points) {
            // Expected point: scale each axis, rotate, then add the position.
            Vector3 r = rotation.transformPoint(Vector3(p.x * scale.x, p.y * scale.y, p.z * scale.z));
            Vector3 gl = modelview(p);
            EXPECT_NEAR(gl.x, r.x + position.x, 1e-4f);
            EXPECT_NEAR(gl.y, r.y + position.y, 1e-4f);
            EXPECT_NEAR(gl.z, r.z + position.z, 1e-4f);
        }
        keyframer.popTransform();
        Vector3 back = modelview(Vector3(1, 2, 3));
        EXPECT_NEAR(back.x, 1.0f, 1e-6f);
        EXPECT_NEAR(back.z, 3.0f, 1e-6f);
        EXPECT_TRUE(takeGLErrors().empty());
    }
};

// One constant channel: a single key whose first field is the value. The caller appends the final
// brace that closes the whole block.
std::string channel(int i, float value)
{
    std::ostringstream out;
    out << "Channel " << i << "\n{ Envelope\n1\nKey " << value << " 0 0 0 0 0 0 0 0 0\nBehaviors 1 1\n}\n";
    return out.str();
}

TEST_F(KeyframerGLTest, EnvelopeKeyframerPushesItsRotation)
{
    KeyframerLW keyframer;
    std::istringstream in(channel(0, 1) + channel(2, -4) + channel(3, 0.7f) + channel(4, -0.4f)
                          + channel(5, 1.2f) + channel(6, 2) + channel(8, 0.5f) + "}\n");
    ASSERT_TRUE(keyframer.load(in));
    expectPushMatchesQueries(keyframer, 0.0f);
}

TEST_F(KeyframerGLTest, TrackKeyframerPushesTheRotationItReports)
{
    TrackKeyframer keyframer;
    std::istringstream in("Translate {\nType \"Linear\"\nNumKeys 2\nKey 0 0 0 0\nKey 1 2 4 6\n}\n"
                          "Rotate {\nNumKeys 2\nKey 0 0 1 0 0\nKey 1 1 1 0 120\n}\n"
                          "Scale {\nNumKeys 1\nKey 0 1.5\n}\n}\n");
    ASSERT_TRUE(keyframer.load(in));
    // 0.75 lies inside both two-key spans, so position and rotation are interpolated rather than
    // held at a key.
    expectPushMatchesQueries(keyframer, 0.75f);
}

}
