// libFuzzer target for the archive reader and the restore's name checks:
// cmake -DCMAKE_CXX_COMPILER=clang++ -DQUENDO_FUZZ=ON, then run
// fuzz_archive_reader with a folder of .FZH files as its corpus.

#include "backup/archiveerror.h"
#include "backup/archiveformat.h"
#include "backup/archivereader.h"

#include <cstdint>
#include <cstdio>
#include <string>
#include <unistd.h>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    static const std::string path = "/tmp/fuzz_archive_" + std::to_string(::getpid()) + ".FZH";
    if (std::FILE *f = std::fopen(path.c_str(), "wb")) {
        std::fwrite(data, 1, size, f);
        std::fclose(f);
    }
    try {
        quendo::backup::ArchiveReader reader(QString::fromStdString(path));
        quendo::backup::ArchiveEntry entry;
        while (reader.next(entry)) {
            try {
                quendo::backup::restoreFileName(entry.storedName);
            } catch (const quendo::backup::ArchiveError &) {
            }
            reader.readData([](const char *, std::size_t) {});
        }
    } catch (const quendo::backup::ArchiveError &) {
    }
    return 0;
}
