#pragma once

#include "entry/linerules.h"
#include "entry/vouchersplit.h"

#include "app/ui/formlook.h"

#include <QDialog>
#include <QHash>
#include <QList>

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
    ScreenSplitDialogs(const app::SessionContext &session, app::Prompts &prompts, app::SysLog &sysLog,
                       const quendo::ui::FormLook &look)
        : m_session(session), m_prompts(prompts), m_sysLog(sysLog), m_look(look)
    {
    }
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
    QLineEdit *addEdit(const QString &objectName, InputField filter, bool hasFilter = true);
    bool commit(QLineEdit *edit);
    FocusMove leave(QLineEdit *edit, LeftWith key);
    FocusMove f9(QLineEdit *edit);
    void apply(const FocusMove &move, QWidget *from);
    QWidget *target(FocusTarget t) const;
    QWidget *nextInOrder(QWidget *from) const;
    void ensureEditing();
    void gridRowChanged(int row);
    void refreshGrid();
    void showLine();
    void showSums();
    void showControls();

    VoucherSplit &m_logic;
    app::Dialogs &m_dialogs;
    ReceiptHook m_receipt;

    SplitLinesModel *m_model = nullptr;
    QTableView *m_grid = nullptr;
    QLineEdit *m_brutto = nullptr;
    QLineEdit *m_steuer = nullptr;
    QLineEdit *m_konto = nullptr;
    QLineEdit *m_kst = nullptr;
    QLineEdit *m_ktr = nullptr;
    QLineEdit *m_text = nullptr;
    QLineEdit *m_netto = nullptr;
    QLineEdit *m_satz = nullptr;
    QLineEdit *m_betrag = nullptr;
    QLabel *m_kontoHint = nullptr;
    QLabel *m_kstHint = nullptr;
    QLabel *m_ktrHint = nullptr;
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
    QHash<QLineEdit *, InputField> m_filters;
    QHash<QLineEdit *, QString> m_fieldOf;
    QList<QWidget *> m_order;
    bool m_busy = false;
};

} // namespace quendo::entry::ui
