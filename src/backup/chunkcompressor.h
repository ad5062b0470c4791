#pragma once

#include <zlib.h>

#include <cstddef>
#include <functional>
#include <vector>

namespace quendo::backup {

// Compresses the blocks of one read of a file on two cores. Every block of
// the archive is a zlib stream of its own, so blocks can be made apart and
// written in their order afterwards: the archive's bytes are those one core
// would make. Beside the blocks the second core runs one more job (the
// file's checksum over the same bytes).
class ChunkCompressor
{
public:
    ChunkCompressor();
    ~ChunkCompressor();
    ChunkCompressor(const ChunkCompressor &) = delete;
    ChunkCompressor &operator=(const ChunkCompressor &) = delete;

    // Splits data into blocks of the archive's block size and compresses
    // each; alongside runs once. Throws ArchiveError.
    void compress(const char *data, std::size_t size, const std::function<void()> &alongside);

    std::size_t blockCount() const { return m_count; }
    // The compressed bytes of a block, or nothing (size 0) when compressing
    // did not shrink it and it is stored as it is.
    std::size_t compressedSize(std::size_t block) const { return m_sizes.at(block); }
    const char *compressed(std::size_t block) const { return m_out.data() + block * m_bound; }

private:
    class Deflater
    {
    public:
        Deflater();
        ~Deflater();
        Deflater(const Deflater &) = delete;
        Deflater &operator=(const Deflater &) = delete;
        std::size_t compress(const char *data, std::size_t size, char *out, std::size_t capacity);
        std::size_t bound(std::size_t size) { return deflateBound(&m_stream, uLong(size)); }

    private:
        z_stream m_stream{};
    };

    Deflater m_deflaters[2];
    std::size_t m_bound = 0;
    std::vector<char> m_out;
    std::vector<std::size_t> m_sizes;
    std::size_t m_count = 0;
};

} // namespace quendo::backup
