#pragma once
// "Details of Hyperlink Wormhole": where a hyperlink leads. A wormhole (a link
// to a place on a card) is shown read-only; a link to a file or web page lets
// the learner type, paste or browse its location. The caller sets the link and
// runs the dialog modally; OK stores the location of a non-wormhole link.
//
// A link that has no location yet (it is being defined) is offered the text of
// the system clipboard, since that is how a web address is usually brought in.
// A link that already has one shows it selected, so typing replaces it but
// looking and pressing OK changes nothing.
#include <QDialog>

class ChapterRegistry;
class Hyperlink;
class QLineEdit;
class QPushButton;
namespace platform {
class CMetaDraw;
}

class DlgDetailsHyperlink : public QDialog
{
    Q_OBJECT
public:
    // Control ids of the dialog, kept as the widgets' object names
    // ("edit1036", "button1001", ...) so tests and screenshots find them.
    enum Control {
        kLocation = 1036, kBrowseFiles = 1001, kBrowseWeb = 1031, kChapterUid = 1037, kCardUid = 1038,
        kCardName = 1042, kExitX = 1039, kExitY = 1040,
    };

    // `link` is not owned and must outlive the dialog, as must `chapters`,
    // where the target card is found; the canvas is kept for the caller only.
    DlgDetailsHyperlink(const ChapterRegistry &chapters, Hyperlink &link, platform::CMetaDraw *canvas,
                        QWidget *parent = nullptr);
    ~DlgDetailsHyperlink() override;

    // The card name shown for a link: "N/A" without a target card, the card's
    // display title when an open chapter holds it, else
    // "??? (Card Not in an open chapter)".
    static QString targetCardName(const ChapterRegistry &chapters, const Hyperlink &link);

    QLineEdit *Edit(Control id) const;

public Q_SLOTS:
    void OnBrowseFiles();
    void OnOK();

private:
    void OnInitDialog();

    const ChapterRegistry &m_chapters;
    Hyperlink &m_link;
    platform::CMetaDraw *m_canvas;
};
