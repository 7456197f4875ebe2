#pragma once

#include <cstddef>
#include <memory>
#include <type_traits>

namespace platform {

/// Weak reference to a scene node or component: reads as none once the object is destroyed.
template <class T>
class Handle {
public:
    Handle() = default;
    Handle(std::nullptr_t) {}  // NOLINT(google-explicit-constructor): a handle is nullable like a pointer
    Handle(T* object) {        // NOLINT(google-explicit-constructor)
        if (object != nullptr) {
            ptr = std::static_pointer_cast<T>(object->shared_from_this());
            raw = object;
        }
    }
    Handle(T& object) : Handle(&object) {}  // NOLINT(google-explicit-constructor)
    template <class U>
    requires std::is_convertible_v<U*, T*> Handle(const Handle<U>& other)
        : ptr(other.Weak()), raw(other.Get()) {}  // NOLINT(google-explicit-constructor)

    /// The object, or nullptr once it has been destroyed (or was never set). Asked for per object every
    /// frame: a check that it lives, without taking and dropping a reference (two atomic updates).
    [[nodiscard]] T* Get() const { return ptr.expired() ? nullptr : raw; }
    [[nodiscard]] bool IsSet() const { return !ptr.expired(); }
    explicit operator bool() const { return IsSet(); }
    T* operator->() const { return Get(); }
    T& operator*() const { return *Get(); }
    void Reset() {
        ptr.reset();
        raw = nullptr;
    }

    [[nodiscard]] const std::weak_ptr<T>& Weak() const { return ptr; }

    friend bool operator==(const Handle& a, const Handle& b) { return a.Get() == b.Get(); }
    friend bool operator==(const Handle& a, const T* b) { return a.Get() == b; }

private:
    std::weak_ptr<T> ptr;
    T* raw = nullptr;  ///< The object `ptr` owns a share of; read only while `ptr` has not expired.
};

class Node;
using NodeHandle = Handle<Node>;

}  // namespace platform
