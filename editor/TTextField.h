#pragma once

#include <memory>
#include <string>
#include <vector>

#include "editor/TPlugin.h"
#include "platform/Events.h"
#include "platform/gui/Controls.h"

class TPluginReader;

namespace orvendel {

// One row of a plugin page: a label, a text field holding the value, and for
// the three special kinds a button beside the field that puts in a new id,
// one file name or one more file name of a list. The value is always the
// field's text; a row made without its widgets (the rows of a scope not yet
// shown) holds the value itself until Build gives it the widgets.
class TTextField : public platform::Object {
public:
    static constexpr const char* seperator = ";";
    static constexpr int action_Empty = 0;
    static constexpr int action_NewId = 1;
    static constexpr int action_GetFile = 2;
    static constexpr int action_GetFiles = 3;
    // Not a value: setting it gives the row its default.
    static constexpr const char* defaultMarker = "%default Value%";

    int actionKind = action_Empty;
    std::shared_ptr<platform::gui::Label> lblField;
    std::shared_ptr<platform::gui::LineEdit> txtField;
    TPluginParameterPtr param;
    std::shared_ptr<platform::gui::Button> cmdAction;

    // n characters 0-9 and A-Z, each drawn from the process-wide random source.
    static std::string _generateRandomChar(int n);
    // A new id: groups of 8, 4, 4, 4 and 12 characters joined by "-", drawn
    // last group first, the 8 last of all.
    static std::string NewId();
    // The length of every new id.
    static constexpr size_t idLength = 8 + 4 + 4 + 4 + 12 + 4;
    static std::shared_ptr<TTextField> Create(int x, int y, int labelWidth, int width, int height,
                                              platform::gui::Gadget* parent,
                                              const TPluginParameterPtr& parameter);
    int generate(int x, int y, int labelWidth, int width, int height, platform::gui::Gadget* parent,
                 const TPluginParameterPtr& parameter);
    // A row of the parameter with its default value and no widgets yet.
    static std::shared_ptr<TTextField> CreateUnbuilt(const TPluginParameterPtr& parameter);
    // Gives a row made without widgets its widgets, showing the value it
    // holds; nothing for a row that has them.
    int Build(int x, int y, int labelWidth, int width, int height, platform::gui::Gadget* parent);
    bool IsBuilt() const { return txtField != nullptr; }
    // The kind of row the parameter makes (action_Empty: a plain value).
    static int KindFor(const TPluginParameter& parameter);
    // The value a row of the parameter takes by default: a new id, no file,
    // or the definition's default.
    static std::string DefaultFor(const TPluginParameter& parameter);
    // The key written, then its default or that it has none.
    std::string GetTooltip() const;
    int SetValue(const std::string& text);
    std::string getValue() const;
    // The value as a text that is never changed, only replaced by the next.
    const std::shared_ptr<const std::string>& SharedValue() const;
    // The scope's value of the key read, or the row's default when the scope
    // lacks the key (an empty value stays empty).
    int fromReader(const TPluginReader& reader, int scope);
    // Appends the key line "- " + key and the value line (UTF-8; the page
    // stores them as ISO 8859-1 with CR LF).
    int WriteToStream(std::vector<std::string>& stream) const;
    // Reacts to its own button; other events are not its.
    int OnEvent(const platform::Event& event);
    // Anchoring already lays the row out when its parent changes size.
    int OnResize();

    // Why a value cannot stand in a plugin file as the game reads it, or ""
    // when it can: a line that is exactly ">" or "<" would be read as a scope
    // marker, a line break or zero would split it, and characters above 255
    // have no byte of their own.
    static std::string Unstorable(const std::string& value);

private:
    // Takes the parameter and its default value.
    void Init(const TPluginParameterPtr& parameter);

    // The value while the row has no text field.
    std::shared_ptr<const std::string> value_;
};

using TTextFieldPtr = std::shared_ptr<TTextField>;

}  // namespace orvendel
