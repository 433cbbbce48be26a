#pragma once

// Fake automation objects for building small object graphs in tests.

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "indesign/automation.h"

namespace fakes {

/// An automation object answering the identifiers of the given kinds, with members set per
/// test. A member that is not set raises the host's "no member" error.
class Fake final : public AutomationObject {
public:
    using Getter = std::function<Variant(const VariantArgs&)>;

    explicit Fake(std::vector<int> kinds, std::string label) : m_kinds(std::move(kinds)), m_label(std::move(label)) {}

    bool supports(const Guid& iid) const override {
        ++m_queries;
        for (const int kind : m_kinds)
            if (ObjectKindTable[static_cast<size_t>(kind)] == iid)
                return true;
        return false;
    }

    void on(DispId id, Getter getter) { m_getters[id] = std::move(getter); }
    void on(const std::string& name, Getter getter) {
        const DispId id = 1000 + static_cast<DispId>(m_names.size());
        m_names[std::u16string(name.begin(), name.end())] = id;
        m_getters[id] = std::move(getter);
    }
    void value(DispId id, Variant v) {
        on(id, [v](const VariantArgs&) { return v; });
    }
    void value(const std::string& name, Variant v) {
        on(name, [v](const VariantArgs&) { return v; });
    }
    const std::string& label() const { return m_label; }
    /// The interfaces it was asked for so far.
    int queries() const { return m_queries; }

protected:
    bool findName(std::u16string_view name, DispId& id) const override {
        std::u16string lower(name);
        for (char16_t& c : lower)
            if (c >= u'A' && c <= u'Z')
                c = static_cast<char16_t>(c - u'A' + u'a');
        for (const auto& [known, knownId] : m_names) {
            std::u16string k = known;
            for (char16_t& c : k)
                if (c >= u'A' && c <= u'Z')
                    c = static_cast<char16_t>(c - u'A' + u'a');
            if (k == lower) {
                id = knownId;
                return true;
            }
        }
        return false;
    }
    Variant doGet(DispId id, const VariantArgs& args) override {
        const auto it = m_getters.find(id);
        if (it == m_getters.end())
            throwNoMember(id);
        return it->second(args);
    }
    // Methods are set with on() as properties are.
    Variant doCall(DispId id, const VariantArgs& args) override { return doGet(id, args); }

private:
    std::vector<int> m_kinds;
    std::string m_label;
    std::map<DispId, Getter> m_getters;
    std::map<std::u16string, DispId> m_names;
    mutable int m_queries = 0;
};

inline std::shared_ptr<Fake> make(std::vector<int> kinds, std::string label = "") {
    return std::make_shared<Fake>(std::move(kinds), std::move(label));
}

/// A collection (answering `kinds`) of the given items, with 'cnte', the default member and,
/// by name, "Count".
inline std::shared_ptr<Fake> collection(std::vector<ObjectRef> items, std::vector<int> kinds = {}) {
    auto c = make(std::move(kinds), "collection");
    const auto count = static_cast<int32_t>(items.size());
    c->value(kDispCount, Variant(count));
    c->value("Count", Variant(count));
    c->on(kDispDefault, [items](const VariantArgs& args) {
        return Variant(items.at(static_cast<size_t>(args.at(0).toInt() - 1)));
    });
    return c;
}

} // namespace fakes
