#pragma once

#include <string>

// The toolkit's own texts (the buttons and labels of its file dialogs and
// message boxes) in German, like every other text of the editor.
namespace platform::gui {

// The folder the system keeps the toolkit's translations in.
std::string ToolkitTranslationDir();
// Loads the toolkit's German texts from the folder, replacing those loaded
// before. Without them the dialogs speak English: false, and a warning that
// says so.
bool LoadToolkitTranslation(const std::string& folder);

}  // namespace platform::gui
