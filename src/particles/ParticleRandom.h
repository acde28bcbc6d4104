#pragma once

#include "math/Vector3.h"

// Random draws of the particle code, from the show's one generator.

// A float in [-1, 1].
float randomSigned();

// Three independent randomSigned values: a point of the cube [-1, 1]^3,
// not normalised (x drawn first).
Vector3 randomVector();
