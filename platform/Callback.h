#pragma once

#include <functional>
#include <type_traits>
#include <utility>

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

// The bodies of the static trampolines through which a callback's object
// finds its way back to its class T. CallOn calls the member when the object
// is a T and answers 0 either way, as a notification does; AnswerOf gives the
// member's own answer, or a default value when the object is no T. T is
// named, not taken from the member, since the member may be inherited.
template <class T, class M, class C, class... A>
int CallOn(Object* object, M C::*member, A&&... args)
{
    static_assert(std::is_base_of_v<C, T>);
    if (auto* self = dynamic_cast<T*>(object)) std::invoke(member, *self, std::forward<A>(args)...);
    return 0;
}

template <class T, class M, class C, class... A>
auto AnswerOf(Object* object, M C::*member, A&&... args)
{
    static_assert(std::is_base_of_v<C, T>);
    using R = std::invoke_result_t<M C::*, T&, A...>;
    auto* self = dynamic_cast<T*>(object);
    return self ? std::invoke(member, *self, std::forward<A>(args)...) : R{};
}

}  // namespace platform
