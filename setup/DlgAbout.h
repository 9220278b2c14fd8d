#pragma once
// The About box: the program's version, a legal notice, links to the
// licence and to the maker's contact address, and buttons for the maker's
// support page and the system's information program.
#include <QDialog>

class CLinkStatic;

class DlgAbout : public QDialog
{
    Q_OBJECT
public:
    explicit DlgAbout(QWidget *parent = nullptr);

    static QString versionLine();
    // The system-information program found on the PATH; false when there is
    // none.
    static bool GetMsInfoPath(QString &path);

    void OnTechSupport();
    void OnSystemInfo();

protected:
    void showEvent(QShowEvent *event) override;

private:
    CLinkStatic *m_licence = nullptr;
    CLinkStatic *m_contact = nullptr;
    bool m_faded = false;
};
