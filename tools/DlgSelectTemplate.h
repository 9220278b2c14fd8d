#pragma once
// DlgSelectTemplate ("Select Template List"): asks which template list a
// card goes into, an existing one or a new one by name. Modal; the chosen
// name is empty after Cancel.
#include <QDialog>
#include <QString>
#include <QStringList>

class QComboBox;
class QLineEdit;
class QRadioButton;

class DlgSelectTemplate : public QDialog
{
    Q_OBJECT
public:
    enum Mode : int { kSelectExisting = 0, kCreateNew = 1 };

    // `names` are the existing lists, `selected` the one shown first (-1: none).
    DlgSelectTemplate(const QStringList &names, int selected, QWidget *parent = nullptr);
    ~DlgSelectTemplate() override;

    // The verdict on a choice: the box to show (empty when the name is
    // taken), and for a new name that an existing list begins with, the
    // index of that list. Pure.
    struct Verdict
    {
        QString refusal;
        QString name;
        int existing = -1;
    };
    static Verdict Check(int mode, const QString &typed, const QString &selectedItem, const QStringList &names);

    int GetMode() const { return m_mode; }
    void SetMode(int mode);
    const QString &chosenName() const { return m_chosen; }
    QComboBox *Lists() const { return m_lists; }
    QLineEdit *NewName() const { return m_newName; }

    // "Apply": the name is checked and the dialog ends with OK, or the box
    // says why not and the dialog stays.
    void onApply();
    void OnCancel();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QRadioButton *m_existing;
    QRadioButton *m_create;
    QComboBox *m_lists;
    QLineEdit *m_newName;
    int m_mode = kSelectExisting;
    QString m_chosen;
};
