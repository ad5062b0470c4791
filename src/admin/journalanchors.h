#pragma once

#include "store/changejournal.h"

#include <QString>
#include <QVector>

namespace quendo::admin {

// Every point of the client's journal recorded outside it that can be found
// (without clientNr: of the program folder's journal, in the archives of
// backupDir and the files):
// register closings in the program folder's journal, protocol lines of the
// client's event-log folder (accounting export, backup), the titles of the
// archives in its backup folder, and the files named by the caller (an
// index.xml of a tax-audit export, an archive kept elsewhere, any text).
QVector<store::journal::Anchor> findClientAnchors(const QString &programDir, const QString &clientNr,
                                                  const QString &eventLogDir, const QString &backupDir,
                                                  const QStringList &files);

} // namespace quendo::admin
