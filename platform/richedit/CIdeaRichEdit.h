#pragma once
// The rich-edit control of idea texts, on QTextEdit: one-call formatting of
// the selection, the content as RTF, measurement for the text pictures, the
// clipboard in RTF, HTML, text and pictures, and an optional right-button
// drag that moves the parent window. Its document is a RichTextDocument
// (96 DPI, no outside resources).
#include "platform/richedit/CharFormat.h"
#include "platform/richedit/ParaFormat.h"

#include <QTextEdit>

#include <functional>
#include <memory>

class QMimeData;

namespace platform {

class CRichOleCallback;

class CIdeaRichEdit : public QTextEdit
{
    Q_OBJECT
public:
    explicit CIdeaRichEdit(QWidget *parent = nullptr);
    ~CIdeaRichEdit() override;

    // Content. SetRtf replaces everything; false (content unchanged) when
    // the text is not RTF. GetRtf gives the text SetRtf was given, byte for
    // byte, as long as nothing changed since; otherwise the writer's output.
    bool SetRtf(const QString &rtf);
    QString GetRtf() const;
    // The plain text with "\r\n" between paragraphs.
    QString PlainText() const;

    // Character formats of the selection (of the caret when none).
    CharFormat GetCharFormat(std::uint32_t mask = kCharReadMask) const;
    void SetCharFormat(const CharFormat &format);
    // Sets `effect` when the selection is mixed, inverts it when it agrees.
    void ToggleEffect(std::uint32_t mask, std::uint32_t effect);
    void ToggleBold() { ToggleEffect(CFM_BOLD, CFE_BOLD); }
    void ToggleItalic() { ToggleEffect(CFM_ITALIC, CFE_ITALIC); }
    void ToggleUnderline() { ToggleEffect(CFM_UNDERLINE, CFE_UNDERLINE); }
    void ToggleStrikeout() { ToggleEffect(CFM_STRIKEOUT, CFE_STRIKEOUT); }
    void SetFontSize(int points);
    int GetFontSize() const;
    // yOffset = size in twips x factor: 0.5 raises, -0.5 lowers, 0 resets.
    void SetBaselineOffset(float factor);
    void SetFontFace(const QString &face);
    QString GetFontFace() const;
    void ApplyFontToAll(const QString &face, int points, COLORREF colour);
    // The whole content replaced by `text`, unformatted, then in `face` at
    // `points` in `colour`, all of it selected: what clearing the document,
    // inserting the text and ApplyFontToAll leave, in one pass.
    void loadPlainText(const QString &text, const QString &face, int points, COLORREF colour);
    // What loadPlainText leaves in the control's document, in `doc`: for a
    // document that lays text out as this control's does, without it.
    static void loadPlainTextInto(QTextDocument &doc, const QString &text, const QString &face, int points,
                                  COLORREF colour);
    // Outline (scalable) font families by the names a learner knows them
    // by, each once; `fonts` is appended to.
    static void ListTrueTypeFonts(QStringList &fonts);
    // The family without the foundry Qt adds when two foundries ship it
    // ("C059 [UKWN]" is "C059").
    static QString PlainFaceName(const QString &family);
    // Where `face` stands in `faces`: as written, or else as the face this
    // desktop shows in its place ("Arial" as "Liberation Sans"); -1 when
    // neither is listed.
    static qsizetype IndexOfFace(const QStringList &faces, const QString &face);

    // Paragraph formats of the selected paragraphs.
    ParaFormat GetParaFormat() const;
    void SetParaFormat(const ParaFormat &format);
    void AlignLeft() { align(PFA_LEFT); }
    void AlignRight() { align(PFA_RIGHT); }
    void AlignCenter() { align(PFA_CENTER); }
    void ToggleBullets();

    // Inserts a picture at the caret (scaled down to the picture limits);
    // its PNG is made once here, so writing never encodes it again.
    void InsertImage(const QImage &image);

    // Right-button drag of the parent window.
    void SetDragMove(bool on) { m_dragMove = on; }
    bool DragMove() const { return m_dragMove; }
    // The current or last right-button drag moved the parent.
    bool MovedByDrag() const { return m_moved; }

    void SetBackgroundColor(COLORREF colour);
    COLORREF BackgroundColor() const { return m_background; }
    void SetUndoEnabled(bool on);

    // Layout: wrap at `width` pixels, or no wrapping when width < 0.
    void SetLayoutWidth(int width);
    // What SetLayoutWidth sets on the control's document, on `doc`.
    static void setDocumentLayoutWidth(QTextDocument &doc, int width);
    // A document that lays text out as this control's own does (its font,
    // options and margins, at 96 DPI), with nothing to undo; the caller
    // owns it. Loaded with loadPlainTextInto or the RTF reader and given a
    // width with setDocumentLayoutWidth, it draws the pixels this control's
    // document draws, without a widget that follows every edit.
    std::unique_ptr<QTextDocument> documentLikeOwn() const;
    int LineCount() const;
    // The first character of `line`; -1 past the last line.
    int LineIndex(int line) const;
    int TextLength() const;
    // The top-left of the character at `pos` (of the end for the length).
    QPoint PosFromChar(int pos) const;
    int CharFromPos(QPoint point) const;

    // Not owned; it must outlive the control or be detached with nullptr.
    void SetOleCallback(CRichOleCallback *callback) { m_callback = callback; }
    CRichOleCallback *OleCallback() const { return m_callback; }
    // Asked first for every key press and mouse press; true eats the event.
    void SetKeyFilter(std::function<bool(QKeyEvent *)> filter) { m_keyFilter = std::move(filter); }
    // Keys the control answers itself before the window's menus do: a key
    // this says yes to reaches the key filter even where a menu item of the
    // window carries it as its shortcut.
    void SetOwnKeys(std::function<bool(const QKeyEvent *)> own) { m_ownKeys = std::move(own); }
    void SetMouseFilter(std::function<bool(QMouseEvent *)> filter) { m_mouseFilter = std::move(filter); }

    // The clipboard formats this control takes: RTF, HTML, text and images.
    static bool acceptsMimeData(const QMimeData *source);
    // Opens the context menu at `pos` (control coordinates).
    void ShowContextMenu(QPoint pos);

Q_SIGNALS:
    // The content needs this size (the "request resize" notice).
    void requestResize(QSizeF size);

protected:
    bool canInsertFromMimeData(const QMimeData *source) const override;
    void insertFromMimeData(const QMimeData *source) override;
    QMimeData *createMimeDataFromSelection() const override;
    QVariant loadResource(int type, const QUrl &name) override;
    bool event(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;

private:
    void align(std::uint16_t alignment);
    // Calls fn for each run of one format in the selection (the caret's
    // insertion format when there is no selection) and writes the result.
    void editCharFormats(const std::function<void(QTextCharFormat &)> &fn);

    QString m_loadedRtf;
    bool m_hasLoadedRtf = false;
    QPoint m_lastDrag;
    bool m_dragging = false;
    bool m_moved = false;
    bool m_dragMove = false;
    COLORREF m_background = 0xFFFFFF;
    CRichOleCallback *m_callback = nullptr;
    std::function<bool(QKeyEvent *)> m_keyFilter;
    std::function<bool(const QKeyEvent *)> m_ownKeys;
    std::function<bool(QMouseEvent *)> m_mouseFilter;
};

} // namespace platform
