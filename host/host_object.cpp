/*
 * Gives the objects of the host's model their common behaviour, and implements the collections. A
 * name is turned into an id by one table. A get or call then passes through counting and the
 * closed-document check to the virtual member(), and a put takes the same path to putMember().
 * Derived classes supply their members and interface answers; CollectionObject does so from a
 * fixed count and callbacks that find or make its items.
 */
#include "host/host_object.h"

#include <algorithm>

#include "host/host_state.h"
#include "util/ascii.h"
#include "util/utf.h"

namespace standin {
namespace {

struct NamedMember {
    std::u16string_view name; // lower case
    DispId id;
};

// Names must be in lower case here, because findName lowers only the name it is asked for. Two
// names may share an id, as textcontainers and textframes do. The table serves all objects, so
// finding a name does not mean that the object has the member; member() decides that.
constexpr NamedMember kNames[] = {
    {u"count", kDispCount},
    {u"parent", kDispParent},
    {u"textcontainers", kDispTextFrames},
    {u"textframes", kDispTextFrames},
    {u"pages", kDispPages},
    {u"spreads", kDispSpreads},
    {u"parenttextframes", kDispParentTextFrames},
    {u"zoompercentage", kDispZoom},
    {u"name", kDispName},
    {u"appliedlanguage", kDispAppliedLanguage},
    {u"item", kDispDefault},
    {u"contents", kDispContents},
    {u"fullname", kDispFullName},
    {u"documents", kDispDocuments},
    {u"books", kDispBooks},
    {u"activedocument", kDispActiveDocument},
    {u"activewindow", kDispActiveWindow},
    {u"scriptpreferences", kDispScriptPreferences},
    {u"version", kDispScriptVersion},
    {u"open", kDispOpen},
    {u"doscript", kDispDoScript},
    {u"bookcontents", kDispBookContents},
    {u"stories", kDispStories},
    {u"close", kDispClose},
    {u"select", kDispSelect},
    {u"lines", kDispLines},
    {u"tables", kDispTables},
    {u"footnotes", kDispFootnotes},
    {u"words", kDispWords},
    {u"characters", kDispCharacters},
    {u"insertionpoints", kDispInsertionPoints},
    {u"cells", kDispCells},
    {u"texts", kDispTexts},
};

} // namespace

HostObject::HostObject(std::shared_ptr<HostState> host, std::shared_ptr<OpenDocument> document, std::string path,
                       std::string typeName)
    : m_host(std::move(host)), m_document(std::move(document)), m_path(std::move(path)),
      m_typeName(std::move(typeName)) {}

// The default for objects that cannot be selected; those that can override it.
std::u16string HostObject::selectionText() const {
    throw AutomationError("Cannot select a " + m_typeName);
}

bool HostObject::supports(const Guid& iid) const {
    countCall(&CallCounts::query);
    return answers(iid);
}

// Leaves `id` untouched when the name is unknown.
bool HostObject::findName(std::u16string_view name, DispId& id) const {
    countCall(&CallCounts::name);
    const std::u16string lower = util::asciiLower(name);
    for (const NamedMember& member : kNames) {
        if (member.name == lower) {
            id = member.id;
            return true;
        }
    }
    return false;
}

Variant HostObject::doGet(DispId id, const VariantArgs& args) {
    // Counted before the check, so a call on an object of a closed document counts although it
    // throws.
    countCall(&CallCounts::get);
    checkAlive();
    return member(id, args);
}

Variant HostObject::doCall(DispId id, const VariantArgs& args) {
    countCall(&CallCounts::call);
    checkAlive();
    return member(id, args);
}

void HostObject::doPut(DispId id, const Variant& value) {
    countCall(&CallCounts::put);
    checkAlive();
    putMember(id, value);
}

// `kind` points to a field of CallCounts: given &CallCounts::get, this raises m_host->calls.get. A
// depth above zero suspends the counting.
void HostObject::countCall(uint64_t CallCounts::*kind) const {
    if (m_host->uncountedDepth == 0)
        ++(m_host->calls.*kind);
}

std::string HostObject::typeName() const {
    return m_typeName;
}

// Properties are read-only unless a derived class overrides this.
void HostObject::putMember(DispId id, const Variant&) {
    throwNoMember(id);
}

// An object without a document passes this check every time.
void HostObject::checkAlive() const {
    if (m_document && !m_document->open)
        throw AutomationError("Object is invalid: the document " + m_document->model.name + " has been closed");
}

std::string HostObject::childPath(std::string_view noun, int32_t given) const {
    std::string child = m_path;
    if (!child.empty())
        child += ' ';
    child += noun;
    child += ' ';
    child += std::to_string(given);
    return child;
}

std::string HostObject::describe() const {
    if (!m_path.empty())
        return m_path;
    if (m_document)
        return "document " + m_document->model.name;
    return "the " + m_typeName;
}

// The base is initialised before the members, so `noun + "s"` is built before noun is moved from.
CollectionObject::CollectionObject(std::shared_ptr<HostState> host, std::shared_ptr<OpenDocument> document,
                                   std::string ownerPath, std::string owner, std::string noun, int32_t count,
                                   ItemFactory item, bool textFrames, NameLookup byName)
    : HostObject(std::move(host), std::move(document), std::move(ownerPath), noun + "s"), m_owner(std::move(owner)),
      m_noun(std::move(noun)), m_count(count), m_item(std::move(item)), m_byName(std::move(byName)),
      m_textFrames(textFrames) {}

bool CollectionObject::answers(const Guid& iid) const {
    return m_textFrames && iid == kIidTextFrames;
}

Variant CollectionObject::member(DispId id, const VariantArgs& args) {
    if (id == kDispCount)
        return m_count;
    // The name member doubles as an item lookup: without an argument it gives the type name, and
    // with one it acts like item. A text argument is taken as a name even if it holds digits.
    if (id == kDispDefault || id == kDispName) {
        const Variant* index = argument(args, 0);
        if (!index) {
            if (id == kDispName)
                return std::u16string(utf8ToUtf16(m_typeName));
            throw AutomationError("The " + m_typeName + " of " + m_owner + " need an item number");
        }
        if (index->type() == Variant::Type::Text)
            return byName(index->toText());
        return item(index->toInt());
    }
    throwNoMember(id);
}

ObjectRef CollectionObject::item(int32_t given) {
    // With 5 items, 1 gives index 0, -1 gives 4 and -5 gives 0, while 6 gives 5 and -6 gives -1,
    // both refused. Zero is not an item number.
    const int64_t index = given < 0 ? int64_t{m_count} + given : int64_t{given} - 1;
    if (given == 0 || index < 0 || index >= m_count)
        throw AutomationError("Index out of range: " + m_owner + " has " + std::to_string(m_count) + " " + m_noun +
                              (m_count == 1 ? "" : "s") + "; there is no " + m_noun + " " + std::to_string(given));
    // The factory gets the 0-based index, but the path keeps the number the caller used.
    return m_item(static_cast<int32_t>(index), childPath(m_noun, given));
}

ObjectRef CollectionObject::byName(const std::u16string& name) {
    // Calling an empty std::function would throw, so a collection without a lookup reports the
    // name as not found.
    ObjectRef found = m_byName ? m_byName(name) : nullptr;
    if (!found)
        throw AutomationError("No " + m_noun + " named \"" + utf16ToUtf8(name) + "\" in " + m_owner);
    return found;
}

// The pointer refers into `args` and must not outlive it.
const Variant* argument(const VariantArgs& args, size_t index) {
    if (index >= args.size() || args[index].isOmitted() || args[index].isEmpty())
        return nullptr;
    return &args[index];
}

// A plain cast could turn a large count negative; 3000000000 becomes 2147483647 instead.
int32_t clampCount(size_t count) {
    return static_cast<int32_t>(std::min<size_t>(count, INT32_MAX));
}

} // namespace standin
