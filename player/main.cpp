// The tutorial player. Everything it does starts in CFlickviewApp.
#include "player/CFlickviewApp.h"

#include "platform/system/QtUiServices.h"
#include "platform/system/UiServices.h"

#include <QApplication>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("Tarnwickvale"));
    QCoreApplication::setApplicationName(QStringLiteral("Flickview"));
    platform::QtUiServices ui;
    // ui is a local, so the pointer to it is taken back before main returns and ui is destroyed;
    // status is kept in a variable to make room for that step.
    platform::UiServices::setInstance(&ui);
    const int status = CFlickviewApp(QCoreApplication::arguments()).InitInstance();
    platform::UiServices::setInstance(nullptr);
    return status;
}
