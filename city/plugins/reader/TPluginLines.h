#pragma once

#include <cstddef>
#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

// The lines of a plugin text file with an index by scope and key: a lookup
// looks at the key lines of its own scope that may match, not at every line
// before them, so reading a file takes time in proportion to its length.
// Every change goes through this class and keeps the index in step with the
// lines; reading gives the lines as a constant vector does.
class TPluginLines {
public:
    using const_iterator = std::vector<std::string>::const_iterator;
    using iterator = const_iterator;
    using value_type = std::string;

    TPluginLines() = default;
    TPluginLines& operator=(std::vector<std::string> lines);

    size_t size() const { return text_.size(); }
    bool empty() const { return text_.empty(); }
    const std::string& operator[](size_t i) const { return text_[i]; }
    const_iterator begin() const { return text_.begin(); }
    const_iterator end() const { return text_.end(); }
    const std::vector<std::string>& Text() const { return text_; }

    void push_back(std::string text);
    // Makes room for that many lines at once.
    void reserve(size_t lines) { text_.reserve(lines); }
    // Inserts the lines before the line at the index (at the end when past it).
    void insert(size_t at, std::initializer_list<std::string> lines);
    void clear();

    // Takes the lines of a file as they are, without a copy, with the marks
    // of those a zero byte ends (by index, in order: the file holds more of
    // each after the zero byte, read as the next line), asking keepGoing
    // (with the lines indexed so far and all of them) between pieces of the
    // indexing: false, and no lines, once it says no. Lines added one at a
    // time took twice the room of their list while both lists were there.
    bool Take(std::vector<std::string> lines, std::vector<size_t> endedByZero,
              const std::function<bool(size_t done, size_t total)>& keepGoing);

    // Whether a zero byte ends the line.
    bool EndedByZero(size_t i) const;
    // Marks the lines (by index, in order) that hold a carriage return
    // inside them in the file, dropped from the line: each with the line as
    // the file holds it.
    void SetWithCarriageReturns(std::vector<std::pair<size_t, std::string>> lines)
    {
        withCarriageReturns_ = std::move(lines);
    }
    // Whether the line holds such a carriage return in the file.
    bool HoldsCarriageReturn(size_t i) const;
    // The line as the file holds it: with its carriage returns, the zero
    // bytes that end it and the lines that follow them.
    std::string Written(size_t i) const;
    // The same without the carriage returns inside its lines, as they are
    // read: for files whose warnings name no carriage return.
    std::string WrittenWithoutCarriageReturns(size_t i) const;
    // The number of the file's line (from 1) that holds the line.
    size_t FileLine(size_t i) const;

    // The index of the first key line of the scope matching the key (see
    // TPluginReader::GetField) that has a line after it; -1 when there is
    // none or the search meets a broken marker first.
    std::ptrdiff_t FindKeyLine(const std::string& key, int scope) const;
    // The number of ">" lines, or -1 when the markers are broken.
    int CountScopes() const;

    // The index holds no more than this many characters of a word; lines
    // whose words start alike share a list, and a lookup compares the lines.
    static constexpr size_t indexedChars = 16;

    // A key lowered once as the lookups compare it, for matching many lines.
    static std::u32string LowerKey(const std::string& key);
    // The text's first characters, at most that many, lowered as the
    // lookups compare them, with a blank after them: as much of a line as
    // a lookup compares with a key. A byte that continues no character is
    // read as its Latin-1 character but counts for none.
    static std::u32string LowerStart(std::string_view text, size_t most);
    // Whether the text is a key line that matches any of the lowered keys, as
    // the lookups match (see TPluginReader::GetField).
    static bool MatchesAnyKey(const std::string& text, const std::vector<std::u32string>& keys);

    // How many key lines the lookups have compared with a key so far; the
    // lookups of a file cost in proportion to its length, not its square.
    size_t ComparedKeyLines() const { return compared_; }

    friend bool operator==(const TPluginLines& a, const TPluginLines& b)
    {
        return a.text_ == b.text_;
    }
    friend bool operator==(const TPluginLines& a, const std::vector<std::string>& b)
    {
        return a.text_ == b;
    }

private:
    // The line with the zero bytes that end it and the lines after them,
    // each with its carriage returns where asked.
    std::string Joined(size_t i, bool withCarriageReturns) const;
    // Adds the line at the index to the index; the lines before it are in.
    void IndexLine(size_t i);
    void ClearIndex();
    void Reindex();

    std::vector<std::string> text_;
    // The lines a zero byte ends, in order.
    std::vector<size_t> endedByZero_;
    // The lines that hold carriage returns in the file, in order, each as
    // the file holds it.
    std::vector<std::pair<size_t, std::string>> withCarriageReturns_;
    // The lines of ">" that open the scopes 1, 2, ... up to a broken marker.
    std::vector<size_t> opens_;
    // The first line whose marker breaks the nesting; none when no marker does.
    static constexpr size_t none = static_cast<size_t>(-1);
    size_t brokenAt_ = none;
    bool open_ = false;
    // For each lowered word that stands at character 1, 2 or 3 of a key line
    // (up to the next blank), the key lines that hold it there, in order. A
    // key can only match a line that holds the key's first word there.
    std::unordered_map<std::u32string, std::vector<size_t>> keyLines_;
    mutable size_t compared_ = 0;
};
