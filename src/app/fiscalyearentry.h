#pragma once

#include <QDate>
#include <QString>

namespace quendo::app {

struct SessionContext;

// The fiscal-year entry "Geschäftsjahr anlegen/wechseln": a four-digit year,
// not before 2002. The caller may propose a year; otherwise the year after
// the current one is proposed.
class FiscalYearEntry
{
public:
    FiscalYearEntry(SessionContext &session, QString proposedYear = {}, QDate today = QDate::currentDate());

    // The text the field shows (selected) when the dialog opens.
    QString FormShow();
    // Digits pass; every other printable character is ignored.
    static bool acceptsCharacter(QChar c);
    // Leaving the field: takes the text when it has four characters and is
    // not below "2002"; false when the text must be corrected.
    bool JahrEditExit(const QString &text);
    void OkBtnClick();
    void AbbruchBtnClick();
    // Closing the dialog ends the command mode.
    void FormClose();

    const QString &year() const { return m_accepted; }
    int status() const { return m_status; }

private:
    SessionContext &m_session;
    QString m_proposed;
    QDate m_today;
    QString m_accepted;
    int m_status = -1;
};

} // namespace quendo::app
