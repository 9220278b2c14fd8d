#pragma once
// CHoverButton: the flat push button of the program's tool windows. It lights
// up while the mouse is over it, shows one of two icons by state, keeps six
// state colours, carries a tooltip and can work as a check (toggle) button.
// It draws everything itself; the four drawing steps are virtual so that
// CImageButton can paint its own face.
#include "platform/system/ColorRef.h"

#include <QPixmap>
#include <QPushButton>

class CHoverButton : public QPushButton
{
    Q_OBJECT
public:
    // The six state colours, by index.
    enum ColorIndex : int {
        kBackHover = 0,   // background while the mouse is over or the button is pressed
        kTextHover = 1,
        kBackNormal = 2,
        kTextNormal = 3,
        kBackFocus = 4,   // background while the button has the focus
        kTextFocus = 5,
        kColorCount = 6,
    };
    // SetColor's answers.
    enum : int { kColorOk = 0, kColorBadIndex = 3, kColorBadAmount = 5 };
    // SetIcon's answers.
    enum : int { kIconOk = 0, kIconUnreadable = 1 };
    // The second icon as a grey copy of the first.
    enum class SecondIcon { GreyCopy };

    explicit CHoverButton(QWidget *parent = nullptr);
    CHoverButton(const QString &caption, QWidget *parent = nullptr);
    ~CHoverButton() override;

    // A check button keeps its checked state across clicks and shows it
    // pressed; the layouts switch it on where the Windows form had a check
    // box style.
    void SetCheckMode(bool on);
    bool IsCheckMode() const { return isCheckable(); }

    // Stores colour `index` (0 to 5) and repaints when asked; kColorBadIndex
    // and nothing stored for any other index.
    int SetColor(int index, platform::COLORREF colour, bool repaint = true);
    // Lightens (amount above 0) or darkens colour `index` by shifting its
    // three channels alike, by no more than keeps each inside 0 to 255, so
    // the hue stays. kColorBadIndex outside 0 to 5, kColorBadAmount outside
    // -255 to 255; nothing changes then.
    int OffsetColor(int index, int amount, bool repaint = true);
    // Colour `index`, or 0 outside 0 to 5.
    platform::COLORREF GetColor(int index) const;

    // Sets the tip text and switches the tip on or off; a null text does
    // nothing.
    void SetTooltipText(const QString &text, bool activate = true);
    bool IsTooltipActive() const { return m_tipActive; }
    const QString &TooltipText() const { return m_tipText; }

    // Loads the icons from files or Qt resources (an empty second name: no
    // second icon) and hands them to SetIcon; kIconUnreadable, with every
    // icon freed, when a named icon cannot be read.
    int SetIconResources(const QString &first, const QString &second = {});
    // The first icon shows while hovered or pressed, the second (optional)
    // otherwise. kIconUnreadable, with every icon freed, for a null first icon.
    int SetIcon(const QPixmap &first, const QPixmap &second = {});
    int SetIcon(const QPixmap &first, SecondIcon second);
    const QPixmap &FirstIcon() const { return m_icons[0]; }
    const QPixmap &SecondIconPixmap() const { return m_icons[1]; }

    // In check mode stores the state (and repaints when asked); otherwise
    // nothing. Always 0.
    int SetCheck(bool checked, bool repaint = true);
    bool GetCheck() const { return isChecked(); }

    bool IsMouseOver() const { return m_mouseOver; }

    // Every non-black pixel becomes grey with the luminance
    // trunc(0.299 R + 0.587 G + 0.114 B); black stays black, alpha is kept.
    static QImage GreyCopy(const QImage &image);

protected:
    // What one paint knows about the button.
    struct DrawState {
        QRect rect;
        bool pressed = false;
        bool focused = false;
        bool disabled = false;
        bool over = false;
    };
    // The desktop's colours standing for the Windows system colours.
    enum class SystemColor { Face, Text, Shadow, Highlight };
    platform::COLORREF systemColor(SystemColor which) const;

    virtual void DrawBackground(QPainter &painter, const DrawState &state);
    virtual void DrawBorder(QPainter &painter, const DrawState &state);
    // Draws the icon and narrows `captionRect` to the room it leaves.
    virtual void DrawIcon(QPainter &painter, const DrawState &state, QRect &captionRect);
    virtual void DrawText(QPainter &painter, const DrawState &state, QRect captionRect);

    bool event(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    static constexpr QPoint kImageOrigin{3, 3};   // icon margin when a caption is present
    static constexpr QPoint kPressedOffset{1, 1}; // how far icon and caption move while pressed

    void resetColors();
    void setMouseOver(bool over);
    void trackMouse(bool inside, bool leftDown);
    void freeIcons();
    QString tipTextForDisplay() const;
    DrawState currentState() const;

    platform::COLORREF m_colors[kColorCount] = {};
    QPixmap m_icons[2];
    QString m_tipText;
    bool m_tipActive = false;
    bool m_mouseOver = false;
};
