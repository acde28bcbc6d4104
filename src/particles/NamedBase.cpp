/*
 * Gives the named base's virtual destructor its single out-of-line definition.
 */
#include "particles/NamedBase.h"

NamedBase::~NamedBase() = default;
