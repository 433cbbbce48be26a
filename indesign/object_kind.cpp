/*
 * Classifies automation objects by the interfaces they answer, and climbs from a piece of text to
 * the frame and the page that hold it. ObjectKind yields the slot number on which the other
 * functions branch. FindPage relies on FindTextFrame to get out of text, and both classify the
 * object themselves when the given kind is 0 or less. Kind -1 makes both return null.
 */
#include "indesign/object_kind.h"

#include <utility>

namespace {

// These numbers are slots of ObjectKindTable, as are the bare numbers in the switches below, so a
// change in the table's order must be carried through all of them.
constexpr int32_t kKindTextRange = 1;
constexpr int32_t kKindWord = 2;
constexpr int32_t kKindCharacter = 4;
constexpr int32_t kKindTextFrame = 7;
constexpr int32_t kKindPage = 10;
constexpr int32_t kKindSpread = 11;
constexpr int32_t kKindInsertionPoint = 12;
constexpr int32_t kKindTextFrames = 20;
constexpr int32_t kKindTable = 21;
constexpr int32_t kKindCell = 22;
constexpr int32_t kKindStory = 25;

ObjectRef parentOf(const ObjectRef& object) {
    return object->get(kDispParent).toObject();
}

/// The first element of the array that 'pTxS' gives, as a text frame.
ObjectRef frameOfCharacter(const ObjectRef& character) {
    const Variant frames = character->get(kDispParentTextFrame);
    // The variant is kept in a local because the array may refer into it.
    const VariantArray& elements = frames.toArray();
    if (elements.empty())
        throw AutomationError("The character lies in no text frame");
    return queryInterface(elements.front().toObject(), kIidTextFrame);
}

} // namespace

ObjectRef queryInterface(const ObjectRef& object, const Guid& iid) {
    ObjectRef result = object ? object->query(iid) : nullptr;
    if (!result)
        throw AutomationError("No such interface supported");
    return result;
}

int32_t ObjectKind(ObjectRef& object, ObjectRef* answered) {
    // Reset before the first return, so a caller never reads an object left from an earlier call.
    if (answered)
        *answered = nullptr;
    if (!object)
        return -1;
    int32_t kind = -1;
    // The first slot that answers wins, so the table's order decides the kind of an object that
    // answers several interfaces.
    for (size_t slot = 0; slot < ObjectKindTable.size(); ++slot) {
        if (ObjectRef as = object->query(ObjectKindTable[slot])) {
            kind = static_cast<int32_t>(slot);
            // A text range is not handed out, because the narrowing below may replace the object
            // it was taken from.
            if (answered && kind != kKindTextRange)
                *answered = std::move(as);
            break;
        }
    }
    if (kind != kKindTextRange)
        return kind;
    // A range of one character or none answers like a bigger range; only the narrowed object
    // finds its frame the way a character or an insertion point does.
    const int32_t characters = object->getObject(kDispCharacters)->count();
    // Examples: 0 characters give the insertion point (12), 1 gives the character (4), 5 keep the
    // range (1). Items count from 1.
    if (characters == 0) {
        object = object->getObject(kDispInsertionPoints)->item(1);
        return kKindInsertionPoint;
    }
    if (characters == 1) {
        object = object->getObject(kDispCharacters)->item(1);
        return kKindCharacter;
    }
    return kind;
}

int32_t VariantKind(const Variant& value) {
    if (value.type() != Variant::Type::Object)
        return -1;
    ObjectRef copy = value.toObject();
    return ObjectKind(copy);
}

bool IsTextKind(int32_t kind) {
    // Frames (7), pages (10), tables (21) and cells (22) are not text, which is what ends the
    // climb through anchored text in FindPage.
    switch (kind) {
    case 1:
    case 2:
    case 3:
    case 4:
    case 5:
    case 6:
    case 9:
    case 12:
        return true;
    default:
        return false;
    }
}

// Asks the text for its parent frames first and climbs its parents only when that gives nothing.
// The object is passed by value, so narrowing it does not change the caller's reference.
ObjectRef FindTextFrame(ObjectRef object, int32_t kind) {
    ObjectRef result;
    if (kind <= 0)
        kind = ObjectKind(object);
    if (kind == -1)
        return nullptr;
    // A collection of frames stands for its first frame, which has to be classified anew.
    if (kind == kKindTextFrames) {
        object = object->item(1);
        kind = ObjectKind(object);
        if (kind == -1)
            return nullptr;
    }
    try {
        const ObjectRef frames =
            queryInterface(object->get("parenttextframes").toObject(), ObjectKindTable[kKindTextFrames]);
        result = frames->item(1);
        result = result ? result->query(kIidTextFrame) : nullptr;
    } catch (const AutomationError&) {
        // Text in cells and footnotes has no parent frames; the parent chain below finds them.
        result = nullptr;
    }
    if (result)
        return result;

    ObjectRef parent;
    // Other kinds leave the parent null. That classifies as -1, so the loop below stops at once
    // and the result is null.
    switch (kind) {
    case 2:
    case 3:
    case 4:
    case 6:
    case 9:
    case 12:
        parent = parentOf(object);
        break;
    default:
        break;
    }
    if (ObjectKind(parent) == kKindStory) {
        // A word and kinds 6 and 9 find their frame through their first character. The loop below
        // then stops at the story and leaves this result alone.
        if (kind == kKindWord || kind == 6 || kind == 9)
            result = frameOfCharacter(object->getObject(kDispCharacters)->item(1));
        else
            throw AutomationError("The text lies in a story but has no text frame");
    }
    // Text in a table climbs from cell (22) to table (21) to the frame (7) around it. A parent of
    // any other kind ends the search.
    for (;;) {
        ObjectRef answered;
        const int32_t k = ObjectKind(parent, &answered);
        if (k == kKindTextFrame) {
            result = std::move(answered);
            break;
        }
        if (k != kKindTable && k != kKindCell)
            break;
        parent = parentOf(parent);
        if (!parent)
            break;
    }
    return result;
}

ObjectRef FindPage(ObjectRef object, int32_t kind) {
    if (kind <= 0)
        kind = ObjectKind(object);
    if (kind == -1)
        return nullptr;
    // A text frame is its own starting point; anything else must first be traced to its frame.
    ObjectRef frame = kind == kKindTextFrame ? object : FindTextFrame(object, kind);
    if (!frame)
        return nullptr;
    ObjectRef current = frame->get("Parent").toObject();
    ObjectRef page;
    do {
        // The page as its interface comes with its kind, not from a query of its own.
        ObjectRef answered;
        int32_t k = ObjectKind(current, &answered);
        if (k == -1)
            return nullptr;
        if (k == kKindSpread) {
            // Three pages give page 2, a single page gives page 1. The chosen page is classified
            // again so that the test below recognises it.
            const int32_t pages = current->get("pages").toObject()->get("Count").toInt();
            current = current->get("pages", {Variant(pages > 1 ? 2 : 1)}).toObject();
            k = ObjectKind(current, &answered);
        }
        // Repeats for frames anchored inside anchored frames: each round moves from the text to
        // its frame and on to that frame's parent.
        while (IsTextKind(k)) {
            // A frame anchored in text lies on the page of the frame that holds its anchor.
            frame = FindTextFrame(current, 0);
            if (!frame)
                throw AutomationError("Anchored text lies in no text frame");
            current = frame->get("Parent").toObject();
            k = ObjectKind(current, &answered);
        }
        // A page ends the climb. Any other object is left for its parent, and running out of
        // parents gives null.
        if (k == kKindPage)
            page = std::move(answered);
        else if (current)
            current = current->get("Parent").toObject();
    } while (current && !page);
    return page;
}
