#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/gui/Gadget.h"

class QAction;
template <typename T>
class QPointer;
class QPixmap;
class QWidget;

namespace platform::gui {

// One row of square icons; the image's height is the icon size.
class IconStrip : public Object {
public:
    // None when the image cannot be read or holds no whole icon.
    static std::shared_ptr<IconStrip> Load(const std::string& path);
    ~IconStrip() override;
    int Count() const;
    int Size() const { return size_; }
    // The icon, or none for an index outside the strip.
    const QPixmap* Icon(int index) const;

private:
    IconStrip() = default;
    int size_ = 0;
    std::vector<std::unique_ptr<QPixmap>> icons_;
};

using IconStripPtr = std::shared_ptr<IconStrip>;

class Toolbar;

// A top-level window: hidden until shown, centred on the screen when made,
// resizable down to its minimum size, accepting dropped local files. Its
// client area is everything below its toolbar.
// Events: EVENT_GUI_CLOSE for the close button (the window stays until the
// program frees it), EVENT_GUI_SIZE after a size change the program did not
// make itself (anchored gadgets have followed by then), EVENT_GUI_DROP per
// dropped file.
class Window : public Gadget {
public:
    static std::shared_ptr<Window> Create(const std::string& title, int width, int height,
                                          int minWidth, int minHeight);
    ~Window() override;

private:
    friend class Toolbar;
    friend class WindowWidget;
    void PlaceClient() override;
    void Resized(int width, int height);
    void Dropped(const std::string& path);
    void CloseRequested();

    std::unique_ptr<QPointer<QWidget>> toolbar_;
    int toolbarHeight_ = 0;
};

using WindowPtr = std::shared_ptr<Window>;

// The window's toolbar, across its top; one button per AddButton showing
// an icon of the strip, or the first line of its tooltip when there is no
// strip or no such icon. A click gives EVENT_GUI_ACTION with the button's index.
class Toolbar : public Gadget {
public:
    static std::shared_ptr<Toolbar> Create(Window& window, const IconStripPtr& icons, int width,
                                           int height);
    // The new button's index.
    int AddButton(int icon, const std::string& tooltip);
    int ButtonCount() const { return static_cast<int>(buttons_.size()); }
    void EnableButton(int index, bool enabled);
    bool IsButtonEnabled(int index) const;
    std::string ButtonText(int index) const;
    // The button's widget, for tests that press it.
    QWidget* buttonWidget(int index) const;

private:
    IconStripPtr icons_;
    std::vector<QAction*> buttons_;
};

using ToolbarPtr = std::shared_ptr<Toolbar>;

}  // namespace platform::gui
