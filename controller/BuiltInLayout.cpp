/*
 * Fetches the built-in window layout from the program's resources and applies it to a docking
 * frame, telling the user when that fails.
 */
#include "controller/BuiltInLayout.h"

#include "controller/RecentFilesTool.h"
#include "model/SystemUtils.h"
#include "platform/docking/DockFrame.h"
#include "platform/system/Guard.h"
#include "platform/system/UiServices.h"

namespace {

constexpr int kPlaceLoadDefaultLayout = 609;

} // namespace

std::optional<QByteArray> builtInLayoutBytes() { return moduleResource(kBuiltInLayout, QStringLiteral("RT_LAYOUT")); }

void loadBuiltInLayout(platform::DockFrame &dock, const ProgramController &controller)
{
    platform::guarded(kPlaceLoadDefaultLayout, [&] {
        const auto bytes = builtInLayoutBytes();
        // Stays as the reason when there are no bytes, since loadLayout, which takes the text to
        // fill in, is then not called.
        QString error = QStringLiteral("it is missing");
        if (!bytes || !dock.loadLayout(*bytes, &error)) {
            platform::ui().message(QStringLiteral("The built-in window layout cannot be loaded: %1").arg(error));
            return;
        }
        RecentFilesTool::refill(dock, controller);
    });
}
