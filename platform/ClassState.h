#pragma once

#include <functional>
#include <string>
#include <utility>

namespace platform {

// One piece of a library's class-level state, kept whole in one struct: how
// it is put back as freshly made, and whether it equals a freshly made one.
// A library lists its pieces once; its reset and the test of that reset both
// walk the one list, so neither can miss a piece the other has, and a field
// added to a struct is reset and compared without being named anywhere.
struct StatePiece {
    std::string name;
    std::function<void()> reset;
    std::function<bool()> fresh;
};

// The piece for a state struct reached through state(): reset by assigning a
// default-made struct, fresh while it compares equal to one.
template <class S>
StatePiece WholeState(std::string name, S& (*state)())
{
    return {std::move(name), [state] { state() = S(); }, [state] { return state() == S(); }};
}

}  // namespace platform
