/*
 * Derives the camera basis from its stored angles. The heading-pitch-bank matrix maps the local X,
 * Y and Z axes to right, up and direction, and each result is renormalised.
 */
#include "math/EulerCamera.h"

#include "math/Matrix4.h"

void EulerCamera::updateBasis()
{
    Matrix4 m;
    m.fromHeadingPitchBank(heading, pitch, bank);
    right = m.transformPoint(Vector3(1.0f, 0.0f, 0.0f));
    right.normalize();
    up = m.transformPoint(Vector3(0.0f, 1.0f, 0.0f));
    up.normalize();
    direction = m.transformPoint(Vector3(0.0f, 0.0f, 1.0f));
    direction.normalize();
}
