// Feeds arbitrary bytes to the stand-in's readers: the first byte picks the session or the
// document reader. A document that reads is then loaded into a host and walked, so that the
// layout it describes (frames, anchors, tables) is followed as the check would follow it.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "host/session_reader.h"
#include "host/standin_host.h"

namespace {

void walk(const ObjectRef& application) {
    const ObjectRef document = application->getObject(kDispActiveDocument);
    const ObjectRef stories = document->getObject(kDispStories);
    const int storyCount = std::min(stories->count(), 8);
    for (int s = 1; s <= storyCount; ++s) {
        const ObjectRef story = stories->item(s);
        const ObjectRef frames = story->getObject(kDispTextFrames);
        for (int f = 1; f <= std::min(frames->count(), 8); ++f) {
            ObjectRef parent = frames->item(f)->getObject(kDispParent);
            // Climb through anchors to a page or spread, as the page resolution does.
            for (int step = 0; parent && step < 16 && parent->supports(kIidCharacter); ++step) {
                const ObjectRef holders = parent->get("parenttextframes").toObject();
                parent = holders->count() > 0 ? holders->item(1)->getObject(kDispParent) : nullptr;
            }
        }
        const ObjectRef lines = story->getObject(kDispLines);
        for (int l = 1; l <= std::min(lines->count(), 8); ++l) {
            const ObjectRef words = lines->item(l)->getObject(kDispWords);
            if (words->count() > 0)
                words->item(-1)->getObject(kDispCharacters);
        }
        const ObjectRef tables = story->getObject(kDispTables);
        for (int t = 1; t <= std::min(tables->count(), 4); ++t)
            tables->item(t)->getObject(kDispParent);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0)
        return 0;
    const std::string_view text(reinterpret_cast<const char*>(data) + 1, size - 1);
    try {
        if (data[0] & 1) {
            readSessionText(text, "/nonexistent-cesurix-fuzz", "fuzz.json");
            return 0;
        }
        SessionModel session;
        session.documents.push_back(readDocumentText(text, "/nonexistent-cesurix-fuzz/fuzz.indd"));
        session.activeDocument = 0;
        StandinHost host(std::move(session));
        walk(host.application());
    } catch (const SessionError&) {
    } catch (const AutomationError&) {
    }
    return 0;
}
