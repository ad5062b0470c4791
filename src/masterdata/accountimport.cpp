/*
 * Replaces the Konten, Kst and Ktr tables as a whole from a fixed-column text file. run fetches
 * the current fiscal year, takes the booking lock and hands over to runLocked. runLocked checks
 * that all three tables exist and asks before overwriting data. It then reads and checks the file,
 * and makes sure no number still used by the current year's bookings drops out. Only then does
 * replaceTables empty and refill the three tables inside one transaction. Each line's kind decides
 * its table: "09" goes to Kst, "10" to Ktr, and every other kind to Konten.
 */
#include "accountimport.h"

#include "bookednumbers.h"

#include "app/fiscalyear.h"
#include "app/opentable.h"
#include "app/prompts.h"
#include "app/sessioncontext.h"
#include "app/syslog.h"
#include "store/store.h"
#include "store/tables.h"
#include "store/transaction.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QStringDecoder>

#include <algorithm>
#include <array>

namespace quendo::masterdata {

namespace tables = store::tables;

namespace {

const QString kTitle = QStringLiteral("Kontenimport");

// Windows-1252 differs from Latin-1 only in 0x80-0x9f; unassigned codes stay
// as their Latin-1 control characters.
constexpr std::array<char16_t, 32> kCp1252High = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

// Turns each byte into exactly one character. Bytes 0x80 to 0x9f are looked up in the table at
// byte minus 0x80, so 0x85 reads entry 5. Every other byte keeps its own value as the code point.
QString fromCp1252(const QByteArray &bytes)
{
    QString text;
    text.reserve(bytes.size());
    for (const char c : bytes) {
        const auto byte = static_cast<unsigned char>(c);
        text.append(byte >= 0x80 && byte < 0xa0 ? QChar(kCp1252High[byte - 0x80]) : QChar(byte));
    }
    return text;
}

// Characters from..to (counted from 1) of a line held as code points; what
// the line does not reach is empty.
QString columns(const QList<uint> &line, int from, int to)
{
    // Counts in code points, so a character outside the Basic Multilingual Plane takes one column.
    // Example: a 10-character line with from 3 and to 12 gives count min(12,10)-3+1 = 8, which
    // yields characters 3 to 10.
    if (line.size() < from)
        return {};
    const int count = std::min<int>(to, line.size()) - from + 1;
    const QList<uint> part = line.mid(from - 1, count);
    return QString::fromUcs4(reinterpret_cast<const char32_t *>(part.constData()), part.size());
}

QString textColumn(const QList<uint> &line, int from, int to)
{
    // Only trailing blanks are removed; leading blanks in a text field are kept.
    QString text = columns(line, from, to);
    while (text.endsWith(QLatin1Char(' ')))
        text.chop(1);
    return text;
}

// The last column of the layout: the cost-unit flag.
constexpr int kLineLength = 124;

// A file cut short while it was copied or written ends in the middle of its
// last line: without the line end, or with fewer columns than the layout.
// Earlier lines may be shorter (their missing flags count as set); the last
// one is where a cut shows.
bool endsInTheMiddleOfALine(const QString &text, const QString &lastLine)
{
    // last ends on the final non-space character. Unless a '\n' follows it, the file counts as
    // cut, so a file whose last line has no line end is refused. The last line, counted in code
    // points, must also reach all 124 columns.
    qsizetype last = text.size() - 1;
    while (last >= 0 && text.at(last).isSpace())
        --last;
    return lastLine.toUcs4().size() < kLineLength || text.indexOf(QLatin1Char('\n'), last + 1) < 0;
}

bool flagColumn(const QList<uint> &line, int column)
{
    // Anything but "N" counts as set, including a blank or a column the line does not reach.
    // Example: a 121-character line reads the flags in columns 122 to 124 as true.
    return columns(line, column, column) != QLatin1String("N");
}

// The table of each target, in the order they are emptied.
struct TargetTable
{
    ImportedAccount::Target target;
    QLatin1String name;
    const char *missingWarning;
    const char *missingLine;
    const char *deletedLine;
    const char *emptyingText;
};

// The order must match Target as an int, because static_cast<int>(target()) indexes arrays laid
// out in this order. These are seen and inFile in readFile and keepsBookedNumbers, and targets in
// replaceTables; used and names in keepsBookedNumbers keep the same order.
const std::array<TargetTable, 3> kTargets = {{
    {ImportedAccount::Target::Konten, tables::kKonten, "Der Kontenstamm wurde nicht gefunden. Abbruch.",
     "Dateifehler: Kontenstamm >%1< fehlt! Abbruch.", " Konten gelöscht.",
     "Bitte warten .... Der Kontenstamm wird geleert!"},
    {ImportedAccount::Target::Kst, tables::kKst, "Der Kostenstellenstamm wurde nicht gefunden. Abbruch.",
     "Dateifehler: Kostenstellenstamm >%1< fehlt! Abbruch!", " Kostenstellen gelöscht.",
     "Bitte warten .... Der Kostenstellenstamm wird geleert!"},
    {ImportedAccount::Target::Ktr, tables::kKtr, "Der Kostenträgerstamm wurde nicht gefunden. Abbruch.",
     "Dateifehler: Kostenträgerstamm >%1< fehlt! Abbruch!", " Kostenträger gelöscht.",
     "Bitte warten .... Der Kostenträgerstamm wird geleert!"},
}};

// Releases the booking lock at every end, also when a store error leaves.
class HeldLock
{
public:
    explicit HeldLock(app::BookingLock &lock) : m_lock(lock) {}
    ~HeldLock() { m_lock.RemoveBuchDummyFile(); }
    HeldLock(const HeldLock &) = delete;
    HeldLock &operator=(const HeldLock &) = delete;

private:
    app::BookingLock &m_lock;
};

// Closes a shown progress display however its run ends.
class ShownProgress
{
public:
    // A missing show, step or close callback is simply skipped. Steps are raised to at least 2, so
    // emptying an empty table still gets a range of 2.
    ShownProgress(const AccountImport::Progress &progress, const QString &text, int steps) : m_progress(progress)
    {
        if (m_progress.show)
            m_progress.show(text, std::max(steps, 2));
    }
    ~ShownProgress()
    {
        if (m_progress.close)
            m_progress.close();
    }
    ShownProgress(const ShownProgress &) = delete;
    ShownProgress &operator=(const ShownProgress &) = delete;

    void step() const
    {
        if (m_progress.step)
            m_progress.step();
    }

private:
    const AccountImport::Progress &m_progress;
};

} // namespace

ImportedAccount::Target ImportedAccount::target() const
{
    // Compares the untrimmed two columns exactly, so " 9" or a blank kind falls through to Konten.
    if (kind == QLatin1String("09"))
        return Target::Kst;
    if (kind == QLatin1String("10"))
        return Target::Ktr;
    return Target::Konten;
}

QString decodeImportFile(const QByteArray &bytes)
{
    // An error anywhere in the UTF-8 decode makes the whole file be read again as Windows-1252;
    // the two decodings are never mixed. A pure ASCII file decodes the same either way.
    QStringDecoder utf8(QStringDecoder::Utf8);
    const QString text = utf8.decode(bytes);
    if (!utf8.hasError())
        return text;
    return fromCp1252(bytes);
}

QStringList importLines(const QString &text)
{
    QStringList lines = text.split(QLatin1Char('\n'));
    for (QString &line : lines) {
        // Strips one trailing '\r' per line, so files with CRLF line ends read the same as files
        // with LF only.
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
    }
    // Only trailing blank lines are dropped. A blank line inside the file stays and later fails as
    // a line without a number.
    while (!lines.isEmpty() && lines.last().trimmed().isEmpty())
        lines.removeLast();
    return lines;
}

bool looksLikeAccountFile(const QStringList &lines)
{
    // The first line is not inspected; the file qualifies when column 12 of its second line, the
    // last column of the number field, is a digit.
    if (lines.size() < 2)
        return false;
    const QString twelfth = columns(lines.at(1).toUcs4(), 12, 12);
    return !twelfth.isEmpty() && twelfth.at(0) >= QLatin1Char('0') && twelfth.at(0) <= QLatin1Char('9');
}

std::optional<ImportedAccount> parseAccountLine(const QString &line, int lineNumber)
{
    const QList<uint> chars = line.toUcs4();
    // Leading zeros and blank padding are allowed, nothing else.
    const QString numberText = columns(chars, 3, 12).trimmed();
    // An empty number or any character other than a digit, such as a sign or an inner blank,
    // rejects the line.
    if (numberText.isEmpty())
        return std::nullopt;
    for (const QChar c : numberText) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return std::nullopt;
    }
    ImportedAccount account;
    account.lineNumber = lineNumber;
    // The kind is kept untrimmed; target() compares it exactly.
    account.kind = columns(chars, 1, 2);
    account.number = numberText.toLongLong();
    account.kbz = textColumn(chars, 13, 39);
    account.lbz1 = textColumn(chars, 40, 99);
    account.lbz2 = textColumn(chars, 100, 119);
    account.gesperrt = flagColumn(chars, 120);
    account.geloescht = flagColumn(chars, 121);
    account.guv = flagColumn(chars, 122);
    account.kst = flagColumn(chars, 123);
    account.l1 = flagColumn(chars, 124);
    return account;
}

AccountImport::AccountImport(app::SessionContext &session, app::Prompts &prompts, app::SysLog &sysLog,
                             FileChoice chooseFile, Progress progress, app::BookingLock::StationId stationId)
    : m_session(session), m_prompts(prompts), m_sysLog(sysLog), m_chooseFile(std::move(chooseFile)),
      m_progress(std::move(progress)), m_stationId(std::move(stationId))
{
}

bool AccountImport::run()
{
    // The fiscal year is fetched before it is checked, so the check sees the session as just
    // fetched.
    app::AktuellesGSholen(m_session, m_prompts);
    if (!m_session.hasFiscalYear()) {
        m_prompts.information(QStringLiteral("Es wurde noch kein Geschäftsjahr angelegt!"));
        return false;
    }
    app::BookingLock lock(m_session, m_prompts, m_sysLog, m_stationId);
    // Any lock result other than 1 stops the import. Only a log line is written here; no HeldLock
    // exists yet, so a lock this run did not take is never removed.
    if (lock.BuchenLCK() != 1) {
        m_sysLog.WriteSysLogFile(QStringLiteral("Fehler : LOCK-Datei gefunden. Kontenimport nicht möglich."));
        return false;
    }
    // Created only after the lock succeeded, so its destructor releases the lock on every return
    // from here on, including when an exception leaves.
    const HeldLock held(lock);
    m_sysLog.WriteSysLogFile(QStringLiteral("Programmstart : ") + kTitle);
    const Outcome outcome = runLocked();
    // StoppedWithoutEndLine covers missing tables and a declined overwrite; those runs log the
    // start line but no end line. Stopped still logs the end line.
    if (outcome != Outcome::StoppedWithoutEndLine)
        m_sysLog.WriteSysLogFile(QStringLiteral("Programmende : ") + kTitle);
    return outcome == Outcome::Imported;
}

AccountImport::Outcome AccountImport::runLocked()
{
    if (!tablesPresent())
        return Outcome::StoppedWithoutEndLine;

    bool anyRows = false;
    for (const TargetTable &target : kTargets) {
        store::Table table;
        app::openTable(table, m_session.clientDir, target.name, QStringLiteral("KTONR"));
        // The question below is asked once, when any of the three tables holds rows.
        anyRows = anyRows || !table.isEmpty();
    }
    if (anyRows) {
        if (!m_prompts.question(QStringLiteral("Der Konten-/Kostenstellen-/Kostenträgerstamm enthält Daten!") +
                                QStringLiteral("\n\r\n\r") +
                                QStringLiteral("Möchten Sie diese Daten überschreiben?"))) {
            m_sysLog.WriteSysLogFile(QStringLiteral("Konten-Import vom Benutzer abgelehnt."));
            return Outcome::StoppedWithoutEndLine;
        }
        m_sysLog.WriteSysLogFile(QStringLiteral("Konten-Import vom Benutzer bestätigt."));
    }

    // With no chooser, or an empty path such as a cancelled choice, the run stops without touching
    // any table.
    const QString path = m_chooseFile ? m_chooseFile() : QString();
    if (path.isEmpty())
        return Outcome::Stopped;
    const std::optional<QVector<ImportedAccount>> accounts = readFile(path);
    // Both checks run before replaceTables, so a refused file leaves all three tables as they
    // were.
    if (!accounts || !keepsBookedNumbers(*accounts))
        return Outcome::Stopped;

    replaceTables(*accounts);
    m_prompts.information(QStringLiteral("Der Import der Daten wurde erfolgreich beendet."));
    m_sysLog.WriteSysLogFile(QStringLiteral("Kontenstamm vom Benutzer überschrieben."));
    m_sysLog.WriteSysLogFile(QString::number(m_importedKonten) + QStringLiteral(" Konten übernommen."));
    return Outcome::Imported;
}

bool AccountImport::tablesPresent()
{
    // Stops at the first missing table; only that table is warned about and logged with its path.
    for (const TargetTable &target : kTargets) {
        if (store::tableExists(m_session.clientDir, target.name))
            continue;
        const QString path = m_session.clientDir + QLatin1Char('/') + target.name;
        m_prompts.warning(QString::fromUtf8(target.missingWarning));
        m_sysLog.WriteSysLogFile(QString::fromUtf8(target.missingLine).arg(path));
        return false;
    }
    return true;
}

void AccountImport::refuseFile(const QString &protocolLine, const QString &warning)
{
    m_sysLog.WriteSysLogFile(protocolLine);
    m_sysLog.WriteSysLogFile(QStringLiteral("Kontenimport wird abgebrochen."));
    m_prompts.warning(warning);
}

// Everything that can be wrong with the file is found here, before a table
// is touched.
std::optional<QVector<ImportedAccount>> AccountImport::readFile(const QString &path)
{
    QFile file(path);
    // Tested before open, so a missing file and an unreadable one get different messages.
    if (!QFileInfo(path).isFile()) {
        m_sysLog.WriteSysLogFile(QStringLiteral("Von Benutzer angegebene Datei (") + path +
                                 QStringLiteral(") für Import fehlt. Import abgebrochen!"));
        m_prompts.information(QStringLiteral("Die angegebene Datei \"") + path +
                              QStringLiteral("\" existiert nicht. Import nicht möglich."));
        return std::nullopt;
    }
    if (!file.open(QIODevice::ReadOnly)) {
        m_sysLog.WriteSysLogFile(QStringLiteral("Von Benutzer angegebene Datei (") + path +
                                 QStringLiteral(") kann nicht gelesen werden. Import abgebrochen!"));
        m_prompts.information(QStringLiteral("Die angegebene Datei \"") + path +
                              QStringLiteral("\" kann nicht gelesen werden. Import nicht möglich."));
        return std::nullopt;
    }
    const QString text = decodeImportFile(file.readAll());
    const QStringList lines = importLines(text);
    if (!looksLikeAccountFile(lines)) {
        refuseFile(QStringLiteral("TXT-Datei stellt keinen KTO-Stamm dar."),
                   QStringLiteral("Die Datei beinhaltet keinen Kontenstamm. Abbruch."));
        return std::nullopt;
    }
    // lines.last() is safe here because looksLikeAccountFile has already required at least two
    // lines.
    if (endsInTheMiddleOfALine(text, lines.last())) {
        refuseFile(QStringLiteral("Zeile %1 der Importdatei ist unvollständig: Die Datei ist abgeschnitten.")
                       .arg(lines.size()),
                   QStringLiteral("Die Datei ist unvollständig: Die letzte Zeile (Zeile %1) bricht vorzeitig ab. "
                                  "Import nicht möglich.")
                       .arg(lines.size()));
        return std::nullopt;
    }

    QVector<ImportedAccount> accounts;
    accounts.reserve(lines.size());
    // Line of each number per target table: a number twice would break the
    // key in the middle of the refill.
    std::array<QHash<qint64, int>, 3> seen;
    for (int i = 0; i < lines.size(); ++i) {
        const int lineNumber = i + 1;
        std::optional<ImportedAccount> account = parseAccountLine(lines.at(i), lineNumber);
        if (!account) {
            // The number is extracted again only for the message, and it may be empty.
            const QString number = columns(lines.at(i).toUcs4(), 3, 12).trimmed();
            refuseFile(QStringLiteral("Zeile %1 der Importdatei: Nummer \"%2\" ist keine ganze Zahl.")
                           .arg(lineNumber)
                           .arg(number),
                       QStringLiteral("Die Datei ist fehlerhaft: In Zeile %1 ist die Nummer \"%2\" keine ganze "
                                      "Zahl. Import nicht möglich.")
                           .arg(lineNumber)
                           .arg(number));
            return std::nullopt;
        }
        QHash<qint64, int> &numbers = seen[static_cast<int>(account->target())];
        const auto earlier = numbers.constFind(account->number);
        if (earlier != numbers.constEnd()) {
            refuseFile(QStringLiteral("Zeile %1 der Importdatei: Nummer %2 steht bereits in Zeile %3.")
                           .arg(lineNumber)
                           .arg(account->number)
                           .arg(*earlier),
                       QStringLiteral("Die Datei ist fehlerhaft: Die Nummer %2 in Zeile %1 steht bereits in Zeile "
                                      "%3. Import nicht möglich.")
                           .arg(lineNumber)
                           .arg(account->number)
                           .arg(*earlier));
            return std::nullopt;
        }
        numbers.insert(account->number, lineNumber);
        accounts.append(*std::move(account));
    }
    return accounts;
}

// The lists are replaced as a whole; a number the lines of the current year
// still use must not drop out of them with it. Checked under the booking
// lock, so no line can start using another number meanwhile.
bool AccountImport::keepsBookedNumbers(const QVector<ImportedAccount> &accounts)
{
    const BookedNumbers booked = bookedNumbers(m_session.clientDir, m_session.fiscalYear);
    std::array<QSet<qint64>, 3> inFile;
    // Reports only numbers that are in a table now, used by the year's booking lines and absent
    // from the file. Example: Konten holds 1200 and 1400, bookings use 1200 and 1800, and the file
    // lacks 1200. Then only 1200 is reported; 1800 is not in the table, so the file does not drop
    // it.
    for (const ImportedAccount &account : accounts)
        inFile[static_cast<int>(account.target())].insert(account.number);
    const std::array<const QSet<qint64> *, 3> used = {&booked.konten, &booked.kst, &booked.ktr};
    const std::array<QString, 3> names = {QStringLiteral("Konten"), QStringLiteral("Kostenstellen"),
                                          QStringLiteral("Kostenträger")};
    QStringList dropped;
    for (size_t i = 0; i < kTargets.size(); ++i) {
        store::Table table;
        app::openTable(table, m_session.clientDir, kTargets[i].name, QStringLiteral("KTONR"));
        QStringList numbers;
        for (table.first(); !table.eof(); table.next()) {
            const qint64 number = table.fieldByName(QStringLiteral("KTONR")).asInteger();
            if (used[i]->contains(number) && !inFile[i].contains(number))
                numbers.append(QString::number(number));
        }
        if (!numbers.isEmpty())
            dropped.append(names[i] + QLatin1Char(' ') + numbers.join(QStringLiteral(", ")));
    }
    if (dropped.isEmpty())
        return true;
    const QString list = dropped.join(QStringLiteral("; "));
    // The two-argument arg fills %1 with the fiscal year and %2 with the list in a single pass.
    refuseFile(QStringLiteral("Die Importdatei enthält nicht, was Kassenzeilen des Geschäftsjahres %1 verwenden: %2.")
                   .arg(m_session.fiscalYear, list),
               QStringLiteral("Die Datei kann den Kontenstamm nicht ersetzen: Kassenzeilen des Geschäftsjahres %1 "
                              "verwenden Nummern, die in der Datei fehlen (%2). Import nicht möglich.")
                   .arg(m_session.fiscalYear, list));
    return false;
}

void AccountImport::replaceTables(const QVector<ImportedAccount> &accounts)
{
    store::Session *session = m_session.store.get();
    // All three tables share the store session, so the one transaction below covers the emptying
    // and the refill of every table.
    std::array<store::Table, 3> targets{store::Table(session), store::Table(session), store::Table(session)};
    for (size_t i = 0; i < kTargets.size(); ++i)
        app::openTable(targets[i], m_session.clientDir, kTargets[i].name, QStringLiteral("KTONR"));

    QStringList deletedLines;
    {
        store::Transaction transaction({&targets[0], &targets[1], &targets[2]});
        for (size_t i = 0; i < kTargets.size(); ++i) {
            store::Table &table = targets[i];
            // Counted before emptyTable, which would leave zero to count afterwards.
            const int rows = table.recordCount();
            {
                const ShownProgress progress(m_progress, QString::fromUtf8(kTargets[i].emptyingText), rows);
                table.emptyTable();
                // The steps follow the emptying in one burst, so the bar fills only once the table
                // is empty.
                for (int row = 0; row < rows; ++row)
                    progress.step();
            }
            m_deleted[i] = rows;
            deletedLines.append(QString::number(rows) + QString::fromUtf8(kTargets[i].deletedLine));
        }
        {
            const ShownProgress progress(m_progress, QStringLiteral("Bitte warten .... Der Import läuft!"),
                                         int(accounts.size()));
            for (const ImportedAccount &account : accounts) {
                // Each line goes to the table of its kind; the index relies on the order of
                // kTargets.
                store::Table &table = targets[static_cast<int>(account.target())];
                table.append();
                table.fieldByName(QStringLiteral("KTOART")).setString(account.kind);
                table.fieldByName(QStringLiteral("KTONR")).setInteger(account.number);
                table.fieldByName(QStringLiteral("KBZ")).setString(account.kbz);
                table.fieldByName(QStringLiteral("LBZ1")).setString(account.lbz1);
                table.fieldByName(QStringLiteral("LBZ2")).setString(account.lbz2);
                table.fieldByName(QStringLiteral("Gesperrt")).setBoolean(account.gesperrt);
                table.fieldByName(QStringLiteral("Geloescht")).setBoolean(account.geloescht);
                table.fieldByName(QStringLiteral("GUV")).setBoolean(account.guv);
                table.fieldByName(QStringLiteral("KST")).setBoolean(account.kst);
                table.fieldByName(QStringLiteral("L1")).setBoolean(account.l1);
                table.post();
                progress.step();
            }
        }
        // Committed only after all three tables are emptied and every line is posted.
        transaction.commit();
    }
    // Written once the change has landed: a rolled-back run deleted nothing.
    for (const QString &line : std::as_const(deletedLines))
        m_sysLog.WriteSysLogFile(line);
    // Counts only the rows of the Konten table after the import. Example: a file with 300 Konten
    // lines and 20 Kst lines gives 300.
    m_importedKonten = targets[0].recordCount();
}

} // namespace quendo::masterdata
