#include "tools/DlgTemplateCards.h"

#include "controller/ProgramFlags.h"
#include "controller/ProgramFolders.h"
#include "editor/CImageButton.h"
#include "editor/DlgChild.h"
#include "model/Card.h"
#include "model/TCard.h"
#include "platform/canvas/CMetaDraw.h"
#include "platform/canvas/CanvasBatch.h"
#include "platform/canvas/CanvasTypes.h"
#include "platform/canvas/CanvasView.h"
#include "platform/system/Guard.h"
#include "platform/system/UiServices.h"
#include "tools/DlgSelectTemplate.h"
#include "tools/TemplateFiles.h"

#include <QComboBox>
#include <QLayout>
#include <QScrollBar>
#include <QPointer>
#include <QResizeEvent>
#include <QScreen>
#include <QSignalBlocker>
#include <QTimer>

using namespace platform::canvas;
using platform::CMetaDraw;

namespace {

constexpr int kPlaceResize = 1052;
constexpr int kPlaceDoubleClick = 1137;
constexpr int kPlaceAddEntry = 1054;
constexpr int kPlaceKeys = 1053;
constexpr int kPlaceDrag = 1055;
constexpr int kNoticeMs = 9999999;
constexpr int kDefaultWidth = 164;
constexpr int kDefaultHeight = 112;

QString runModalAsker(QWidget *owner, const QStringList &names, int selected)
{
    DlgSelectTemplate dialog(names, selected, owner ? owner->window() : nullptr);
    dialog.exec();
    return dialog.chosenName();
}

// Where a picture of `size` fits into (0, 0)-(w, h), its aspect kept, centred.
Bounds fitInto(QSize size, int w, int h)
{
    if (size.isEmpty())
        return {0, 0, w, h};
    const QSize fitted = size.scaled(w, h, Qt::KeepAspectRatio);
    const int left = (w - fitted.width()) / 2, top = (h - fitted.height()) / 2;
    return {left, top, left + std::max(1, fitted.width()), top + std::max(1, fitted.height())};
}

} // namespace

DlgTemplateCards::DlgTemplateCards(const ProgramJobs &jobs, CardWindowFinder findCardWindow, QWidget *parent)
    : TemplateColumnPane(jobs, std::move(findCardWindow),
                         Parts{QStringLiteral("1001"), QStringLiteral("1000"), QStringLiteral("Clear Default\r\nCard"),
                               QStringLiteral("Remove default idea"),
                               QStringLiteral("The default card: every new card starts as a copy of it"), kPlaceDrag,
                               kPlaceDrag, kPlaceDoubleClick, kPlaceKeys, true, &ProgramFlags::defaultCardCanvas,
                               &ProgramFlags::setDefaultCardCanvas, QSize(280, 520)},
                         parent),
      m_work(std::make_unique<CMetaDraw>())
{
    setWindowTitle(kDockName);
    m_askList = [this](const QStringList &names, int selected) { return runModalAsker(this, names, selected); };
    m_listView->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_lists = new QComboBox(this);
    m_lists->setObjectName(QStringLiteral("1584"));
    m_lists->setToolTip(QStringLiteral("The template list shown below"));
    setUpCanvases();

    connect(m_lists, &QComboBox::currentIndexChanged, this, &DlgTemplateCards::onListChosen);
    connect(m_clear, &QPushButton::clicked, this, [this] { clearDefaultCard(); });

    fillListCombo();
    templatefiles::Load(*m_default, ProgramFolder() + kDefaultFile);
    finishSetUp();
    // Below the default card and the list box the list shows one whole entry
    // at least (and its scroll bar) wherever the screen has room for it
    // beside the other panes of its side: the docks give the rest to them.
    m_leastHeight = minimumHeight(); // what every template pane asks for
    m_wholeEntryHeight = kDefaultHeight + m_lists->sizeHint().height() + 2 + kEntryPitch
        + 2 * m_listView->frameWidth() + m_listView->horizontalScrollBar()->sizeHint().height() + 2;
    setMinimumHeight(m_wholeEntryHeight);
}

DlgTemplateCards::~DlgTemplateCards() = default;

void DlgTemplateCards::setUpCanvases()
{
    CMetaDraw &d = *m_default;
    d.SetDrawTool(kToolNone);
    d.PutProperty31(20);
    d.PutProperty21(0);
    // The whole 150 x 100 picture shows in the corner: the view maps its
    // extents onto itself.
    setTemplateCanvasArea(d, 10, 150, 100);
    d.SetDrawingWidth(150.0f);
    d.SetDrawingHeight(100.0f);
    d.PutProperty33(2);
    d.SetDragMode(1);
    d.SetDropMode(2);
    d.PutProperty32(1);

    CMetaDraw &l = *m_list;
    l.PutProperty180(3);
    l.SetDrawTool(kToolPointer);
    l.PutProperty21(1);
    setTemplateCanvasArea(l, 10, 150, 5000);
    l.SetViewWidth(150.0f);
    l.SetViewHeight(5000.0f);
    l.SetDrawingWidth(150.0f);
    l.SetDrawingHeight(5000.0f);
    l.SetDragMode(1);
    l.SetDropMode(2);
    l.SetBackColor(0xFFFFFF);
    l.SetBackShadeColor(0xFFFFFF);

    CMetaDraw &w = *m_work;
    w.PutProperty180(3);
    w.SetDrawTool(kToolNone);
    w.SetExtentRight(kEntryWidth);
    w.SetExtentBottom(kEntryPitch);
    w.SetViewWidth(float(kEntryWidth));
    w.SetViewHeight(float(kEntryPitch));
    w.SetDrawingWidth(float(kEntryWidth));
    w.SetDrawingHeight(float(kEntryPitch));
}

// --- the lists

QString DlgTemplateCards::currentListName() const { return m_lists->currentText(); }

int DlgTemplateCards::entryCount() const { return m_list->CountObjects(kCountAll5); }

void DlgTemplateCards::fillListCombo()
{
    {
        const QSignalBlocker quiet(m_lists);
        m_lists->clear();
        m_lists->addItems(templatefiles::listNames(ProgramFolder()));
        m_lists->setCurrentIndex(m_lists->findText(m_jobs.folders.Settings().LastActiveTemplate));
    }
    loadList();
}

void DlgTemplateCards::onListChosen(int index)
{
    if (index < 0)
        return;
    m_jobs.folders.Settings().LastActiveTemplate = m_lists->itemText(index);
    loadList();
}

void DlgTemplateCards::selectList(const QString &name)
{
    if (name == m_lists->currentText())
        return;
    int at = m_lists->findText(name);
    const QSignalBlocker quiet(m_lists);
    if (at < 0) {
        m_lists->addItem(name);
        at = m_lists->count() - 1;
    }
    m_lists->setCurrentIndex(at);
    m_jobs.folders.Settings().LastActiveTemplate = name;
    loadList();
}

void DlgTemplateCards::loadList()
{
    const QString name = m_jobs.folders.Settings().LastActiveTemplate;
    const QString path = templatefiles::listPath(ProgramFolder(), name);
    m_list->Clear();
    if (name.isEmpty() || !templatefiles::listNameRefusal(name).isEmpty() || !QFileInfo::exists(path))
        return;
    platform::ui().notice(kLoadingNotice, kNoticeMs);
    QString error;
    const bool loaded = templatefiles::Load(*m_list, path, &error);
    platform::ui().closeNotice(kLoadingNotice);
    if (!loaded)
        platform::ui().messageBox(QStringLiteral("The template list \"%1\" could not be read; a copy of it is "
                                                 "kept beside it.")
                                      .arg(name),
                                  QString(), platform::MsgButtons::Ok, platform::MsgIcon::Warning, error);
}

bool DlgTemplateCards::saveList()
{
    const QString name = m_lists->currentText();
    if (name.isEmpty() || !templatefiles::listNameRefusal(name).isEmpty())
        return false;
    return saveCanvas(*m_list, templatefiles::listPath(ProgramFolder(), name),
                      QStringLiteral("The template list \"%1\" could not be saved.").arg(name));
}

bool DlgTemplateCards::saveDefault()
{
    return saveCanvas(*m_default, ProgramFolder() + kDefaultFile, QStringLiteral("The default card could not be saved."));
}

// --- the template commands

void DlgTemplateCards::DefineTemplate(Use use, const QString &cardUid)
{
    platform::guarded(kPlaceAddEntry, [&] {
        DlgChild *found = cardWindowOf(cardUid);
        if (!found)
            return;
        QPointer<DlgChild> child(found);
        QStringList names;
        for (int i = 0; i < m_lists->count(); ++i)
            names.append(m_lists->itemText(i));
        const QString name = m_askList ? m_askList(names, m_lists->currentIndex()) : QString();
        // The window may have gone while the learner chose.
        if (name.isEmpty() || !child || !child->GetCard())
            return;
        selectList(name);
        platform::ui().notice(kProcessingNotice, kNoticeMs);
        const bool added = addEntry(*child);
        if (added && use == Use::ForNew)
            makeSelectedDefault();
        m_list->drawing().selectAll(false);
        platform::ui().closeNotice(kProcessingNotice);
    });
}

// The card's picture and its record become a new entry at the bottom of
// the list, selected.
bool DlgTemplateCards::addEntry(DlgChild &child)
{
    Card *card = child.GetCard();
    child.CommitDrawingToCard();
    TCard tcard;
    tcard.CopyFromCard(*card);
    QString record;
    tcard.WriteXml(record);

    QByteArray picture;
    {
        CMetaDraw &canvas = child.GetCanvas();
        platform::CanvasBatch batch(canvas);
        canvas.drawing().selectAll(true);
        canvas.SetCurrentHandle(kSelection);
        canvas.SaveObjects(picture, kSaveSelected, kFormatPng);
        canvas.drawing().selectAll(false);
    }
    const QImage image = QImage::fromData(picture);
    if (image.isNull())
        return false;
    // The picture is made to the entry's size once, so the list stays small.
    m_work->Clear();
    m_work->LoadObjects(picture, kLoadInsert, kFormatPng);
    const Bounds fit = fitInto(image.size(), kEntryWidth, kEntryPitch);
    m_work->AddObject(kAddPicture, fit.left, fit.top, fit.right, fit.bottom);
    QByteArray thumbnail;
    m_work->SetOutputOptions(0);
    m_work->SetCurrentHandle(kWholeDrawing);
    if (!m_work->SaveObjects(thumbnail, kSaveAll, kFormatPng))
        return false;
    m_work->Clear();

    platform::CanvasBatch batch(*m_list);
    const int n = entryCount();
    m_list->drawing().selectAll(false);
    m_list->LoadObjects(thumbnail, kLoadInsert, kFormatPng);
    const int handle = m_list->AddObject(kAddPicture, 5, kEntryPitch * n + 5, kEntryWidth - 5, kEntryPitch * n + 95);
    if (handle <= 0)
        return false;
    m_list->SetCurrentHandle(handle);
    m_list->SetObjectData(templatelist::kTempType, templatelist::kPngOfTCard);
    m_list->SetObjectData(templatelist::kUidOfTCard, tcard.GetCompUID());
    m_list->SetObjectData(templatelist::kCardXml, tcard.CardText());
    m_list->SetSelected(true);
    saveList();
    return true;
}

void DlgTemplateCards::emptyDefault()
{
    m_default->drawing().selectAll(true);
    m_default->DeleteObject(kSelection);
}

void DlgTemplateCards::saveAfterNewDefault() { saveDefault(); }

void DlgTemplateCards::clearDefaultCard()
{
    platform::CanvasBatch batch(*m_default);
    m_default->drawing().selectAll(true);
    if (m_default->drawing().selectedCount() == 0)
        return;
    m_default->DeleteObject(kSelection);
    saveDefault();
}

// --- keys on the list

void DlgTemplateCards::deleteOnKey() { deleteCurrentEntry(); }

void DlgTemplateCards::deleteCurrentEntry()
{
    Drawing &d = m_list->drawing();
    const int current = d.current();
    const CanvasObject *object = current > kLastReservedHandle ? d.find(current) : nullptr;
    if (!object)
        return;
    const Bounds gone = object->bounds;
    platform::CanvasBatch batch(*m_list);
    d.beginGesture();
    // The entry the learner pressed Delete on, alone.
    d.selectAll(false);
    d.setSelected(current, true);
    QList<int> below;
    for (const CanvasObject &other : d.objects())
        if (!other.selected && other.bounds.top >= gone.bottom)
            below.append(other.handle);
    d.removeMany(d.selection());
    d.moveObjects(below, 0, gone.top - gone.bottom);
    d.endGesture();
    d.selectAll(false);
    saveList();
}

// --- layout

bool DlgTemplateCards::event(QEvent *event)
{
    const bool handled = TemplateColumnPane::event(event);
    if (event->type() == QEvent::ParentChange || event->type() == QEvent::Show)
        watchAncestors();
    return handled;
}

// Every widget the pane stands in is watched: a pane added to the column
// asks the dock window inside the main window to lay itself out, and the
// main window moved to another screen has another height.
void DlgTemplateCards::watchAncestors()
{
    for (const QPointer<QWidget> &w : std::as_const(m_watched))
        if (w)
            w->removeEventFilter(this);
    m_watched.clear();
    for (QWidget *w = parentWidget(); w; w = w->parentWidget()) {
        w->installEventFilter(this);
        m_watched.append(w);
    }
    fitMinimumToScreen();
}

bool DlgTemplateCards::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::ParentChange:
        // Not while the event is handed round the filters.
        QTimer::singleShot(0, this, [this] { watchAncestors(); });
        break;
    case QEvent::LayoutRequest:
    case QEvent::Resize:
    case QEvent::Show:
    case QEvent::ScreenChangeInternal:
        // The widgets between lay themselves out one event at a time: the
        // window's own layout (which has grown it to its minimum by now)
        // sees their minimums added up.
        if (watched == window())
            fitMinimumToScreen();
        break;
    default:
        break;
    }
    return TemplateColumnPane::eventFilter(watched, event);
}

// The whole entry gives way to the screen: where the other panes of the
// window ask for so much height that it would not fit on its screen beside
// them, the list asks for less (down to what every template pane asks for)
// and scrolls, rather than the window growing past the screen's
// bottom.
void DlgTemplateCards::fitMinimumToScreen()
{
    QWidget *top = window();
    const QScreen *screen = top->screen();
    if (top == this || !screen) {
        setMinimumHeight(m_wholeEntryHeight);
        return;
    }
    // The window manager's frame (its title bar) takes room as well.
    const int frame = top->isVisible() ? std::max(0, top->frameGeometry().height() - top->height()) : 0;
    const int room = screen->availableGeometry().height() - frame;
    const int others = top->minimumSizeHint().height() - minimumHeight();
    const int wanted = std::clamp(room - others, std::min(m_leastHeight, m_wholeEntryHeight), m_wholeEntryHeight);
    if (wanted != minimumHeight()) {
        setMinimumHeight(wanted);
        // Each widget between would hear of it on its own turn of the event
        // loop; the window lays itself out now with the new minimum.
        for (const QPointer<QWidget> &w : std::as_const(m_watched))
            if (w && w->layout())
                w->layout()->invalidate();
    }
    // The window grew to its minimum before the pane could give way; it goes
    // back onto the screen once it has laid itself out with the smaller one.
    if (top->height() > room && !m_shrinking && !(top->windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen))) {
        m_shrinking = true;
        QTimer::singleShot(0, this, [this, top = QPointer<QWidget>(top), room] {
            m_shrinking = false;
            if (!top || top != window() || top->height() <= room)
                return;
            if (QLayout *layout = top->layout())
                layout->activate();
            if (top->minimumHeight() <= room)
                top->resize(top->width(), room);
        });
    }
}

void DlgTemplateCards::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    platform::guarded(kPlaceResize, [&] {
        const int w = width(), h = height();
        placeDefaultRow(QRect(0, 0, kDefaultWidth, kDefaultHeight),
                        QRect(kDefaultWidth + 1, 0, std::max(1, w - kDefaultWidth - 2), kDefaultHeight));
        const int comboHeight = m_lists->sizeHint().height();
        m_lists->setGeometry(0, kDefaultHeight + 1, w, comboHeight);
        const int top = kDefaultHeight + comboHeight + 2;
        m_listView->setGeometry(0, top, w, std::max(1, h - top - 2));
    });
}
