/*
 * Builds a fixed-size About box in its constructor, with hand-placed widgets, and wires its
 * buttons to the two handlers below. The links and the support button are greyed out when the
 * address behind them is not published. Opening the support page and starting the information
 * program both go through the platform's Shell, and neither reports a failure to the user. The box
 * fades in the first time it is shown.
 */
#include "setup/DlgAbout.h"

#include "platform/system/Guard.h"
#include "platform/system/Shell.h"
#include "platform/system/WindowAnimation.h"
#include "setup/CLinkStatic.h"
#include "model/MakerAddresses.h"
#include "setup/ProgramEmblem.h"

#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QStandardPaths>

namespace {

const char *const kVersion = "3.0.0.7";

// Programs that show what the computer is made of and runs, in the order
// they are tried.
const char *const kSystemInfoPrograms[] = {"hardinfo2", "hardinfo", "kinfocenter"};

// Repaints the emblem from scratch on each paint event, scaled to the widget's current rectangle,
// so it keeps no picture of its own.
class EmblemView final : public QWidget
{
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        emblem::Draw(painter, QRectF(rect()));
    }
};

} // namespace

DlgAbout::DlgAbout(QWidget *parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("About Tarnwickworks Quillarbor"));
    setWindowIcon(emblem::Icon());
    setFixedSize(440, 236);

    auto *picture = new EmblemView(this);
    picture->setObjectName(QStringLiteral("425"));
    picture->setGeometry(16, 16, 64, 64);

    auto *version = new QLabel(versionLine(), this);
    version->setObjectName(QStringLiteral("1635"));
    version->setGeometry(100, 16, 324, 22);
    // The label's own font is copied and changed, so the family and size stay those of the dialog
    // and only the weight differs.
    QFont bold = version->font();
    bold.setBold(true);
    version->setFont(bold);

    auto *notice = new QLabel(this);
    notice->setObjectName(QStringLiteral("1643"));
    notice->setGeometry(100, 44, 324, 84);
    notice->setWordWrap(true);
    notice->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    notice->setText(QStringLiteral(
        "This program is protected by copyright law and international treaties. Reproducing or "
        "distributing it, or any part of it, without permission is against the law and may be "
        "prosecuted."));

    m_licence = new CLinkStatic(QStringLiteral("View the end user agreement"), this);
    m_licence->setObjectName(QStringLiteral("1637"));
    m_licence->move(100, 128);
    m_contact = new CLinkStatic(QStringLiteral("Contact us"), this);
    m_contact->setObjectName(QStringLiteral("1652"));
    m_contact->move(100, 152);
    // Each link gets its address here, while the support button has none of its own: OnTechSupport
    // looks the address up when it is clicked.
    m_licence->Attach();
    m_licence->SetUrl(maker::licencePage());
    m_licence->SetUnderline(1);
    m_contact->Attach();
    m_contact->SetUrl(maker::contactAddress());
    m_contact->SetUnderline(1);

    auto *systemInfo = new QPushButton(QStringLiteral("&System Info..."), this);
    systemInfo->setObjectName(QStringLiteral("1641"));
    systemInfo->setGeometry(16, 194, 128, 28);
    auto *support = new QPushButton(QStringLiteral("&Tech Support"), this);
    support->setObjectName(QStringLiteral("3"));
    support->setGeometry(152, 194, 128, 28);
    auto *ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setObjectName(QStringLiteral("1"));
    ok->setGeometry(340, 194, 84, 28);
    ok->setDefault(true);

    // A link to a site that is not there yet is shown greyed, with the reason.
    for (QWidget *link : std::initializer_list<QWidget *>{m_licence, m_contact, support}) {
        // The three widgets share one loop, so the address is chosen by comparing pointers;
        // whatever is neither of the two links is the support button. A widget added to the list
        // needs its own branch here, or it would be judged by the support page's address.
        const QString address = link == m_licence   ? maker::licencePage()
                                : link == m_contact ? maker::contactAddress()
                                                    : maker::supportPage();
        if (!maker::isPublished(address)) {
            link->setEnabled(false);
            link->setToolTip(maker::notPublishedReason());
        }
    }

    // Connected without platform::guarded, unlike the support button, because OnSystemInfo catches
    // every exception itself.
    connect(systemInfo, &QPushButton::clicked, this, &DlgAbout::OnSystemInfo);
    connect(support, &QPushButton::clicked, this, [this] { platform::guarded(0, [this] { OnTechSupport(); }); });
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
}

QString DlgAbout::versionLine() { return QStringLiteral("Tarnwickworks Quillarbor %1").arg(QLatin1String(kVersion)); }

void DlgAbout::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // std::exchange returns the old flag and sets it in one step: the first show reads false and
    // animates, while later ones read true and appear at once. The base class handles the event
    // first.
    if (!std::exchange(m_faded, true))
        platform::AnimateShowHide(1, this, 200);
}

void DlgAbout::OnTechSupport()
{
    // A failure is not reported: the page is a courtesy.
    platform::Shell::instance().openUrl(QUrl(maker::supportPage()));
}

// The first name found wins, so with both hardinfo and kinfocenter installed the path is
// hardinfo's. When none is found `path` is left as the caller had it.
bool DlgAbout::GetMsInfoPath(QString &path)
{
    for (const char *name : kSystemInfoPrograms) {
        const QString found = QStandardPaths::findExecutable(QLatin1String(name));
        if (!found.isEmpty()) {
            path = found;
            return true;
        }
    }
    return false;
}

void DlgAbout::OnSystemInfo()
{
    // The catch-all keeps exceptions from leaving a slot, where Qt's event loop is not meant to
    // receive them.
    try {
        QString path;
        if (GetMsInfoPath(path))
            platform::Shell::instance().startDetached(path, {});
    } catch (...) {
        // Nothing to tell: without the program the button does nothing.
    }
}
