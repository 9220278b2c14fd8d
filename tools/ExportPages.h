#pragma once
// The web pages the Export Center writes, as pure text: the destination
// split into folder and base name, the file names of pages and pictures, and
// the page itself. Texts in a page are escaped and link targets are
// percent-encoded, so no card or chapter title can add markup or steer a
// link; neighbour pages are linked by file name, so an export stays whole
// when its folder is moved or uploaded.
#include <QByteArray>
#include <QString>

namespace exportpages {

// A destination path split into its folder F (up to and including the last
// "/" or "\"; empty when there is none) and its base B (the rest without its
// last "." and what follows; the rest itself when it has no "." or only a
// leading one).
struct Destination
{
    QString folder;
    QString base;
};
Destination splitDestination(const QString &path);

// The destination offered for a chapter: its text with everything after
// the file name's last "." replaced by "htm", unless the name has no "."
// or only a leading one; then the text unchanged.
QString defaultDestination(const QString &chapterText);
// What a page calls the chapter at `chapterPath`: its file name without
// the extension. A page is meant to be handed on, and the folders of the
// learner's disk are nothing its reader should see.
QString chapterTitle(const QString &chapterPath);

// The file names inside F: k = 0 names the one-card export ("B.htm"),
// k >= 1 the k-th page of a chapter ("B_k.htm").
QString pageFileName(const QString &base, int k);
QString pictureFileName(const QString &base, int k);

// What every page carries besides its card.
struct PageSettings
{
    QString title;
    QString closeLink;
};
// The settings bundled in the resource folder (export/ExportPage.ini); the
// built-in ones for what the file lacks or when it cannot be read.
PageSettings loadPageSettings(const QString &resourceFolder);
PageSettings defaultPageSettings();

// The page of card k (0 for a one-card export) under its chapter and card
// texts; `last` leaves out the next link. UTF-8 text.
QByteArray buildPage(const PageSettings &settings, const QString &chapterText, const QString &cardText,
                     const QString &base, int k, bool last);

} // namespace exportpages
