#include "tools/TemplateColumnPane.h"

#include "controller/ProgramController.h"
#include "editor/CImageButton.h"
#include "platform/canvas/CMetaDraw.h"
#include "platform/canvas/CanvasView.h"
#include "platform/system/Guard.h"
#include "tools/TemplateFiles.h"

#include <QCursor>

using platform::CMetaDraw;
using platform::canvas::CanvasView;

TemplateColumnPane::TemplateColumnPane(ProgramController &controller, CardWindowFinder findCardWindow,
                                       const Parts &parts, QWidget *parent)
    : QWidget(parent), m_controller(controller), m_findCardWindow(std::move(findCardWindow)),
      m_list(std::make_unique<CMetaDraw>()), m_default(std::make_unique<CMetaDraw>()),
      m_dragBeginPlace(parts.dragBeginPlace), m_dragEndPlace(parts.dragEndPlace)
{
    m_listView = new CanvasView(m_list.get(), this);
    m_listView->setObjectName(parts.listViewId);
    m_defaultView = new CanvasView(m_default.get(), this);
    m_defaultView->setObjectName(parts.defaultViewId);
    m_defaultView->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_defaultView->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_defaultView->setToolTip(parts.defaultTip);
    for (CanvasView *view : {m_defaultView, m_listView})
        view->setFrameShape(QFrame::StyledPanel);
    m_clear = new CImageButton(parts.clearCaption, this);
    m_clear->setObjectName(QStringLiteral("1035"));
    m_clear->setToolTip(parts.clearTip);

    connect(m_list.get(), &CMetaDraw::DragBegin, this, &TemplateColumnPane::onDragBegin);
    connect(m_list.get(), &CMetaDraw::DragEnd, this, &TemplateColumnPane::onDragEnd);
    connect(m_list.get(), &CMetaDraw::MouseMove, this, &TemplateColumnPane::onMouseMove);
    if (parts.defaultForgetsDrops)
        connect(m_default.get(), &CMetaDraw::MouseMove, this, &TemplateColumnPane::onMouseMove);
}

TemplateColumnPane::~TemplateColumnPane()
{
    delete m_listView;
    delete m_defaultView;
}

QString TemplateColumnPane::ProgramFolder() const { return m_controller.ProgramFolder(); }

void TemplateColumnPane::onDragBegin()
{
    platform::guarded(m_dragBeginPlace, [&] { templatefiles::BeginDrag(m_controller); });
}

void TemplateColumnPane::onDragEnd()
{
    platform::guarded(m_dragEndPlace, [&] {
        m_list->drawing().selectAll(false);
        templatefiles::EndDrag(m_controller);
    });
}

// A drop that came back onto the template window is nobody's. The move the
// drag's end leaves with the view it started from does not count: the
// pointer is over the card window then.
void TemplateColumnPane::onMouseMove()
{
    if (rect().contains(mapFromGlobal(QCursor::pos())))
        templatefiles::ForgetReturnedDrop(m_controller);
}
