#pragma once

#include "core/RefCounted.h"

// Counted handle to a shared resource: holding it counts one reference.
// A handle never deletes its object; only a registry does.
class Ref {
public:
    Ref() = default;
    Ref(RefCounted* object);
    Ref(const Ref& other);
    Ref(Ref&& other) noexcept;
    ~Ref();

    Ref& operator=(const Ref& other);
    Ref& operator=(Ref&& other) noexcept;

    // Drops the reference and becomes the null handle.
    void reset();
    // Becomes the null handle without touching the object's count.
    RefCounted* detach();

    RefCounted* get() const { return object; }
    template <class T>
    T* as() const { return dynamic_cast<T*>(object); }

    bool isNull() const { return object == nullptr; }
    explicit operator bool() const { return object != nullptr; }
    bool operator==(const Ref& other) const { return object == other.object; }
    bool operator!=(const Ref& other) const { return object != other.object; }

private:
    RefCounted* object = nullptr;
};
