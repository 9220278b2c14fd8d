// QuillarborFloater2: the capture tool. Its one argument is the chapter the
// gathered cards are for; the study program passes it as it is.
#include "capture/CPickwellApp.h"

#include <QApplication>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("Tarnwickvale"));
    QCoreApplication::setApplicationName(QStringLiteral("QuillarborFloater2"));
    CPickwellApp pickwell;
    return pickwell.InitInstance(QCoreApplication::arguments().mid(1));
}
