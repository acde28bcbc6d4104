/*
 * Counts references held by handles: constructing from or copying an object adds one, and the
 * destructor, reset and both assignments drop the one held. Moves and detach pass the reference on
 * without changing the count.
 */
#include "render/Ref.h"

Ref::Ref(RefCounted* object)
    : object(object)
{
    if (object)
        object->addRef();
}

Ref::Ref(const Ref& other)
    : object(other.object)
{
    if (object)
        object->addRef();
}

Ref::Ref(Ref&& other) noexcept
    : object(other.object)
{
    other.object = nullptr;
}

Ref::~Ref()
{
    if (object)
        object->release();
}

Ref& Ref::operator=(const Ref& other)
{
    if (this != &other) {
        // The self-check keeps a handle assigned to itself from releasing its own reference before
        // taking it again.
        RefCounted* next = other.object;
        if (object)
            object->release();
        object = next;
        if (object)
            object->addRef();
    }
    return *this;
}

Ref& Ref::operator=(Ref&& other) noexcept
{
    if (this != &other) {
        if (object)
            object->release();
        object = other.object;
        other.object = nullptr;
    }
    return *this;
}

void Ref::reset()
{
    if (object)
        object->release();
    object = nullptr;
}

RefCounted* Ref::detach()
{
    RefCounted* held = object;
    object = nullptr;
    return held;
}
