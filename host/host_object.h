#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "indesign/automation.h"

struct CallCounts;
struct HostState;
struct OpenDocument;

// The base of every object of the stand-in's object model, and its collections.

namespace standin {

// Members reached by name only; the codes are this host's own.
constexpr DispId kDispPages = dispid("Pags");
constexpr DispId kDispSpreads = dispid("Sprs");
constexpr DispId kDispParentTextFrames = dispid("pTxF");
constexpr DispId kDispZoom = dispid("zoom");
constexpr DispId kDispName = dispid("pnam");
constexpr DispId kDispTexts = dispid("txts");
constexpr DispId kDispAppliedLanguage = dispid("pLng");

/// An object of a document, a book or the application: its members by name (ASCII case
/// ignored), and the same member whether got or called. Every member of an object of a
/// closed document throws.
class HostObject : public AutomationObject {
public:
    HostObject(std::shared_ptr<HostState> host, std::shared_ptr<OpenDocument> document, std::string path,
               std::string typeName);

    /// Counted as a query; answered by answers().
    bool supports(const Guid& iid) const final;

    const std::shared_ptr<OpenDocument>& document() const { return m_document; }
    /// How the object was reached from its document ("story 3 line 12 word -1").
    const std::string& path() const { return m_path; }
    /// The text a selection of this object shows; throws when it cannot be selected.
    virtual std::u16string selectionText() const;

protected:
    virtual bool answers(const Guid& iid) const = 0;
    bool findName(std::u16string_view name, DispId& id) const override;
    Variant doGet(DispId id, const VariantArgs& args) final;
    // Late-bound callers may invoke a property as a method; both reach the same member.
    Variant doCall(DispId id, const VariantArgs& args) final;
    void doPut(DispId id, const Variant& value) final;
    std::string typeName() const override;

    virtual Variant member(DispId id, const VariantArgs& args) = 0;
    virtual void putMember(DispId id, const Variant& value);

    void checkAlive() const;
    /// Counts a call of that kind unless the host is calling its own objects.
    void countCall(uint64_t CallCounts::*kind) const;
    /// The path of a child reached by `noun` and the number it was asked for.
    std::string childPath(std::string_view noun, int32_t given) const;
    /// The object as an error message names it.
    std::string describe() const;

    std::shared_ptr<HostState> m_host;
    std::shared_ptr<OpenDocument> m_document;
    std::string m_path;
    std::string m_typeName;
};

/// Makes item `index` (0-based) of a collection, reached under `path`.
using ItemFactory = std::function<ObjectRef(int32_t index, const std::string& path)>;
/// The item of that name, null when there is none.
using NameLookup = std::function<ObjectRef(const std::u16string& name)>;

/// A collection: 'cnte', and items by 1-based index (negative from the end) or by name.
class CollectionObject final : public HostObject {
public:
    CollectionObject(std::shared_ptr<HostState> host, std::shared_ptr<OpenDocument> document,
                     std::string ownerPath, std::string owner, std::string noun, int32_t count,
                     ItemFactory item, bool textFrames = false, NameLookup byName = {});

protected:
    bool answers(const Guid& iid) const override;
    Variant member(DispId id, const VariantArgs& args) override;

private:
    ObjectRef item(int32_t given);
    ObjectRef byName(const std::u16string& name);

    std::string m_owner;
    std::string m_noun;
    int32_t m_count;
    ItemFactory m_item;
    NameLookup m_byName;
    bool m_textFrames;
};

/// Argument `index`, null when it was not given (omitted or empty).
const Variant* argument(const VariantArgs& args, size_t index);

/// A count as a collection gives it.
int32_t clampCount(size_t count);

} // namespace standin
