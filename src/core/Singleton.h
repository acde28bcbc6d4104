#pragma once

// The managers' singleton pattern: one static object per class, reached
// through its instance cell. The constructor fills the cell; this base's
// destructor empties it.
template <class T>
class Singleton {
public:
    static T* instance;

    virtual ~Singleton() { instance = nullptr; }

protected:
    Singleton() { instance = static_cast<T*>(this); }
    Singleton(const Singleton&) = delete;
    Singleton& operator=(const Singleton&) = delete;
};

template <class T>
T* Singleton<T>::instance = nullptr;
