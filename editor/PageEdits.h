#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "editor/TPlugin.h"
#include "platform/Files.h"

// A plugin page's lines as they stood at a moment, made of pieces that never
// change once made (a value's text, a scope read from a file), so that a copy
// costs a pointer a piece and shares the rest with the page. A save writes
// them, a page tells from them whether it holds edits, and the end of the
// program keeps them: any thread may read a copy while the page goes on.
namespace orvendel {

// What the rows of a page write, fixed by the definition for the page's
// life: the key line of each row of the head and of each type, each row's
// default value and which row names a scope.
struct PageLayout {
    struct Type {
        // The type's name, as a scope's "plugintyp" holds it.
        std::string name;
        std::vector<std::string> keyLines;
        // None for an id row: a new id is drawn for each row of it, and a
        // scope read from a file holds the one drawn in its data.
        std::vector<const std::string*> defaults;
        int nameRow = -1;
    };
    std::vector<std::string> headKeyLines;
    std::vector<Type> types;

    static std::shared_ptr<const PageLayout> Of(const TPluginPtr& definition);

private:
    // What the defaults point to: the definition's values, and no value for
    // a row that names a file.
    TPluginPtr definition_;
    std::string noValue_;
};

// One scope of a page as it stood. A scope read from a file holds its values
// in one of these while it is data (isData): only those the file gave, each
// as the row's index in its type (seven bits a byte, the last byte below
// 128), the value and a line feed, which no value holds; the other rows take
// their defaults. A scope that holds rows has one made of its rows' values
// whenever they change.
struct ScopeEdits {
    uint64_t serial = 0;
    size_t type = 0;
    bool isData = false;
    std::string data;
    std::vector<std::shared_ptr<const std::string>> rows;

    static void AddValue(std::string& data, size_t row, std::string_view value);
    // Calls each(row, value) for the values of data, in the order they were
    // added.
    template <class Each>
    void EachValue(Each&& each) const
    {
        const std::string_view all = data;
        for (size_t at = 0; at < all.size();) {
            size_t row = 0;
            for (int shift = 0;; shift += 7) {
                const auto byte = static_cast<unsigned char>(all[at++]);
                row |= static_cast<size_t>(byte & 0x7F) << shift;
                if (byte < 0x80) break;
            }
            const size_t end = all.find('\n', at);
            each(row, all.substr(at, end - at));
            at = end + 1;
        }
    }
};

// The lines of a page: its head's values and its scopes, in order.
struct PageLines {
    std::shared_ptr<const PageLayout> layout;
    std::vector<std::shared_ptr<const std::string>> head;
    std::vector<std::shared_ptr<const ScopeEdits>> scopes;

    // Each line a save writes, in order (UTF-8). With givenOnly, a scope
    // that is data leaves out each row the file gave no value, which takes
    // its default when read again.
    void EachLine(const std::function<void(std::string_view)>& line, bool givenOnly = false) const;
    // Whether both write the same lines, scope for scope: a scope removed and
    // another added in its place are a change whatever they hold.
    bool SameLines(const PageLines& other) const;
};

// What the end of the program keeps of a page: its lines, whether they
// differ from those it read or last wrote, and the file they belong to.
struct PageEdits {
    PageLines lines;
    bool modified = false;
    // As the page's own: the file it read or last wrote, and the one it was
    // read from.
    std::string fileName;
    std::string openedFrom;
    // Whether no value read is one that no save can write (named at
    // opening): the scopes that are data are then written as they are.
    bool plainData = true;
    // Which of the page's saves the lines were compared with.
    uint64_t savedAt = 0;

    // A copy of the edits that must not be lost, for a file that reads back
    // whole: the lines a save writes, also where it refuses a value; for a
    // scope that is still data, only the rows the file gave: the others read
    // back as the defaults they hold, and a page of a million small scopes
    // would write hundreds of megabytes of defaults, far past the second an
    // end signal leaves. The lines are ISO 8859-1 with CR LF, or, when a
    // value holds a character ISO 8859-1 lacks, UTF-8 after a byte order
    // mark (utf8), which the reader takes as UTF-8. A line break in a value
    // would split it into lines of the file, and a value that is exactly ">"
    // or "<" would be read as a scope marker: each line break (and zero) is
    // written as a blank, such a value with a blank after it, and mended
    // names each value so changed. The bytes are made as they are written.
    struct Rescue {
        platform::MakeBytes bytes;
        bool utf8 = false;
        std::vector<std::string> mended;
    };
    // Shares these edits with the bytes it makes: any thread may write them.
    static Rescue MakeRescue(const std::shared_ptr<const PageEdits>& edits);
};

}  // namespace orvendel
