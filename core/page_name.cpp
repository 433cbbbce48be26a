/*
 * Builds, frees and prints a name in either form: put chooses the form by length, and release
 * reads it back from the tag byte.
 */
#include "core/page_name.h"

#include <ostream>
#include <stdexcept>

// Overwrites m_bytes without freeing, so it may run only while the object holds no storage, as in
// the constructors.
void PageName::put(std::string_view name) {
    if (name.size() <= kShortBytes) {
        std::memset(m_bytes, 0, sizeof m_bytes);
        // Seven bytes give 7 << 1 | 1 = 15; an empty name gives 1, which is kShortTag.
        m_bytes[kTag] = static_cast<unsigned char>(name.size() << 1 | 1);
        if (!name.empty())
            std::memcpy(m_bytes + kText, name.data(), name.size());
        return;
    }
    if (name.size() > UINT32_MAX)
        throw std::length_error("page name too long");
    const auto size = static_cast<uint32_t>(name.size());
    // operator new's storage is aligned for any object, so a pointer's low bit is clear.
    auto* storage = static_cast<char*>(::operator new(sizeof size + name.size()));
    std::memcpy(storage, &size, sizeof size);
    std::memcpy(storage + sizeof size, name.data(), name.size());
    std::memset(m_bytes, 0, sizeof m_bytes);
    std::memcpy(m_bytes, &storage, sizeof storage);
}

// Leaves the old pointer in m_bytes: the caller must overwrite it or end the object.
void PageName::release() noexcept {
    if (!isShort())
        ::operator delete(const_cast<char*>(stored()));
}

std::ostream& operator<<(std::ostream& out, const PageName& name) {
    return out << std::string_view(name);
}
