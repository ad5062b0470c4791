#pragma once

// The change journal of a directory (Kasse_Journal.DB): one row per record
// that a save inserted, changed or deleted in a journaled table of that
// directory, written by the store in the same transaction as the change. Each
// row carries a SHA-256 chain value over the previous row's chain value and
// its own content, so a row altered, removed or moved afterwards is found.

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QVector>

#include <array>

namespace quendo::store {
class Session;
}

namespace quendo::store::journal {

enum class Action { Insert, Change, Delete };
// "Neu", "Geändert", "Gelöscht": the text stored in AKTION.
QString actionText(Action action);

struct Entry
{
    qint64 seq = 0;
    QString utc;   // "yyyy-MM-ddThh:mm:ss.zzz", as stored
    QString local; // the same moment in local time
    QString user;
    QString terminal;
    QString action;
    QString table;  // table name without ".DB"
    QString kasse;  // register number of line and register rows, else empty
    QString key;    // "<register>/<INTNR>" or the master record's number
    QString oldValues; // changed fields only: "NAME=value; NAME=value"
    QString newValues;
    QString chain;  // lower-case hex
};

// Chain value of entry following a row with chain value previous (empty
// before the first row).
QString chainValue(const QString &previous, const Entry &entry);

// The fields of an entry the chain covers, from the time in UTC to the new
// values, each in UTF-8: what is hashed is exactly what is stored.
using ChainedFields = std::array<QByteArray, 10>;
ChainedFields chainedFields(const Entry &entry);
// The chain value (lower-case hex) over previous, a line feed, the sequence
// number and the fields, in one pass.
QByteArray chainOf(const QByteArray &previous, qint64 seq, const ChainedFields &fields);

bool exists(const QString &dir);
// Creates dir/Kasse_Journal.DB when it is missing; an existing journal is
// never replaced, also when another workstation creates it at the same
// moment. True when this call created it.
bool createIfMissing(const QString &dir);

// Every row in the order written. StoreError when missing or unreadable.
QVector<Entry> readAll(const QString &dir);

struct Verification
{
    qint64 count = 0;    // rows read
    qint64 firstBad = 0; // sequence number of the first broken or missing row, 0 when none
    QString problem;     // German text naming it
    bool ok() const { return firstBad == 0; }
};
Verification verify(const QVector<Entry> &entries);

// Appends a row that records something done to the directory's data as a
// whole rather than to one record (a restore): action, table, register, key
// and values as given in event; number, time, the actor of session and chain
// value are filled in. Creates the journal when it is missing. Returns the
// row written.
Entry appendEvent(const QString &dir, const Entry &event, const Session *session);

// A point of the journal recorded outside it: the number and chain value of
// its newest row when a register was closed, an export or a backup made or a
// report printed. A journal whose tail was cut off, or that was chained anew
// after an edit, no longer agrees with such a point.
struct Anchor
{
    qint64 seq = 0;     // 0: the journal had no rows
    QString chain;      // hex, the whole value or (on paper) its first characters
    QString source;     // where it was found, for the message
    QDateTime recorded; // when it was recorded, invalid when unknown
};
// The newest row of dir's journal; seq 0 when it is missing or empty.
Anchor current(const QString &dir);
// "Journal: Nr. N, Prüfwert <chain>", the chain cut to its first eight
// characters in upper case for paper.
QString anchorText(const Anchor &anchor, bool forPaper = false);
// The anchors text names, each with source and recorded as given.
QVector<Anchor> findAnchors(const QString &text, const QString &source, const QDateTime &recorded = {});
// Empty when entries (a journal that verify() accepted) agree with anchor,
// else the German text naming the disagreement. A journal begun anew
// (startNew) is not held to anchors recorded before its first row, nor a
// restored one to the rows of the journal it replaced (anchors recorded
// before the restore that lie at or beyond its row).
QString checkAnchor(const QVector<Entry> &entries, const Anchor &anchor);

// Records the current point of the journal of client clientNr (folder
// clientDir) as a row "Anker" in the journal of the program folder, outside
// the client folder's reach: what names the occasion ("Kassenabschluss
// 2403150001"). Returns the point recorded.
Anchor recordAnchor(const QString &programDir, const QString &clientNr, const QString &clientDir, const QString &what,
                    const Session *session);
// The points recordAnchor() recorded for clientNr.
QVector<Anchor> recordedAnchors(const QString &programDir, const QString &clientNr);

// The text of the first row of a journal begun anew.
QString restartAction(); // "Neubeginn"
// The text of the row a restore appends to the journal it brings back.
QString restoreAction(); // "Rücklesen"
// True when dir's journal is missing or holds no row.
bool isMissingOrEmpty(const QString &dir);
// Begins a new journal in dir, whose journal must be missing or empty, with
// a first row saying so and why. StoreError when it still has rows.
Entry startNew(const QString &dir, const QString &reason, const Session *session);

// Rows of a list or report: local date from..to (either may be null) and
// register number (empty for all).
struct Filter
{
    QDate from;
    QDate to;
    QString kasse;
};
bool matches(const Entry &entry, const Filter &filter);

// Removes every row of tableName, journaling each as deleted from the table
// journalName of the same directory, in one transaction. For line tables
// put aside under another name before their register row went: their lines
// leave the journal's record as what they were. Returns the rows removed.
int removeAllJournaled(const QString &dir, const QString &tableName, const QString &journalName,
                       const Session *session);

} // namespace quendo::store::journal
