#pragma once

#include "editorpanel.h"
#include "entry/lineeditor.h"
#include "entry/linerules.h"
#include "entry/vouchersplit.h"
#include "lineactions.h"
#include "tbelaufteilung.h"

#include "app/usersettings.h"
#include "ui/formlook.h"

#include <QDialog>
#include <QHash>
#include <QList>

#include <memory>

class QAction;
class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QSplitter;
class QTableView;

namespace quendo::app {
class Dialogs;
class Prompts;
struct SessionContext;
} // namespace quendo::app

namespace quendo::masterdata::ui {
class DataSetModel;
}

namespace quendo::reports {
class Gauge;
class GaugeWindow;
} // namespace quendo::reports

namespace quendo::entry {
class CashEntry;
}

namespace quendo::entry::ui {

class LinesModel;

// "Einnahmen / Ausgaben erfassen...": the cash lines of one register. The
// form only moves what is typed into the line in edit, calls the entry logic
// for each event and applies the focus move it answers.
class TBuchungen : public QDialog
{
    Q_OBJECT
public:
    // Sets the logic's check items from the kept menu state; open the logic
    // with openRegister() afterwards.
    TBuchungen(CashEntry &logic, app::SessionContext &session, app::Prompts &prompts, app::Dialogs &dialogs,
               const quendo::ui::FormLook &look, QWidget *parent = nullptr);
    ~TBuchungen() override;

    // The opening steps; false when the screen must not be shown.
    bool openRegister(const QString &nummer);

    // Button and key events, named after their controls.
    void NeueZeileBtnClick();
    void SpeichernBtnClick();
    void LoeschenBtnClick();
    void DuplizierenBtnClick();
    // "Beleg aufteilen..." and the double-click on a line: the voucher split.
    void AufteilenBtnClick();
    void OKBtnClick();
    void AbbruchBtnClick();
    void ZusatzdatenKey();

    QTableView *linesGrid() const { return m_grid; }

    // Prints the receipt of a split line from the split screen; without it
    // that screen's receipt button stays disabled.
    void setSplitReceiptHook(TBelAufteilung::ReceiptHook hook) { m_splitReceipt = std::move(hook); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void reject() override;

private:
    QWidget *buildEditors();
    QWidget *buildBalances();
    QWidget *buildButtons();
    QWidget *buildTemplates();
    void buildMenu();
    void keepMenuState();

    // Runs the logic of leaving a field; the focus move it answers.
    FocusMove leave(QWidget *field, LeftWith key);
    FocusMove leaveKindBox();
    FocusMove f9(QLineEdit *edit);

    void gridRowChanged(int row);
    // Shows the current line, the controls it enables and the balances.
    void showLine();
    void showBalances();
    void showControls();
    void refreshGrid();
    void showSaveProgress(int done, int total);

    CashEntry &m_logic;
    app::SessionContext &m_session;
    app::Prompts &m_prompts;
    app::Dialogs &m_dialogs;
    app::FormState m_state;
    quendo::ui::FormLook m_look;
    SplitRemembered m_splitRemembered;
    TBelAufteilung::ReceiptHook m_splitReceipt;
    bool m_locksPostedLines = false;
    LineEditor m_editor;
    EditorPanel m_panel;
    LineEdits m_line;
    LineActions<CashEntry, LinesModel> m_actions;

    LinesModel *m_model = nullptr;
    masterdata::ui::DataSetModel *m_templateModel = nullptr;
    QTableView *m_grid = nullptr;
    QTableView *m_templateGrid = nullptr;
    QSplitter *m_splitter = nullptr;
    QLabel *m_header = nullptr;
    QLineEdit *m_datum = nullptr;
    QLineEdit *m_nummer = nullptr;
    QComboBox *m_ea = nullptr;
    QComboBox *m_waehrung = nullptr;
    QLabel *m_vortrag = nullptr;
    QLabel *m_einnahmen = nullptr;
    QLabel *m_ausgaben = nullptr;
    QLabel *m_saldo = nullptr;
    QLabel *m_belegSaldo = nullptr;
    QLineEdit *m_abstimmung = nullptr;
    QLabel *m_fehlbetrag = nullptr;
    QLabel *m_mandantPane = nullptr;
    QLabel *m_userPane = nullptr;
    QLabel *m_yearPane = nullptr;
    QLabel *m_countPane = nullptr;
    QPushButton *m_neu = nullptr;
    QPushButton *m_speichern = nullptr;
    QPushButton *m_loeschen = nullptr;
    QPushButton *m_duplizieren = nullptr;
    QPushButton *m_aufteilen = nullptr;
    QPushButton *m_quittung = nullptr;
    QPushButton *m_ok = nullptr;
    QPushButton *m_abbruch = nullptr;
    QHash<QString, QAction *> m_options;
    std::unique_ptr<reports::GaugeWindow> m_gaugeWindow;
    std::unique_ptr<reports::Gauge> m_gauge;
};

} // namespace quendo::entry::ui
