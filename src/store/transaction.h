#pragma once

#include <QVector>

#include <initializer_list>
#include <memory>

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
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace quendo::store
