/*
 * Reads a GIF's block structure without decoding pixels. walk checks the signature, reads the
 * logical screen and global colour table from the header, then steps block by block, measuring
 * each one by its fixed part and its sub-block chain. It records every block, and every image as a
 * Frame carrying its control extension's disposal and delay. Any read beyond the data ends the
 * walk with an error, and the frames found so far are dropped. cutFrame splices the header and
 * table with one frame's bytes and a trailer into a one-frame GIF a decoder can read, and
 * frameDelayMs turns a stored delay into milliseconds.
 */
#include "controls/gif/GifWalker.h"

#include <cstring>

namespace trawlix::gif {

namespace {

// Fixed part of each block kind, before any sub-blocks.
constexpr size_t kApplicationFixed = 14;   // introducer, label, size byte, 11 bytes
constexpr size_t kCommentFixed = 2;        // introducer, label
constexpr size_t kGraphicControlSize = 8;  // introducer, label, size, 4 bytes, terminator
constexpr size_t kPlainTextFixed = 15;     // introducer, label, size byte, 12 bytes
constexpr size_t kImageDescriptor = 10;

// Little-endian, as GIF stores its 16-bit fields: bytes 0x20, 0x01 give 32 + 256 = 288.
uint16_t le16(const uint8_t* p) {
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
}

// The reader never looks past `size`: every read goes through `has`.
class Walker {
public:
    Walker(const uint8_t* data, size_t size) : m_data(data), m_size(size) {}

    GifInfo run();

private:
    // offset is checked first, so m_size - offset cannot wrap and offset + count is never formed:
    // with size 12, has(10, 5) fails and has(10, 2) passes.
    bool has(size_t offset, size_t count) const {
        return offset <= m_size && count <= m_size - offset;
    }
    // Length of a run of sub-blocks starting at `offset`, the terminating zero included;
    // false when the run reaches past the end.
    bool subBlocks(size_t offset, size_t& length) const;
    bool blockAt(size_t offset, Block& block, GifInfo& info) const;
    void fail(GifInfo& info, WalkError error, const std::string& text) const;

    const uint8_t* m_data;
    size_t m_size;
};

// Each sub-block is a length byte n followed by n bytes, and a zero length ends the chain: for
// bytes 3, a, b, c, 0 the length is 4 + 1 = 5.
bool Walker::subBlocks(size_t offset, size_t& length) const {
    size_t pos = offset;
    for (;;) {
        if (!has(pos, 1)) {
            return false;
        }
        const size_t n = m_data[pos];
        if (!has(pos, n + 1)) {
            return false;
        }
        pos += n + 1;
        if (n == 0) {
            length = pos - offset;
            return true;
        }
    }
}

// Whatever frames were collected before the error are dropped with it.
void Walker::fail(GifInfo& info, WalkError error, const std::string& text) const {
    info.error = error;
    info.errorText = text;
    info.frames.clear();
}

// The first byte is read before any has check, so offset must be below m_size, which run's loop
// ensures.
bool Walker::blockAt(size_t offset, Block& block, GifInfo& info) const {
    const uint8_t first = m_data[offset];
    block.offset = offset;
    size_t fixed = 0;
    bool hasSubBlocks = true;
    if (first == kImageSeparator) {
        block.kind = BlockKind::Image;
        if (!has(offset, kImageDescriptor)) {
            fail(info, WalkError::Truncated, "image descriptor past the end");
            return false;
        }
        // Descriptor, then a local colour table when byte 9 flags one, then the one byte before
        // the image data's sub-blocks.
        fixed = kImageDescriptor + colorTableSize(m_data[offset + 9]) + 1;
    } else if (first == kTrailer) {
        block.kind = BlockKind::Trailer;
        fixed = 1;
        hasSubBlocks = false;
    } else if (first == kExtensionIntroducer) {
        if (!has(offset, 2)) {
            fail(info, WalkError::Truncated, "extension label past the end");
            return false;
        }
        switch (m_data[offset + 1]) {
            case kApplicationLabel:
                block.kind = BlockKind::Application;
                fixed = kApplicationFixed;
                break;
            case kCommentLabel:
                block.kind = BlockKind::Comment;
                fixed = kCommentFixed;
                break;
            case kGraphicControlLabel:
                block.kind = BlockKind::GraphicControl;
                // Its fixed length already counts the terminator, so no sub-block chain is
                // measured.
                fixed = kGraphicControlSize;
                hasSubBlocks = false;
                break;
            case kPlainTextLabel:
                block.kind = BlockKind::PlainText;
                fixed = kPlainTextFixed;
                break;
            default:
                fail(info, WalkError::UnknownBlock,
                     "unknown extension label at offset " + std::to_string(offset));
                return false;
        }
    } else {
        fail(info, WalkError::UnknownBlock,
             "unknown block byte at offset " + std::to_string(offset));
        return false;
    }
    // Checked for every kind once the fixed length is known; an image's descriptor was checked
    // earlier because the table size comes from its byte 9.
    if (!has(offset, fixed)) {
        fail(info, WalkError::Truncated, "block past the end at offset " + std::to_string(offset));
        return false;
    }
    size_t tail = 0;
    if (hasSubBlocks && !subBlocks(offset + fixed, tail)) {
        fail(info, WalkError::Truncated,
             "sub-blocks past the end after offset " + std::to_string(offset));
        return false;
    }
    // A comment with one 3-byte sub-block measures 2 + (4 + 1) = 7 bytes.
    block.size = fixed + tail;
    return true;
}

GifInfo Walker::run() {
    GifInfo info;
    if (!isGif(m_data, m_size)) {
        fail(info, WalkError::NotGif, "not a GIF");
        return info;
    }
    // isGif only proves 3 bytes; the width, height and packed flags at offsets 6, 8 and 10 need
    // the whole header.
    if (!has(0, kHeaderSize)) {
        fail(info, WalkError::ShortHeader, "header shorter than 13 bytes");
        return info;
    }
    info.screenWidth = le16(m_data + 6);
    info.screenHeight = le16(m_data + 8);
    info.globalTableSize = colorTableSize(m_data[10]);
    if (!has(kHeaderSize, info.globalTableSize)) {
        fail(info, WalkError::ShortHeader, "global colour table past the end");
        return info;
    }
    info.blocksStart = kHeaderSize + info.globalTableSize;

    // A control extension belongs to the next graphic block: an image, or a plain-text
    // extension, which then uses it up.
    bool pending = false;
    Frame next;
    size_t pos = info.blocksStart;
    while (pos < m_size) {
        Block block{};
        if (!blockAt(pos, block, info)) {
            return info;
        }
        info.blocks.push_back(block);
        const uint8_t* p = m_data + pos;
        switch (block.kind) {
            case BlockKind::GraphicControl:
                // A second control extension before any graphic block replaces the first, so the
                // frame starts at the later one.
                next = Frame{};
                next.start = pos;
                next.hasControl = true;
                // The disposal method sits in bits 2 to 4 of the packed byte; the delay is in
                // hundredths of a second.
                next.disposal = (p[3] >> 2) & 0x07;
                next.delay = le16(p + 4);
                pending = true;
                break;
            case BlockKind::PlainText:
                // The plain-text block uses up the control extension, so the next image gets
                // disposal and delay 0.
                pending = false;
                break;
            case BlockKind::Image: {
                // Without a control extension the frame starts at its own descriptor.
                Frame frame = pending ? next : Frame{};
                if (!pending) {
                    frame.start = pos;
                }
                frame.imageOffset = pos;
                // end lies past the image data's terminator, so start to end spans the control
                // extension, descriptor, local table and data.
                frame.end = pos + block.size;
                frame.left = le16(p + 1);
                frame.top = le16(p + 3);
                frame.width = le16(p + 5);
                frame.height = le16(p + 7);
                info.frames.push_back(frame);
                pending = false;
                break;
            }
            case BlockKind::Application:
            case BlockKind::Comment:
            case BlockKind::Trailer:
                break;
        }
        pos += block.size;
        // Bytes after the trailer are not read; data that ends without a trailer still walks once
        // its last block fits.
        if (block.kind == BlockKind::Trailer) {
            break;
        }
    }
    if (info.frames.empty()) {
        fail(info, WalkError::NoFrame, "no image in the GIF");
    }
    return info;
}

}  // namespace

bool isGif(const uint8_t* data, size_t size) {
    return data != nullptr && size >= 3 && std::memcmp(data, "GIF", 3) == 0;
}

size_t colorTableSize(uint8_t packed) {
    // Bit 7 flags a table; the low 3 bits n give 2^(n+1) entries of 3 bytes: n = 1 gives 3 << 2 =
    // 12 bytes.
    if ((packed & 0x80) == 0) {
        return 0;
    }
    return size_t{3} << ((packed & 0x07) + 1);
}

GifInfo walk(const uint8_t* data, size_t size) {
    // Null data is walked as empty, so the walk fails as not a GIF.
    if (data == nullptr) {
        size = 0;
    }
    return Walker(data, size).run();
}

std::vector<uint8_t> cutFrame(const uint8_t* data, size_t size, const GifInfo& info,
                              size_t frameIndex) {
    if (!info.ok() || frameIndex >= info.frames.size() || data == nullptr) {
        return {};
    }
    const Frame& f = info.frames[frameIndex];
    // The info may come from other data: check every range against these bytes.
    if (info.blocksStart > size || f.start < info.blocksStart || f.start > f.end || f.end > size) {
        return {};
    }
    std::vector<uint8_t> out;
    // Header and global table, the frame's bytes, then a trailer: with blocksStart 781 and a frame
    // spanning 900 to 1500, out holds 781 + 600 + 1 = 1382 bytes.
    out.reserve(info.blocksStart + (f.end - f.start) + 1);
    out.insert(out.end(), data, data + info.blocksStart);
    out.insert(out.end(), data + f.start, data + f.end);
    out.push_back(kTrailer);
    return out;
}

uint32_t frameDelayMs(uint16_t storedDelay) {
    // Stored delays under 5, zero included, play at 100 ms; others count hundredths: 8 gives 80
    // ms, and 65535 gives 655,350 ms without overflow.
    return storedDelay < 5 ? 100u : storedDelay * 10u;
}

}  // namespace trawlix::gif
