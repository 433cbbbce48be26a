// Feeds arbitrary bytes to the book reader. A book that reads is opened in a host and its
// contents are asked for their names and full paths, as the book check does.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "host/session_reader.h"
#include "host/standin_host.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    try {
        SessionModel session;
        session.books.push_back(readBookText(text, "/nonexistent-cesurix-fuzz/fuzz.indb"));
        StandinHost host(std::move(session));
        const ObjectRef contents =
            host.application()->getObject(kDispBooks)->item(1)->getObject(kDispBookContents);
        for (int i = 1; i <= std::min(contents->count(), 16); ++i) {
            contents->item(i)->getText(kDispFullName);
            contents->item(i)->getText(kDispDefault);
        }
    } catch (const SessionError&) {
    } catch (const AutomationError&) {
    }
    return 0;
}
