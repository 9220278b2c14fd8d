#pragma once
// Which file a font family comes from, as fontconfig names it: Qt says which
// families exist but not where their files are.
#include <QString>

namespace platform {

// The file of `family`'s regular face (else its first face), or empty when
// fontconfig knows no file for it. The table of every family is read once
// per process and kept.
QString fontFileOf(const QString &family);

} // namespace platform
