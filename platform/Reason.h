#pragma once

#include <string>

namespace platform {

// Why something could not be done, in words for a message: in English for
// the terminal's lines, in German for the editor's boxes. Both say the same,
// each in the order its language puts it.
struct Reason {
    std::string english;
    std::string german;

    bool empty() const { return english.empty() && german.empty(); }
    bool operator==(const Reason&) const = default;
};

// Each language's text followed by the other reason's in that language.
inline Reason operator+(const Reason& first, const Reason& then)
{
    return {first.english + then.english, first.german + then.german};
}

// The text of a system error: English as the C library gives it, German from
// a table of the errors a file can meet ("Keine Berechtigung"); another is
// named in German by its number, with the English text.
Reason ErrnoReason(int error);

}  // namespace platform
