/*
 * Finds checked copies by decoding raw bytes as SQLite b-tree pages, without SQLite's help.
 * ScanForCopies loads the file and then its log, and ScanPages cuts each into pages at every size
 * tried. Page follows the cell pointers, and Cell decodes one record and hands it to KeepHigher if
 * its check holds. Whatever does not decode is skipped silently. Lengths and offsets come from
 * possibly damaged bytes, so each is compared with the page or record before use.
 */
#include "engine/store/page_scanner.h"

#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <system_error>

#include "engine/store/schema.h"

namespace engine::store {
namespace {

// Reads SQLite's big-endian varint: seven bits a byte, a set high bit meaning more follow, and a
// ninth byte giving all eight bits. Bytes 0x81 0x48 give (1 << 7) | 72 = 200. `at` moves on even
// when the data runs out and the result is false.
bool Varint(std::string_view data, size_t& at, uint64_t& out) {
    out = 0;
    for (int i = 0; i < 9; ++i) {
        if (at >= data.size()) return false;
        const auto byte = static_cast<unsigned char>(data[at++]);
        if (i == 8) {
            out = (out << 8) | byte;
            return true;
        }
        out = (out << 7) | (byte & 0x7f);
        if (!(byte & 0x80)) return true;
    }
    return true;
}

bool Integer(std::string_view data, size_t& at, uint64_t type, int64_t& out) {
    static constexpr size_t kWidths[] = {0, 1, 2, 3, 4, 6, 8};
    // Types 8 and 9 are the constants 0 and 1 and take no bytes in the body.
    if (type == 8 || type == 9) {
        out = static_cast<int64_t>(type - 8);
        return true;
    }
    if (type < 1 || type > 6) return false;
    const size_t width = kWidths[type];
    if (at + width > data.size()) return false;
    // Starting from all ones extends the sign of a short negative number: the single byte 0xfe
    // becomes -2, not 254.
    uint64_t value = static_cast<unsigned char>(data[at]) & 0x80 ? ~uint64_t{0} : 0;
    for (size_t i = 0; i < width; ++i) {
        value = (value << 8) | static_cast<unsigned char>(data[at + i]);
    }
    at += width;
    out = static_cast<int64_t>(value);
    return true;
}

// Checks no bounds; the caller must know that `at + 1` lies inside the data.
size_t TwoBytes(std::string_view data, size_t at) {
    return size_t{static_cast<unsigned char>(data[at])} << 8 |
           size_t{static_cast<unsigned char>(data[at + 1])};
}

void Cell(std::string_view page, size_t at, Highest& kept) {
    uint64_t payload = 0;
    if (at >= page.size() || !Varint(page, at, payload)) return;
    // A copy is a few dozen bytes; one that spills to an overflow page is none of ours.
    if (payload > page.size() - at) return;
    const std::string_view record = page.substr(at, static_cast<size_t>(payload));
    size_t head = 0;
    uint64_t headerSize = 0;
    uint64_t types[3] = {};
    if (!Varint(record, head, headerSize) || headerSize > record.size()) return;
    for (uint64_t& t : types) {
        if (head >= headerSize || !Varint(record, head, t)) return;
    }
    // The header must end right after three types, and the first must be text: odd and at least
    // 13, with length (type - 13) / 2, so 23 means a five-byte key.
    if (head != headerSize || types[0] < 13 || types[0] % 2 == 0) return;
    size_t body = static_cast<size_t>(headerSize);
    // Compared at 64 bits: a size_t of 32 (the page's) would cut a damaged size short.
    const uint64_t keySize = (types[0] - 13) / 2;
    if (keySize > record.size() - body) return;
    const std::string_view key = record.substr(body, static_cast<size_t>(keySize));
    body += static_cast<size_t>(keySize);
    int64_t value = 0;
    int64_t sum = 0;
    if (!Integer(record, body, types[1], value) || !Integer(record, body, types[2], sum)) {
        return;
    }
    if (CheckOf(key, value) != sum) return;
    KeepHigher(kept, key, value);
}

void Page(std::string_view page, size_t header, Highest& kept) {
    // Twelve bytes is the longer of the two page headers, so the fixed fields read below are in
    // range for both.
    if (page.size() < header + 12) return;
    const auto type = static_cast<unsigned char>(page[header]);
    // Index b-tree pages: a table without rowid keeps whole rows in both kinds.
    if (type != 0x0a && type != 0x02) return;
    const size_t cells = TwoBytes(page, header + 3);
    // An interior page's header has four more bytes, for its rightmost child.
    const size_t pointers = header + (type == 0x02 ? 12 : 8);
    // A damaged count can be as high as 65535, so the page's end also stops the loop.
    for (size_t i = 0; i < cells && pointers + 2 * i + 2 <= page.size(); ++i) {
        const size_t cell = TwoBytes(page, pointers + 2 * i);
        // An interior cell starts with a four-byte child page number, skipped to reach the payload
        // size.
        Cell(page, type == 0x02 ? cell + 4 : cell, kept);
    }
}

}  // namespace

void ScanPages(std::string_view bytes, size_t size, size_t start, size_t stride, Highest& kept) {
    // A partial page at the end is left out.
    for (size_t at = start; at + size <= bytes.size(); at += stride) {
        // The first page of a file begins with the file's header.
        Page(bytes.substr(at, size), at == 0 ? 100 : 0, kept);
    }
}

void ScanForCopies(const std::filesystem::path& path, Highest& kept) {
    constexpr std::uintmax_t kMostBytes = 64u << 20;  // a store is a few kilobytes
    for (const std::string_view suffix : {"", "-wal"}) {
        std::filesystem::path file = path;
        file += suffix;
        std::error_code ec;
        const std::uintmax_t size = std::filesystem::file_size(file, ec);
        if (ec || size == 0 || size > kMostBytes) continue;
        std::ifstream in(file, std::ios::binary);
        const std::string bytes{std::istreambuf_iterator<char>(in),
                                std::istreambuf_iterator<char>()};
        // These are the page sizes SQLite allows. A wrong guess does little harm, as its cells
        // must still pass the check.
        for (size_t page = 512; page <= 65536; page *= 2) {
            if (suffix.empty()) {
                ScanPages(bytes, page, 0, page, kept);
            } else {
                // A log has a 32-byte header, then 24 bytes before each page: at size 1024 the
                // pages start at 56, 1104 and so on.
                ScanPages(bytes, page, 32 + 24, page + 24, kept);
            }
        }
    }
}

}  // namespace engine::store
