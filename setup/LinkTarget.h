#pragma once
// The one way the help windows' labels open a link. Web and mail addresses
// and local documents go to the desktop's opener; a link never becomes a
// command line, and a local program is never started from a link. The answer
// is a Windows shell result code, so that the labels keep their fixed error
// texts: above 32 means opened.
#include <QString>

namespace linktarget {

constexpr int kOpened = 42;
constexpr int kFileNotFound = 2;
constexpr int kPathNotFound = 3;
constexpr int kAccessDenied = 5;  // a program: refused
constexpr int kNoAssociation = 31; // the opener had nothing to open it with

// A target written with surrounding double quotes, without them.
QString Unquoted(const QString &target);
// Opens `target` (quotes allowed around it) and gives the result code.
int Open(const QString &target);

} // namespace linktarget
