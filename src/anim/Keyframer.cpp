/*
 * Shared parts of every keyframer: the axis getters take rows of the rotation matrix at t,
 * popTransform pops the matrix a pushTransform pushed, and copyStateTo copies the four base
 * outputs.
 */
#include "anim/Keyframer.h"

#include <GL/gl.h>

namespace {
Vector3 row(const Matrix4& matrix, int r)
{
    // Entries 4r to 4r + 2 of m, e.g. r = 1 gives m[4], m[5], m[6].
    return Vector3(matrix.m[4 * r], matrix.m[4 * r + 1], matrix.m[4 * r + 2]);
}
}

Keyframer::Keyframer() = default;

Keyframer::~Keyframer() = default;

void Keyframer::prepare()
{
}

void Keyframer::release()
{
}

void Keyframer::popTransform() const
{
    glPopMatrix();
}

Vector3 Keyframer::getAxisX(float t) const
{
    return row(getRotationMatrix(t), 0);
}

Vector3 Keyframer::getAxisY(float t) const
{
    return row(getRotationMatrix(t), 1);
}

Vector3 Keyframer::getAxisZ(float t) const
{
    return row(getRotationMatrix(t), 2);
}

void Keyframer::copyStateTo(Keyframer& other) const
{
    other.position = position;
    other.rotation = rotation;
    other.scale = scale;
    other.visible = visible;
}
