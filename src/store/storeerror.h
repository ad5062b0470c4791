#pragma once

#include <QString>

#include <stdexcept>

namespace quendo::store {

// Every failure of the store surfaces as this error; it never shows a window.
// The caller (the command frame) turns it into the German message box and
// protocol line.
class StoreError : public std::runtime_error
{
public:
    enum class Kind {
        TableMissing,   // the table file does not exist
        NotOurTable,    // the file exists but is not a table of this program
        Damaged,        // the file is one of ours but cannot be read
        RecordLocked,   // another workstation or handle edits the row
        RecordDeleted,  // the row was deleted or changed elsewhere since it was read
        TableBusy,      // another workstation writes the table file for too long
        KeyViolation,   // a unique index would hold the same key twice
        RequiredField,  // a required field is empty on post
        FieldMissing,   // field name unknown in this table
        IndexMissing,   // named index unknown in this table
        BadState,       // operation not allowed in the current state
        BadFilter,      // filter expression cannot be parsed
        BadValue,       // value cannot be converted to the field's type
        FileOperation,  // copy, rename, delete or create of files failed
        Query,          // the SQL select failed
        Io,             // the database engine reported an I/O failure
    };

    // detail: technical text for the protocol only (engine message, SQL),
    // never shown in a box.
    StoreError(Kind kind, QString path, QString message, QString detail = {});

    Kind kind() const { return m_kind; }
    const QString &path() const { return m_path; }
    // German description of what failed, without the path.
    const QString &message() const { return m_message; }
    // Message and path in one German text for boxes and protocol lines.
    QString text() const;
    const QString &detail() const { return m_detail; }

private:
    Kind m_kind;
    QString m_path;
    QString m_message;
    QString m_detail;
};

// Thrown by an event handler to cancel the operation silently (for instance a
// before-delete handler whose question was answered with No).
class Abort
{
};

} // namespace quendo::store
