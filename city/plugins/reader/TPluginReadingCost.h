#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <queue>
#include <string_view>
#include <unordered_set>
#include <vector>

// What reading a plugin file's bytes (TPluginReader::FromBytes) takes in
// memory at most, told from one look over the bytes, which may go a piece
// at a time. The bytes are split into lines as the reader splits them: at
// a line feed, at a carriage return in a file without line feeds, and at a
// zero byte. Besides the reader's own cost it tells what a program that
// shows the file builds on it: how many scopes, how much text, the longest
// values. The figures are upper bounds for this system's allocator, not
// guesses from files seen: a file of any shape up to the reader's bound
// takes no more.
class TPluginReadingCost {
public:
    // values: how many of the longest values LongestValues adds up.
    TPluginReadingCost(std::string_view bytes, size_t values);

    // Looks at the bytes up to the offset, from where the last look ended;
    // the look that reaches the end of the bytes ends the last line.
    void CountUpTo(size_t end);

    // What the allocator takes for a block of that many bytes: a word of
    // its own, in steps of 16 bytes, and never less than 32.
    static constexpr int64_t Block(int64_t bytes) { return bytes < 24 ? 32 : (bytes + 23) & ~15; }

    int64_t Lines() const { return lines_; }
    // The lines with a carriage return inside them, which the reader keeps
    // as the file holds them as well.
    int64_t LinesWithCarriageReturns() const { return withCarriageReturns_; }
    // The scopes the reader finds: the ">" lines before a broken marker.
    int64_t Scopes() const { return scopes_; }
    // The scopes that may have a type: those with a key line that a line
    // follows. None when the markers are broken: the file has no scopes then.
    int64_t TypedScopes() const { return broken_ ? 0 : typedScopes_; }
    // The values (lines after a key line), in UTF-8 at most (a byte of
    // ISO 8859-1 may take two), each with three bytes more (a program may
    // keep the key's row and an end with it).
    int64_t ValueBytes() const { return valueBytes_; }
    // The longest values added up, in characters at most (a character is a
    // byte of the file or more).
    int64_t LongestValues() const;

    // The list of the lines, the marks of those a zero byte ends and the
    // lines as the file holds them where a carriage return stands inside:
    // each one block, given back to the system when it goes.
    int64_t ListBytes() const;
    // What the lines take besides the list, their index and the reader's
    // list of scopes.
    int64_t TextAndIndexBytes() const;
    // The most that reading takes at once: the bytes, the lines and their
    // index, and the line being made.
    int64_t ReadingBytes() const;

private:
    void EndLine(size_t end, bool endedByZero);
    // Whether a key line may bring the index words it has not held yet.
    bool MayBringNewWords(std::string_view line);

    std::string_view bytes_;
    bool byteOrderMark_;
    char lineEnd_;
    size_t at_;
    size_t lineStart_;
    // In the line so far: the carriage returns the reader drops, the bytes
    // that may take two in UTF-8, and whether a carriage return stands
    // inside it.
    size_t carriageReturns_ = 0;
    size_t highBytes_ = 0;
    bool lone_ = false;

    int64_t lines_ = 0;
    int64_t endedByZero_ = 0;
    int64_t withCarriageReturns_ = 0;
    int64_t valueBytes_ = 0;
    int64_t ownText_ = 0;
    int64_t indexEntries_ = 0;
    int64_t newWords_ = 0;
    // The bytes of the longest line, twice for one the reader makes twice.
    int64_t longestMade_ = 0;
    int64_t scopes_ = 0;
    int64_t typedScopes_ = 0;
    int64_t typedUpTo_ = 0;
    int64_t keyScope_ = -1;
    bool open_ = false;
    bool broken_ = false;

    size_t values_;
    std::priority_queue<int64_t, std::vector<int64_t>, std::greater<>> longestValues_;
    // The starts of key lines seen, up to a bound: a line whose start was
    // seen brings no new word. Past the bound every other start counts as
    // new, which only makes the figure larger.
    std::unordered_set<std::string_view> starts_;
};
