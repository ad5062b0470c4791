#pragma once

#include <QDialog>

class QTableWidget;

namespace quendo::receipts {
class LineChooser;
}

namespace quendo::receipts::ui {

// "Vorschau Kasse ...": the stored lines of a register to pick one for the
// receipt. "&Ok" or a double-click takes the current line.
class TVorschauKasse : public QDialog
{
    Q_OBJECT
public:
    TVorschauKasse(LineChooser &chooser, QWidget *parent = nullptr);

    QTableWidget *grid() const { return m_grid; }
    void OkBtnClick();

private:
    LineChooser &m_chooser;
    QTableWidget *m_grid = nullptr;
};

} // namespace quendo::receipts::ui
