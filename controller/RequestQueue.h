#pragma once
// The program's queue of requests: windows append tag-text requests, the main
// window takes them off on its timer and runs them. A request is a run of
// elements whose first one is "<RequestType>name</RequestType>".
//
// Field values are escaped ("&" as "&a", "<" as "&l") by the builder and
// unescaped by the reader, so a title or a file name holding "<" or
// "<RequestType>" stays one field of one request. No request carries a memory
// address: cards and chapters travel as composite UID texts, windows as their
// platform::WindowIds id.
#include <QString>
#include <QStringView>
#include <cstdint>

class RequestQueue
{
public:
    // Appends the text as it stands; an empty text adds nothing. O(length).
    void Send(QStringView request);
    // Takes the first request off: everything up to the next "<RequestType>"
    // after the first character, or the whole rest. Empty when the queue is
    // empty. Amortised O(length of the request taken).
    QString Pop();
    bool IsEmpty() const { return m_head >= m_text.size(); }
    // Drops every waiting request (at exit nothing is run).
    void Clear();

private:
    QString m_text;
    qsizetype m_head = 0; // the queue is m_text from here on
};

// Builds one request; every text value is escaped.
class Request
{
public:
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

// The reading side, for the dispatchers.
// The request's type (the value of its first RequestType element); empty
// when it has none.
QString RequestTypeOf(QStringView request);
// The unescaped value of the first field named `tag`; empty when missing.
QString RequestField(QStringView request, const QString &tag);
std::int32_t RequestInt(QStringView request, const QString &tag);
double RequestReal(QStringView request, const QString &tag);
