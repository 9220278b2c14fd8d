#pragma once
// Pictures of widgets for a person to look at: written under the build
// folder's "screenshots", never compared by a test.
#include <QCoreApplication>
#include <QDir>
#include <QPixmap>
#include <QString>
#include <QWidget>

namespace testenv {

// The folder the pictures go into, made when it is missing; ends in "/".
inline QString screenshotFolder()
{
    const QString folder = QCoreApplication::applicationDirPath() + QStringLiteral("/screenshots/");
    QDir().mkpath(folder);
    return folder;
}

// Renders `widget` at `deviceRatio` and writes "<name>.png"; gives the path,
// or an empty text when the picture could not be written.
inline QString saveScreenshot(QWidget &widget, const QString &name, qreal deviceRatio = 1.0)
{
    const QString folder = screenshotFolder();
    QCoreApplication::processEvents(); // pending layouts and scroll bars first
    QPixmap picture(widget.size() * deviceRatio);
    picture.setDevicePixelRatio(deviceRatio);
    picture.fill(Qt::white);
    widget.render(&picture);
    const QString path = folder + name + QStringLiteral(".png");
    return picture.save(path) ? path : QString();
}

} // namespace testenv
