#pragma once

#include "platform/Error.h"
#include "platform/Object.h"

namespace platform {

template <class Sig>
class Callback;

// A (function, object) pair; the object is passed first and is not owned.
// An unset callback is empty; calling it is a runtime error, so optional
// callbacks are tested with operator bool before the call.
template <class R, class... A>
class Callback<R(A...)> {
public:
    using Fn = R (*)(Object*, A...);

    Callback() = default;
    Callback(Fn fn, Object* object) : fn_(fn), object_(object) {}

    explicit operator bool() const { return fn_ != nullptr; }

    R operator()(A... args) const
    {
        if (!fn_) throw RuntimeError("Attempt to call an unset function");
        return fn_(object_, args...);
    }

    Fn function() const { return fn_; }
    Object* object() const { return object_; }

    bool operator==(const Callback& other) const
    {
        return fn_ == other.fn_ && object_ == other.object_;
    }

private:
    Fn fn_ = nullptr;
    Object* object_ = nullptr;
};

}  // namespace platform
