#include "tools/DlgSearch.h"

#include "controller/ChapterRegistry.h"
#include "controller/MessageNotifier.h"
#include "model/CardObject.h"
#include "model/RtfToPlainText.h"
#include "model/WordSearch.h"
#include "platform/system/DialogFrame.h"
#include "platform/system/Guard.h"
#include "platform/system/Shell.h"
#include "tools/DlgResultsAndOperations.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

namespace {

constexpr int kPlaceSearch = 134;
constexpr int kResultsOverlap = 10; // Results stands this far over the box's bottom edge
constexpr int kNilMs = 1000;
constexpr int kTopOffset = 110; // below the main window's tool bars

} // namespace

const QString DlgSearch::kTitle =
    QStringLiteral("QUILLARBOR SEARCH --- USE THIS BOX TO SEARCH THROUGH THE CHAPTERS YOU HAVE 'OPENED'");
const QString DlgSearch::kPlaceholder = QStringLiteral("Please Enter Search Terms");
const QString DlgSearch::kNilNotice = QStringLiteral("Nil");

DlgSearch::DlgSearch(const ProgramJobs &jobs, ResultsWindow results, QWidget *parent)
    : QDialog(parent, Qt::Window), m_jobs(jobs), m_results(std::move(results)),
      m_terms(new QComboBox(this)), m_text(new QPlainTextEdit(this)),
      m_exact(new QCheckBox(QStringLiteral("Exact word search"), this)),
      m_search(new QPushButton(QStringLiteral("SEARCH"), this)), m_outcome(new QLabel(this))
{
    setObjectName(QStringLiteral("Search"));
    setWindowTitle(kTitle);
    m_terms->setObjectName(QStringLiteral("combo%1").arg(kTerms));
    m_text->setObjectName(QStringLiteral("edit%1").arg(kText));
    m_exact->setObjectName(QStringLiteral("check%1").arg(kExactWord));
    m_search->setObjectName(QStringLiteral("button%1").arg(kSearch));
    m_terms->setEditable(true);
    // The history keeps itself sorted; Enter in the terms is the default
    // button's, not an insert of the combo's own.
    m_terms->setInsertPolicy(QComboBox::NoInsert);
    // No completion from the history: what is typed is what is searched for,
    // never a longer entry the combo filled in behind the caret. The
    // history is one click away in the drop-down.
    m_terms->setCompleter(nullptr);
    m_text->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_text->setTabChangesFocus(true);
    m_search->setDefault(true);
    m_search->setAutoDefault(true);

    auto *grid = new QGridLayout(this);
    grid->addWidget(new QLabel(QStringLiteral("ENTER SEARCH TERMS AND PRESS 'ENTER'"), this), 0, 0, 1, 2);
    grid->addWidget(m_terms, 1, 0);
    grid->addWidget(m_exact, 1, 1);
    grid->addWidget(new QLabel(QStringLiteral("OR"), this), 2, 0);
    // What the last search found, for as long as its terms stand: the
    // notice that says "Nil" is gone after a second.
    m_outcome->setObjectName(QStringLiteral("outcome"));
    grid->addWidget(m_outcome, 2, 1);
    grid->addWidget(
        new QLabel(QStringLiteral("HIGHLIGHT THE TEXT YOU WISH TO SEARCH FOR AND CLICK SEARCH BUTTON  "
                                  "-------------------------------> "),
                   this),
        3, 0);
    grid->addWidget(m_search, 3, 1);
    grid->addWidget(m_text, 4, 0, 1, 2);
    grid->setColumnStretch(0, 1);
    grid->setRowStretch(4, 1);

    m_text->installEventFilter(this);
    m_terms->installEventFilter(this);
    m_terms->lineEdit()->installEventFilter(this);
    connect(m_search, &QPushButton::clicked, this, [this] { platform::guarded(kPlaceSearch, [&] { OnSearch(); }); });

    m_terms->setEditText(kPlaceholder);
    resize(sizeHint().expandedTo(QSize(720, 320)));
    platform::fixDialogFrame(*this);
}

DlgSearch::~DlgSearch() = default;

QString DlgSearch::Outcome() const { return m_outcome->text(); }

void DlgSearch::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (!m_shownOnce) {
        m_shownOnce = true;
        // High over the main window, so that Results, which opens just
        // below the box, finds room on the screen.
        if (const QWidget *owner = parentWidget()) {
            const QRect area = owner->window()->frameGeometry();
            move(area.left() + (area.width() - width()) / 2, area.top() + kTopOffset);
        }
        focusTerms();
        m_highlight = false;
    }
}

bool DlgSearch::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::FocusIn) {
        if (watched == m_text)
            m_highlight = true;
        else if (watched == m_terms || watched == m_terms->lineEdit())
            m_highlight = false;
    }
    return QDialog::eventFilter(watched, event);
}

void DlgSearch::focusTerms()
{
    m_terms->setFocus(Qt::OtherFocusReason);
    m_terms->lineEdit()->selectAll();
}

void DlgSearch::SetSearchText(const QString &text)
{
    m_text->setPlainText(text.startsWith(u'{') ? RtfToPlainText(text) : text);
}

void DlgSearch::addToHistory(const QString &terms)
{
    for (int i = 0, n = m_terms->count(); i < n; ++i)
        if (m_terms->itemText(i).startsWith(terms, Qt::CaseInsensitive))
            return;
    int at = 0;
    while (at < m_terms->count() && QString::compare(m_terms->itemText(at), terms, Qt::CaseInsensitive) <= 0)
        ++at;
    // Inserting can change the edit text of an empty combo: keep the terms.
    m_terms->insertItem(at, terms);
    m_terms->setEditText(terms);
}

void DlgSearch::OnSearch()
{
    QString terms = m_terms->currentText();
    // A highlighted part of the text box wins over the combo, whatever the
    // combo shows (at start it shows the placeholder).
    if (m_highlight) {
        const QTextCursor cursor = m_text->textCursor();
        const QString words =
            ideasearch::extendToWholeWords(m_text->toPlainText(), cursor.selectionStart(), cursor.selectionEnd());
        if (!words.isEmpty()) {
            terms = words;
            m_terms->setEditText(terms);
            m_highlight = false;
        }
    }
    if (terms.contains(kPlaceholder) || terms.trimmed().isEmpty()) {
        focusTerms();
        return;
    }
    addToHistory(terms);

    QString address;
    if (IsUrl(terms, address)) {
        // Only a web address goes to the desktop's opener; nothing else the
        // learner types is ever run or opened.
        if (platform::Shell::isAddress(address))
            platform::Shell::instance().openUrl(platform::Shell::urlFor(address));
        hide();
        return;
    }

    const CWordList words(terms);
    const QList<CardObject *> hits =
        ideasearch::findIdeas(m_jobs.chapters.Chapters(), words, m_exact->isChecked(), m_cache);
    if (hits.isEmpty())
        showNoHits();
    else
        ShowResults(hits);
    focusTerms();
}

void DlgSearch::showNoHits()
{
    // The rows of the last search would read as hits of this one: they go,
    // unless the learner chose to collect results. The window is not
    // brought up for a search that found nothing.
    if (DlgResultsAndOperations *results = m_results ? m_results() : nullptr)
        results->FillResults({}, DlgResultsAndOperations::kToolFill);
    m_outcome->setText(kNilNotice);
    m_jobs.notifier.ShowMessage(kNilNotice, QString(), 0, kNilMs);
}

void DlgSearch::ShowResults(const QList<CardObject *> &hits)
{
    m_outcome->setText(hits.size() == 1 ? QStringLiteral("1 idea found") : QStringLiteral("%1 ideas found").arg(hits.size()));
    DlgResultsAndOperations *results = m_results ? m_results() : nullptr;
    if (!results)
        return;
    const QRect box = frameGeometry();
    results->FillResults(hits, DlgResultsAndOperations::kToolFill);
    results->move(box.left(), box.top() + box.height() - kResultsOverlap);
    results->showModeless();
}
