#pragma once
// Asks for one line of text (a name, a title). A prompt that speaks of a
// password masks what is typed. The caller sets the members, runs it and
// reads `answer` after OK; on Cancel `answer` keeps what was typed.
#include "controller/FirstShowDialog.h"

#include <QString>

class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;

class DlgPrompt : public FirstShowDialog
{
    Q_OBJECT
public:
    explicit DlgPrompt(QWidget *parent = nullptr);

    QString caption;
    int kind = 1; // 1 an ordinary prompt
    QString answer;
    QString prompt;

    void accept() override; // OnOK
    void reject() override; // OnCancel

    // True when the prompt holds "password", in any case, starting within its
    // first 50 characters.
    static bool asksForPassword(const QString &prompt);

    QLineEdit *Edit() const { return m_edit; }
    QProgressBar *Bar() const { return m_bar; }
    QPushButton *okButton() const { return m_ok; }

protected:
    void initDialog() override;

private:
    void toControls();
    void fromControls();

    QLineEdit *m_edit = nullptr;
    QLabel *m_prompt = nullptr;
    QProgressBar *m_bar = nullptr;
    QPushButton *m_ok = nullptr;
};
