#pragma once

#include <QString>

namespace quendo::fibu {

// Consultant and client number of the demo: in the ranges DATEV accepts,
// belonging to no real office.
inline constexpr QLatin1String kDemoBerater{"1001"};
inline constexpr QLatin1String kDemoMandant{"1"};

// The format files of a demo installation: those of a new installation, the
// DATEV one with the demo's consultant and client number, so that the demo
// exports out of the box. Numbers already filled in are kept.
void writeDemoFormatFiles(const QString &programDir);

} // namespace quendo::fibu
