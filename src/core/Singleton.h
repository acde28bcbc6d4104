#pragma once

// The managers' singleton pattern: one static object per class, reached
// through its instance cell. The manager's constructor fills the cell by
// passing itself, `Logger() : Singleton(this) {}`; this base's destructor
// empties it.
template <class T>
class Singleton {
public:
    static T* instance;

    virtual ~Singleton() { instance = nullptr; }

protected:
    explicit Singleton(T* self) { instance = self; }
    Singleton(const Singleton&) = delete;
    Singleton& operator=(const Singleton&) = delete;
};

template <class T>
T* Singleton<T>::instance = nullptr;
