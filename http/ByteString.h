// The bytes of a response body as they arrive: a growable byte string, always followed by a
// NUL as std::string is, whose appends copy with a loop of their own. The C library's copy
// of a few KiB takes from 1 to 30 times as long depending on where the two buffers lie
// relative to each other; a body is copied piece by piece, once, and this copy takes the same
// short time wherever the buffers are.
#pragma once

#include <cstddef>
#include <cstring>
#include <iosfwd>
#include <memory>
#include <string>
#include <string_view>

class ByteString {
public:
    ByteString() = default;
    explicit ByteString(std::string_view bytes) { append(bytes.data(), bytes.size()); }
    ByteString(const ByteString& other) : ByteString(other.view()) {}
    ByteString(ByteString&& other) noexcept { swap(other); }
    ByteString& operator=(ByteString other) noexcept {
        swap(other);
        return *this;
    }
    ByteString& operator=(std::string_view bytes) {
        clear();
        append(bytes.data(), bytes.size());
        return *this;
    }

    const char* data() const { return m_bytes ? m_bytes.get() : ""; }
    const char* c_str() const { return data(); }
    size_t size() const { return m_size; }
    bool empty() const { return m_size == 0; }
    size_t capacity() const { return m_capacity; }
    std::string_view view() const { return {data(), m_size}; }
    operator std::string_view() const { return view(); }
    std::string str() const { return std::string(view()); }

    // Keeps the room.
    void clear();
    // Room for at least n bytes; exactly n when it grows.
    void reserve(size_t n);
    // Bytes that fit without growing.
    size_t room() const { return m_capacity - m_size; }
    // bytes must not lie in this string: growing moves it.
    void append(const char* bytes, size_t n) {
        if (n > room()) {
            grow(n);
        }
        if (n != 0) {
            appendInRoom(bytes, n);
        }
    }
    // 0 < n <= room().
    void appendInRoom(const char* bytes, size_t n) {
        char* to = m_bytes.get() + m_size;
        if (n >= kWideCopyMin && g_wideCopy) {
            copyWide(to, bytes, n);
        } else {
            std::memcpy(to, bytes, n);
        }
        m_size += n;
        m_bytes[m_size] = '\0';
    }
    // Where the room starts, for bytes written there in place of an append (a read from a
    // socket straight into the string); added then counts them in.
    char* roomData() { return m_bytes.get() + m_size; }
    // n <= room() bytes written at roomData() become the string's last bytes.
    void added(size_t n) {
        m_size += n;
        m_bytes[m_size] = '\0';
    }
    void swap(ByteString& other) noexcept;

    friend bool operator==(const ByteString& a, const ByteString& b) {
        return a.view() == b.view();
    }
    friend bool operator==(const ByteString& a, std::string_view b) { return a.view() == b; }

private:
    // Room for n more bytes, at least doubling.
    void grow(size_t n);

    static constexpr size_t kWideCopyMin = 64;
    // The processor has the 32-byte moves copyWide uses; false until known, and then the C
    // library copies.
    static const bool g_wideCopy;
    // n >= kWideCopyMin bytes.
    static void copyWide(char* to, const char* from, size_t n);

    // m_capacity bytes and the NUL after them.
    std::unique_ptr<char[]> m_bytes;
    size_t m_size = 0;
    size_t m_capacity = 0;
};

// For test messages.
std::ostream& operator<<(std::ostream& out, const ByteString& bytes);
