#include "controller/IdeaEditorTargets.h"

#include <QObject>
#include <QPointer>

namespace {
// The editor and the object whose end takes it away: the pointer is only
// handed out while that object lives.
IdeaEditorTargets *g_editor = nullptr;
QPointer<QObject> g_lifetime;
} // namespace

void IdeaEditorTargets::Install(IdeaEditorTargets *editor, QObject *lifetime)
{
    g_editor = editor && lifetime ? editor : nullptr;
    g_lifetime = g_editor ? lifetime : nullptr;
}

IdeaEditorTargets *IdeaEditorTargets::Installed() { return g_lifetime ? g_editor : nullptr; }
