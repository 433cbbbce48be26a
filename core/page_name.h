#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <iosfwd>
#include <string>
#include <string_view>

/// A page's name (UTF-8) as a record holds it, in eight bytes where a std::string takes 32: a
/// check or a load holds a million records. A name of up to seven bytes, nearly every page's,
/// lies in the eight bytes themselves; a longer one in storage of its own.
class PageName final {
public:
    PageName() noexcept { m_bytes[kTag] = kShortTag; }
    PageName(std::string_view name) { put(name); }
    PageName(const std::string& name) { put(name); }
    PageName(const char* name) { put(name); }
    PageName(const PageName& other) {
        if (other.isShort())
            std::memcpy(m_bytes, other.m_bytes, sizeof m_bytes);
        else
            put(other);
    }
    PageName(PageName&& other) noexcept {
        std::memcpy(m_bytes, other.m_bytes, sizeof m_bytes);
        other.m_bytes[kTag] = kShortTag;
    }
    PageName& operator=(const PageName& other) {
        if (this != &other)
            *this = PageName(other);
        return *this;
    }
    PageName& operator=(PageName&& other) noexcept {
        if (this != &other) {
            release();
            std::memcpy(m_bytes, other.m_bytes, sizeof m_bytes);
            other.m_bytes[kTag] = kShortTag;
        }
        return *this;
    }
    ~PageName() { release(); }

    size_t size() const {
        if (isShort())
            return m_bytes[kTag] >> 1;
        uint32_t size;
        std::memcpy(&size, stored(), sizeof size);
        return size;
    }
    bool empty() const { return size() == 0; }
    const char* data() const {
        return isShort() ? reinterpret_cast<const char*>(m_bytes + kText) : stored() + sizeof(uint32_t);
    }
    operator std::string_view() const { return {data(), size()}; }
    std::string str() const { return std::string(data(), size()); }

    friend bool operator==(const PageName& a, const PageName& b) {
        return std::string_view(a) == std::string_view(b);
    }
    friend bool operator==(const PageName& a, std::string_view b) { return std::string_view(a) == b; }
    friend bool operator==(const PageName& a, const std::string& b) { return std::string_view(a) == b; }
    friend bool operator==(const PageName& a, const char* b) { return std::string_view(a) == b; }

private:
    // One byte tells the two apart: a short name's size, shifted, with the low bit set; else the
    // lowest byte of a pointer to storage that is at least two-aligned. The name's bytes follow
    // (or precede) it.
    static_assert(std::endian::native == std::endian::little || sizeof(char*) == 8);
    static constexpr size_t kTag = std::endian::native == std::endian::little ? 0 : 7;
    static constexpr size_t kText = kTag == 0 ? 1 : 0;
    static constexpr size_t kShortBytes = 7;
    static constexpr unsigned char kShortTag = 1;

    bool isShort() const { return (m_bytes[kTag] & 1) != 0; }
    const char* stored() const {
        const char* storage;
        std::memcpy(&storage, m_bytes, sizeof storage);
        return storage;
    }
    void put(std::string_view name);
    void release() noexcept;

    alignas(8) unsigned char m_bytes[8];
};

/// For test messages.
std::ostream& operator<<(std::ostream& out, const PageName& name);
