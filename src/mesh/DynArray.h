#pragma once

#include <climits>
#include <cstddef>
#include <cstdlib>
#include <new>

// An array whose capacity is fixed by reserve: storage for capacity + 1
// default elements, adds beyond the capacity are dropped, and it never
// grows, shrinks or removes by itself. Elements below capacity + 1 may be
// written in place; count changes only through add.
//
// An element is constructed when it is first reached (by add or by index),
// so a large reserve costs no page of memory until it is used: arrays sized
// for the worst case (the shadow-volume points) touch only what they hold.
template <class T>
class DynArray {
    static_assert(alignof(T) <= alignof(std::max_align_t), "storage comes from malloc");

public:
    DynArray() = default;
    virtual ~DynArray() { release(); }

    DynArray(const DynArray&) = delete;
    DynArray& operator=(const DynArray&) = delete;

    // False when n does not exceed the capacity (nothing changes), when
    // capacity + 1 would not fit a signed 32-bit count, or when the storage
    // cannot be allocated.
    bool reserve(int n)
    {
        if (n <= capacity || n >= INT_MAX)
            return false;
        T* storage = static_cast<T*>(std::malloc((static_cast<std::size_t>(n) + 1) * sizeof(T)));
        if (!storage)
            return false;
        for (int i = 0; i < count; ++i)
            new (storage + i) T(items[i]);
        const int kept = count;
        release();
        items = storage;
        capacity = n;
        count = constructed = kept;
        return true;
    }

    // Copies the element to index count; dropped when the array is full.
    void add(const T& element)
    {
        if (count >= capacity)
            return;
        if (count < constructed)
            items[count] = element;
        else {
            new (items + count) T(element);
            constructed = count + 1;
        }
        ++count;
    }

    // Count back to 0 with the storage kept: for arrays refilled every frame.
    void resetCount() { count = 0; }
    // Back to an array without storage, as a new one.
    void clear()
    {
        release();
        capacity = count = 0;
    }

    int getCount() const { return count; }
    int getCapacity() const { return capacity; }

    // Any index below capacity + 1 is a constructed element.
    T& operator[](int index)
    {
        constructThrough(index);
        return items[index];
    }
    const T& operator[](int index) const
    {
        constructThrough(index);
        return items[index];
    }
    // The storage for drawing and bulk writes: the elements below count, and
    // those reached by index, are constructed.
    T* data() { return items; }
    const T* data() const { return items; }

private:
    void constructThrough(int index) const
    {
        for (; constructed <= index; ++constructed)
            new (items + constructed) T();
    }

    void release()
    {
        for (int i = 0; i < constructed; ++i)
            items[i].~T();
        std::free(items);
        items = nullptr;
        constructed = 0;
    }

    int capacity = 0;
    int count = 0;
    T* items = nullptr;
    // Elements 0 to constructed - 1 exist; never below count.
    mutable int constructed = 0;
};
