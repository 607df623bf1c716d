/*
 * Ties one plugin parameter to a row of label, line edit and, for three special defaults, an
 * action button. The parameter's default picks the row's kind from kKinds; any other default makes
 * a plain row. Until Build the value lives in value_; Build moves it into the line edit, and from
 * then on getValue and SetValue use the widget. SetValue turns defaultMarker into the kind's
 * default, which is how Init, a key missing when reading, and the id button all get one.
 */
#include "editor/TTextField.h"

#include <algorithm>
#include <utility>

#include "city/plugins/reader/TPluginReader.h"
#include "platform/Random.h"
#include "platform/Text.h"
#include "platform/gui/Dialogs.h"

namespace orvendel {
namespace {

// One special default: the row kind it selects, and the button's text and tooltip.
struct Kind {
    const char* defaultValue;
    int kind;
    const char* buttonText;
    const char* buttonTip;
};

const Kind kKinds[] = {
    {"%generate id%", TTextField::action_NewId, "id",
     "Generiert eine neue Zufalls-ID\r\n(Sollte bei bestehenden Plugins vermieden werden!)"},
    {"%get file%", TTextField::action_GetFile, "..", "Setzt einen Pfad mit Dateiabfrage"},
    {"%get files%", TTextField::action_GetFiles, "...",
     "Fügt einen Pfad mit Dateiabfrage hinzu\r\n(Für multiple Dateiangaben)"},
};

// Matches the whole default exactly; any other default, the empty one too, gives null and a plain
// row.
const Kind* KindOf(const std::string& defaultValue)
{
    for (const Kind& k : kKinds)
        if (defaultValue == k.defaultValue) return &k;
    return nullptr;
}

// The file name of a chosen path: only the name is stored, since the game
// reads a plugin's files from the plugin file's own folder.
std::string ChosenFileName()
{
    std::string path = platform::gui::RequestFile("", "", false);
    // Backslashes become slashes so both kinds of path split at their last separator: "C:\a\b.png"
    // gives "b.png". A path without one is returned whole, an empty one stays empty.
    std::replace(path.begin(), path.end(), '\\', '/');
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

std::string TTextField::_generateRandomChar(int n)
{
    std::string text;
    for (int i = 0; i < n; ++i) {
        const int r = platform::Rand(0, 35);
        // 0 to 9 give the digits; 10 to 35 add 55, so 10 gives 'A' (65) and 35 gives 'Z' (90).
        text += static_cast<char>(r < 10 ? '0' + r : r + 55);
    }
    return text;
}

std::string TTextField::NewId()
{
    const std::string g5 = _generateRandomChar(12);
    const std::string g4 = _generateRandomChar(4);
    const std::string g3 = _generateRandomChar(4);
    const std::string g2 = _generateRandomChar(4);
    const std::string g1 = _generateRandomChar(8);
    return g1 + "-" + g2 + "-" + g3 + "-" + g4 + "-" + g5;
}

std::shared_ptr<TTextField> TTextField::Create(int x, int y, int labelWidth, int width, int height,
                                               platform::gui::Gadget* parent,
                                               const TPluginParameterPtr& parameter)
{
    auto field = std::make_shared<TTextField>();
    field->generate(x, y, labelWidth, width, height, parent, parameter);
    return field;
}

int TTextField::generate(int x, int y, int labelWidth, int width, int height,
                         platform::gui::Gadget* parent, const TPluginParameterPtr& parameter)
{
    Init(parameter);
    return Build(x, y, labelWidth, width, height, parent);
}

std::shared_ptr<TTextField> TTextField::CreateUnbuilt(const TPluginParameterPtr& parameter)
{
    auto field = std::make_shared<TTextField>();
    field->Init(parameter);
    return field;
}

void TTextField::Init(const TPluginParameterPtr& parameter)
{
    param = parameter;
    const Kind* kind = KindOf(param->defaultValue);
    actionKind = kind ? kind->kind : action_Empty;
    // Runs after param is set, since the default is computed from it.
    SetValue(defaultMarker);
}

int TTextField::Build(int x, int y, int labelWidth, int width, int height,
                      platform::gui::Gadget* parent)
{
    using namespace platform::gui;
    // A second Build makes no second set of widgets.
    if (IsBuilt()) return 0;
    const Kind* kind = KindOf(param->defaultValue);
    lblField = Label::Create(parent, x, y, labelWidth, height, param->edtName);
    lblField->SetAnchors(ANCHOR_LEFT | ANCHOR_TOP);
    // With a button the field gives up one height so the square button fits at its right end:
    // width 300 and height 20 put the button at x + 280.
    txtField = LineEdit::Create(parent, x + labelWidth, y, width - labelWidth - (kind ? height : 0),
                                height);
    txtField->SetAnchors(ANCHOR_LEFT | ANCHOR_RIGHT | ANCHOR_TOP);
    txtField->SetTooltip(GetTooltip());
    if (kind) {
        cmdAction = Button::Create(parent, x + width - height, y, height, height, kind->buttonText);
        cmdAction->SetTooltip(kind->buttonTip);
        cmdAction->SetAnchors(ANCHOR_RIGHT | ANCHOR_TOP);
    }
    // value_ is always set here, since Init's SetValue stored the value there; it is dropped so
    // only the field holds the value.
    txtField->SetText(*value_);
    value_.reset();
    return 0;
}

std::string TTextField::GetTooltip() const
{
    if (param->defaultValue.empty()) return param->saveName + ", kein Standardwert";
    return param->saveName + ", Standardwert: " + param->defaultValue;
}

int TTextField::KindFor(const TPluginParameter& parameter)
{
    const Kind* kind = KindOf(parameter.defaultValue);
    return kind ? kind->kind : action_Empty;
}

std::string TTextField::DefaultFor(const TPluginParameter& parameter)
{
    // Both file kinds start with no file.
    switch (KindFor(parameter)) {
        case action_Empty:
            return parameter.defaultValue;
        case action_NewId:
            return NewId();
        default:
            return "";
    }
}

int TTextField::SetValue(const std::string& text)
{
    // The marker itself is never stored. An id row gets a fresh id from every SetValue with it.
    std::string value = text == defaultMarker ? DefaultFor(*param) : text;
    if (txtField)
        txtField->SetText(value);
    else
        value_ = std::make_shared<const std::string>(std::move(value));
    return 0;
}

std::string TTextField::getValue() const
{
    // Before Build the stored value, after it the field's text.
    return txtField ? txtField->Text() : *value_;
}

const std::shared_ptr<const std::string>& TTextField::SharedValue() const
{
    return txtField ? txtField->SharedText() : value_;
}

int TTextField::fromReader(const TPluginReader& reader, int scope)
{
    // The marker is the reader's fallback, so a missing key yields the row's default.
    return SetValue(reader.GetField(param->loadName, scope, defaultMarker));
}

int TTextField::WriteToStream(std::vector<std::string>& stream) const
{
    // The key written is the save name, which may differ from the name read.
    stream.push_back("- " + param->saveName);
    stream.push_back(getValue());
    return 0;
}

int TTextField::OnEvent(const platform::Event& event)
{
    // Only an action of this row's own button is handled.
    if (!cmdAction || event.id != platform::EVENT_GUI_ACTION || event.source != cmdAction.get())
        return 0;
    switch (actionKind) {
        case action_NewId:
            SetValue(defaultMarker);
            break;
        case action_GetFile: {
            const std::string name = ChosenFileName();
            // An empty name leaves the value as it was.
            if (!name.empty()) SetValue(name);
            break;
        }
        case action_GetFiles: {
            const std::string name = ChosenFileName();
            if (name.empty()) break;
            // Traced: "" becomes ";b.png", then "b.png"; "a.png;" becomes "a.png;;b.png", then
            // "a.png;b.png".
            std::string value = getValue() + seperator + name;
            const std::string doubled = std::string(seperator) + seperator;
            // Each pass drops one separator of a doubled pair, so ";;;" becomes ";".
            for (size_t at; (at = value.find(doubled)) != std::string::npos;) value.erase(at, 1);
            if (value.rfind(seperator, 0) == 0) value.erase(0, 1);
            SetValue(value);
            break;
        }
        default:
            break;
    }
    return 0;
}

int TTextField::OnResize()
{
    return 0;
}

std::string TTextField::Unstorable(const std::string& value)
{
    // Only a whole value of ">" or "<" is refused; "<x" passes this check.
    if (value == ">" || value == "<")
        return "ist \"" + value + "\", den das Spiel als Bereichsgrenze liest";
    // The first character that cannot be stored decides the reason, so a value with several such
    // characters names just one.
    for (char32_t c : platform::DecodeUtf8(value)) {
        if (c == U'\n' || c == U'\r') return "enthält einen Zeilenumbruch";
        if (c == 0) return "enthält ein Nullzeichen";
        if (c > 255)
            return "enthält das Zeichen \"" + platform::CodePointToUtf8(c) +
                   "\", das eine Plugindatei nicht speichern kann";
    }
    return "";
}

}  // namespace orvendel
