#pragma once

#include <QString>
#include <QVector>

namespace quendo::users {

// One entry of the rights tree: a menu function, its rights code (also the
// name of its field in the rights and profile tables) and the entry above it.
struct RightsEntry
{
    int code = 0;
    QString text;
    int parent = -1; // -1 for a top entry
};

// Every entry in the order the rights screen shows them.
const QVector<RightsEntry> &allRightsEntries();

// The entries a screen shows: without the budget entries and
// "Kassenabschlussbericht" unless olvenar, without the Tesmo entry unless tesmo.
QVector<RightsEntry> visibleRightsEntries(bool olvenar, bool tesmo);

// code and every entry below it among entries, code first.
QVector<int> subtreeOf(const QVector<RightsEntry> &entries, int code);

QString rightsField(int code);

} // namespace quendo::users
