#include "chunkcompressor.h"

#include "archiveerror.h"
#include "archiveformat.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <thread>

namespace quendo::backup {

namespace {

// Below this a second thread costs more than it saves.
constexpr std::size_t kParallelFrom = 4 * std::size_t(format::kBlockSize);

} // namespace

// One deflate stream reset for every block: setting a stream up costs far
// more than compressing 16 KiB at level 1.
ChunkCompressor::Deflater::Deflater()
{
    if (deflateInit(&m_stream, format::kCompressionLevel) != Z_OK)
        throw ArchiveError(QStringLiteral("Die Komprimierung kann nicht gestartet werden."));
}

ChunkCompressor::Deflater::~Deflater()
{
    deflateEnd(&m_stream);
}

std::size_t ChunkCompressor::Deflater::compress(const char *data, std::size_t size, char *out, std::size_t capacity)
{
    if (deflateReset(&m_stream) != Z_OK)
        throw ArchiveError(QStringLiteral("Fehler bei der Komprimierung."));
    m_stream.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(data));
    m_stream.avail_in = uInt(size);
    m_stream.next_out = reinterpret_cast<Bytef *>(out);
    m_stream.avail_out = uInt(capacity);
    if (deflate(&m_stream, Z_FINISH) != Z_STREAM_END)
        throw ArchiveError(QStringLiteral("Fehler bei der Komprimierung."));
    const std::size_t compressed = capacity - m_stream.avail_out;
    return compressed < size ? compressed : 0;
}

ChunkCompressor::ChunkCompressor() : m_bound(m_deflaters[0].bound(format::kBlockSize)) {}

ChunkCompressor::~ChunkCompressor() = default;

void ChunkCompressor::compress(const char *data, std::size_t size, const std::function<void()> &alongside)
{
    const std::size_t block = format::kBlockSize;
    m_count = (size + block - 1) / block;
    if (m_out.size() < m_count * m_bound)
        m_out.resize(m_count * m_bound);
    m_sizes.assign(m_count, 0);

    // Job 0 is the extra one, jobs 1..n the blocks; both cores take the
    // next job until none is left.
    std::atomic<std::size_t> next{0};
    const auto work = [&](Deflater &deflater) {
        for (std::size_t job; (job = next.fetch_add(1)) <= m_count;) {
            if (job == 0) {
                if (alongside)
                    alongside();
                continue;
            }
            const std::size_t i = job - 1;
            const std::size_t offset = i * block;
            m_sizes[i] =
                deflater.compress(data + offset, std::min(block, size - offset), m_out.data() + i * m_bound, m_bound);
        }
    };
    if (size < kParallelFrom) {
        work(m_deflaters[0]);
        return;
    }
    std::exception_ptr failed;
    std::thread helper([&] {
        try {
            work(m_deflaters[1]);
        } catch (...) {
            failed = std::current_exception();
            next.store(m_count + 1); // the other core stops taking jobs too
        }
    });
    try {
        work(m_deflaters[0]);
    } catch (...) {
        next.store(m_count + 1);
        helper.join();
        throw;
    }
    helper.join();
    if (failed)
        std::rethrow_exception(failed);
}

} // namespace quendo::backup
