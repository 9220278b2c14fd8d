#include "setup/DlgMemoryToolbox.h"

#include "model/SystemUtils.h"
#include "platform/system/AppPaths.h"
#include "platform/system/Guard.h"
#include "model/MakerAddresses.h"
#include "model/Requests.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QPainter>
#include <QPushButton>
#include <QStyleOptionButton>
#include <QStylePainter>
#include <QVBoxLayout>

namespace {

const QList<DlgMemoryToolbox::PageButton> kPageButtons = {
    {1554,
     "Introduction:  If these methods seem strange to you then you will not be the first.\r\n Please understand "
     "however that they are absolutely STANDARD methodology used by the memory champions of the world!",
     "ToolsIntroduction.htm", false},
    {1530, "Journey", "ToolJourney.htm", false},
    {1559, "Story", "ToolStory.htm", false},
    {1561, "Peg systems", "ToolPeg.htm", false},
    {1557, "Acronyms", "ToolAcronyms.htm", false},
    {1531, " Memory Masterpiece", "ToolMemoryMasterpiece.htm", false},
    {1560, "Re-Use of these tools", "ToolReuse.htm", false},
    {1556, "Making up your own methods", "ToolOwnMethods.htm", false},
    {1545, "Names", "TaskNames.htm", false},
    {1533, "Treatments", "Tool.htm", false},
    {1544, "Numbers", "TaskNumbers.htm", true},
    {1552, "Dates", "TaskDates.htm", true},
    {1553, "Speech", "TaskSpeech.htm", true},
    {1532, "Diseases", "TaskDisease.htm", true},
    {1534, "Anatomy", "Task.htm", true},
    {1535, "Pharmacology", "Task.htm", true},
    {1536, "Physiology", "Task.htm", true},
    {1537, "Pathology", "Task.htm", true},
    {1644, "1", "ExerciseJourney.htm", true},
    {1645, "2", "ExerciseStory.htm", true},
    {1646, "3", "ExercisePeg.htm", true},
    {1647, "4", "ExerciseAcronym.htm", true},
};

// The groups and the buttons each holds, top to bottom, with the number of
// button columns.
struct Group
{
    const char *title;
    QList<int> ids;
    int columns;
};
const QList<Group> kGroups = {
    {"General Tools", {1530, 1559, 1561, 1557, 1531, 1560, 1556}, 1},
    {"Real Learning Tasks", {1545, 1544, 1552, 1553}, 2},
    {"Health and Animal Sciences", {1532, 1533, 1534, 1535, 1536, 1537}, 2},
    {"Commerce/Law", {1538, 1539, 1540, 1541, 1542, 1543}, 2},
    {"Exercise the mind", {1644, 1645, 1646, 1647, 1648, 1649, 1650, 1651}, 4},
};

QString shownCaption(const char *caption) { return QString::fromLatin1(caption).replace(QStringLiteral("\r\n"), QStringLiteral("\n")); }

// A push button whose caption wraps to its width, for the long ones.
class WrappingButton final : public QPushButton
{
public:
    using QPushButton::QPushButton;

    QSize sizeHint() const override
    {
        const QSize base = QPushButton::sizeHint();
        return {std::min(base.width(), 560), heightForWidth(560)};
    }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override
    {
        const QRect text = fontMetrics().boundingRect(QRect(0, 0, width - 16, 10000), Qt::TextWordWrap, this->text());
        return text.height() + 14;
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QStylePainter painter(this);
        QStyleOptionButton option;
        initStyleOption(&option);
        const QString caption = option.text;
        option.text.clear();
        painter.drawControl(QStyle::CE_PushButton, option);
        painter.drawText(rect().adjusted(8, 4, -8, -4), Qt::AlignCenter | Qt::TextWordWrap, caption);
    }
};

} // namespace

const QList<DlgMemoryToolbox::PageButton> &DlgMemoryToolbox::pageButtons() { return kPageButtons; }

DlgMemoryToolbox::DlgMemoryToolbox(RequestSender sendRequest, QWidget *parent)
    : QDialog(parent), m_sendRequest(std::move(sendRequest)),
      m_playerPath(platform::AppPaths::exe(QStringLiteral("Flickview.exe"))),
      m_pageFolder(platform::AppPaths::resourceFolder() + u"toolbox/"_qs)
{
    setWindowTitle(QStringLiteral("Memory Toolbox = Tools and techniques you should use to improve your learning"));

    const auto pageButton = [this](int id, QPushButton *button) {
        button->setObjectName(QString::number(id));
        connect(button, &QPushButton::clicked, this, [this, id] { platform::guarded(645, [&] { OpenPage(id); }); });
        return button;
    };
    const auto captionOf = [](int id) -> const PageButton * {
        for (const PageButton &b : kPageButtons)
            if (b.id == id)
                return &b;
        return nullptr;
    };

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(pageButton(1554, new WrappingButton(shownCaption(kPageButtons[0].caption), this)));

    auto *groups = new QGridLayout;
    layout->addLayout(groups);
    for (int g = 0; g < kGroups.size(); ++g) {
        const Group &group = kGroups[g];
        auto *box = new QGroupBox(QLatin1String(group.title), this);
        auto *grid = new QGridLayout(box);
        int shown = 0;
        for (int i = 0; i < group.ids.size(); ++i) {
            const int id = group.ids[i];
            QPushButton *button = nullptr;
            if (const PageButton *b = captionOf(id)) {
                button = pageButton(id, new QPushButton(shownCaption(b->caption), box));
                ++shown;
            } else {
                // The template's blank places: no command, so not shown.
                button = new QPushButton(box);
                button->setObjectName(QString::number(id));
                button->hide();
            }
            grid->addWidget(button, i / group.columns, i % group.columns);
        }
        box->setVisible(shown > 0);
        // General Tools fills the left column; the other groups stack beside it.
        if (g == 0)
            groups->addWidget(box, 0, 0, 4, 1);
        else
            groups->addWidget(box, g - 1, 1);
    }

    auto *website = new QPushButton(shownCaption("Website\r\nImprove your Memory"), this);
    website->setObjectName(QStringLiteral("1529"));
    connect(website, &QPushButton::clicked, this, [this] { platform::guarded(0, [this] { OnWebsite(); }); });
    // As in the About box: a link to a site that is not there yet is greyed,
    // with the reason.
    if (!maker::isPublished(maker::memoryPage())) {
        website->setEnabled(false);
        website->setToolTip(maker::notPublishedReason());
    }
    auto *tips = new QPushButton(QStringLiteral("Review the\n 'Study Skills Tips'"), this);
    tips->setObjectName(QStringLiteral("1555"));
    connect(tips, &QPushButton::clicked, this, [this] { platform::guarded(0, [this] { OnStudyTips(); }); });
    auto *ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setObjectName(QStringLiteral("1"));
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);

    auto *bottom = new QHBoxLayout;
    bottom->addWidget(website);
    bottom->addWidget(tips);
    bottom->addStretch();
    bottom->addWidget(ok);
    layout->addLayout(bottom);
}

bool DlgMemoryToolbox::PrepareToolboxFiles()
{
    // The task and exercise pages ship unpacked beside the others, so there
    // is nothing to prepare. A packed "PTE.ocx" copied over from a Windows
    // installation holds a Windows program; it is left alone, never run.
    return true;
}

void DlgMemoryToolbox::OpenPage(int id)
{
    for (const PageButton &b : kPageButtons) {
        if (b.id != id)
            continue;
        if (b.prepare && !PrepareToolboxFiles())
            return;
        // The parameters are split into arguments, never given to a shell;
        // a quote in the folder's name is written the way the splitting
        // reads as a literal quote.
        QString page = m_pageFolder + QLatin1String(b.page);
        page.replace(u'"', QStringLiteral("\"\"\""));
        OpenWithShell(m_playerPath, QStringLiteral(" -URL:\"%1\"").arg(page));
        return;
    }
}

void DlgMemoryToolbox::OnWebsite() { OpenWithShell(maker::memoryPage()); }

void DlgMemoryToolbox::OnStudyTips()
{
    // The dialog stays open; the tips window opens when the main window takes
    // the request.
    if (m_sendRequest)
        m_sendRequest(toRequest(requests::DoCommand{QStringLiteral("FileStudyTips")}));
}
