#pragma once

#include <memory>
#include <utility>

namespace platform {

// A shared pointer to a value that is part of a larger state (a table every
// street shares, a panel placement the interface also holds). Two compare
// equal when the values they point at do, or when both are empty, so a state
// holding some can default its comparison and still equal a freshly made one.
template <class T>
class SharedValue : public std::shared_ptr<T> {
public:
    SharedValue() = default;
    SharedValue(std::shared_ptr<T> pointer) : std::shared_ptr<T>(std::move(pointer)) {}

    bool operator==(const SharedValue& other) const
    {
        if (!*this || !other) return !*this && !other;
        return **this == *other;
    }
};

}  // namespace platform
