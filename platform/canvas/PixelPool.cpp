#include "platform/canvas/PixelPool.h"

#include <QMutex>
#include <QMutexLocker>

#include <cstdlib>
#include <map>

namespace platform::canvas {

namespace {

// Blocks are made in whole steps, so pictures of nearly the same size (the
// same idea, texts of one length) take each other's blocks.
constexpr qint64 kStep = 16 * 1024;
// A kept block is used for a picture of at least half its size; a smaller
// picture gets a block of its own rather than holding a large one.
constexpr int kMaxWaste = 2;
constexpr qint64 kMaxPictureBytes = qint64(1) << 31;

struct Block
{
    void *data = nullptr;
    qint64 bytes = 0;
};

class Pool
{
public:
    Block take(qint64 bytes)
    {
        {
            QMutexLocker lock(&m_mutex);
            auto it = m_free.lower_bound(bytes);
            if (it != m_free.end() && it->first <= bytes * kMaxWaste) {
                Block block{it->second, it->first};
                m_free.erase(it);
                m_kept -= block.bytes;
                return block;
            }
        }
        const qint64 rounded = (bytes + kStep - 1) / kStep * kStep;
        return Block{std::malloc(size_t(rounded)), rounded};
    }

    void give(Block block)
    {
        {
            QMutexLocker lock(&m_mutex);
            if (m_kept + block.bytes <= PixelPool::kMaxKeptBytes) {
                m_free.emplace(block.bytes, block.data);
                m_kept += block.bytes;
                return;
            }
        }
        std::free(block.data);
    }

    qint64 kept()
    {
        QMutexLocker lock(&m_mutex);
        return m_kept;
    }

    void release()
    {
        std::multimap<qint64, void *> blocks;
        {
            QMutexLocker lock(&m_mutex);
            blocks.swap(m_free);
            m_kept = 0;
        }
        for (const auto &[bytes, data] : blocks)
            std::free(data);
    }

private:
    QMutex m_mutex;
    std::multimap<qint64, void *> m_free;
    qint64 m_kept = 0;
};

// Never destroyed: an image may outlive every static of the program and
// still hand its block back.
Pool &pool()
{
    static Pool *const instance = new Pool;
    return *instance;
}

void giveBack(void *info)
{
    auto *block = static_cast<Block *>(info);
    pool().give(*block);
    delete block;
}

bool pooled(QImage::Format format) { return QImage::toPixelFormat(format).bitsPerPixel() == 32; }

} // namespace

QImage PixelPool::image(QSize size, QImage::Format format, bool cleared)
{
    const qint64 bytes = qint64(size.width()) * 4 * size.height();
    if (!pooled(format) || size.isEmpty() || bytes > kMaxPictureBytes) {
        QImage image(size, format);
        if (!image.isNull())
            image.fill(Qt::transparent);
        return image;
    }
    Block block = pool().take(bytes);
    if (!block.data)
        return {};
    auto *info = new Block(block);
    QImage image(static_cast<uchar *>(block.data), size.width(), size.height(), qsizetype(size.width()) * 4, format,
                 giveBack, info);
    if (image.isNull()) {
        giveBack(info);
        return {};
    }
    if (cleared)
        image.fill(Qt::transparent);
    return image;
}

void PixelPool::reserve(qint64 bytes, qint64 blockBytes)
{
    if (blockBytes <= 0)
        return;
    bytes = std::min(bytes, kMaxKeptBytes);
    while (pool().kept() + blockBytes <= bytes) {
        void *data = std::malloc(size_t(blockBytes));
        if (!data)
            return;
        touch(data, blockBytes); // the page faults are paid here, not by a card
        pool().give(Block{data, blockBytes});
    }
}

void PixelPool::touch(void *data, qint64 bytes)
{
    // One write a page, through a volatile pointer: zeros written over fresh
    // memory are a calloc to the compiler, and calloc leaves fresh pages
    // alone, so a memset would leave every fault to the first picture.
    constexpr qint64 kPage = 4096;
    volatile char *at = static_cast<volatile char *>(data);
    for (qint64 offset = 0; offset < bytes; offset += kPage)
        at[offset] = 0;
}

qint64 PixelPool::keptBytes() { return pool().kept(); }

void PixelPool::release() { pool().release(); }

} // namespace platform::canvas
