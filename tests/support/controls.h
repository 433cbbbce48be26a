#pragma once

#include <stdexcept>
#include <string>

#include <QObject>

namespace testsupport {

/// The child of `parent` of type T with the object name `name`. A missing one throws, so the
/// test fails naming the control instead of the test program crashing.
template <class T> T* control(const QObject& parent, const char* name) {
    T* found = parent.findChild<T*>(QString::fromUtf8(name));
    if (!found)
        throw std::logic_error(std::string("no control named ") + name);
    return found;
}

} // namespace testsupport
