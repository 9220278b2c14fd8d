#pragma once
// The host of a picker or the radar view in a popup of the docking frame. The
// colour picker moves between four popups; its host remembers whether it is
// in one of them now.
#include "controller/CDockWnd.h"

class CDSWnd : public CDockWnd
{
    Q_OBJECT
public:
    explicit CDSWnd(QObject *parent = nullptr);
    ~CDSWnd() override;

    bool InPopup() const { return m_inPopup != 0; }
    void setInPopup(bool inPopup) { m_inPopup = inPopup ? 1 : 0; }

private:
    int m_inPopup = 0;
};
