// QuillarborFloater2: the capture tool. Its one argument is the chapter the
// gathered cards are for; the study program passes it as it is.
#include "capture/DlgPickwell.h"
#include "model/CapturedCardFile.h"
#include "platform/system/QtUiServices.h"
#include "platform/system/UiServices.h"

#include <QApplication>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("Tarnwickvale"));
    QCoreApplication::setApplicationName(QStringLiteral("QuillarborFloater2"));
    platform::QtUiServices ui;
    platform::UiServices::setInstance(&ui);
    const QStringList args = QCoreApplication::arguments();
    const QString chapter = args.size() > 1 ? args.mid(1).join(QLatin1Char(' ')).trimmed() : QString();
    DlgPickwell window(chapter, capturedcard::handOverPath());
    if (window.ChapterPath().isEmpty()) {
        // Started on its own: the learner names the chapter, or the tool ends.
        window.OnOpenChapter();
        if (window.ChapterPath().isEmpty()) {
            platform::UiServices::setInstance(nullptr);
            return 0;
        }
    }
    window.show();
    const int code = app.exec();
    platform::UiServices::setInstance(nullptr);
    return code;
}
