#pragma once

#include <memory>
#include <string>

#include "platform/gui/Gadget.h"

// The simple gadgets: panels, labels, fields, buttons, combo boxes, the
// vertical scroll bar and the HTML view. Each is made at a place inside its
// parent's client area and shown.
namespace platform::gui {

enum class PanelStyle {
    Plain,   // no border
    Sunken,  // a sunken border; the client area lies inside it
    Titled,  // a group box; the text is its title, the client area lies below it
};

class Panel : public Gadget {
public:
    static std::shared_ptr<Panel> Create(Gadget* parent, int x, int y, int width, int height,
                                         PanelStyle style, const std::string& text = "");
    // Made hidden: what is built into it is shown with it, in one go, when it
    // is shown. Each gadget made into a window already seen costs the toolkit
    // a question to the display (where the pointer is, while it is over the
    // window): a form of many fields is built so.
    static std::shared_ptr<Panel> CreateHidden(Gadget* parent, int x, int y, int width, int height,
                                               PanelStyle style, const std::string& text = "");

private:
    static std::shared_ptr<Panel> Make(Gadget* parent, int x, int y, int width, int height,
                                       PanelStyle style, const std::string& text, bool shown);
    void PlaceClient() override;
};

class Label : public Gadget {
public:
    static std::shared_ptr<Label> Create(Gadget* parent, int x, int y, int width, int height,
                                         const std::string& text);
};

// A single-line text field. Every edit of the user gives EVENT_GUI_ACTION.
// Its text is kept as the program's data too, as each change of it comes
// (see ChangingProgramData): Text() never asks the toolkit. Each text it
// holds is never changed, only replaced: what was made of it for an end
// (see EndOnTerminate) shares it.
class LineEdit : public Gadget {
public:
    static std::shared_ptr<LineEdit> Create(Gadget* parent, int x, int y, int width, int height,
                                            const std::string& text = "");
    void SetText(const std::string& text) override;
    std::string Text() const override { return *text_; }
    const std::shared_ptr<const std::string>& SharedText() const { return text_; }

protected:
    void WidgetGone() override;

private:
    std::shared_ptr<const std::string> text_ = NoText();

    static const std::shared_ptr<const std::string>& NoText();
};

// A push button; a click gives EVENT_GUI_ACTION.
class Button : public Gadget {
public:
    static std::shared_ptr<Button> Create(Gadget* parent, int x, int y, int width, int height,
                                          const std::string& text);
};

// A drop-down list whose items carry an object (not owned). The user's
// choice, by a click or by the keyboard once it has the focus, gives
// EVENT_GUI_ACTION with the item's index; a wheel turn over it changes
// nothing and goes on to what holds it.
class ComboBox : public Gadget {
public:
    static std::shared_ptr<ComboBox> Create(Gadget* parent, int x, int y, int width, int height);
    void AddItem(const std::string& text, Object* object);
    int Count() const;
    void Select(int index);
    int Selected() const;
    std::string ItemText(int index) const;
    Object* ItemObject(int index) const;
};

// A vertical scroll bar over a range: "visible" of "total" units are seen at
// once, so the value runs from 0 to total - visible. Every move by the user
// gives EVENT_GUI_ACTION with the new value.
class ScrollBar : public Gadget {
public:
    static std::shared_ptr<ScrollBar> Create(Gadget* parent, int x, int y, int width, int height);
    // The value is kept inside the new range.
    void SetRange(int visible, int total);
    int Visible() const { return visible_; }
    int Total() const { return total_; }
    int Value() const;
    void SetValue(int value);
    // Wheel turns over the area, or over a gadget inside it that leaves the
    // wheel alone, move this bar as they would over the bar itself, while
    // the bar is shown; several bars may share an area, one shown at a time.
    void ScrollsWith(Gadget& area);

private:
    int visible_ = 0;
    int total_ = 0;
};

// Shows HTML pages; links to local pages open in the view.
class HtmlView : public Gadget {
public:
    static std::shared_ptr<HtmlView> Create(Gadget* parent, int x, int y, int width, int height);
    // A URL as FileUrl gives it for local files.
    void Open(const std::string& url);
    std::string Url() const;
    // The shown document as plain text (what a reader sees).
    std::string DocumentText() const;
};

}  // namespace platform::gui
