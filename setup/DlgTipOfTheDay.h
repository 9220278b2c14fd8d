#pragma once
// Tip of the Day: one study tip at a time from the tips file, with buttons to
// step through them and a check box that decides whether the window opens at
// start-up. Tip 0 is the welcome text, shown only when a showing starts
// there; stepping cycles through tips 1 to the last. The index shown last is
// stored, so the next start-up continues with the following tip.
#include "setup/TipsFile.h"

#include <QDialog>

class CHtmlStatic;
class CSymbolButton;
class QCheckBox;
class QPushButton;
class TipSettings;

class DlgTipOfTheDay : public QDialog
{
    Q_OBJECT
public:
    // `tipsFileName` is looked for in the tips folder ("Tips.txt" when
    // empty). `settings` must outlive the dialog.
    DlgTipOfTheDay(const QString &tipsFileName, TipSettings &settings, QWidget *parent = nullptr);
    ~DlgTipOfTheDay() override;

    // 1 for an opening on request: shown even with tips switched off.
    void setForcedShow(int forced) { m_forcedShow = forced; }
    // The folder the tips file is looked for in (the bundled tips unless set).
    void setTipsFolder(const QString &folder) { m_folder = folder; }
    QString tipsPath() const;

    // With tips switched off and no forced showing, the dialog never becomes
    // visible: exec() gives Rejected at once and show() does nothing.
    int exec() override;
    void setVisible(bool visible) override;

    void OnNext();
    void OnPrevious();
    // Tip `index` into `text`; an index of 0 or less becomes 1 unless the
    // welcome tip is allowed, and an index past the end wraps to 1. True when
    // the text is not empty.
    bool GetTip(int &index, QString &text, bool allowWelcome) const;
    // The index of the last tip (0 for an empty file).
    int CountTips() const { return std::max(0, m_tips.Count() - 1); }
    void SetHeader(bool didYouKnow);

    bool showFlag() const { return m_show; }
    int CurrentIndex() const { return m_current; }
    int LastIndex() const { return m_last; }
    QString tipText() const { return m_tipText; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void done(int result) override;

private:
    void initDialog();
    void showTip(int index, bool allowWelcome);
    void Store();

    QString m_fileName;
    QString m_folder;
    TipSettings &m_settings;
    bool m_showAtStartup = false;
    int m_forcedShow = 0;
    bool m_initialised = false;
    bool m_show = false;
    bool m_stored = false;
    int m_current = 0;
    int m_last = 0;
    TipsFile m_tips;
    QString m_tipText;

    QWidget *m_side = nullptr;
    QWidget *m_bulb = nullptr;
    CHtmlStatic *m_header = nullptr;
    CHtmlStatic *m_tip = nullptr;
    CSymbolButton *m_next = nullptr;
    CSymbolButton *m_previous = nullptr;
    QPushButton *m_close = nullptr;
    QCheckBox *m_startup = nullptr;
};
