/*
 * Holds the period and reference edited in the additional voucher-data dialog and decides what the
 * typed texts become. It also provides editVoucherData, which runs that dialog against the current
 * row of a line table. The period is parsed when its field is left and again on OK. OK also keeps
 * only the reference's digits, cuts them to kReferenceLength and sets the accepted flag.
 * editVoucherData fills an empty period with the voucher date, opens the dialog through
 * app::Dialogs and writes back only values that changed.
 */
#include "voucherdata.h"

#include "app/dialogs.h"
#include "app/prompts.h"
#include "common/dates.h"
#include "store/dataset.h"

namespace quendo::entry::dialogs {

QString VoucherData::entryCaption(const QString &belegNummer)
{
    const QString number = belegNummer.trimmed();
    // A blank number or "0" counts as none, e.g. " 0 " gives the plain caption.
    if (number.isEmpty() || number == QLatin1String("0"))
        return QStringLiteral("zusätzliche Belegdaten...");
    return QStringLiteral("zusätzliche Belegdaten (Beleg: ") + number + QStringLiteral(")...");
}

VoucherData::VoucherData(const QDate &period, const QString &reference, app::Prompts &prompts)
    : m_prompts(prompts), m_period(period), m_reference(reference)
{
}

QString VoucherData::periodText() const
{
    return common::formatDate(m_period);
}

bool VoucherData::PeriodeEditExit(const QString &typed)
{
    if (typed.trimmed().isEmpty()) {
        // An empty period is valid and turns the date into a null QDate.
        m_period = QDate();
        return true;
    }
    const QDate date = common::parseDate(typed);
    if (!date.isValid()) {
        m_prompts.information(QStringLiteral("\"") + typed.trimmed() +
                              QStringLiteral("\" ist kein gültiges Datum (TT.MM.JJJJ)."));
        return false;
    }
    m_period = date;
    return true;
}

bool VoucherData::OKBtnClick(const QString &periodTyped, const QString &referenceTyped)
{
    if (!PeriodeEditExit(periodTyped))
        return false;
    QString digits;
    // Non-digits are dropped rather than refused, e.g. "12-34 5" becomes "12345", and the result
    // is then cut to 11 characters.
    for (const QChar c : referenceTyped) {
        if (acceptsReference(c))
            digits.append(c);
    }
    m_reference = digits.left(kReferenceLength);
    m_accepted = true;
    return true;
}

bool editVoucherData(store::DataSet &line, const QString &caption, const QDate &voucherDate, app::Dialogs &dialogs)
{
    if (!line.isOpen() || line.fieldPosition(QStringLiteral("SPeriode")) < 0)
        return false;
    if (line.state() == store::DataSetState::Browse && line.isEmpty())
        return false;
    store::Field period = line.fieldByName(QStringLiteral("SPeriode"));
    store::Field reference = line.fieldByName(QStringLiteral("BezBelNr"));
    // Only a browsed row is put into edit; a row already in insert or edit stays as it is.
    const auto ensureEdit = [&line] {
        if (line.state() == store::DataSetState::Browse)
            line.edit();
    };
    if (period.isNull()) {
        ensureEdit();
        period.setDate(voucherDate);
    }
    QDate chosenPeriod = period.asDate();
    QString chosenReference = reference.asString();
    if (!dialogs.editVoucherData(caption, chosenPeriod, chosenReference))
        return false;
    // Only a changed value puts the row into edit, so confirming unchanged values leaves the row
    // as it was, apart from the period filled in above.
    if (chosenPeriod != period.asDate() || chosenReference != reference.asString()) {
        ensureEdit();
        // A period cleared in the dialog becomes a null field instead of an invalid date.
        if (chosenPeriod.isValid())
            period.setDate(chosenPeriod);
        else
            period.clear();
        reference.setString(chosenReference);
    }
    return true;
}

} // namespace quendo::entry::dialogs
