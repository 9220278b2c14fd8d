#pragma once
// A dialog that sets itself up once, just before it is first shown, from the
// members its caller filled in; a caller that needs the controls earlier
// calls OnInitDialog itself, and the showing then leaves them as they are.
#include <QDialog>

class FirstShowDialog : public QDialog
{
public:
    using QDialog::QDialog;

    // The dialog's set-up; runs once however often it is called.
    void OnInitDialog()
    {
        if (m_initialised)
            return;
        m_initialised = true;
        initDialog();
    }

protected:
    virtual void initDialog() = 0;
    void showEvent(QShowEvent *event) override
    {
        OnInitDialog();
        QDialog::showEvent(event);
    }

private:
    bool m_initialised = false;
};
