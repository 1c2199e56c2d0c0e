#include "http/ByteString.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <utility>

namespace {

// Bytes that differ from their neighbours, so that a shifted or doubled block shows.
std::string pattern(size_t n, size_t seed) {
    std::string s(n, '\0');
    for (size_t i = 0; i < n; ++i) {
        s[i] = static_cast<char>((i * 131 + seed * 7 + (i >> 8)) & 0xff);
    }
    return s;
}

// Every length around the copy's 32- and 128-byte steps, from every offset within a
// 32-byte line of both the source and the string already held: each piece lands whole, in
// place, and the NUL after it.
TEST(ByteString, AppendsEveryLengthAtEveryPlacement) {
    const std::string source = pattern(4096, 1);
    for (size_t held : {0u, 1u, 7u, 31u, 32u, 33u, 100u}) {
        for (size_t from : {0u, 1u, 8u, 17u, 31u}) {
            for (size_t n :
                 {0u, 1u, 31u, 32u, 63u, 64u, 65u, 127u, 128u, 129u, 160u, 1460u, 4000u}) {
                ByteString bytes;
                std::string expected = pattern(held, 2);
                bytes.append(expected.data(), expected.size());
                bytes.append(source.data() + from, n);
                expected.append(source, from, n);
                ASSERT_EQ(bytes.view(), expected) << held << " " << from << " " << n;
                ASSERT_EQ(bytes.c_str()[bytes.size()], '\0');
            }
        }
    }
}

// The copy runs forwards or backwards by where the destination lies from the source, modulo
// 4 KiB: each way, with both ends unaligned, lands every byte in place.
TEST(ByteString, CopiesWholeWhereverTheSourceLiesFromTheDestination) {
    const std::string source = pattern(3 * 4096, 3);
    ByteString bytes;
    bytes.reserve(8192);
    const uintptr_t to = reinterpret_cast<uintptr_t>(bytes.data());
    for (uintptr_t ahead : {0u, 1u, 56u, 500u, 2047u, 2048u, 2049u, 3600u, 4095u}) {
        const uintptr_t from = (to - ahead - reinterpret_cast<uintptr_t>(source.data())) & 4095;
        for (size_t n : {64u, 95u, 128u, 1460u, 4001u}) {
            bytes.clear();
            bytes.append(source.data() + from, n);
            ASSERT_EQ(bytes.view(), std::string_view(source).substr(from, n)) << ahead << " " << n;
            ASSERT_EQ(bytes.data(), reinterpret_cast<const char*>(to));
        }
    }
}

TEST(ByteString, KeepsItsRoomAndCopiesAndMovesWhole) {
    ByteString bytes;
    EXPECT_TRUE(bytes.empty());
    EXPECT_STREQ(bytes.c_str(), "");
    bytes.reserve(100);
    EXPECT_EQ(bytes.capacity(), 100u);
    bytes = std::string_view("body");
    bytes.append("\0tail", 5);
    EXPECT_EQ(bytes, std::string_view("body\0tail", 9));

    ByteString copy(bytes);
    bytes.clear();
    EXPECT_TRUE(bytes.empty());
    EXPECT_EQ(bytes.capacity(), 100u);
    EXPECT_STREQ(bytes.c_str(), "");
    EXPECT_EQ(copy, std::string_view("body\0tail", 9));

    ByteString moved(std::move(copy));
    EXPECT_EQ(moved.size(), 9u);
    EXPECT_TRUE(copy.empty());
    EXPECT_EQ(moved.str(), std::string("body\0tail", 9));
}

}  // namespace
