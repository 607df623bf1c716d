#include "editor/PageEdits.h"

#include <algorithm>

#include "editor/TPluginTab.h"
#include "editor/TPluginTabText.h"
#include "editor/TPluginType.h"
#include "editor/TTextField.h"
#include "platform/Conv.h"
#include "platform/Text.h"

namespace orvendel {

using detail::HoldsBreak;
using detail::HoldsWide;

std::shared_ptr<const PageLayout> PageLayout::Of(const TPluginPtr& definition)
{
    auto layout = std::make_shared<PageLayout>();
    layout->definition_ = definition;
    for (const TPluginParameterPtr& parameter : definition->parameters)
        layout->headKeyLines.push_back("- " + parameter->saveName);
    for (const TPluginGroupPtr& group : definition->groups) {
        Type& type = layout->types.emplace_back();
        type.name = group->groupName;
        for (const TPluginParameterPtr& parameter : group->parameters) {
            if (type.nameRow < 0 && parameter->loadName == TPluginType::nameFileString)
                type.nameRow = static_cast<int>(type.keyLines.size());
            type.keyLines.push_back("- " + parameter->saveName);
            const int kind = TTextField::KindFor(*parameter);
            type.defaults.push_back(kind == TTextField::action_NewId   ? nullptr
                                    : kind == TTextField::action_Empty ? &parameter->defaultValue
                                                                       : &layout->noValue_);
        }
    }
    return layout;
}

void ScopeEdits::AddValue(std::string& data, size_t row, std::string_view value)
{
    for (; row >= 0x80; row >>= 7) data += static_cast<char>(0x80 | (row & 0x7F));
    data += static_cast<char>(row);
    data += value;
    data += '\n';
}

namespace {

// Each line of the scope, in order (see PageLines::EachLine).
void EachScopeLine(const PageLayout& layout, const ScopeEdits& scope,
                   const std::function<void(std::string_view)>& line, bool givenOnly)
{
    const PageLayout::Type& type = layout.types[scope.type];
    line(">");
    line("- plugintyp");
    line(type.name);
    if (!scope.isData) {
        for (size_t row = 0; row < scope.rows.size(); ++row) {
            line(type.keyLines[row]);
            line(*scope.rows[row]);
        }
    } else {
        // The rows stand in the order of the type's parameters, and a row
        // the file gave no value takes its default.
        size_t next = 0;
        auto defaultsUpTo = [&](size_t row) {
            if (givenOnly) return;
            for (; next < row; ++next) {
                line(type.keyLines[next]);
                line(*type.defaults[next]);
            }
        };
        scope.EachValue([&](size_t row, std::string_view value) {
            defaultsUpTo(row);
            line(type.keyLines[row]);
            line(value);
            next = row + 1;
        });
        defaultsUpTo(type.keyLines.size());
    }
    line("<");
}

// Appends the lines EachScopeLine gives with givenOnly for a scope that is
// data, each as a plugin file holds it (AppendFileLine).
void AppendGivenLines(const PageLayout& layout, const ScopeEdits& scope, std::string& bytes,
                      bool utf8)
{
    const PageLayout::Type& type = layout.types[scope.type];
    bytes += ">\r\n- plugintyp\r\n";
    TPluginTab::AppendFileLine(bytes, type.name, utf8);
    scope.EachValue([&](size_t row, std::string_view value) {
        TPluginTab::AppendFileLine(bytes, type.keyLines[row], utf8);
        TPluginTab::AppendFileLine(bytes, value, utf8);
    });
    bytes += "<\r\n";
}

bool SameValue(const std::shared_ptr<const std::string>& a,
               const std::shared_ptr<const std::string>& b)
{
    return a == b || *a == *b;
}

bool SameScope(const PageLayout& layout, const ScopeEdits& a, const ScopeEdits& b)
{
    if (&a == &b) return true;
    if (a.serial != b.serial) return false;
    if (a.isData && b.isData) return a.type == b.type && a.data == b.data;
    if (!a.isData && !b.isData && a.type == b.type && a.rows.size() == b.rows.size())
        return std::equal(a.rows.begin(), a.rows.end(), b.rows.begin(), SameValue);
    // A scope that was data and holds rows now, or another type: its lines.
    std::vector<std::string> one, two;
    EachScopeLine(
        layout, a, [&one](std::string_view line) { one.emplace_back(line); }, false);
    EachScopeLine(
        layout, b, [&two](std::string_view line) { two.emplace_back(line); }, false);
    return one == two;
}

// The lines of a page as its rescue writes them, one after another: a value
// that would not read back as it is (see PageEdits::Rescue) mended, and
// each value so mended named in mended, when given.
class Mender {
public:
    explicit Mender(std::vector<std::string>* mended) : mended_(mended) {}

    // The line as the rescue writes it; it stands until the next.
    std::string_view operator()(std::string_view text)
    {
        // The lines are those a save writes: a key line "- " + key before
        // each value, and the scopes' markers, which stand where a key line
        // would. The key lines stand while the lines are walked.
        if (!isValue_) {
            if (text == ">") ++scope_;
            isValue_ = text != ">" && text != "<";
            if (isValue_) key_ = text;
            return text;
        }
        isValue_ = false;
        const bool breaks = HoldsBreak(text);
        if (!breaks && text != ">" && text != "<") return text;
        value_.clear();
        for (size_t k = 0; k < text.size(); ++k) {
            // CR LF is one line break.
            if (text[k] == '\r' && k + 1 < text.size() && text[k + 1] == '\n') continue;
            value_ += text[k] == '\r' || text[k] == '\n' || text[k] == '\0' ? ' ' : text[k];
        }
        const bool marker = value_ == ">" || value_ == "<";
        if (mended_) {
            const std::string of = platform::Join(
                {"\"", key_.substr(2), "\" in ",
                 scope_ == 0 ? std::string("the head") : "scope " + platform::IntToText(scope_)});
            if (breaks) mended_->push_back("the line breaks in the value of " + of + " are blanks");
            if (marker)
                mended_->push_back("the value \"" + value_ + "\" of " + of + " is \"" + value_ +
                                   " \"");
        }
        if (marker) value_ += ' ';
        return value_;
    }
    // A scope whose lines are not walked.
    void Pass() { ++scope_; }

private:
    std::vector<std::string>* mended_;
    int scope_ = 0;
    std::string_view key_;
    bool isValue_ = false;
    std::string value_;
};

// The head's lines, each key line before its value.
template <class Each>
void EachHeadLine(const PageLines& lines, Each&& each)
{
    for (size_t k = 0; k < lines.head.size(); ++k) {
        each(std::string_view(lines.layout->headKeyLines[k]));
        each(std::string_view(*lines.head[k]));
    }
}

}  // namespace

void PageLines::EachLine(const std::function<void(std::string_view)>& line, bool givenOnly) const
{
    EachHeadLine(*this, line);
    for (const std::shared_ptr<const ScopeEdits>& scope : scopes)
        EachScopeLine(*layout, *scope, line, givenOnly);
}

bool PageLines::SameLines(const PageLines& other) const
{
    if (head.size() != other.head.size() || scopes.size() != other.scopes.size()) return false;
    if (!std::equal(head.begin(), head.end(), other.head.begin(), SameValue)) return false;
    for (size_t k = 0; k < scopes.size(); ++k)
        if (!SameScope(*layout, *scopes[k], *other.scopes[k])) return false;
    return true;
}

PageEdits::Rescue PageEdits::MakeRescue(const std::shared_ptr<const PageEdits>& edits)
{
    // A page near the bound holds millions of lines, and its rescue has
    // part of a second: the lines of the scopes that are still data are
    // written straight from their data, without a look at each. Those need
    // neither mending nor UTF-8 unless a value read does (it was named at
    // opening).
    const PageLines& lines = edits->lines;
    const bool plainData = edits->plainData;
    // Whether a line holds a character ISO 8859-1 lacks decides how all are
    // written: they are looked at once before.
    Rescue rescue;
    {
        Mender mend(&rescue.mended);
        auto look = [&](std::string_view text) {
            rescue.utf8 = HoldsWide(mend(text)) || rescue.utf8;
        };
        EachHeadLine(lines, look);
        for (const std::shared_ptr<const ScopeEdits>& scope : lines.scopes) {
            if (plainData && scope->isData)
                mend.Pass();
            else
                EachScopeLine(*lines.layout, *scope, look, true);
        }
    }
    // The bytes themselves are made as they are written, a piece at a time:
    // a copy of all of a page near the bound would take as long again (each
    // first touch of a page of memory costs more than the copying).
    rescue.bytes = [edits, plainData,
                    utf8 = rescue.utf8](const std::function<void(std::string_view)>& piece) {
        constexpr size_t kPiece = size_t{1} << 20;
        const PageLines& all = edits->lines;
        std::string bytes = utf8 ? "\xEF\xBB\xBF" : "";
        Mender mend(nullptr);
        auto add = [&](std::string_view text) {
            const std::string_view line = mend(text);
            // A value of megabytes goes to the file as the page holds it,
            // where it needs no other form: a copy would touch as much new
            // memory, which costs more than its write.
            if (line.size() >= kPiece && (utf8 || std::all_of(line.begin(), line.end(), [](char c) {
                                              return static_cast<unsigned char>(c) < 0x80;
                                          }))) {
                piece(bytes);
                bytes.clear();
                piece(line);
                bytes += "\r\n";
                return;
            }
            TPluginTab::AppendFileLine(bytes, line, utf8);
        };
        EachHeadLine(all, add);
        for (const std::shared_ptr<const ScopeEdits>& scope : all.scopes) {
            if (plainData && scope->isData) {
                AppendGivenLines(*all.layout, *scope, bytes, utf8);
                mend.Pass();
            } else {
                EachScopeLine(*all.layout, *scope, add, true);
            }
            if (bytes.size() < kPiece) continue;
            piece(bytes);
            bytes.clear();
        }
        piece(bytes);
    };
    return rescue;
}

}  // namespace orvendel
