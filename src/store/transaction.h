#pragma once

#include <QVector>

#include <initializer_list>

struct sqlite3;

namespace quendo::store {

class Table;

// All changes posted through the given open tables between construction and
// commit() land together or not at all. Without commit() (an exception, an
// early return) everything is rolled back and the tables re-read their rows.
// At most ten tables take part.
class Transaction
{
public:
    Transaction(std::initializer_list<Table *> tables);
    explicit Transaction(const QVector<Table *> &tables);
    ~Transaction();
    Transaction(const Transaction &) = delete;
    Transaction &operator=(const Transaction &) = delete;

    void commit();
    void rollback();

private:
    void begin();
    void finish(bool commit);

    QVector<Table *> m_tables;
    sqlite3 *m_db = nullptr;
    bool m_open = false;
};

} // namespace quendo::store
