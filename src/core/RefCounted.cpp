/*
 * Deleting through a RefCounted pointer runs the derived destructor.
 */
#include "core/RefCounted.h"

RefCounted::~RefCounted() = default;
