/*
 * Carries typed values to and from InDesign's object model and finds the application object to
 * talk to. A Variant's accessors convert narrowly or throw AutomationError, and an array of texts
 * can stay packed in a TextList until separate elements are asked for. Access by name goes through
 * idOfName and then reaches the same doGet, doPut and doCall as access by id. CreateInDesign turns
 * a version code into a program id, looks that up in a process-wide registry under its mutex, and
 * queries the server it gets for the application interface.
 */
#include "indesign/automation.h"

#include <cmath>
#include <map>
#include <mutex>

#include "util/utf.h"
#ifdef _WIN32
#include "indesign/com_automation.h"
#endif

namespace {

// Widens unit by unit without decoding, so it suits ASCII only; other names have to come through
// the u16string_view overloads.
std::u16string widenAscii(std::string_view text) {
    return std::u16string(text.begin(), text.end());
}

// Cannot recurse through describeVariant, which calls an accessor only after it has matched the
// value's type.
[[noreturn]] void mismatch(const Variant& value, const char* wanted) {
    throw AutomationError(std::string("Type mismatch: expected ") + wanted + ", got " +
                          describeVariant(value));
}

struct Registry {
    std::mutex mutex;
    struct Entry {
        uint64_t token;
        AutomationServerFactory factory;
    };
    std::map<std::string, Entry> servers;
    // Starts at 1 because a token of 0 marks a registration that holds nothing.
    uint64_t nextToken = 1;
};

Registry& registry() {
    // Built on first use, so a registration made during static initialisation finds it ready.
    static Registry instance;
    return instance;
}

void unregister(const std::string& progId, uint64_t token) {
    Registry& r = registry();
    std::lock_guard lock(r.mutex);
    auto it = r.servers.find(progId);
    // A later registration under the same progId replaces the entry. If token 1 was replaced by
    // token 2, releasing the first handle finds 2 here and leaves the newer server in place.
    if (it != r.servers.end() && it->second.token == token)
        r.servers.erase(it);
}

} // namespace

// ---------------------------------------------------------------------------------------------

std::string Guid::text() const {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out = "{";
    int digit = 0;
    for (uint64_t half : {high, low}) {
        for (int shift = 60; shift >= 0; shift -= 4, ++digit) {
            // Counts digits across both halves, giving groups of 8, 4, 4, 4 and 12: a high half of
            // 0x0123456789ABCDEF prints as 01234567-89AB-CDEF, and the dash at 16 falls before the
            // low half.
            if (digit == 8 || digit == 12 || digit == 16 || digit == 20)
                out += '-';
            out += kHex[(half >> shift) & 0xF];
        }
    }
    out += '}';
    return out;
}

// ---------------------------------------------------------------------------------------------

namespace {

struct HeldTexts {
    std::u16string text;
    std::vector<size_t> starts;
};

} // namespace

TextList::TextList(std::u16string_view text, std::span<const size_t> ends) {
    auto held = std::make_shared<HeldTexts>();
    held->text.assign(text);
    held->starts.reserve(ends.size() + 1);
    // With the leading 0, text i runs from starts[i] to starts[i + 1], so n texts need n + 1
    // entries and the last one is the total length.
    held->starts.push_back(0);
    held->starts.insert(held->starts.end(), ends.begin(), ends.end());
    m_text = held->text;
    m_starts = held->starts;
    // Moving the shared pointer leaves the HeldTexts itself where it is, so the text and starts
    // taken from it above stay in place.
    m_owner = std::move(held);
}

TextList::TextList(std::initializer_list<std::u16string_view> texts) {
    std::u16string joined;
    std::vector<size_t> ends;
    for (const std::u16string_view text : texts) {
        joined += text;
        // The texts "ab", "" and "c" join to "abc" with ends 2, 2, 3, hence starts 0, 2, 2, 3; an
        // empty text shows as two equal neighbours.
        ends.push_back(joined.size());
    }
    *this = TextList(joined, ends);
}

bool TextList::operator==(const TextList& other) const {
    if (size() != other.size())
        return false;
    for (size_t i = 0; i < size(); ++i)
        if ((*this)[i] != other[i])
            return false;
    return true;
}

int32_t Variant::toInt() const {
    switch (type()) {
    case Type::Int:
        return std::get<int32_t>(m_value);
    case Type::Bool:
        return std::get<bool>(m_value) ? 1 : 0;
    case Type::Double: {
        const double d = std::get<double>(m_value);
        // Accepts 2.0 but not 2.5. NaN fails the first comparison and infinities the range, which
        // must be tested before the cast because converting an out-of-range double is undefined.
        if (std::nearbyint(d) == d && d >= -2147483648.0 && d <= 2147483647.0)
            return static_cast<int32_t>(d);
        break;
    }
    default:
        break;
    }
    mismatch(*this, "an integer");
}

// Stricter than toInt: a boolean is refused here, not read as 1 or 0.
double Variant::toDouble() const {
    if (type() == Type::Double)
        return std::get<double>(m_value);
    if (type() == Type::Int)
        return std::get<int32_t>(m_value);
    mismatch(*this, "a number");
}

bool Variant::toBool() const {
    if (type() == Type::Bool)
        return std::get<bool>(m_value);
    if (type() == Type::Int)
        return std::get<int32_t>(m_value) != 0;
    mismatch(*this, "a boolean");
}

const std::u16string& Variant::toText() const {
    if (type() != Type::Text)
        mismatch(*this, "text");
    return std::get<std::u16string>(m_value);
}

ObjectRef Variant::toObject() const {
    if (type() == Type::Object)
        return std::get<ObjectRef>(m_value);
    // An empty answer counts as no object, so callers must be ready for null as well as for the
    // exception.
    if (type() == Type::Empty)
        return nullptr;
    mismatch(*this, "an object");
}

// Unpacks a TextList in place on the first call, so even this const call changes the stored form.
// Views taken from the packed form do not refer to the new elements.
const VariantArray& Variant::toArray() const {
    if (type() != Type::Array)
        mismatch(*this, "an array");
    if (const TextList* texts = std::get_if<TextList>(&m_value)) {
        VariantArray items;
        items.reserve(texts->size());
        for (size_t i = 0; i < texts->size(); ++i)
            items.emplace_back((*texts)[i]);
        // Assigned only once all items are built, since this destroys the TextList that `texts`
        // points to.
        m_value = std::move(items);
    }
    return std::get<VariantArray>(m_value);
}

size_t Variant::arraySize() const {
    // Answers from the packed form, so that asking for the size does not unpack it.
    if (const TextList* texts = textList())
        return texts->size();
    return toArray().size();
}

// Appends views, not copies: they rely on this variant keeping its value and its form. In the
// unpacked form an element that is not text throws, and the views added before it remain in
// `texts`.
void Variant::appendTexts(std::vector<std::u16string_view>& texts) const {
    if (const TextList* list = textList()) {
        texts.reserve(texts.size() + list->size());
        for (size_t i = 0; i < list->size(); ++i)
            texts.push_back((*list)[i]);
        return;
    }
    for (const Variant& element : toArray())
        texts.push_back(element.toText());
}

bool Variant::operator==(const Variant& other) const {
    const TextList* mine = textList();
    const TextList* theirs = other.textList();
    // Compares the stored alternative as well as the value, so the integer 1 and the double 1.0
    // are unequal.
    if (!mine && !theirs)
        return m_value == other.m_value;
    if (mine && theirs)
        return *mine == *theirs;
    // One array of texts in either form: equal element by element.
    if (type() != Type::Array || other.type() != Type::Array || arraySize() != other.arraySize())
        return false;
    const TextList& texts = mine ? *mine : *theirs;
    // Picks the side that is not packed, so toArray has nothing to convert here.
    const VariantArray& items = (mine ? other : *this).toArray();
    for (size_t i = 0; i < items.size(); ++i)
        if (items[i].type() != Type::Text || items[i].toText() != texts[i])
            return false;
    return true;
}

std::string describeVariant(const Variant& value) {
    switch (value.type()) {
    case Variant::Type::Empty:
        return "empty";
    case Variant::Type::Omitted:
        return "omitted";
    case Variant::Type::Int:
        return std::to_string(value.toInt());
    case Variant::Type::Double: {
        std::string text = std::to_string(value.toDouble());
        // Trims the six decimals of std::to_string but keeps one digit after the point: 2.500000
        // becomes 2.5 and 2.000000 becomes 2.0, which still reads as a double.
        while (text.size() > 1 && text.back() == '0' && text[text.size() - 2] != '.')
            text.pop_back();
        return text;
    }
    case Variant::Type::Bool:
        return value.toBool() ? "true" : "false";
    case Variant::Type::Text:
        return "\"" + utf16ToUtf8(value.toText()) + "\"";
    case Variant::Type::Object:
        return value.toObject() ? "object" : "null";
    case Variant::Type::Array:
        return "array of " + std::to_string(value.arraySize());
    }
    return "?";
}

// ---------------------------------------------------------------------------------------------

std::string dispIdText(DispId id) {
    const auto value = static_cast<uint32_t>(id);
    std::string text;
    // Reads the id as four characters, highest byte first: 0x6E616D65 gives "name". One byte
    // outside printable ASCII makes the whole id print as a decimal number, so 0 gives "0".
    for (int shift = 24; shift >= 0; shift -= 8) {
        const auto c = static_cast<char>((value >> shift) & 0xFF);
        if (c < 0x20 || c > 0x7E)
            return std::to_string(id);
        text += c;
    }
    return text;
}

// Null means the interface is not offered, not an error. The object must already be owned by a
// shared pointer, or shared_from_this throws.
ObjectRef AutomationObject::query(const Guid& iid) {
    if (iid.isNull() || !supports(iid))
        return nullptr;
    return shared_from_this();
}

Variant AutomationObject::get(DispId id, const VariantArgs& args) {
    return doGet(id, args);
}

void AutomationObject::put(DispId id, const Variant& value) {
    doPut(id, value);
}

Variant AutomationObject::call(DispId id, const VariantArgs& args) {
    return doCall(id, args);
}

Variant AutomationObject::get(std::string_view name, const VariantArgs& args) {
    return doGet(idOfName(widenAscii(name)), args);
}

Variant AutomationObject::get(std::u16string_view name, const VariantArgs& args) {
    return doGet(idOfName(name), args);
}

void AutomationObject::put(std::string_view name, const Variant& value) {
    doPut(idOfName(widenAscii(name)), value);
}

void AutomationObject::put(std::u16string_view name, const Variant& value) {
    doPut(idOfName(name), value);
}

Variant AutomationObject::call(std::string_view name, const VariantArgs& args) {
    return doCall(idOfName(widenAscii(name)), args);
}

Variant AutomationObject::call(std::u16string_view name, const VariantArgs& args) {
    return doCall(idOfName(name), args);
}

DispId AutomationObject::idOfName(std::u16string_view name) const {
    DispId id = 0;
    if (!findName(name, id))
        throw AutomationError("Unknown name: the " + typeName() + " has no member \"" + utf16ToUtf8(name) + "\"");
    return id;
}

ObjectRef AutomationObject::item(int32_t index) {
    // An empty answer comes back as null through toObject.
    return get(kDispDefault, {Variant(index)}).toObject();
}

int32_t AutomationObject::count() {
    return get(kDispCount).toInt();
}

ObjectRef AutomationObject::getObject(DispId id) {
    return get(id).toObject();
}

int32_t AutomationObject::getInt(DispId id) {
    return get(id).toInt();
}

std::u16string AutomationObject::getText(DispId id) {
    // Returned by value because toText refers into the temporary Variant, which ends with this
    // statement.
    return get(id).toText();
}

// Knows no names by default, so access by name throws in idOfName until a subclass overrides this.
bool AutomationObject::findName(std::u16string_view, DispId&) const {
    return false;
}

void AutomationObject::doPut(DispId id, const Variant&) {
    throwNoMember(id);
}

Variant AutomationObject::doCall(DispId id, const VariantArgs&) {
    throwNoMember(id);
}

void AutomationObject::throwNoMember(DispId id) const {
    throw AutomationError("Member not found: the " + typeName() + " has no member '" + dispIdText(id) + "'");
}

// ---------------------------------------------------------------------------------------------

void Getappversion(const WindowTitles& titles, int& InDesignVersion) {
    static constexpr struct {
        std::string_view prefix;
        int version; // -1: leave unchanged
    } kTitles[] = {
        {"Adobe InDesign CS2", -1},
        {"Adobe InDesign CS3", 5},
        {"Adobe InDesign CS4", 6},
        {"Adobe InDesign CS5", 7},
    };
    for (const std::string& title : titles.topLevelTitles()) {
        for (const auto& known : kTitles) {
            // The first window with a known prefix decides, in the order the titles arrive. Only
            // the start is compared, so a title beginning "Adobe InDesign CS5.5" also gives 7.
            if (title.starts_with(known.prefix)) {
                if (known.version >= 0)
                    InDesignVersion = known.version;
                return;
            }
        }
    }
    InDesignVersion = 7;
}

void FindInDesignVersion(int& InDesignVersion, const WindowTitles* titles) {
    // 0 stands for not yet known. A CS2 title leaves it at 0, so the next call searches the titles
    // again, and inDesignProgId maps that 0 to CS2 by its default case.
    if (InDesignVersion != 0)
        return;
    if (titles)
        Getappversion(*titles, InDesignVersion);
    else
        InDesignVersion = 7;
}

std::string inDesignProgId(int versionCode) {
    switch (versionCode) {
    case 7:
        return "InDesign.Application.CS5";
    case 6:
        return "InDesign.Application.CS4";
    case 5:
        return "InDesign.Application.CS3";
    default:
        return "InDesign.Application.CS2";
    }
}

AutomationServerRegistration::AutomationServerRegistration(AutomationServerRegistration&& other) noexcept
    : m_progId(std::move(other.m_progId)), m_token(other.m_token) {
    // Leaves the source empty, so its destructor does not unregister the server that now belongs
    // to this object.
    other.m_token = 0;
}

AutomationServerRegistration&
AutomationServerRegistration::operator=(AutomationServerRegistration&& other) noexcept {
    if (this != &other) {
        // Gives up the server held so far before taking the other's; the self-assignment test
        // keeps this from dropping the very registration being assigned.
        reset();
        m_progId = std::move(other.m_progId);
        m_token = other.m_token;
        other.m_token = 0;
    }
    return *this;
}

AutomationServerRegistration::~AutomationServerRegistration() {
    reset();
}

void AutomationServerRegistration::reset() {
    if (m_token != 0)
        unregister(m_progId, m_token);
    m_token = 0;
}

AutomationServerRegistration registerAutomationServer(std::string progId, AutomationServerFactory factory) {
    Registry& r = registry();
    std::lock_guard lock(r.mutex);
    const uint64_t token = r.nextToken++;
    // Copies progId as the key, so it must come before the move below. An existing entry is
    // overwritten, and its old handle no longer matches the token.
    r.servers[progId] = {token, std::move(factory)};
    return AutomationServerRegistration(std::move(progId), token);
}

bool isAutomationServerRegistered(const std::string& progId) {
    Registry& r = registry();
    std::lock_guard lock(r.mutex);
    return r.servers.contains(progId);
}

ObjectRef CreateInDesign(int versionCode) {
    const std::string progId = inDesignProgId(versionCode);
    // Copied out under the lock and called after its release: the mutex is not recursive, so a
    // factory that used the registry would otherwise deadlock.
    AutomationServerFactory factory;
    {
        Registry& r = registry();
        std::lock_guard lock(r.mutex);
        auto it = r.servers.find(progId);
        if (it != r.servers.end())
            factory = it->second.factory;
    }
#ifdef _WIN32
    // No stand-in in this process: the system's running InDesign, over COM.
    if (!factory)
        return com::ConnectInDesign(progId);
#endif
    if (!factory)
        throw AutomationError("InDesign is not running: no automation server for " + progId);
    ObjectRef server = factory();
    // A factory that returns null and a server without the application interface end in the same
    // error below.
    ObjectRef application = server ? server->query(kIidApplication) : nullptr;
    if (!application)
        throw AutomationError("The automation server for " + progId +
                              " does not offer the InDesign application");
    return application;
}
