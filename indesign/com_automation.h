#pragma once

#include <oaidl.h>

#include <string>
#include <string_view>
#include <vector>

#include "indesign/automation.h"
#include "indesign/call_counts.h"

// The automation interface over COM (Windows only): InDesign's objects are IDispatch objects,
// usually in another process, where every call, interface query and name lookup is a round
// trip. The conversions are shared with the stand-in's COM server.

namespace com {

/// Initialises COM on the calling thread (apartment-threaded) the first time; uninitialises it
/// when the thread ends. Throws AutomationError when COM cannot be initialised.
void EnsureComInitialised();

/// How objects cross a conversion: an object of this side as an IDispatch, and back.
class ObjectBridge {
public:
    virtual ~ObjectBridge() = default;
    /// A new reference to the IDispatch of an object (null for null); throws AutomationError
    /// for an object this side cannot pass.
    virtual IDispatch* toDispatch(const ObjectRef& object) = 0;
    /// The object of an IDispatch (null for null).
    virtual ObjectRef fromDispatch(IDispatch* dispatch) = 0;
};

/// Fills `out` (empty on entry; the caller clears it) with the value. Text keeps every UTF-16
/// unit, NULs included; an array becomes a one-dimensional array of VARIANTs.
void ToVariant(const Variant& value, VARIANT& out, ObjectBridge& bridge);
/// The value of a VARIANT. Arrays of any element type and dimensions are flattened in storage
/// order; VT_ERROR DISP_E_PARAMNOTFOUND is an omitted argument. Throws AutomationError
/// ("Type mismatch: ...") for a type the interface has no value for.
Variant FromVariant(const VARIANT& value, ObjectBridge& bridge);

/// The identifier as the system spells it.
GUID ToGuid(const Guid& iid);
std::u16string FromBstr(BSTR text);
/// A new BSTR holding every unit of the text; throws std::bad_alloc.
BSTR ToBstr(std::u16string_view text);
/// The system's text for an HRESULT, or "error 0x80020003" when it has none (UTF-8).
std::string HresultText(HRESULT result);

/// The object of an IDispatch of another process (or of this one), adding a reference. The
/// same COM object gives the same ObjectRef while one lives, so Variants holding it compare
/// equal; what it answers to interface queries and name lookups is asked once and kept.
ObjectRef WrapDispatch(IDispatch* dispatch);
/// The IDispatch of an object made by WrapDispatch (no new reference), null for any other.
IDispatch* DispatchOf(const ObjectRef& object);

/// The application object of InDesign over COM: the running object of the ProgID's class, or
/// else one made by its local server. Throws AutomationError "InDesign is not running: ..."
/// when neither answers.
ObjectRef ConnectInDesign(const std::string& progId);

/// The calls this thread's COM objects have sent.
const CallCounts& SentCalls();
void ResetSentCalls();

/// The titles of the system's top-level windows (EnumWindows).
class SystemWindowTitles final : public WindowTitles {
public:
    std::vector<std::string> topLevelTitles() const override;
};

} // namespace com
