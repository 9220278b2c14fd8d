#pragma once
// The QTextDocument of idea texts. It lays out at 96 DPI whatever the screen,
// so stored sizes measure the same everywhere, and it never loads a resource
// from a file or the network: a pasted <img src="file:///..."> stays empty.
#include <QTextDocument>

namespace platform::richedit {

class RichTextDocument : public QTextDocument
{
    Q_OBJECT
public:
    explicit RichTextDocument(QObject *parent = nullptr);

    // A paint device of 96 DPI for layouts and renderings of idea text.
    static QPaintDevice *device96();
    // Lays `doc` out at 96 DPI (for documents not made by this class).
    static void pinTo96Dpi(QTextDocument &doc);
    // A resource name not used before in this process, for a picture.
    static QUrl newPictureName();

protected:
    QVariant loadResource(int type, const QUrl &name) override;
};

} // namespace platform::richedit
