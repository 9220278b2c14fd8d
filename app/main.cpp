// The study program. Everything it does starts in CStudyApp.
#include "app/CStudyApp.h"

#include <QApplication>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("Tarnwickvale"));
    QCoreApplication::setApplicationName(QStringLiteral("Quillarbor"));
    QGuiApplication::setDesktopFileName(QStringLiteral("quillarbor"));
    CStudyApp study(QCoreApplication::arguments());
    return study.InitInstance();
}
