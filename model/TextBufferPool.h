#pragma once
// Large texts that a chapter reads its file into and builds its save in,
// kept for the next load or save once their holders are done with them. A
// buffer the process has touched before costs no fresh pages: for a file of
// a hundred megabytes, the system handing out new pages takes longer than
// reading the bytes.
//
// The pool keeps at most kSlots texts. A text handed back may still be
// shared (cards keep views into the chapter text they were read from); it
// is only handed out again once the pool holds its last reference, so a
// buffer in use is never written.
#include <QString>

class TextBufferPool
{
public:
    static constexpr int kSlots = 2;
    // A kept text is handed out for a request when it is large enough and at
    // most twice the request, or at most this much larger.
    static constexpr qsizetype kSmallUnits = qsizetype(1) << 20;

    // A text of `units` code units whose content is undefined: a kept one
    // with room enough when there is one, else a new one. Null when memory
    // runs out.
    static QString Take(qsizetype units);
    // Keeps `text` for a later Take. When every slot is taken, the oldest
    // kept text goes.
    static void Give(QString text);
    // Drops every kept text (the memory of those still shared stays with
    // their holders).
    static void Clear();
    // The number of code units the pool can hand out without new pages.
    static qsizetype spareUnits();
};
