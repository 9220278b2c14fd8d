#include "player/CFlickviewApp.h"

#include "player/DlgFlickview.h"
#include "player/FlickviewOptions.h"

#include "platform/system/UiServices.h"

CFlickviewApp::CFlickviewApp(const QStringList &arguments) : m_arguments(arguments) {}

int CFlickviewApp::InitInstance()
{
    const std::optional<FlickviewOptions> options = FlickviewOptions::fromArguments(m_arguments.mid(1));
    if (!options) {
        platform::ui().messageBox(FlickviewOptions::usageText(), QStringLiteral("Flickview"));
        return kMissingUrlStatus;
    }
    DlgFlickview window(*options);
    window.OnInitDialog();
    window.exec();
    return 0;
}
