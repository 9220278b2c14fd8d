#pragma once
// The maker's addresses that the help windows open. One place, so that a
// change of web site is one edit.
#include <QString>

namespace maker {

inline QString SupportPage() { return QStringLiteral("https://www.tarnwickworks.example/quillarbor/support/"); }
inline QString LicencePage() { return QStringLiteral("https://www.tarnwickworks.example/quillarbor/licence/"); }
inline QString ContactAddress() { return QStringLiteral("mailto:contact@tarnwickworks.example"); }
inline QString MemoryPage() { return QStringLiteral("https://www.tarnwickworks.example/quillarbor/memory/"); }

} // namespace maker
