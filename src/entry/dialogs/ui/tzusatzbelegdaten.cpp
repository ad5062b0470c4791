/*
 * A dialog for a voucher's statistical period and reference number, with VoucherData checking and
 * storing both. The period is checked when the field is left: an accepted entry is shown again as
 * the logic formats it, and a refused one gets focus and selection back. OK passes both texts to
 * the logic and closes only when the logic accepts. The reference field takes digits only, up to
 * VoucherData's reference length.
 */
#include "tzusatzbelegdaten.h"

#include "fieldexit.h"

#include "entry/dialogs/voucherdata.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

namespace quendo::entry::dialogs::ui {

TZusatzBelegdaten::TZusatzBelegdaten(VoucherData &logic, const QString &caption, const quendo::ui::FormLook &look,
                                     QWidget *parent)
    : QDialog(parent), m_logic(logic), m_periode(new QLineEdit(logic.periodText(), this)),
      m_bezBelNr(new QLineEdit(logic.reference(), this))
{
    setObjectName(QStringLiteral("ZusatzBelegdaten"));
    setWindowTitle(caption);
    m_periode->setObjectName(QStringLiteral("SPeriodeEdit"));
    m_periode->setPlaceholderText(QStringLiteral("TT.MM.JJJJ"));
    m_periode->setMaxLength(10);
    m_periode->setMaximumWidth(110);
    m_bezBelNr->setObjectName(QStringLiteral("BezBelNrEdit"));
    m_bezBelNr->setMaxLength(VoucherData::kReferenceLength);
    // The validator also allows empty text. VoucherData::OKBtnClick keeps only the digits again,
    // so pasted text that gets past the validator is filtered there.
    m_bezBelNr->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), m_bezBelNr));
    m_bezBelNr->setMaximumWidth(130);

    auto *buttons = new QDialogButtonBox(this);
    m_ok = buttons->addButton(QStringLiteral("&OK"), QDialogButtonBox::AcceptRole);
    m_ok->setObjectName(QStringLiteral("OKBtn"));
    m_ok->setAutoDefault(false);
    m_ok->setDefault(true);
    connect(m_ok, &QPushButton::clicked, this, &TZusatzBelegdaten::OKBtnClick);
    new FieldExit(m_periode, nullptr, [this] { SPeriodeEditExit(); });

    auto *fields = new QFormLayout;
    fields->addRow(VoucherData::periodLabel() + QLatin1Char(':'), m_periode);
    fields->addRow(VoucherData::referenceLabel() + QLatin1Char(':'), m_bezBelNr);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(fields);
    layout->addWidget(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    quendo::ui::PrepareForm(this, look);
    m_periode->setFocus();
    m_periode->selectAll();
}

void TZusatzBelegdaten::SPeriodeEditExit()
{
    if (m_logic.PeriodeEditExit(m_periode->text()))
        m_periode->setText(m_logic.periodText());
    else
        refuse();
}

void TZusatzBelegdaten::OKBtnClick()
{
    if (m_logic.OKBtnClick(m_periode->text(), m_bezBelNr->text()))
        accept();
    else
        refuse();
}

void TZusatzBelegdaten::refuse()
{
    m_periode->setFocus();
    m_periode->selectAll();
}

} // namespace quendo::entry::dialogs::ui
