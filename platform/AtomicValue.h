#pragma once

#include <atomic>

namespace platform {

// A lock-free atomic value that a state struct can hold and still be reset
// by assignment and compared by default: copying takes the value. Only the
// owning thread resets or copies; other threads (and signal handlers, which
// the lock-free guarantee makes it safe for) only load and store.
template <class T>
class AtomicValue : public std::atomic<T> {
public:
    static_assert(std::atomic<T>::is_always_lock_free);

    AtomicValue(T value = T{}) : std::atomic<T>(value) {}
    AtomicValue(const AtomicValue& other) : std::atomic<T>(other.load()) {}
    AtomicValue& operator=(const AtomicValue& other)
    {
        this->store(other.load());
        return *this;
    }
    using std::atomic<T>::operator=;

    bool operator==(const AtomicValue& other) const { return this->load() == other.load(); }
};

}  // namespace platform
