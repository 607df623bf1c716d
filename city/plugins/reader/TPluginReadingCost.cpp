#include "city/plugins/reader/TPluginReadingCost.h"

#include <algorithm>
#include <string>
#include <utility>

#include "city/plugins/reader/TPluginLines.h"
#include "platform/Text.h"

namespace {

using Cost = TPluginReadingCost;

// A line's text lives in the line up to this many bytes; a longer one has a
// block of its own.
constexpr int64_t kInPlace = 15;
// A word new to the index: its entry (the word, its list of lines, the
// link to the next entry and the word's hash), the word's own block, the
// list's first block, and the table's slots, which a growing table holds
// twice over while it moves to a table twice as large.
constexpr int64_t kNewWord =
    Cost::Block(sizeof(std::pair<const std::u32string, std::vector<size_t>>) + 2 * sizeof(void*)) +
    Cost::Block(sizeof(char32_t) * (TPluginLines::indexedChars + 1)) + Cost::Block(sizeof(size_t)) +
    3 * sizeof(void*);
// A line in a word's list: lists grow to twice their length, and one that
// moves is there twice while it does.
constexpr int64_t kIndexEntry = 3 * sizeof(size_t);
// Each key line goes under up to three words.
constexpr int64_t kWordsPerKeyLine = 3;
// The part of a key line that decides the words it goes under: up to the
// first blank from its third byte on, and no more than the characters the
// index holds of three words starting at the first three characters.
constexpr size_t kDecidingBytes = 4 * (TPluginLines::indexedChars + 2);
// Starts of key lines remembered: a few megabytes at most.
constexpr size_t kRememberedStarts = size_t{1} << 16;
// While a line is made its bytes are gathered (with room for twice them)
// and turned into UTF-8, whose room grows to twice what it holds. In a file
// with a byte order mark, a line that is not well-formed UTF-8 goes through
// its code points, four bytes each, on the way.
constexpr int64_t kMakingPerByte = 5, kMakingPerByteMended = 10;

}  // namespace

TPluginReadingCost::TPluginReadingCost(std::string_view bytes, size_t values)
    : bytes_(bytes), values_(values)
{
    // A byte order mark is no part of the first line; a file without line
    // feeds has its lines ended by carriage returns.
    byteOrderMark_ = bytes_.starts_with("\xEF\xBB\xBF");
    at_ = byteOrderMark_ ? 3 : 0;
    lineStart_ = at_;
    lineEnd_ = bytes_.find('\n', at_) == std::string_view::npos ? '\r' : '\n';
}

void TPluginReadingCost::CountUpTo(size_t end)
{
    end = std::min(end, bytes_.size());
    for (; at_ < end; ++at_) {
        const char c = bytes_[at_];
        if (c == lineEnd_ || c == '\0') {
            EndLine(at_, c == '\0');
            lineStart_ = at_ + 1;
        } else if (c == '\r') {
            ++carriageReturns_;
            // One inside a line is dropped, but the reader keeps the line as
            // the file holds it as well; those right before the line's end
            // (a line feed, a zero byte, the end) belong to it. A run of
            // them is decided at its first, so each byte is looked at once.
            if ((at_ == 0 || bytes_[at_ - 1] != '\r') &&
                platform::CarriageReturnInsideLine(bytes_, at_))
                lone_ = true;
        } else if (static_cast<unsigned char>(c) >= 0x80) {
            ++highBytes_;
        }
    }
    if (at_ == bytes_.size() && lineStart_ < bytes_.size()) {
        EndLine(bytes_.size(), false);
        lineStart_ = bytes_.size();
    }
}

void TPluginReadingCost::EndLine(size_t end, bool endedByZero)
{
    const std::string_view raw = bytes_.substr(lineStart_, end - lineStart_);
    const auto length = static_cast<int64_t>(raw.size() - carriageReturns_);
    const auto utf8 = length + static_cast<int64_t>(highBytes_);
    const auto written = static_cast<int64_t>(raw.size() + highBytes_);
    ++lines_;
    endedByZero_ += endedByZero ? 1 : 0;
    // A line made a byte at a time holds room for up to twice its bytes;
    // so does the line as the file holds it, where it differs.
    if (utf8 > kInPlace) ownText_ += Block(2 * utf8 + 1);
    if (lone_) {
        ++withCarriageReturns_;
        if (written > kInPlace) ownText_ += Block(2 * written + 1);
    }
    longestMade_ = std::max(longestMade_, static_cast<int64_t>(raw.size()) * (lone_ ? 2 : 1));
    carriageReturns_ = highBytes_ = 0;
    lone_ = false;
    // The line after a key line is its value, whatever it holds; a scope
    // with a value may have a type.
    if (keyScope_ >= 0) {
        valueBytes_ += utf8 + 3;
        if (longestValues_.size() < values_) {
            longestValues_.push(length);
        } else if (values_ > 0 && length > longestValues_.top()) {
            longestValues_.pop();
            longestValues_.push(length);
        }
        if (keyScope_ > typedUpTo_) {
            typedUpTo_ = keyScope_;
            ++typedScopes_;
        }
        keyScope_ = -1;
    }
    // The reader's index stops at the first broken marker.
    if (broken_) return;
    const size_t first = raw.find_first_not_of('\r');
    const char head = first == std::string_view::npos ? '\0' : raw[first];
    if (length == 1 && head == '>') {
        broken_ = open_;
        open_ = true;
        scopes_ += broken_ ? 0 : 1;
    } else if (length == 1 && head == '<') {
        broken_ = !open_;
        open_ = false;
    } else if (head == '-') {
        keyScope_ = scopes_;
        indexEntries_ += kWordsPerKeyLine;
        if (MayBringNewWords(raw)) newWords_ += kWordsPerKeyLine;
    }
}

bool TPluginReadingCost::MayBringNewWords(std::string_view line)
{
    // The carriage returns that end a line are no part of it; one inside
    // would stand between the characters the words are made of.
    while (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    const std::string_view start = line.substr(0, std::min(line.find(' ', 2), kDecidingBytes));
    if (start.find('\r') != std::string_view::npos) return true;
    if (starts_.contains(start)) return false;
    if (starts_.size() < kRememberedStarts) starts_.insert(start);
    return true;
}

int64_t TPluginReadingCost::LongestValues() const
{
    int64_t sum = 0;
    for (auto values = longestValues_; !values.empty(); values.pop()) sum += values.top();
    return sum;
}

int64_t TPluginReadingCost::ListBytes() const
{
    // Each list has room for exactly what it holds, the list of lines one
    // more than there are; the list of lines as the file holds them grows,
    // and is there twice over while it moves to a place twice as large.
    return static_cast<int64_t>(sizeof(std::string)) * (lines_ + 1) +
           static_cast<int64_t>(sizeof(size_t)) * endedByZero_ +
           3 * static_cast<int64_t>(sizeof(std::pair<size_t, std::string>)) * withCarriageReturns_;
}

int64_t TPluginReadingCost::TextAndIndexBytes() const
{
    // The list of scopes grows as the index does.
    return ownText_ + kIndexEntry * indexEntries_ + kNewWord * newWords_ + kIndexEntry * scopes_;
}

int64_t TPluginReadingCost::ReadingBytes() const
{
    return static_cast<int64_t>(bytes_.size()) + ListBytes() + TextAndIndexBytes() +
           (byteOrderMark_ ? kMakingPerByteMended : kMakingPerByte) * longestMade_;
}
