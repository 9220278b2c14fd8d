#pragma once
// Reading a template drawing (a template list, the default card, the
// template ideas): the canvas's own drawing bytes, with what a list passed
// on by another learner may hold capped. One reader for the template
// windows and the fuzz target.
#include <QByteArray>
#include <QString>

namespace platform {
class CMetaDraw;
}

namespace templatelist {

// Named data of a template card entry.
inline const QString kTempType = QStringLiteral("TempType");
inline const QString kPngOfTCard = QStringLiteral("PNGOfTCard");
inline const QString kUidOfTCard = QStringLiteral("UIDOfTCard");
inline const QString kCardXml = QStringLiteral("CardXML");

// What a template drawing keeps at most: objects, and code units of one
// entry's card record. Objects over the limit are left out.
constexpr int kMaxObjects = 20000;
constexpr qsizetype kMaxCardXml = qsizetype(4) << 20;

// Replaces the canvas's objects with the drawing in `bytes`, nothing
// selected. False, the canvas left empty, with the reason in `error` when
// the bytes are no drawing of ours.
bool Read(platform::CMetaDraw &canvas, const QByteArray &bytes, QString *error = nullptr);

} // namespace templatelist
