#pragma once
// The requests the program's windows queue for its main window: a run of
// tag-text elements whose first one is "<RequestType>name</RequestType>".
// Request builds one, RequestReader reads one; nobody else writes or parses
// the form, so the texts on the queue stay exactly those the dispatchers
// and the other programs expect. Each request type, with its fields, is
// declared once in model/Requests.h; senders and dispatchers go through
// those declarations, not through these two directly.
//
// Field values are escaped ("&" as "&a", "<" as "&l") by the builder and
// unescaped by the reader, so a title or a file name holding "<" or
// "<RequestType>" stays one field of one request. No request carries a memory
// address: cards and chapters travel as composite UID texts, windows as their
// platform::WindowIds id.
#include <QString>
#include <QStringList>
#include <QStringView>

#include <cstdint>

// Builds one request; every text value is escaped.
class Request
{
public:
    // The tag of the first element, and that element's opening text, which
    // starts every request on a queue.
    static const QString kTypeTag;
    static const QString kOpening;

    explicit Request(QStringView type);
    Request &Text(const QString &tag, QStringView value);
    Request &Int(const QString &tag, std::int32_t value);
    Request &UInt(const QString &tag, std::uint32_t value);
    Request &Real(const QString &tag, double value);
    const QString &ToString() const { return m_text; }
    operator const QString &() const { return m_text; }
    operator QStringView() const { return m_text; }

private:
    QString m_text;
};

// One request read once, linearly: its type (the value of its first
// element) and the elements after it in order, unescaped. Text that is no
// request gives an empty type and no fields.
class RequestReader
{
public:
    explicit RequestReader(QStringView request);

    const QString &Type() const { return m_type; }
    qsizetype Count() const { return m_tags.size(); }
    // The tag and value of the n-th field after the type (from 0); empty
    // beyond the last.
    QString tagAt(qsizetype n) const { return m_tags.value(n); }
    QString ValueAt(qsizetype n) const { return m_values.value(n); }
    // The first field named `tag` at or after `from`, or -1.
    qsizetype IndexOf(QStringView tag, qsizetype from = 0) const;
    // The last field named `tag` at or after `from`, or -1.
    qsizetype LastIndexOf(QStringView tag, qsizetype from = 0) const;

    // The value of the first field named `tag`; empty when missing.
    QString Text(QStringView tag) const;
    // The same read as a number (C locale); 0 when missing or not a number.
    std::int32_t Int(QStringView tag) const;
    double Real(QStringView tag) const;

private:
    QString m_type;
    QStringList m_tags, m_values;
};

// Quick looks at a request text without reading all of it.
// The value of its first RequestType element anywhere in the text; empty
// when it has none.
QString requestTypeOf(QStringView request);
// The unescaped value of the first field named `tag`; empty when missing.
QString requestField(QStringView request, const QString &tag);
std::int32_t requestInt(QStringView request, const QString &tag);
double requestReal(QStringView request, const QString &tag);
