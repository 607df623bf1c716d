#include "city/plugins/reader/TPluginLines.h"

#include <algorithm>
#include <string_view>

#include "platform/Text.h"

namespace {

// The index holds no more of a word than its start: a key line of
// megabytes took twelve times its size in the index, and no key's first
// word comes near this.
constexpr size_t kIndexedChars = TPluginLines::indexedChars;

// The text's first code points, at most that many, lowered as keys
// compare, with a blank appended. A lookup needs no more of a line than
// where a match could end: the whole of a line of megabytes took four
// times its size. In one pass: a first one over every key line to find
// where to stop cost a lookup a tenth more.
std::u32string LowerCodesBlank(std::string_view utf8, size_t most = std::u32string::npos)
{
    std::u32string codes;
    codes.reserve(std::min(utf8.size(), most) + 1);
    size_t count = 0;
    for (size_t at = 0; at < utf8.size();) {
        // A character counts at its first byte, so the text is cut before
        // a byte that starts one. A stray continuation byte is read as the
        // Latin-1 character of its code, as DecodeUtf8 reads it, but counts
        // for none.
        const unsigned char byte = static_cast<unsigned char>(utf8[at]);
        if ((byte & 0xC0) != 0x80 && count++ == most) break;
        // An ASCII byte is its own character: a call for each of them cost
        // a lookup nearly a tenth more.
        char32_t code = byte;
        at += byte < 0x80 ? 1 : platform::DecodeUtf8At(utf8, at, &code);
        codes.push_back(platform::Latin1Lower(code));
    }
    codes.push_back(U' ');
    return codes;
}

// The start of the word that starts at the position: up to the next blank
// (there is one at the end), at most kIndexedChars of it.
std::u32string WordAt(const std::u32string& lowerBlank, size_t at)
{
    return lowerBlank.substr(at, std::min(lowerBlank.find(U' ', at) - at, kIndexedChars));
}

bool IsKeyLine(const std::string& text)
{
    return !text.empty() && text[0] == '-';
}

// The key with its blank, both lowered, first occurs at character 1, 2 or 3
// of the lowered line and a blank: "-title", "- title" and "--title" match
// "title", "-  title" does not.
bool LoweredKeyMatches(const std::u32string& lowerLineBlank, const std::u32string& lowerKeyBlank)
{
    const size_t at = lowerLineBlank.find(lowerKeyBlank);
    return at != std::u32string::npos && at <= 2;
}

// A match ends at most two characters past the key and its blank: the
// line's blank put after that many characters cannot be part of one.
bool KeyMatches(const std::string& text, const std::u32string& lowerKeyBlank)
{
    return IsKeyLine(text) &&
           LoweredKeyMatches(LowerCodesBlank(text, lowerKeyBlank.size() + 2), lowerKeyBlank);
}

bool IndexBefore(const std::pair<size_t, std::string>& marked, size_t i)
{
    return marked.first < i;
}

}  // namespace

TPluginLines& TPluginLines::operator=(std::vector<std::string> lines)
{
    text_ = std::move(lines);
    endedByZero_.clear();
    withCarriageReturns_.clear();
    Reindex();
    return *this;
}

bool TPluginLines::Take(std::vector<std::string> lines, std::vector<size_t> endedByZero,
                        const std::function<bool(size_t, size_t)>& keepGoing)
{
    text_ = std::move(lines);
    endedByZero_ = std::move(endedByZero);
    withCarriageReturns_.clear();
    ClearIndex();
    for (size_t i = 0; i < text_.size(); ++i) {
        if (keepGoing && i % 4096 == 0 && !keepGoing(i, text_.size())) {
            clear();
            return false;
        }
        IndexLine(i);
    }
    return true;
}

void TPluginLines::push_back(std::string text)
{
    // The last line no longer goes on in the one added.
    if (!endedByZero_.empty() && endedByZero_.back() + 1 == text_.size()) endedByZero_.pop_back();
    text_.push_back(std::move(text));
    IndexLine(text_.size() - 1);
}

void TPluginLines::insert(size_t at, std::initializer_list<std::string> lines)
{
    if (at >= text_.size()) {
        for (const std::string& text : lines) push_back(text);
        return;
    }
    text_.insert(text_.begin() + static_cast<std::ptrdiff_t>(at), lines);
    // The marks move with their lines. The line before the new ones no
    // longer goes on in the line after it.
    if (at > 0) std::erase(endedByZero_, at - 1);
    for (size_t& ended : endedByZero_) {
        if (ended >= at) ended += lines.size();
    }
    for (auto& [line, written] : withCarriageReturns_) {
        if (line >= at) line += lines.size();
    }
    Reindex();
}

void TPluginLines::clear()
{
    text_.clear();
    endedByZero_.clear();
    withCarriageReturns_.clear();
    Reindex();
}

void TPluginLines::ClearIndex()
{
    opens_.clear();
    brokenAt_ = none;
    open_ = false;
    keyLines_.clear();
}

void TPluginLines::Reindex()
{
    ClearIndex();
    for (size_t i = 0; i < text_.size(); ++i) IndexLine(i);
}

void TPluginLines::IndexLine(size_t i)
{
    // Nothing past a broken marker is ever found.
    if (brokenAt_ != none) return;
    const std::string& text = text_[i];
    if (text == ">") {
        if (open_)
            brokenAt_ = i;
        else
            opens_.push_back(i);
        open_ = true;
        return;
    }
    if (text == "<") {
        if (!open_) brokenAt_ = i;
        open_ = false;
        return;
    }
    if (!IsKeyLine(text)) return;
    // A key matches where its first word stands at character 1, 2 or 3,
    // followed by a blank or the end of the line; the line goes under each
    // of those (up to three) words once.
    const std::u32string lowerBlank = LowerCodesBlank(text, kIndexedChars + 2);
    std::u32string words[3];
    for (size_t at = 0; at < 3 && at < lowerBlank.size(); ++at) {
        words[at] = WordAt(lowerBlank, at);
        if (std::find(words, words + at, words[at]) == words + at)
            keyLines_[words[at]].push_back(i);
    }
}

bool TPluginLines::EndedByZero(size_t i) const
{
    return std::binary_search(endedByZero_.begin(), endedByZero_.end(), i);
}

bool TPluginLines::HoldsCarriageReturn(size_t i) const
{
    const auto at =
        std::lower_bound(withCarriageReturns_.begin(), withCarriageReturns_.end(), i, IndexBefore);
    return at != withCarriageReturns_.end() && at->first == i;
}

std::string TPluginLines::Written(size_t i) const
{
    return Joined(i, true);
}

std::string TPluginLines::WrittenWithoutCarriageReturns(size_t i) const
{
    return Joined(i, false);
}

std::string TPluginLines::Joined(size_t i, bool withCarriageReturns) const
{
    const auto asWritten = [&](size_t line) -> const std::string& {
        if (!withCarriageReturns) return text_[line];
        const auto at = std::lower_bound(withCarriageReturns_.begin(), withCarriageReturns_.end(),
                                         line, IndexBefore);
        return at != withCarriageReturns_.end() && at->first == line ? at->second : text_[line];
    };
    std::string written = asWritten(i);
    while (EndedByZero(i)) {
        written += '\0';
        if (++i >= text_.size()) break;
        written += asWritten(i);
    }
    return written;
}

size_t TPluginLines::FileLine(size_t i) const
{
    const auto before = std::lower_bound(endedByZero_.begin(), endedByZero_.end(), i);
    return i + 1 - static_cast<size_t>(before - endedByZero_.begin());
}

std::ptrdiff_t TPluginLines::FindKeyLine(const std::string& key, int scope) const
{
    if (scope < 0) return -1;
    const size_t nth = static_cast<size_t>(scope);
    if (nth > opens_.size()) return -1;
    // The scope runs from its ">" to the next ">", lines after its "<"
    // included; the head ends at the first ">".
    const size_t from = nth == 0 ? 0 : opens_[nth - 1] + 1;
    const size_t to = std::min(nth < opens_.size() ? opens_[nth] : text_.size(), brokenAt_);
    const std::u32string lowerKeyBlank = LowerCodesBlank(key);
    const auto found = keyLines_.find(WordAt(lowerKeyBlank, 0));
    if (found == keyLines_.end()) return -1;
    const std::vector<size_t>& lines = found->second;
    for (auto at = std::lower_bound(lines.begin(), lines.end(), from);
         at != lines.end() && *at < to; ++at) {
        ++compared_;
        if (*at + 1 < text_.size() && KeyMatches(text_[*at], lowerKeyBlank))
            return static_cast<std::ptrdiff_t>(*at);
    }
    return -1;
}

int TPluginLines::CountScopes() const
{
    return brokenAt_ != none ? -1 : static_cast<int>(opens_.size());
}

std::u32string TPluginLines::LowerKey(const std::string& key)
{
    return LowerCodesBlank(key);
}

std::u32string TPluginLines::LowerStart(std::string_view text, size_t most)
{
    return LowerCodesBlank(text, most);
}

bool TPluginLines::MatchesAnyKey(const std::string& text, const std::vector<std::u32string>& keys)
{
    if (!IsKeyLine(text)) return false;
    size_t longest = 0;
    for (const std::u32string& key : keys) longest = std::max(longest, key.size());
    const std::u32string lowerBlank = LowerCodesBlank(text, longest + 2);
    return std::any_of(keys.begin(), keys.end(), [&](const std::u32string& key) {
        return LoweredKeyMatches(lowerBlank, key);
    });
}
