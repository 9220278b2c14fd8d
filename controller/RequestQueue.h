#pragma once
// The program's queue of requests: windows append the requests they build
// from their declarations (model/Requests.h), the main window takes them off
// on its timer and runs them.
#include "model/Request.h"

#include <QString>
#include <QStringView>
#include <cstdint>

class RequestQueue
{
public:
    // Appends the text as it stands; an empty text adds nothing. O(length).
    void Send(QStringView request);
    // Takes the first request off: everything up to the next Request::kOpening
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
