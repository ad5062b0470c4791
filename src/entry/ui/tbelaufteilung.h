/*
 * Declares the split dialog and the adapter that shows its template dialogs. TBelAufteilung holds
 * references to a VoucherSplit and to Dialogs, both of which must outlive it. It owns a
 * LineEditor, an EditorPanel and LineActions built over that logic; they are declared in that
 * order because each is built from the one before. Its button handlers are public members that the
 * buttons connect to.
 */
#pragma once

#include "editorpanel.h"
#include "entry/lineeditor.h"
#include "entry/linerules.h"
#include "entry/vouchersplit.h"
#include "lineactions.h"

#include "ui/formlook.h"

#include <QDialog>

#include <functional>

class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;

namespace quendo::app {
class Dialogs;
class Prompts;
class SysLog;
struct SessionContext;
} // namespace quendo::app

namespace quendo::store {
class DataSet;
}

namespace quendo::entry::ui {

class SplitLinesModel;

// The template dialogs of the split, shown over parent.
class ScreenSplitDialogs : public SplitDialogs
{
public:
    // Session, prompts and log are held by reference and must outlive the adapter; the look is
    // copied.
    ScreenSplitDialogs(const app::SessionContext &session, app::Prompts &prompts, app::SysLog &sysLog,
                       const quendo::ui::FormLook &look)
        : m_session(session), m_prompts(prompts), m_sysLog(sysLog), m_look(look)
    {
    }
    // Until a parent is set, the template dialogs are shown with a null parent.
    void setParent(QWidget *parent) { m_parent = parent; }
    std::optional<QString> askTemplateName() override;
    std::optional<QString> chooseTemplate() override;

private:
    const app::SessionContext &m_session;
    app::Prompts &m_prompts;
    app::SysLog &m_sysLog;
    quendo::ui::FormLook m_look;
    QWidget *m_parent = nullptr;
};

// "Belegaufteilung ...": the split lines of one cash line. It has no close
// box and is left only through "&OK" or "Abb&ruch".
class TBelAufteilung : public QDialog
{
    Q_OBJECT
public:
    static constexpr int kHelpTopic = 18;

    // Prints the receipt of the current split line for the line being split.
    using ReceiptHook = std::function<void(store::DataSet &splitLine, const SplitSource &line)>;

    // The logic is open already.
    TBelAufteilung(VoucherSplit &logic, app::Dialogs &dialogs, const quendo::ui::FormLook &look,
                   QWidget *parent = nullptr);
    ~TBelAufteilung() override;

    // Without a hook the receipt button stays disabled.
    void setReceiptHook(ReceiptHook hook);

    void NeueZeileBtnClick();
    void SpeichernBtnClick();
    void LoeschenBtnClick();
    void QuittungBtnClick();
    void SpeichernAufteilungBtnClick();
    void LadenAufteilungBtnClick();
    void OKBtnClick();
    void AbbruchBtnClick();
    void ZusatzdatenKey();

    QTableView *grid() const { return m_grid; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void reject() override;

private:
    QWidget *buildEditors();
    QWidget *buildSums();
    QWidget *buildButtons();
    bool commit(QLineEdit *edit);
    FocusMove leave(QLineEdit *edit, LeftWith key);
    FocusMove f9(QLineEdit *edit);
    void gridRowChanged(int row);
    void refreshGrid();
    void showLine();
    void showSums();
    void showControls();

    VoucherSplit &m_logic;
    app::Dialogs &m_dialogs;
    // Empty by default; QuittungBtnClick then does nothing and the receipt button stays disabled.
    ReceiptHook m_receipt;
    // The editor, panel and actions must keep this order, since each is built from the one above.
    LineEditor m_editor;
    EditorPanel m_panel;
    LineEdits m_line;
    LineActions<VoucherSplit, SplitLinesModel> m_actions;

    // These widgets are children of the dialog and are deleted with it; they stay null until the
    // constructor builds them.
    SplitLinesModel *m_model = nullptr;
    QTableView *m_grid = nullptr;
    QLabel *m_beleg = nullptr;
    QLabel *m_ist = nullptr;
    QLabel *m_fehlbetragTitle = nullptr;
    QLabel *m_fehlbetrag = nullptr;
    QLabel *m_countPane = nullptr;
    QPushButton *m_neu = nullptr;
    QPushButton *m_speichern = nullptr;
    QPushButton *m_loeschen = nullptr;
    QPushButton *m_quittung = nullptr;
    QPushButton *m_speichernAufteilung = nullptr;
    QPushButton *m_ladenAufteilung = nullptr;
    QPushButton *m_ok = nullptr;
    QPushButton *m_abbruch = nullptr;
};

} // namespace quendo::entry::ui
