#pragma once

// Intrusive reference count of shared resources. Counts holders only: the
// owner (a registry) deletes the object, never the count.
class RefCounted {
public:
    RefCounted() = default;
    virtual ~RefCounted();

    void addRef() { ++refCount; }
    void release() { --refCount; }

    int refCount = 0;
};
