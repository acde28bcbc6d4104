#pragma once

#include <climits>
#include <cstddef>
#include <new>

// An array whose capacity is fixed by reserve: storage for capacity + 1
// default-constructed elements, adds beyond the capacity are dropped, and
// it never grows, shrinks or removes by itself. Elements below capacity + 1
// may be written in place; count changes only through add.
template <class T>
class DynArray {
public:
    DynArray() = default;
    virtual ~DynArray() { delete[] items; }

    DynArray(const DynArray&) = delete;
    DynArray& operator=(const DynArray&) = delete;

    // False when n does not exceed the capacity (nothing changes), when
    // capacity + 1 would not fit a signed 32-bit count, or when the storage
    // cannot be allocated.
    bool reserve(int n)
    {
        if (n <= capacity || n >= INT_MAX)
            return false;
        T* storage = new (std::nothrow) T[static_cast<std::size_t>(n) + 1];
        if (!storage)
            return false;
        for (int i = 0; i < count; ++i)
            storage[i] = items[i];
        delete[] items;
        items = storage;
        capacity = n;
        return true;
    }

    // Copies the element to index count; dropped when the array is full.
    void add(const T& element)
    {
        if (count < capacity)
            items[count++] = element;
    }

    // Count back to 0 with the storage kept: for arrays refilled every frame.
    void resetCount() { count = 0; }

    int getCount() const { return count; }
    int getCapacity() const { return capacity; }

    T& operator[](int index) { return items[index]; }
    const T& operator[](int index) const { return items[index]; }
    T* data() { return items; }
    const T* data() const { return items; }

private:
    int capacity = 0;
    int count = 0;
    T* items = nullptr;
};
