#pragma once
// A label that acts as a hyperlink: link blue, red while the pointer is over
// it, purple once visited; a hand cursor and its target as tooltip; it sizes
// itself to its text and opens its target when clicked, explaining a failure
// in a box with the shell's fixed texts.
#include <QFont>
#include <QLabel>

class CLinkStatic : public QLabel
{
    Q_OBJECT
public:
    static constexpr QRgb kLinkColor = 0xFF0000EE;    // RGB(0, 0, 238)
    static constexpr QRgb kVisitedColor = 0xFF551A8B; // RGB(85, 26, 139)
    static constexpr QRgb kHoverColor = 0xFFFF0000;   // RGB(255, 0, 0)

    explicit CLinkStatic(QWidget *parent = nullptr);
    CLinkStatic(const QString &text, QWidget *parent = nullptr);

    // What the control opens. Until a target is set the text serves, and a
    // control without text shows its target.
    void SetUrl(const QString &target);
    QString Url() const { return m_target; }
    // -1 underlined while the pointer is over it, 0 never, 1 always.
    void SetUnderline(int mode);
    int Underline() const { return m_underline; }
    void setAutoSize(bool autoSize) { m_autoSize = autoSize; }

    // Takes the control over once its text is in place (done on first show
    // when the owner did not): target and text fill each other in, the
    // control sizes itself and gets its tooltip.
    void Attach();
    // Resizes to the text, keeping the edge or centre its alignment names.
    void SizeToText();
    // The geometry of size `size` that keeps what `alignment` anchors of
    // `old`: the horizontal centre (AlignHCenter), the right edge (AlignRight)
    // or the left edge; the vertical centre (AlignVCenter) or the top.
    static QRect anchoredGeometry(const QRect &old, const QSize &size, Qt::Alignment alignment);

    // Opens `target`; gives the shell's result code, above 32 when opened.
    int OpenUrl(const QString &target);
    // "Unable to open hyperlink:\n\n" and the text for `code`.
    static QString ErrorText(int code);
    void ReportError(int code);

    bool isHovering() const { return m_hovering; }
    bool isVisited() const { return m_visited; }
    // The colour the text is drawn in now.
    QColor CurrentColor() const;
    // What a click does.
    void Click();

protected:
    void showEvent(QShowEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    void updateLook();

    bool m_hovering = false;
    bool m_visited = false;
    int m_underline = -1;
    bool m_autoSize = true;
    bool m_attached = false;
    QString m_target;
};
