#pragma once
// The system clipboard as the canvas sees it: what Copy For Export puts there
// and what paste reads. The program runs on the desktop's clipboard; tests
// install a double (tests/support) so they need no display server.
#include <QMimeData>

#include <memory>

namespace platform::canvas {

class ClipboardPort {
public:
    virtual ~ClipboardPort();
    // Replaces the clipboard's content; false when there is no clipboard.
    virtual bool setContent(std::unique_ptr<QMimeData> content) = 0;
    // The clipboard's content, owned by the port and valid until the next
    // change, or nullptr when it is empty or there is no clipboard.
    virtual const QMimeData *content() const = 0;

    // The port in force: the one installed, else the desktop's clipboard.
    static ClipboardPort &instance();
    // Installs `port` (not owned; nullptr goes back to the desktop's).
    static void setInstance(ClipboardPort *port);
};

} // namespace platform::canvas
