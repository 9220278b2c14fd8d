/*
 * Lets the user pick one UTF-16 code and a font face from a character map. The dialog fills the
 * font list, splits the initial code into page, row and column for the grid, and sets the grid's
 * font through FontChanged. Selecting a cell emits a signal that makes the dialog enable or
 * disable "Add". The code is read live from the grid, while the face is held twice: as the one
 * shown (m_face) and as the one taken by accept() (m_faceName). Callers therefore read the face
 * getters after the dialog has been accepted.
 */
#include "editor/DlgAddSymbol.h"

#include "editor/FontSignature.h"
#include "platform/system/FontFiles.h"
#include "platform/system/Guard.h"
#include "platform/system/Shell.h"
#include "platform/system/UiServices.h"

#include <QAbstractItemView>
#include <QDir>
#include <QFileInfo>
#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetrics>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QVBoxLayout>


namespace {

// Place numbers handed to platform::guarded, for a click in the grid and for the "Advanced..."
// button.
constexpr int kPlaceGrid = 4209;
constexpr int kPlaceAdvanced = 4225;
constexpr int kGridPoints = 20;
constexpr int kMarkRole = Qt::UserRole + 1; // CFontCombo::Mark + 1, 0 until worked out
const QColor kSelectedCell(0xE0, 0xFF, 0xFF); // COLORREF 0xFFFFE0
const QColor kSampleColour(0x3C, 0x00, 0x00); // COLORREF 0x00003C

// Used by FontChanged when the text in the font field is empty or names no listed face.
QString fallbackFace() { return QStringLiteral("Courier New"); }

// Draws the two marks of the font list ourselves: "TT" for a scalable
// face, a small rosette for a signed one.
void drawMark(QPainter &p, const QRect &box, CFontCombo::Mark mark, bool selected)
{
    if (mark == CFontCombo::NoMark)
        return;
    // The painter is shared with the rest of the row, so the pen, brush, font and render hint
    // changed below are put back at the end.
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    if (mark == CFontCombo::Signed) {
        p.setPen(Qt::NoPen);
        p.setBrush(selected ? QColor(0xFF, 0xD0, 0x40) : QColor(0x20, 0x60, 0xC0));
        p.drawEllipse(QRectF(box).adjusted(1, 1, -1, -1));
        p.setPen(QPen(Qt::white, 1.6));
        // The tick is laid out around the centre: in a 13 x 13 box it runs from (3.5, 6.5) down to
        // (5.5, 9) and up to (10, 4).
        const QPointF c = QRectF(box).center();
        p.drawPolyline(QPolygonF{{c.x() - 3, c.y()}, {c.x() - 1, c.y() + 2.5}, {c.x() + 3.5, c.y() - 2.5}});
    } else {
        QFont f(QStringLiteral("Liberation Serif"));
        f.setPixelSize(10);
        f.setBold(true);
        p.setFont(f);
        p.setPen(selected ? QColor(Qt::white) : QColor(0x50, 0x50, 0x50));
        // The two letters overlap: this one sits 2 pixels to the left, the next 2 pixels right and
        // 2 down, drawn later and so on top.
        p.drawText(box.translated(-2, 0), Qt::AlignCenter, QStringLiteral("T"));
        p.setPen(selected ? QColor(0xD0, 0xD0, 0xFF) : QColor(0x80, 0x80, 0x80));
        p.drawText(box.translated(2, 2), Qt::AlignCenter, QStringLiteral("T"));
    }
    p.restore();
}

// Paints one row of the font list: mark, name, sample. The mark is asked for while painting, so a
// font file is looked into when its row is first drawn and not when the list is filled.
class FontItemDelegate final : public QStyledItemDelegate
{
public:
    FontItemDelegate(CFontCombo *combo) : QStyledItemDelegate(combo), m_combo(combo) {}

    void paint(QPainter *p, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        const bool selected = option.state & QStyle::State_Selected;
        p->save();
        // The base class's paint is not called, so the background, selected or not, has to be
        // filled here.
        p->fillRect(option.rect, selected ? option.palette.highlight() : option.palette.base());
        // Centres the mark in the row: with the height of 22 from sizeHint it starts (22 - 13) / 2
        // = 4 pixels down.
        const QRect markBox(option.rect.left() + 5, option.rect.top() + (option.rect.height() - 13) / 2, 13, 13);
        drawMark(*p, markBox, m_combo->markOf(index.row()), selected);
        const QString face = index.data(Qt::DisplayRole).toString();
        QFont nameFont = option.font;
        // FillFonts measures the names at this same pixel size; change both together or the name
        // column no longer fits.
        nameFont.setPixelSize(12);
        p->setFont(nameFont);
        p->setPen(selected ? option.palette.highlightedText().color() : option.palette.text().color());
        // QRect::right() is the last pixel inside the box, so in a row starting at 0 the box
        // covers 5 to 17 and the name begins at 23.
        const int nameLeft = markBox.right() + 6;
        const QRect nameRect(nameLeft, option.rect.top(), m_nameWidth, option.rect.height());
        p->drawText(nameRect, Qt::AlignVCenter | Qt::AlignLeft, face);
        QFont sample(face);
        sample.setPixelSize(16);
        p->setFont(sample);
        p->setPen(selected ? option.palette.highlightedText().color() : kSampleColour);
        p->drawText(QRect(nameLeft + m_nameWidth + 20, option.rect.top(), option.rect.width(), option.rect.height()),
                    Qt::AlignVCenter | Qt::AlignLeft, CFontCombo::SampleText());
        p->restore();
    }
    QSize sizeHint(const QStyleOptionViewItem &, const QModelIndex &) const override
    {
        return {m_nameWidth + 180, 22};
    }
    int m_nameWidth = 160; // the widest face name, set when the list fills

private:
    CFontCombo *m_combo;
};

// The column labels "0" to "F" above the grid, or the row labels "00" to
// "F0" beside it, each centred on its cell.
class GridLabels final : public QWidget
{
public:
    // The side along the grid equals CSymbolGrid::kSide, so the positions from CellRect can be
    // used here unchanged. The other side follows the widget's font.
    GridLabels(Qt::Orientation orientation, QWidget *parent) : QWidget(parent), m_orientation(orientation)
    {
        const int across = QFontMetrics(font()).horizontalAdvance(QStringLiteral("F0")) + 8;
        const int deep = QFontMetrics(font()).height() + 2;
        if (orientation == Qt::Horizontal)
            setFixedSize(CSymbolGrid::kSide, deep);
        else
            setFixedSize(across, CSymbolGrid::kSide);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setPen(palette().color(QPalette::WindowText));
        for (int i = 0; i < CSymbolGrid::kCells; ++i) {
            // Row or column 10 gives "A"; the row labels add a "0", since a step of one row is 16
            // codes: "A0".
            const QString hex = QString::number(i, 16).toUpper();
            if (m_orientation == Qt::Horizontal)
                p.drawText(QRect(CSymbolGrid::CellRect(0, i).left(), 0, CSymbolGrid::kCell, height()),
                           Qt::AlignCenter, hex);
            else
                p.drawText(QRect(0, CSymbolGrid::CellRect(i, 0).top(), width() - 4, CSymbolGrid::kCell),
                           Qt::AlignRight | Qt::AlignVCenter, hex + u'0');
        }
    }

private:
    Qt::Orientation m_orientation;
};

} // namespace

// ---------------------------------------------------------------- grid

CSymbolGrid::CSymbolGrid(QWidget *parent) : QWidget(parent)
{
    setFixedSize(kSide, kSide);
    // Without tracking, Qt sends move events only while a button is held, and the hover edge would
    // not follow the pointer.
    setMouseTracking(true);
    setCursor(Qt::ArrowCursor);
}

// Keeps the selected row and column, so the selected code changes with the page. No
// selectionChanged is emitted: a caller that depends on the code must refresh itself, as turnPage
// does.
void CSymbolGrid::SetPage(std::uint32_t page)
{
    m_page = page;
    update();
}

// Ignores a cell outside the grid but does not ask Choosable; the mouse handlers do that before
// calling. The signal is sent even if the cell was selected already.
void CSymbolGrid::Select(int row, int column)
{
    if (row < 0 || row >= kCells || column < 0 || column >= kCells)
        return;
    m_row = row;
    m_column = column;
    update();
    Q_EMIT selectionChanged();
}

void CSymbolGrid::setGridFont(const QFont &font)
{
    m_font = font;
    update();
}

char16_t CSymbolGrid::codeAt(int row, int column) const
{
    // Page 3, row 9, column 12 gives 768 + 144 + 12 = 924, or 0x039C. The mask makes the codes
    // repeat every 256 pages, so page 4294967295 shows the same codes as page 255.
    return char16_t((m_page * 256u + std::uint32_t(row) * 16u + std::uint32_t(column)) & 0xFFFFu);
}

QRect CSymbolGrid::CellRect(int row, int column)
{
    // Row 2, column 3 starts at x = 2 + 3 * 28 = 86 and y = 2 + 2 * 28 = 58. cellAt is the inverse
    // and must use the same margin and cell size.
    return {kMargin + column * kCell, kMargin + row * kCell, kCell, kCell};
}

bool CSymbolGrid::cellAt(const QPoint &pos, int &row, int &column) const
{
    // Tested before dividing, because integer division rounds toward zero: (1 - 2) / 28 is 0, and
    // the left edge would count as column 0.
    if (pos.x() < kMargin || pos.y() < kMargin)
        return false;
    column = (pos.x() - kMargin) / kCell;
    row = (pos.y() - kMargin) / kCell;
    // On the right or bottom edge the quotient is 16 and the answer is false, but row and column
    // have been written by then. Callers may use them only after true.
    return row < kCells && column < kCells;
}

void CSymbolGrid::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    const QPalette &pal = palette();
    p.setFont(m_font);
    for (int r = 0; r < kCells; ++r) {
        for (int c = 0; c < kCells; ++c) {
            const QRect cell = CellRect(r, c);
            p.fillRect(cell, pal.color(QPalette::Button));
            if (r == m_hoverRow && c == m_hoverColumn) {
                p.setPen(pal.color(QPalette::Light));
                p.drawLine(cell.topLeft(), cell.topRight());
                p.drawLine(cell.topLeft(), cell.bottomLeft());
                p.setPen(pal.color(QPalette::Dark));
                p.drawLine(cell.bottomLeft(), cell.bottomRight());
                p.drawLine(cell.topRight(), cell.bottomRight());
            }
            // Takes 3 pixels off each side, leaving 22 of the 28; the hover edge drawn on the
            // cell's border stays visible around it.
            const QRect inner = cell.adjusted(kMargin + 1, kMargin + 1, -kMargin - 1, -kMargin - 1);
            const char16_t code = codeAt(r, c);
            const bool selected = r == m_row && c == m_column;
            p.setPen(pal.color(QPalette::Mid));
            // A surrogate cell is grey even when selected, which can happen after turning to a
            // surrogate page with the selection kept.
            p.setBrush(!Choosable(code) ? pal.color(QPalette::Window) : selected ? kSelectedCell : QColor(Qt::white));
            // With a pen, drawRect covers one pixel more to the right and below than the rectangle
            // says, hence the -1.
            p.drawRect(inner.adjusted(0, 0, -1, -1));
            if (Choosable(code)) {
                p.setPen(Qt::black);
                p.drawText(inner, Qt::AlignCenter | Qt::TextSingleLine, QString(QChar(code)));
            }
        }
    }
    p.setBrush(Qt::NoBrush);
    // The raised edge of the whole grid, light at the top and left, dark at the bottom and right,
    // lies inside the margin that CellRect leaves free.
    p.setPen(pal.color(QPalette::Light));
    p.drawLine(0, 0, width() - 1, 0);
    p.drawLine(0, 0, 0, height() - 1);
    p.setPen(pal.color(QPalette::Dark));
    p.drawLine(0, height() - 1, width() - 1, height() - 1);
    p.drawLine(width() - 1, 0, width() - 1, height() - 1);
}

void CSymbolGrid::mouseMoveEvent(QMouseEvent *event)
{
    int r = -1, c = -1;
    if (!cellAt(event->position().toPoint(), r, c))
        r = c = -1;
    // Every update repaints all 256 cells, so moves within one cell are not worth one.
    if (r != m_hoverRow || c != m_hoverColumn) {
        m_hoverRow = r;
        m_hoverColumn = c;
        update();
    }
}

void CSymbolGrid::leaveEvent(QEvent *)
{
    m_hoverRow = m_hoverColumn = -1;
    update();
}

void CSymbolGrid::mouseReleaseEvent(QMouseEvent *event)
{
    // The right button leaves the selection alone.
    if (event->button() != Qt::LeftButton)
        return;
    int r = 0, c = 0;
    // Qt sends the release to the widget that took the press, even with the pointer outside it, so
    // the position is checked again. The cell under the release counts, not the one under the
    // press.
    if (rect().contains(event->position().toPoint()) && cellAt(event->position().toPoint(), r, c) &&
        Choosable(codeAt(r, c)))
        platform::guarded(kPlaceGrid, [&] { Select(r, c); });
}

void CSymbolGrid::mouseDoubleClickEvent(QMouseEvent *event)
{
    int r = 0, c = 0;
    if (event->button() == Qt::LeftButton && cellAt(event->position().toPoint(), r, c) && Choosable(codeAt(r, c))) {
        // Selects before signalling, because the dialog's accept() runs from cellActivated and
        // reads the code of the selected cell.
        Select(r, c);
        Q_EMIT cellActivated();
    }
}

// ---------------------------------------------------------------- font list

CFontCombo::CFontCombo(QWidget *parent) : QComboBox(parent)
{
    setEditable(true);
    // Typed text must not become a list entry: FontChanged takes presence in the list as proof
    // that the face is installed.
    setInsertPolicy(QComboBox::NoInsert);
    // FillFonts and showPopup cast itemDelegate() to this type without a check, so no other
    // delegate may be set.
    setItemDelegate(new FontItemDelegate(this));
}

void CFontCombo::FillFonts()
{
    clear();
    QStringList families = QFontDatabase::families();
    families.sort(Qt::CaseInsensitive);
    families.removeDuplicates();
    addItems(families);
    int widest = 0;
    QFont nameFont = font();
    nameFont.setPixelSize(12);
    const QFontMetrics metrics(nameFont);
    for (const QString &f : families)
        widest = std::max(widest, metrics.horizontalAdvance(f));
    // The column is as wide as the widest name but at most 320 pixels, so one very long name does
    // not push the samples far to the right.
    static_cast<FontItemDelegate *>(itemDelegate())->m_nameWidth = std::min(widest, 320);
    if (count() > 0)
        setCurrentIndex(0);
}

// Looks first at the item, then in a map by face name, and only then at the font itself. The
// item's copy is lost when the list is refilled; the map outlives the dialog. An index outside the
// list gives NoMark.
CFontCombo::Mark CFontCombo::markOf(int index) const
{
    if (index < 0 || index >= count())
        return NoMark;
    // An unset role gives an invalid QVariant, so a stored NoMark, which is 0, still counts as
    // known and is not worked out again.
    const QVariant known = itemData(index, kMarkRole);
    if (known.isValid())
        return Mark(known.toInt());
    const QString face = itemText(index);
    // Kept for the run, so that the map opens again without reading a file.
    static QHash<QString, Mark> kept;
    if (const auto found = kept.constFind(face); found != kept.constEnd()) {
        // Called from painting through a const pointer, yet the result is stored on the item; that
        // is what the const_cast is for.
        const_cast<CFontCombo *>(this)->setItemData(index, int(*found), kMarkRole);
        return *found;
    }
    Mark mark = NoMark;
    // A face that does not scale stays NoMark without a file lookup. Signed replaces TrueType, so
    // a signed face shows the rosette and not the "TT".
    if (QFontDatabase::isScalable(face)) {
        mark = TrueType;
        const QString file = platform::fontFileOf(face);
        if (!file.isEmpty() && !file.endsWith(u".fon", Qt::CaseInsensitive) && hasDsigTableInFile(file))
            mark = Signed;
    }
    kept.insert(face, mark);
    const_cast<CFontCombo *>(this)->setItemData(index, int(mark), kMarkRole);
    return mark;
}

void CFontCombo::showPopup()
{
    auto *delegate = static_cast<FontItemDelegate *>(itemDelegate());
    // Set before the base class opens the list, so that the popup can be wider than the closed
    // box. It is 40 pixels more than the width in sizeHint.
    view()->setMinimumWidth(delegate->m_nameWidth + 220);
    QComboBox::showPopup();
}

// ---------------------------------------------------------------- dialog

DlgAddSymbol::DlgAddSymbol(QWidget *parent, const LogFontW &preset, char16_t initialCode) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Add Symbol"));
    auto *outer = new QVBoxLayout(this);
    auto *fontRow = new QHBoxLayout;
    auto *fontLabel = new QLabel(QStringLiteral("&Font:"), this);
    m_fonts = new CFontCombo(this);
    m_fonts->setMinimumWidth(260);
    fontLabel->setBuddy(m_fonts);
    fontRow->addWidget(fontLabel);
    fontRow->addWidget(m_fonts, 1);
    outer->addLayout(fontRow);

    auto *body = new QHBoxLayout;
    auto *gridBox = new QGridLayout;
    // Without spacing the label strips touch the grid, and their equal sides keep each label in
    // line with its cell.
    gridBox->setSpacing(0);
    m_grid = new CSymbolGrid(this);
    gridBox->addWidget(new GridLabels(Qt::Horizontal, this), 0, 1);
    gridBox->addWidget(new GridLabels(Qt::Vertical, this), 1, 0);
    gridBox->addWidget(m_grid, 1, 1);
    body->addLayout(gridBox);

    auto *buttons = new QVBoxLayout;
    m_add = new QPushButton(QStringLiteral("Add"), this);
    m_add->setDefault(true);
    auto *cancel = new QPushButton(QStringLiteral("Cancel"), this);
    auto *prev = new QPushButton(QStringLiteral("&Prev"), this);
    auto *next = new QPushButton(QStringLiteral("&Next"), this);
    auto *advanced = new QPushButton(QStringLiteral("Advanced..."), this);
    m_pageLabel = new QLabel(QStringLiteral("Page: 1"), this);
    // Room for the largest page number from the start, so the buttons do not shift while pages are
    // turned.
    m_pageLabel->setMinimumWidth(QFontMetrics(m_pageLabel->font()).horizontalAdvance(QStringLiteral("Page: 4294967295")) + 4);
    for (QWidget *w : {static_cast<QWidget *>(m_add), static_cast<QWidget *>(cancel)})
        buttons->addWidget(w);
    buttons->addSpacing(16);
    buttons->addWidget(prev);
    buttons->addWidget(next);
    buttons->addWidget(m_pageLabel);
    buttons->addStretch(1);
    buttons->addWidget(advanced);
    body->addLayout(buttons);
    outer->addLayout(body);

    connect(m_add, &QPushButton::clicked, this, &DlgAddSymbol::accept);
    connect(cancel, &QPushButton::clicked, this, &DlgAddSymbol::reject);
    connect(prev, &QPushButton::clicked, this, [this] { Prev(); });
    connect(next, &QPushButton::clicked, this, [this] { Next(); });
    connect(advanced, &QPushButton::clicked, this,
            [] { platform::guarded(kPlaceAdvanced, [] { runCharacterMap(characterMapPrograms()); }); });
    connect(m_grid, &CSymbolGrid::selectionChanged, this, &DlgAddSymbol::updateAddButton);
    connect(m_grid, &CSymbolGrid::cellActivated, this, &DlgAddSymbol::accept);

    m_fonts->FillFonts();
    // Code 0x2211 opens page 0x22 = 34, row 1, column 1. The page goes first, since Select signals
    // at once and the "Add" button is then judged by the full code.
    m_grid->SetPage(std::uint32_t(initialCode >> 8));
    m_grid->Select((initialCode >> 4) & 0xF, initialCode & 0xF);
    if (!preset.faceName.isEmpty()) {
        int at = m_fonts->findText(preset.faceName, Qt::MatchExactly);
        // A face the desktop only stands in for ("Arial" here is usually
        // Liberation Sans) opens on the face that stands in.
        if (at < 0)
            at = m_fonts->findText(QFontInfo(preset.toFont()).family(), Qt::MatchExactly);
        if (at >= 0)
            m_fonts->setCurrentIndex(at);
    }
    // Called once by hand, before the signals are connected, so that choosing the preset face
    // above does not run it as well.
    FontChanged();
    connect(m_fonts, &QComboBox::currentIndexChanged, this, [this] { FontChanged(); });
    connect(m_fonts->lineEdit(), &QLineEdit::editingFinished, this, [this] { FontChanged(); });
    updateAddButton();
}

// A late signal from the children would otherwise call into members that have already been
// destroyed.
DlgAddSymbol::~DlgAddSymbol()
{
    // The list loses the focus while its children go, after this part of
    // the dialog is gone.
    m_fonts->lineEdit()->disconnect(this);
    m_fonts->disconnect(this);
    m_grid->disconnect(this);
}

// Makes the field, the list's index and the grid agree on one face. A name that matches no entry
// exactly is replaced by the fallback, which need not be in the list itself; a second call then
// ends with the same face.
void DlgAddSymbol::FontChanged()
{
    QString face = m_fonts->currentText();
    const int at = m_fonts->findText(face, Qt::MatchExactly);
    if (at < 0 || face.isEmpty()) {
        face = fallbackFace();
        const QSignalBlocker quiet(m_fonts);
        m_fonts->setEditText(face);
    } else if (at != m_fonts->currentIndex()) {
        // The text matches an entry but the index is still on another, as after typing. Unblocked,
        // the change of index would call this method again.
        const QSignalBlocker quiet(m_fonts);
        m_fonts->setCurrentIndex(at);
    }
    m_face = face;
    m_grid->setGridFont(LogFontW::ofFace(face, kGridPoints).toFont());
}

// A step of -1 becomes 4294967295 as unsigned, and the addition wraps: from page 5 it gives 4.
void DlgAddSymbol::turnPage(int step)
{
    // No limit either way: below 0 the page wraps to 4294967295.
    m_grid->SetPage(m_grid->Page() + std::uint32_t(step));
    m_pageLabel->setText(QStringLiteral("Page: ") + QString::number(m_grid->Page()));
    updateAddButton();
}

// Has to run after each change of cell or page. On pages 216 to 223 (0xD8 to 0xDF) all cells are
// surrogates and "Add" stays disabled.
void DlgAddSymbol::updateAddButton()
{
    m_add->setEnabled(CSymbolGrid::Choosable(GetCharCode()));
}

char16_t DlgAddSymbol::GetCharCode() const
{
    return m_grid->codeAt(m_grid->SelectedRow(), m_grid->selectedColumn());
}

std::uint8_t DlgAddSymbol::GetCharSet() const
{
    return QFontDatabase::writingSystems(m_faceName).contains(QFontDatabase::Symbol) ? 2 : 1;
}

std::uint8_t DlgAddSymbol::getPitchAndFamily() const
{
    return QFontDatabase::isFixedPitch(m_faceName) ? 1 : 2; // FIXED_PITCH, VARIABLE_PITCH
}

LogFontW DlgAddSymbol::GetLogFont() const
{
    // Before "Add" m_faceName is still empty, and the face shown in the grid is used for the name.
    LogFontW f = LogFontW::ofFace(m_faceName.isEmpty() ? m_face : m_faceName, kGridPoints);
    f.charSet = GetCharSet();
    f.pitchAndFamily = getPitchAndFamily();
    return f;
}

void DlgAddSymbol::accept()
{
    // A disabled button does not stop other ways of accepting the dialog, so the code is checked
    // here too.
    if (!CSymbolGrid::Choosable(GetCharCode()))
        return;
    // Takes a name still waiting in the edit field. m_faceName must be set before
    // QDialog::accept(), which reports the result to the caller.
    FontChanged();
    m_faceName = m_face;
    QDialog::accept();
}

QStringList DlgAddSymbol::characterMapPrograms()
{
    return {QStringLiteral("/usr/bin/gucharmap"), QStringLiteral("/usr/bin/gnome-characters"),
            QStringLiteral("/usr/bin/kcharselect")};
}

bool DlgAddSymbol::runCharacterMap(const QStringList &candidates)
{
    // Stands when no candidate passes the checks below, including when the list is empty.
    QString reason = QStringLiteral("No character map program is installed (gucharmap, gnome-characters or "
                                    "kcharselect).");
    for (const QString &program : candidates) {
        const QFileInfo info(program);
        if (!info.isAbsolute() || !info.isFile() || !info.isExecutable())
            continue;
        if (platform::Shell::instance().startDetached(program, {}, QDir::homePath()))
            return true;
        reason = QStringLiteral("The program ") + info.fileName() + QStringLiteral(" could not be started.");
        // A program that exists but does not start ends the search; later candidates are not
        // tried, and the box names this one.
        break;
    }
    platform::ui().messageBox(QStringLiteral("Character Map could not be executed:\n\n") + reason,
                              QStringLiteral("Error"), platform::MsgButtons::Ok, platform::MsgIcon::Error);
    return false;
}
