#pragma once

#include <array>
#include <concepts>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

// The automation interface through which InDesign is driven: late-bound objects reached by
// interface identifier, by four-character dispatch code and by name. The stand-in host in
// host/ implements it; indesign/ uses nothing else of InDesign.

// ---------------------------------------------------------------------------------------------
// Interface identifiers

/// A 128-bit interface identifier, written "{EE96407D-06C6-11D2-AAC9-00C04FA349C7}".
struct Guid {
    uint64_t high = 0; ///< the first 16 hex digits, in writing order
    uint64_t low = 0;  ///< the last 16 hex digits

    constexpr bool operator==(const Guid&) const = default;
    constexpr bool isNull() const { return high == 0 && low == 0; }

    /// Parses the braced form (hex digits of either case). Throws std::invalid_argument on any
    /// other text; in a constant expression that is a compile error.
    static constexpr Guid parse(std::string_view text);
    /// The braced form with upper-case hex digits.
    std::string text() const;
};

constexpr Guid Guid::parse(std::string_view text) {
    constexpr std::string_view kShape = "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}";
    if (text.size() != kShape.size())
        throw std::invalid_argument("not an interface identifier");
    Guid result;
    int digits = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (kShape[i] != 'X') {
            if (c != kShape[i])
                throw std::invalid_argument("not an interface identifier");
            continue;
        }
        unsigned value = 0;
        if (c >= '0' && c <= '9')
            value = static_cast<unsigned>(c - '0');
        else if (c >= 'A' && c <= 'F')
            value = static_cast<unsigned>(c - 'A' + 10);
        else if (c >= 'a' && c <= 'f')
            value = static_cast<unsigned>(c - 'a' + 10);
        else
            throw std::invalid_argument("not an interface identifier");
        uint64_t& half = digits < 16 ? result.high : result.low;
        half = (half << 4) | value;
        ++digits;
    }
    return result;
}

inline constexpr Guid kIidApplication = Guid::parse("{ABD4CBB2-0CFE-11D1-801D-0060B03C02E4}");
inline constexpr Guid kIidDocument = Guid::parse("{1A5E8DB4-3443-11D1-803C-0060B03C02E4}");
inline constexpr Guid kIidStory = Guid::parse("{EE96407F-06C6-11D2-AAC9-00C04FA349C7}");
inline constexpr Guid kIidTable = Guid::parse("{9CDC7984-8607-455F-818E-8BE6F828DEEC}");
inline constexpr Guid kIidFootnote = Guid::parse("{2ECF958C-6922-4F77-BCDB-F3C1AE676DC7}");
inline constexpr Guid kIidTextFrame = Guid::parse("{77617580-D3DE-11D1-AAA6-00C04FA349C7}");
inline constexpr Guid kIidTextRange = Guid::parse("{EE96407D-06C6-11D2-AAC9-00C04FA349C7}");
inline constexpr Guid kIidWord = Guid::parse("{EE964078-06C6-11D2-AAC9-00C04FA349C7}");
inline constexpr Guid kIidCharacter = Guid::parse("{EE964064-06C6-11D2-AAC9-00C04FA349C7}");
inline constexpr Guid kIidInsertionPoint = Guid::parse("{EE964071-06C6-11D2-AAC9-00C04FA349C7}");
inline constexpr Guid kIidPage = Guid::parse("{49173ED6-8B86-11D1-8065-0060B03C02E4}");
inline constexpr Guid kIidSpread = Guid::parse("{2407F2DA-4E36-11D1-8047-0060B03C02E4}");
inline constexpr Guid kIidTextFrames = Guid::parse("{CF550CEA-6B35-47B3-9149-5819BF3E7F35}");
/// What a table cell answers (climbed through to its table like a table).
inline constexpr Guid kIidCell = Guid::parse("{2AEDEE08-3B9C-43A1-8D17-E51098755F02}");

/// The identifiers an object is asked for, in this order, to learn its kind: the kind is the
/// slot of the first one it answers. Slot 0 is all-zero and answered by no object.
inline constexpr std::array<Guid, 32> ObjectKindTable = {
    Guid{},
    Guid::parse("{EE96407D-06C6-11D2-AAC9-00C04FA349C7}"), // 1 text range
    Guid::parse("{EE964078-06C6-11D2-AAC9-00C04FA349C7}"), // 2 word
    Guid::parse("{EE964074-06C6-11D2-AAC9-00C04FA349C7}"),
    Guid::parse("{EE964064-06C6-11D2-AAC9-00C04FA349C7}"), // 4 character
    Guid::parse("{EE964072-06C6-11D2-AAC9-00C04FA349C7}"),
    Guid::parse("{EE96407B-06C6-11D2-AAC9-00C04FA349C7}"),
    Guid::parse("{77617580-D3DE-11D1-AAA6-00C04FA349C7}"), // 7 text frame
    Guid::parse("{1A5E8DB4-3443-11D1-803C-0060B03C02E4}"), // 8 document
    Guid::parse("{A3736541-4F5C-11D2-AB07-00C04FA349C7}"),
    Guid::parse("{49173ED6-8B86-11D1-8065-0060B03C02E4}"), // 10 page
    Guid::parse("{2407F2DA-4E36-11D1-8047-0060B03C02E4}"), // 11 spread
    Guid::parse("{EE964071-06C6-11D2-AAC9-00C04FA349C7}"), // 12 insertion point
    Guid::parse("{D7D2C130-D321-11D1-AAA2-00C04FA349C7}"),
    Guid::parse("{77617582-D3DE-11D1-AAA6-00C04FA349C7}"),
    Guid::parse("{77617584-D3DE-11D1-AAA6-00C04FA349C7}"),
    Guid::parse("{496F0BE5-7834-11D2-AAF0-00C04FA37726}"),
    Guid::parse("{77617586-D3DE-11D1-AAA6-00C04FA349C7}"),
    Guid::parse("{758A3D29-A294-4E59-AFE8-05F8F4E0F130}"),
    Guid::parse("{7761757A-D3DE-11D1-AAA6-00C04FA349C7}"),
    Guid::parse("{CF550CEA-6B35-47B3-9149-5819BF3E7F35}"), // 20 text frames
    Guid::parse("{9CDC7984-8607-455F-818E-8BE6F828DEEC}"), // 21 table
    Guid::parse("{2AEDEE08-3B9C-43A1-8D17-E51098755F02}"), // 22 cell
    Guid::parse("{7761758B-D3DE-11D1-AAA6-00C04FA349C7}"),
    Guid::parse("{C66E87FA-079A-11D2-AA63-00C04F99131A}"),
    Guid::parse("{EE96407F-06C6-11D2-AAC9-00C04FA349C7}"), // 25 story
    Guid::parse("{496F0BE1-7834-11D2-AAF0-00C04FA37726}"),
    Guid::parse("{1CF1952D-1BEB-41ED-8F24-8A3056383FFE}"),
    Guid::parse("{29010C02-B387-4B74-8BA1-5ECE97C6A765}"),
    Guid::parse("{F6691161-E334-4BD8-991B-91F924372AAD}"),
    Guid::parse("{50E302A3-44BD-4718-B7E0-DE82E6360CFD}"),
    Guid::parse("{88E69192-43A2-11D4-BE38-005004B43E1C}"),
};

// ---------------------------------------------------------------------------------------------
// Dispatch codes

using DispId = int32_t;

/// A four-character code read as one big-endian 32-bit number: dispid("cnte").
constexpr DispId dispid(const char (&code)[5]) {
    uint32_t value = 0;
    for (int i = 0; i < 4; ++i)
        value = (value << 8) | static_cast<uint8_t>(code[i]);
    return static_cast<DispId>(value);
}

/// With a 1-based index (-1: the last): a collection's item; without: the object's name.
inline constexpr DispId kDispDefault = 0;
inline constexpr DispId kDispCount = dispid("cnte");
inline constexpr DispId kDispDocuments = dispid("docs");
inline constexpr DispId kDispBooks = dispid("Boks");
inline constexpr DispId kDispActiveDocument = dispid("pacd");
inline constexpr DispId kDispActiveWindow = dispid("pacw");
inline constexpr DispId kDispScriptPreferences = dispid("pScr");
inline constexpr DispId kDispScriptVersion = dispid("vers");
inline constexpr DispId kDispOpen = dispid("odoc");
inline constexpr DispId kDispDoScript = dispid("dosc");
inline constexpr DispId kDispBookContents = dispid("Bcts");
inline constexpr DispId kDispFullName = dispid("fnam");
inline constexpr DispId kDispStories = dispid("flos");
inline constexpr DispId kDispClose = dispid("clos");
inline constexpr DispId kDispSelect = dispid("selt");
inline constexpr DispId kDispLines = dispid("tlns");
inline constexpr DispId kDispTables = dispid("Tbls");
inline constexpr DispId kDispFootnotes = dispid("FNc2");
inline constexpr DispId kDispTextFrames = dispid("txfs");
inline constexpr DispId kDispWords = dispid("wrds");
inline constexpr DispId kDispCharacters = dispid("chrs");
inline constexpr DispId kDispInsertionPoints = dispid("inps");
inline constexpr DispId kDispCells = dispid("Cels");
inline constexpr DispId kDispContents = dispid("pcnt");
inline constexpr DispId kDispParent = dispid("pare");
/// Of a character: an array whose first element (InDesign's element 1) is the text frame
/// holding it.
inline constexpr DispId kDispParentTextFrame = dispid("pTxS");

/// Argument values of 'dosc', 'clos' and 'selt'.
inline constexpr int32_t kScriptLanguageJavaScript = 1246973031; // 'JSLg'
inline constexpr int32_t kSaveOptionNo = 1852776480;             // 'no  '
inline constexpr int32_t kSelectReplaceWith = 1919250519;        // 'repW'
static_assert(dispid("JSLg") == kScriptLanguageJavaScript);
static_assert(dispid("no  ") == kSaveOptionNo);
static_assert(dispid("repW") == kSelectReplaceWith);

// ---------------------------------------------------------------------------------------------
// Values

class AutomationObject;
using ObjectRef = std::shared_ptr<AutomationObject>;

/// An error raised by the host or by the automation layer; what() is the host's message (UTF-8).
class AutomationError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

/// Marks an argument left out of a call.
struct OmittedArgument {
    bool operator==(const OmittedArgument&) const = default;
};

class Variant;
using VariantArray = std::vector<Variant>;
using VariantArgs = std::vector<Variant>;

/// An array of texts laid end to end, such as a script's answer of a story's lines: a million
/// lines are two allocations, not a million, and none where they already lie end to end. The
/// texts never change; copies share them.
class TextList final {
public:
    TextList() = default;
    /// The texts of `text` that end at each of `ends`, in order, the first starting at 0: copied.
    TextList(std::u16string_view text, std::span<const size_t> ends);
    TextList(std::initializer_list<std::u16string_view> texts);
    /// The texts where they lie, which `owner` keeps there unchanged: `starts` holds where each
    /// starts in `text`, then where the last one ends.
    TextList(std::shared_ptr<const void> owner, std::u16string_view text, std::span<const size_t> starts)
        : m_owner(std::move(owner)), m_text(text), m_starts(starts) {}

    size_t size() const { return m_starts.empty() ? 0 : m_starts.size() - 1; }
    bool empty() const { return size() == 0; }
    std::u16string_view operator[](size_t index) const {
        return m_text.substr(m_starts[index], m_starts[index + 1] - m_starts[index]);
    }
    bool operator==(const TextList& other) const;

private:
    std::shared_ptr<const void> m_owner;
    std::u16string_view m_text;
    std::span<const size_t> m_starts;
};

/// A value passed to or returned from a call: empty, omitted, int32, double, bool, UTF-16 text,
/// object (possibly null) or array. An array of texts may be held as a TextList; it is an
/// array all the same.
class Variant final {
public:
    enum class Type { Empty, Omitted, Int, Double, Bool, Text, Object, Array };

    Variant() = default;
    Variant(int32_t value) : m_value(value) {}
    Variant(double value) : m_value(value) {}
    Variant(bool value) : m_value(value) {}
    Variant(std::u16string value) : m_value(std::move(value)) {}
    Variant(std::u16string_view value) : m_value(std::u16string(value)) {}
    Variant(const char16_t* value) : m_value(std::u16string(value)) {}
    // 8-bit text would silently become a bool; convert it to UTF-16 first.
    Variant(const char*) = delete;
    Variant(ObjectRef value) : m_value(std::move(value)) {}
    template <std::derived_from<AutomationObject> T>
    Variant(std::shared_ptr<T> value) : m_value(ObjectRef(std::move(value))) {}
    Variant(VariantArray value) : m_value(std::move(value)) {}
    Variant(TextList value) : m_value(std::move(value)) {}
    Variant(OmittedArgument value) : m_value(value) {}

    static Variant omitted() { return Variant(OmittedArgument{}); }

    Type type() const {
        return std::holds_alternative<TextList>(m_value) ? Type::Array : static_cast<Type>(m_value.index());
    }
    bool isEmpty() const { return type() == Type::Empty; }
    bool isOmitted() const { return type() == Type::Omitted; }

    /// The conversions throw AutomationError ("Type mismatch: ...") for a value of another type.
    /// Integer: from int, bool, or a double with an integral value in range.
    int32_t toInt() const;
    /// Double: from double or int.
    double toDouble() const;
    /// Bool: from bool or int (non-zero is true).
    bool toBool() const;
    const std::u16string& toText() const;
    /// Object: an object value (possibly null); an empty value gives null.
    ObjectRef toObject() const;
    /// An array held as a TextList becomes a VariantArray of its texts here, once.
    const VariantArray& toArray() const;
    /// The number of elements of an array.
    size_t arraySize() const;
    /// Appends the texts of an array of texts, viewed where this value holds them; an element
    /// that is not text throws as toText does.
    void appendTexts(std::vector<std::u16string_view>& texts) const;
    /// The array when it is held as a TextList, else null.
    const TextList* textList() const { return std::get_if<TextList>(&m_value); }

    /// Same type and value; objects compare by identity.
    bool operator==(const Variant& other) const;

private:
    // In the order of Type; a TextList is an array in another form.
    mutable std::variant<std::monostate, OmittedArgument, int32_t, double, bool, std::u16string, ObjectRef,
                         VariantArray, TextList>
        m_value;
};

/// A short description of a value for messages and journals ("3", "\"ham\"", "object", ...).
std::string describeVariant(const Variant& value);

// ---------------------------------------------------------------------------------------------
// Objects

/// A late-bound automation object. Objects live in shared_ptr (make_shared) and are released
/// with the last reference. Every call may throw AutomationError with the host's message.
class AutomationObject : public std::enable_shared_from_this<AutomationObject> {
public:
    virtual ~AutomationObject() = default;

    /// True when the object answers the interface identifier.
    virtual bool supports(const Guid& iid) const = 0;
    /// The object as that interface, or null when it does not answer it.
    ObjectRef query(const Guid& iid);

    Variant get(DispId id, const VariantArgs& args = {});
    void put(DispId id, const Variant& value);
    Variant call(DispId id, const VariantArgs& args = {});

    /// By name (ASCII or UTF-16; letter case does not count). An unknown name throws.
    Variant get(std::string_view name, const VariantArgs& args = {});
    Variant get(std::u16string_view name, const VariantArgs& args = {});
    void put(std::string_view name, const Variant& value);
    void put(std::u16string_view name, const Variant& value);
    Variant call(std::string_view name, const VariantArgs& args = {});
    Variant call(std::u16string_view name, const VariantArgs& args = {});
    /// The dispatch code of a name; throws AutomationError when the object has no such member.
    DispId idOfName(std::u16string_view name) const;

    // Shorthands for the common reads.
    /// Item `index` (1-based, -1 the last) of a collection, as an object.
    ObjectRef item(int32_t index);
    /// 'cnte' of a collection.
    int32_t count();
    ObjectRef getObject(DispId id);
    int32_t getInt(DispId id);
    std::u16string getText(DispId id);

protected:
    /// The dispatch code the object gives a name (compared without letter case), or false.
    virtual bool findName(std::u16string_view name, DispId& id) const;
    virtual Variant doGet(DispId id, const VariantArgs& args) = 0;
    virtual void doPut(DispId id, const Variant& value);
    virtual Variant doCall(DispId id, const VariantArgs& args);
    /// What the object calls itself in error messages ("document", "story", ...).
    virtual std::string typeName() const { return "object"; }

    /// Raises the error of a member the object does not have.
    [[noreturn]] void throwNoMember(DispId id) const;
};

/// A dispatch code written back as its four characters ("cnte"), or as a number when it is
/// not four printable characters.
std::string dispIdText(DispId id);

// ---------------------------------------------------------------------------------------------
// Finding InDesign

/// The titles of the top-level windows, as the platform lists them (UTF-8).
class WindowTitles {
public:
    virtual ~WindowTitles() = default;
    virtual std::vector<std::string> topLevelTitles() const = 0;
};

/// Sets InDesignVersion from the first title that begins with "Adobe InDesign CS2" (unchanged),
/// "... CS3" (5), "... CS4" (6) or "... CS5" (7); with no such title, 7.
void Getappversion(const WindowTitles& titles, int& InDesignVersion);
/// What every talk with InDesign does first: while InDesignVersion is still 0, Getappversion
/// (`titles` null: none listed, so 7).
void FindInDesignVersion(int& InDesignVersion, const WindowTitles* titles);

/// "InDesign.Application.CS5" for 7, CS4 for 6, CS3 for 5, CS2 for any other code.
std::string inDesignProgId(int versionCode);

using AutomationServerFactory = std::function<ObjectRef()>;

/// A registered automation server; unregisters on destruction, unless another registration
/// of the same ProgID has replaced it since.
class AutomationServerRegistration final {
public:
    AutomationServerRegistration() = default;
    AutomationServerRegistration(std::string progId, uint64_t token)
        : m_progId(std::move(progId)), m_token(token) {}
    AutomationServerRegistration(AutomationServerRegistration&& other) noexcept;
    AutomationServerRegistration& operator=(AutomationServerRegistration&& other) noexcept;
    AutomationServerRegistration(const AutomationServerRegistration&) = delete;
    AutomationServerRegistration& operator=(const AutomationServerRegistration&) = delete;
    ~AutomationServerRegistration();

    void reset();
    const std::string& progId() const { return m_progId; }

private:
    std::string m_progId;
    uint64_t m_token = 0;
};

/// Registers the factory of the automation server of a ProgID, replacing any earlier one. This
/// registry stands in for the system's, so it is process-wide (and thread-safe).
[[nodiscard]] AutomationServerRegistration registerAutomationServer(std::string progId,
                                                                    AutomationServerFactory factory);
/// True when a server is registered for the ProgID.
bool isAutomationServerRegistered(const std::string& progId);

/// The application object of the InDesign of a version code, queried for kIidApplication.
/// Throws AutomationError when no server is registered for its ProgID ("InDesign is not
/// running: no automation server for InDesign.Application.CS4") or the server fails.
ObjectRef CreateInDesign(int versionCode);
