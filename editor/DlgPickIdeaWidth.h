#pragma once
// DlgPickIdeaWidth ("Idea Width Control"): the idea width picker of the popup
// "fPickerIdeaWidth". A trackbar of 0 to 1000 pixels and a "Width" box ask
// for the width of the idea being edited ("ChangeIdeaWidth"); "Reset To
// Auto/Default Sizing" asks for 0, the automatic size.
#include "editor/PickerRequests.h"

#include <QWidget>

class QLineEdit;
class QPushButton;
class QSlider;

class DlgPickIdeaWidth : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kMaxWidth = 1000;
    // Typed widths of 10 and below are taken for slips of the keyboard.
    static constexpr int kMinTypedWidth = 11;

    explicit DlgPickIdeaWidth(RequestSender send, QWidget *parent = nullptr);
    ~DlgPickIdeaWidth() override;

    // Shows the width of the idea being edited (-1, no idea, shows 0). True.
    bool SetWidth(int width);

    int Position() const;
    QSlider &trackbar() { return *m_trackbar; }
    QLineEdit &widthEdit() { return *m_edit; }
    QPushButton &resetButton() { return *m_reset; }

    void OnResetToAuto();
    void OnTrackReleased();
    void OnEnterWidth();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void send();

    RequestSender m_send;
    QSlider *m_trackbar = nullptr;
    QLineEdit *m_edit = nullptr;
    QPushButton *m_reset = nullptr;
};
