#include "platform/gui/Translation.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

#include "platform/Log.h"
#include "platform/gui/GuiInternal.h"

namespace platform::gui {
namespace {
const char* const kCatalogue = "qtbase_de";
}

std::string ToolkitTranslationDir()
{
    return FromQ(QLibraryInfo::path(QLibraryInfo::TranslationsPath));
}

bool LoadToolkitTranslation(const std::string& folder)
{
    // The application owns the translator; one loaded earlier is found by its name.
    delete QCoreApplication::instance()->findChild<QTranslator*>(kCatalogue,
                                                                 Qt::FindDirectChildrenOnly);
    auto* translator = new QTranslator(QCoreApplication::instance());
    translator->setObjectName(kCatalogue);
    // German whatever the system's language: the editor's own texts are German.
    if (!translator->load(kCatalogue, ToQ(folder)) ||
        !QCoreApplication::installTranslator(translator)) {
        delete translator;
        LogWarning(std::string("the toolkit's German texts (") + kCatalogue + ".qm) are not in " +
                   folder + ": the file dialogs and message boxes show English texts");
        return false;
    }
    return true;
}

}  // namespace platform::gui
