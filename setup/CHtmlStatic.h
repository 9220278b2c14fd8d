#pragma once
// A label that paints a small subset of HTML (bold, italic, underline,
// strike-out, bigger and smaller text, sub- and superscript, font colour,
// background, face and size, a code font, rules, line breaks, entities and
// links), word-wrapped to its width. The markup engine is HtmlLayout; this
// widget measures with the real fonts, paints what the engine lays out and
// opens the links that are clicked.
#include "platform/system/ColorRef.h"
#include "setup/HtmlLayout.h"

#include <QFont>
#include <QHash>
#include <QWidget>

#include <functional>

class CHtmlStatic : public QWidget
{
    Q_OBJECT
public:
    explicit CHtmlStatic(QWidget *parent = nullptr);
    ~CHtmlStatic() override;

    // Colours back to the window's background and text colours, and the link
    // areas of the last paint forgotten.
    void Reset();
    // Resets, then shows `text` at once.
    void SetHtmlText(const QString &text);
    QString htmlText() const { return m_text; }

    // Set the control's colours; give the previous one. A text goes through
    // CHtmlColor ("0,0,255", "#0000FF", "Blue").
    platform::COLORREF SetBkColor(platform::COLORREF color);
    platform::COLORREF SetBkColor(const QString &color);
    platform::COLORREF SetTextColor(platform::COLORREF color);
    platform::COLORREF SetTextColor(const QString &color);
    platform::COLORREF BkColor() const { return m_bkColor; }
    platform::COLORREF TextColor() const { return m_textColor; }

    // Set by the owner before the text.
    void SetMargins(int left, int right);
    // The painter starts from `font` instead of the widget's font.
    void setOwnFont(const HtmlFont &font);
    // The font the markup starts from.
    HtmlFont startFont() const;

    // Lays the text out as the next paint will (fonts measured for real).
    HtmlLayout Layout() const;
    // The link areas of the last paint, rebuilt on every paint.
    const QList<HtmlLinkArea> &linkAreas() const { return m_links; }

    // Opens a link target. "APP:name" runs the command registered under
    // that name (none by default, so such a link does nothing); anything else
    // goes through the labels' one way of opening links. True when it opened.
    bool OpenLink(const QString &target);
    void setAppCommand(const QString &name, std::function<void()> command);

    // The markup's view of a widget font, at 96 DPI, and back.
    static HtmlFont htmlFontOf(const QFont &font);
    static QFont qFontOf(const HtmlFont &font, const QFont &base);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    void setOverLink(bool over);
    const HtmlLinkArea *linkAt(const QPoint &pos) const;

    QString m_text;
    platform::COLORREF m_bkColor = 0;
    platform::COLORREF m_textColor = 0;
    bool m_ownFontSet = false;
    HtmlFont m_ownFont;
    int m_leftMargin = 0;
    int m_rightMargin = 0;
    QList<HtmlLinkArea> m_links;
    bool m_overLink = false;
    QHash<QString, std::function<void()>> m_appCommands; // by lower-case name
};
