#pragma once
// The start-up splash window: a borderless, top-most window that shows a
// bitmap, shaped to the bitmap's non-transparent pixels, with one line of
// status text over it, optionally fading in and out. Hide() destroys it
// (later, when the fade is done): its owner holds it in a QPointer.
#include <QColor>
#include <QFont>
#include <QImage>
#include <QPointer>
#include <QRect>
#include <QRegion>
#include <QTimer>
#include <QWidget>

class CSplashScreenEx : public QWidget
{
    Q_OBJECT
public:
    // Style bits.
    static constexpr int kFadeIn = 1;        // 500 ms when shown
    static constexpr int kFadeOut = 2;       // 200 ms when hidden
    static constexpr int kShadow = 4;        // a drop shadow where the window system draws one
    static constexpr int kCenterScreen = 8;
    static constexpr int kCenterParent = 16;
    static constexpr int kHideOnClick = 32;  // the first click or key hides it
    // Text format bits, as the main window gives them.
    static constexpr int kFormatCenter = 1;
    static constexpr int kFormatVCenter = 4;
    static constexpr int kFormatWordBreak = 16;
    static constexpr int kFormatSingleLine = 32;

    CSplashScreenEx();
    ~CSplashScreenEx() override;

    // Stores the owner, text, timeout (0: no automatic hide) and style bits.
    bool Create(QWidget *parent, const QString *text, int timeoutMs, int style);
    // Takes the bitmap; a colour component of -1 means no transparent
    // colour, else the window is shaped to the pixels of any other colour.
    // False for a null image.
    bool SetBitmap(const QImage &bitmap, int red, int green, int blue);
    // Style bit 1 bold, 2 italic, 4 underline; size in tenths of a point.
    void SetTextFont(const QString &face, int tenthsOfPoint, int style);
    void SetTextRect(const QRect &rect);
    void SetTextColor(const QColor &colour);
    void SetText(const QString &text);
    void SetTextFormat(int format);
    void Show();
    // Hides it (fading out with style bit 2) and destroys it.
    void Hide();

    const QString &Text() const { return m_text; }
    const QRect &TextRect() const { return m_textRect; }
    // The window's shape: the union of every maximal run of pixels of each
    // row whose colour differs from `transparent`. Linear in the pixels.
    static QRegion regionFromBitmap(const QImage &bitmap, QRgb transparent);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    // With style bit 32 a click or key hides the window and is consumed.
    bool hideOnInput(QEvent *event);

    QImage m_bitmap;
    QFont m_font;
    QPointer<QWidget> m_owner;
    int m_style = 0;
    int m_timeoutMs = 2000;
    QString m_text;
    QRect m_textRect;
    int m_format = kFormatCenter | kFormatVCenter | kFormatWordBreak;
    QColor m_textColour = Qt::black;
    QTimer m_timeout;
    bool m_hiding = false;
};
