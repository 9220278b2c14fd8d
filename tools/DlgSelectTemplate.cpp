/*
 * Lets the learner pick a listed name or type a new one, and holds the accepted name for the
 * caller. Clicking a radio button or moving the focus into the combo or the name field goes
 * through SetMode, which keeps the mode and the radio buttons in step. Apply hands that mode and
 * both inputs to Check, which touches no widget; a refusal is shown and leaves the dialog open,
 * while a good name is stored before the dialog is accepted.
 */
#include "tools/DlgSelectTemplate.h"

#include "platform/system/UiServices.h"
#include "platform/widgets/DialogButtons.h"
#include "tools/TemplateFiles.h"

#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

namespace {
const QString kTitle = QStringLiteral("Select Template List");
}

DlgSelectTemplate::DlgSelectTemplate(const QStringList &names, int selected, QWidget *parent)
    : QDialog(parent), m_existing(new QRadioButton(QStringLiteral("Select Existing Template List"), this)),
      m_create(new QRadioButton(QStringLiteral("Create New Template List"), this)), m_lists(new QComboBox(this)),
      m_newName(new QLineEdit(this))
{
    setObjectName(QStringLiteral("DlgSelectTemplate"));
    setWindowTitle(kTitle);
    m_existing->setObjectName(QStringLiteral("1608"));
    m_create->setObjectName(QStringLiteral("1609"));
    m_lists->setObjectName(QStringLiteral("1610"));
    m_newName->setObjectName(QStringLiteral("1611"));
    m_lists->addItems(names);
    // Adding items to an empty combo selects the first one, so an index out of range is turned
    // into -1 explicitly. The current text is then empty, and Apply refuses until a list is
    // picked.
    m_lists->setCurrentIndex(selected >= 0 && selected < names.size() ? selected : -1);
    m_lists->setMinimumWidth(260);
    const platform::DialogButtons buttons =
        platform::dialogButtons(*this, QStringLiteral("Apply"), QStringLiteral("1612"));

    auto *grid = new QGridLayout(this);
    grid->addWidget(m_existing, 0, 0, 1, 2);
    grid->addWidget(m_lists, 1, 1);
    grid->addWidget(m_create, 2, 0, 1, 2);
    grid->addWidget(m_newName, 3, 1);
    grid->setColumnMinimumWidth(0, 16);
    grid->addLayout(buttons.row, 4, 0, 1, 2);

    connect(m_existing, &QRadioButton::clicked, this, [this] { SetMode(kSelectExisting); });
    connect(m_create, &QRadioButton::clicked, this, [this] { SetMode(kCreateNew); });
    connect(buttons.forward, &QPushButton::clicked, this, &DlgSelectTemplate::onApply);
    connect(buttons.cancel, &QPushButton::clicked, this, &DlgSelectTemplate::OnCancel);
    m_lists->installEventFilter(this);
    m_newName->installEventFilter(this);
    SetMode(kSelectExisting);
}

DlgSelectTemplate::~DlgSelectTemplate() = default;

void DlgSelectTemplate::SetMode(int mode)
{
    // Any value other than kCreateNew counts as selecting an existing list. Checking a radio
    // button from code does not emit clicked, so this does not call itself again through the
    // connections.
    m_mode = mode == kCreateNew ? kCreateNew : kSelectExisting;
    (m_mode == kCreateNew ? m_create : m_existing)->setChecked(true);
}

bool DlgSelectTemplate::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::FocusIn) {
        if (watched == m_lists)
            SetMode(kSelectExisting);
        else if (watched == m_newName)
            SetMode(kCreateNew);
    }
    // The filter only watches: the focus event still goes on to the widget.
    return QDialog::eventFilter(watched, event);
}

DlgSelectTemplate::Verdict DlgSelectTemplate::Check(int mode, const QString &typed, const QString &selectedItem,
                                                    const QStringList &names)
{
    Verdict verdict;
    if (mode == kCreateNew) {
        const QString name = typed.trimmed();
        // This has to come before the loop, since every name starts with an empty string and the
        // first list would be reported as a clash.
        if (name.isEmpty()) {
            verdict.refusal = QStringLiteral("  Please input new template list name  ");
            return verdict;
        }
        // A new list must not be taken for one that is there already.
        for (int i = 0; i < names.size(); ++i) {
            // The test is for a prefix, not equality: with "Biology" listed, "bio" is refused, but
            // "Biology 2" passes.
            if (names[i].startsWith(name, Qt::CaseInsensitive)) {
                verdict.refusal = QStringLiteral("  Template list name exist, please input a new one  ");
                verdict.existing = i;
                return verdict;
            }
        }
        verdict.refusal = templatefiles::listNameRefusal(name);
        // The name is filled in only without a refusal, so a caller need test the refusal alone.
        if (verdict.refusal.isEmpty())
            verdict.name = name;
        return verdict;
    }
    if (selectedItem.isEmpty()) {
        verdict.refusal = QStringLiteral("  Template list name can't be empty, please select a new one  ");
        return verdict;
    }
    verdict.refusal = templatefiles::listNameRefusal(selectedItem);
    if (verdict.refusal.isEmpty())
        verdict.name = selectedItem;
    return verdict;
}

void DlgSelectTemplate::onApply()
{
    QStringList names;
    for (int i = 0; i < m_lists->count(); ++i)
        names.append(m_lists->itemText(i));
    const Verdict verdict = Check(m_mode, m_newName->text(), m_lists->currentText(), names);
    if (!verdict.refusal.isEmpty()) {
        platform::ui().messageBox(verdict.refusal, kTitle);
        // Shows the learner the list that clashed; the other refusals leave the index at -1 and
        // the combo as it was.
        if (verdict.existing >= 0)
            m_lists->setCurrentIndex(verdict.existing);
        QWidget *back = m_mode == kCreateNew ? static_cast<QWidget *>(m_newName) : m_lists;
        back->setFocus(Qt::OtherFocusReason);
        // The focus moved by the program keeps the mode the learner chose.
        SetMode(back == m_newName ? kCreateNew : kSelectExisting);
        return;
    }
    m_chosen = verdict.name;
    accept();
}

void DlgSelectTemplate::OnCancel()
{
    m_chosen.clear();
    reject();
}
