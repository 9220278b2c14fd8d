#pragma once
// DlgPickWidth ("WidthPicker"): the line width picker of the popup
// "fPickerLineWidth". Nineteen sample lines of widths 1 to 19 on a canvas; a
// click on one asks for that width ("ChangeLineWidth").
#include "editor/PickerRequests.h"

#include <QWidget>

#include <memory>

class CanvasPadView;
namespace platform {
class CMetaDraw;
}

class DlgPickWidth : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kSampleCount = 19;

    explicit DlgPickWidth(RequestSender send, QWidget *parent = nullptr);
    ~DlgPickWidth() override;

    platform::CMetaDraw &canvas() { return *m_canvas; }
    CanvasPadView &view() { return *m_view; }

    // ObjectClicked of the canvas: the clicked sample line is current.
    void OnSampleClick(int handle, int position);

private:
    void addSamples();

    RequestSender m_send;
    std::unique_ptr<platform::CMetaDraw> m_canvas;
    CanvasPadView *m_view = nullptr;
};
