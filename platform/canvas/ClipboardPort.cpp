#include "platform/canvas/ClipboardPort.h"

#include <QClipboard>
#include <QGuiApplication>

namespace platform::canvas {

namespace {

// The desktop's clipboard. A process without a GUI application (a tool run
// on the command line) has none, and says so instead of crashing.
class DesktopClipboard final : public ClipboardPort {
public:
    bool setContent(std::unique_ptr<QMimeData> content) override
    {
        QClipboard *clipboard = board();
        if (!clipboard)
            return false;
        clipboard->setMimeData(content.release()); // the clipboard owns it now
        return true;
    }
    const QMimeData *content() const override
    {
        QClipboard *clipboard = board();
        return clipboard ? clipboard->mimeData() : nullptr;
    }

private:
    static QClipboard *board()
    {
        return qobject_cast<QGuiApplication *>(QCoreApplication::instance()) ? QGuiApplication::clipboard()
                                                                             : nullptr;
    }
};

ClipboardPort *g_installed = nullptr;

} // namespace

ClipboardPort::~ClipboardPort() = default;

ClipboardPort &ClipboardPort::instance()
{
    static DesktopClipboard desktop;
    return g_installed ? *g_installed : desktop;
}

void ClipboardPort::setInstance(ClipboardPort *port) { g_installed = port; }

} // namespace platform::canvas
