#include "indesign/com_automation.h"

#include <objbase.h>
#include <oleauto.h>
#include <windows.h>
#include <wrl/client.h>

#include <cstring>
#include <limits>
#include <map>
#include <new>
#include <optional>
#include <unordered_map>
#include <utility>

#include "util/ascii.h"
#include "util/utf.h"

using Microsoft::WRL::ComPtr;

namespace com {

GUID ToGuid(const Guid& iid) {
    GUID result;
    result.Data1 = static_cast<unsigned long>(iid.high >> 32);
    result.Data2 = static_cast<unsigned short>(iid.high >> 16);
    result.Data3 = static_cast<unsigned short>(iid.high);
    for (int i = 0; i < 8; ++i)
        result.Data4[i] = static_cast<unsigned char>(iid.low >> (56 - 8 * i));
    return result;
}

namespace {

const wchar_t* wide(const std::u16string& text) {
    return reinterpret_cast<const wchar_t*>(text.c_str());
}

[[noreturn]] void mismatch(const std::string& what) {
    throw AutomationError("Type mismatch: " + what);
}

/// VARIANTs owned for the length of a call.
class VariantList final {
public:
    explicit VariantList(size_t count) : m_values(count) {
        for (VARIANT& value : m_values)
            VariantInit(&value);
    }
    ~VariantList() {
        for (VARIANT& value : m_values)
            VariantClear(&value);
    }
    VariantList(const VariantList&) = delete;
    VariantList& operator=(const VariantList&) = delete;

    VARIANT* data() { return m_values.data(); }
    VARIANT& operator[](size_t index) { return m_values[index]; }

private:
    std::vector<VARIANT> m_values;
};

struct Apartment {
    Apartment() {
        const HRESULT result = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
        // RPC_E_CHANGED_MODE: the thread's owner chose another model; COM works all the same.
        ok = SUCCEEDED(result) || result == RPC_E_CHANGED_MODE;
        owned = SUCCEEDED(result);
        error = result;
    }
    ~Apartment() {
        if (owned)
            CoUninitialize();
    }
    bool ok = false;
    bool owned = false;
    HRESULT error = S_OK;
};

thread_local CallCounts t_sent;

constexpr int32_t kUnknownKind = -2;

class ComObject;

/// The objects of this thread by their COM identity.
thread_local std::unordered_map<IUnknown*, std::weak_ptr<ComObject>> t_objects;
/// Name lookups by class (classKey): asked once per interface, not once per object.
thread_local std::map<int32_t, std::map<std::u16string, DispId>> t_namesOfKind;

class ClientBridge final : public ObjectBridge {
public:
    IDispatch* toDispatch(const ObjectRef& object) override {
        if (!object)
            return nullptr;
        IDispatch* dispatch = DispatchOf(object);
        if (!dispatch)
            mismatch("the object does not belong to this InDesign");
        dispatch->AddRef();
        return dispatch;
    }
    ObjectRef fromDispatch(IDispatch* dispatch) override { return WrapDispatch(dispatch); }
};

class ComObject final : public AutomationObject {
public:
    ComObject(ComPtr<IDispatch> dispatch, ComPtr<IUnknown> identity)
        : m_dispatch(std::move(dispatch)), m_identity(std::move(identity)) {}

    ~ComObject() override {
        auto it = t_objects.find(m_identity.Get());
        if (it != t_objects.end() && it->second.expired())
            t_objects.erase(it);
    }

    IDispatch* dispatch() const { return m_dispatch.Get(); }

    bool supports(const Guid& iid) const override {
        for (const auto& [asked, answer] : m_answers)
            if (asked == iid)
                return answer;
        ++t_sent.query;
        ComPtr<IUnknown> answered;
        const GUID guid = ToGuid(iid);
        const HRESULT result = m_dispatch->QueryInterface(guid, reinterpret_cast<void**>(answered.GetAddressOf()));
        const bool answer = SUCCEEDED(result) && answered;
        m_answers.emplace_back(iid, answer);
        return answer;
    }

protected:
    bool findName(std::u16string_view name, DispId& id) const override {
        std::u16string key = util::asciiLower(name);
        if (auto it = m_names.find(key); it != m_names.end()) {
            id = it->second;
            return true;
        }
        const int32_t kind = classKey();
        if (kind != kUnknownKind) {
            const auto& names = t_namesOfKind[kind];
            if (auto it = names.find(key); it != names.end()) {
                id = it->second;
                m_names.emplace(std::move(key), id);
                return true;
            }
        }
        ++t_sent.name;
        std::u16string text(name);
        auto* names = const_cast<LPOLESTR>(wide(text));
        DISPID found = DISPID_UNKNOWN;
        const HRESULT result = m_dispatch->GetIDsOfNames(IID_NULL, &names, 1, LOCALE_USER_DEFAULT, &found);
        if (result == DISP_E_UNKNOWNNAME || result == DISP_E_MEMBERNOTFOUND)
            return false;
        if (FAILED(result))
            throw AutomationError(HresultText(result));
        id = found;
        if (kind != kUnknownKind)
            t_namesOfKind[kind].emplace(key, id);
        m_names.emplace(std::move(key), id);
        return true;
    }

    Variant doGet(DispId id, const VariantArgs& args) override {
        ++t_sent.get;
        return invoke(id, DISPATCH_METHOD | DISPATCH_PROPERTYGET, args);
    }

    Variant doCall(DispId id, const VariantArgs& args) override {
        ++t_sent.call;
        return invoke(id, DISPATCH_METHOD | DISPATCH_PROPERTYGET, args);
    }

    void doPut(DispId id, const Variant& value) override {
        ++t_sent.put;
        invoke(id, DISPATCH_PROPERTYPUT, {value});
    }

private:
    /// The object's class as far as the queries so far tell: the lowest slot of ObjectKindTable
    /// whose interface it answered. A member's dispatch code is fixed by the interface that
    /// declares it, so objects answering the same interface give a name the same code.
    int32_t classKey() const {
        int32_t key = kUnknownKind;
        for (const auto& [iid, answer] : m_answers) {
            if (!answer)
                continue;
            for (size_t slot = 1; slot < ObjectKindTable.size(); ++slot)
                if (iid == ObjectKindTable[slot] && (key == kUnknownKind || static_cast<int32_t>(slot) < key))
                    key = static_cast<int32_t>(slot);
        }
        return key;
    }

    Variant invoke(DispId id, WORD flags, const VariantArgs& args) {
        ClientBridge bridge;
        // DISPPARAMS hold the arguments last to first.
        VariantList values(args.size());
        for (size_t i = 0; i < args.size(); ++i)
            ToVariant(args[i], values[args.size() - 1 - i], bridge);
        DISPID putId = DISPID_PROPERTYPUT;
        const bool put = (flags & DISPATCH_PROPERTYPUT) != 0;
        DISPPARAMS params{values.data(), put ? &putId : nullptr, static_cast<UINT>(args.size()), put ? 1u : 0u};
        VariantList result(1);
        EXCEPINFO exception{};
        UINT argumentError = 0;
        const HRESULT status = m_dispatch->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, flags, &params,
                                                  put ? nullptr : &result[0], &exception, &argumentError);
        if (status == DISP_E_EXCEPTION)
            throw AutomationError(exceptionText(exception));
        if (status == DISP_E_MEMBERNOTFOUND || status == DISP_E_UNKNOWNNAME)
            throwNoMember(id);
        if (FAILED(status))
            throw AutomationError(HresultText(status));
        return put ? Variant() : FromVariant(result[0], bridge);
    }

    static std::string exceptionText(EXCEPINFO& exception) {
        if (exception.pfnDeferredFillIn)
            exception.pfnDeferredFillIn(&exception);
        std::string text;
        if (exception.bstrDescription && SysStringLen(exception.bstrDescription) > 0)
            text = utf16ToUtf8(FromBstr(exception.bstrDescription));
        else if (exception.bstrSource && SysStringLen(exception.bstrSource) > 0)
            text = utf16ToUtf8(FromBstr(exception.bstrSource)) + ": " + HresultText(exception.scode);
        else
            text = HresultText(exception.scode != 0 ? exception.scode : DISP_E_EXCEPTION);
        SysFreeString(exception.bstrDescription);
        SysFreeString(exception.bstrSource);
        SysFreeString(exception.bstrHelpFile);
        return text;
    }

    ComPtr<IDispatch> m_dispatch;
    ComPtr<IUnknown> m_identity;
    mutable std::vector<std::pair<Guid, bool>> m_answers;
    mutable std::map<std::u16string, DispId> m_names;
};

Variant fromScalarBytes(VARTYPE type, const void* element, size_t size, ObjectBridge& bridge) {
    VARIANT view;
    VariantInit(&view);
    if (size > sizeof(view.llVal))
        mismatch("an array of elements of type " + std::to_string(type));
    std::memcpy(&view.llVal, element, size);
    view.vt = type;
    // The view borrows the array's element: it is never cleared.
    return FromVariant(view, bridge);
}

const BSTR* bstrOf(const unsigned char* element, VARTYPE elementType) {
    if (elementType == VT_BSTR)
        return reinterpret_cast<const BSTR*>(element);
    const auto* variant = reinterpret_cast<const VARIANT*>(element);
    return variant->vt == VT_BSTR ? &variant->bstrVal : nullptr;
}

// An array of texts (a story's lines) is kept end to end, not as a string per element.
std::optional<TextList> textsOf(const unsigned char* bytes, size_t total, size_t size, VARTYPE elementType) {
    if (total == 0 || (elementType != VT_BSTR && elementType != VT_VARIANT))
        return std::nullopt;
    size_t units = 0;
    for (size_t i = 0; i < total; ++i) {
        const BSTR* text = bstrOf(bytes + i * size, elementType);
        if (!text)
            return std::nullopt;
        units += *text ? SysStringLen(*text) : 0;
    }
    std::u16string joined;
    joined.reserve(units);
    std::vector<size_t> ends;
    ends.reserve(total);
    for (size_t i = 0; i < total; ++i) {
        const BSTR text = *bstrOf(bytes + i * size, elementType);
        if (text)
            joined.append(reinterpret_cast<const char16_t*>(text), SysStringLen(text));
        ends.push_back(joined.size());
    }
    return TextList(joined, ends);
}

Variant fromArray(SAFEARRAY* array, VARTYPE elementType, ObjectBridge& bridge) {
    if (!array)
        return VariantArray{};
    size_t total = 1;
    for (UINT d = 0; d < array->cDims; ++d)
        total *= array->rgsabound[d].cElements;
    const size_t size = SafeArrayGetElemsize(array);
    void* data = nullptr;
    if (FAILED(SafeArrayAccessData(array, &data)))
        throw AutomationError("The array cannot be read");
    VariantArray result;
    try {
        const auto* bytes = static_cast<const unsigned char*>(data);
        if (std::optional<TextList> texts = textsOf(bytes, total, size, elementType)) {
            SafeArrayUnaccessData(array);
            return Variant(std::move(*texts));
        }
        result.reserve(total);
        for (size_t i = 0; i < total; ++i) {
            const void* element = bytes + i * size;
            if (elementType == VT_VARIANT)
                result.push_back(FromVariant(*static_cast<const VARIANT*>(element), bridge));
            else
                result.push_back(fromScalarBytes(elementType, element, size, bridge));
        }
    } catch (...) {
        SafeArrayUnaccessData(array);
        throw;
    }
    SafeArrayUnaccessData(array);
    return result;
}

// The texts as the VARIANTs of a new array, each element written where the array holds it.
SAFEARRAY* textArray(const TextList& texts) {
    SAFEARRAY* array = SafeArrayCreateVector(VT_VARIANT, 0, static_cast<ULONG>(texts.size()));
    if (!array)
        throw std::bad_alloc();
    void* data = nullptr;
    if (FAILED(SafeArrayAccessData(array, &data))) {
        SafeArrayDestroy(array);
        throw std::bad_alloc();
    }
    // The elements start empty, so destroying the array after a failure frees what was made.
    auto* elements = static_cast<VARIANT*>(data);
    try {
        for (size_t i = 0; i < texts.size(); ++i) {
            elements[i].bstrVal = ToBstr(texts[i]);
            elements[i].vt = VT_BSTR;
        }
    } catch (...) {
        SafeArrayUnaccessData(array);
        SafeArrayDestroy(array);
        throw;
    }
    SafeArrayUnaccessData(array);
    return array;
}

Variant fromInteger(long long value) {
    if (value >= std::numeric_limits<int32_t>::min() && value <= std::numeric_limits<int32_t>::max())
        return static_cast<int32_t>(value);
    return static_cast<double>(value);
}

} // namespace

void EnsureComInitialised() {
    thread_local Apartment apartment;
    if (!apartment.ok)
        throw AutomationError("COM cannot be initialised: " + HresultText(apartment.error));
}

std::u16string FromBstr(BSTR text) {
    if (!text)
        return {};
    return std::u16string(reinterpret_cast<const char16_t*>(text), SysStringLen(text));
}

BSTR ToBstr(std::u16string_view text) {
    if (text.size() > std::numeric_limits<UINT>::max() / 2)
        throw std::bad_alloc();
    BSTR result = SysAllocStringLen(reinterpret_cast<const OLECHAR*>(text.data()), static_cast<UINT>(text.size()));
    if (!result)
        throw std::bad_alloc();
    return result;
}

std::string HresultText(HRESULT result) {
    wchar_t* buffer = nullptr;
    const DWORD length = FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
        static_cast<DWORD>(result), 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
    std::u16string text;
    if (length > 0 && buffer)
        text.assign(reinterpret_cast<const char16_t*>(buffer), length);
    LocalFree(buffer);
    while (!text.empty() && (text.back() == u'\r' || text.back() == u'\n' || text.back() == u' '))
        text.pop_back();
    if (!text.empty())
        return utf16ToUtf8(text);
    static const char kHex[] = "0123456789abcdef";
    std::string code = "error 0x";
    for (int shift = 28; shift >= 0; shift -= 4)
        code += kHex[(static_cast<unsigned long>(result) >> shift) & 0xF];
    return code;
}

void ToVariant(const Variant& value, VARIANT& out, ObjectBridge& bridge) {
    switch (value.type()) {
    case Variant::Type::Empty:
        out.vt = VT_EMPTY;
        return;
    case Variant::Type::Omitted:
        out.vt = VT_ERROR;
        out.scode = DISP_E_PARAMNOTFOUND;
        return;
    case Variant::Type::Int:
        out.vt = VT_I4;
        out.lVal = value.toInt();
        return;
    case Variant::Type::Double:
        out.vt = VT_R8;
        out.dblVal = value.toDouble();
        return;
    case Variant::Type::Bool:
        out.vt = VT_BOOL;
        out.boolVal = value.toBool() ? VARIANT_TRUE : VARIANT_FALSE;
        return;
    case Variant::Type::Text:
        out.bstrVal = ToBstr(value.toText());
        out.vt = VT_BSTR;
        return;
    case Variant::Type::Object:
        out.pdispVal = bridge.toDispatch(value.toObject());
        out.vt = VT_DISPATCH;
        return;
    case Variant::Type::Array: {
        if (const TextList* texts = value.textList()) {
            out.parray = textArray(*texts);
            out.vt = VT_ARRAY | VT_VARIANT;
            return;
        }
        const VariantArray& elements = value.toArray();
        SAFEARRAY* array = SafeArrayCreateVector(VT_VARIANT, 0, static_cast<ULONG>(elements.size()));
        if (!array)
            throw std::bad_alloc();
        try {
            for (LONG i = 0; i < static_cast<LONG>(elements.size()); ++i) {
                VARIANT element;
                VariantInit(&element);
                try {
                    ToVariant(elements[static_cast<size_t>(i)], element, bridge);
                    // SafeArrayPutElement copies the element.
                    const HRESULT result = SafeArrayPutElement(array, &i, &element);
                    VariantClear(&element);
                    if (FAILED(result))
                        throw AutomationError(HresultText(result));
                } catch (...) {
                    VariantClear(&element);
                    throw;
                }
            }
        } catch (...) {
            SafeArrayDestroy(array);
            throw;
        }
        out.parray = array;
        out.vt = VT_ARRAY | VT_VARIANT;
        return;
    }
    }
}

Variant FromVariant(const VARIANT& value, ObjectBridge& bridge) {
    const VARTYPE type = value.vt;
    if (type & VT_ARRAY) {
        SAFEARRAY* array = (type & VT_BYREF) ? (value.pparray ? *value.pparray : nullptr) : value.parray;
        return fromArray(array, static_cast<VARTYPE>(type & VT_TYPEMASK), bridge);
    }
    if (type == (VT_BYREF | VT_VARIANT))
        return value.pvarVal ? FromVariant(*value.pvarVal, bridge) : Variant();
    if (type & VT_BYREF) {
        VARIANT copy;
        VariantInit(&copy);
        if (FAILED(VariantCopyInd(&copy, const_cast<VARIANT*>(&value))))
            mismatch("a reference of type " + std::to_string(type));
        try {
            Variant result = FromVariant(copy, bridge);
            VariantClear(&copy);
            return result;
        } catch (...) {
            VariantClear(&copy);
            throw;
        }
    }
    switch (type) {
    case VT_EMPTY:
    case VT_NULL:
        return {};
    case VT_ERROR:
        if (value.scode == DISP_E_PARAMNOTFOUND)
            return Variant::omitted();
        mismatch("an error value " + HresultText(value.scode));
    case VT_I1:
        return static_cast<int32_t>(value.cVal);
    case VT_UI1:
        return static_cast<int32_t>(value.bVal);
    case VT_I2:
        return static_cast<int32_t>(value.iVal);
    case VT_UI2:
        return static_cast<int32_t>(value.uiVal);
    case VT_I4:
    case VT_INT:
        return static_cast<int32_t>(value.lVal);
    case VT_UI4:
    case VT_UINT:
        return fromInteger(value.ulVal);
    case VT_I8:
        return fromInteger(value.llVal);
    case VT_UI8:
        return value.ullVal <= static_cast<unsigned long long>(std::numeric_limits<int32_t>::max())
                   ? Variant(static_cast<int32_t>(value.ullVal))
                   : Variant(static_cast<double>(value.ullVal));
    case VT_R4:
        return static_cast<double>(value.fltVal);
    case VT_R8:
        return value.dblVal;
    case VT_CY:
    case VT_DATE:
    case VT_DECIMAL: {
        VARIANT number;
        VariantInit(&number);
        if (FAILED(VariantChangeType(&number, const_cast<VARIANT*>(&value), 0, VT_R8)))
            mismatch("a number that does not fit a double");
        return number.dblVal;
    }
    case VT_BOOL:
        return value.boolVal != VARIANT_FALSE;
    case VT_BSTR:
        return FromBstr(value.bstrVal);
    case VT_DISPATCH:
        return bridge.fromDispatch(value.pdispVal);
    case VT_UNKNOWN: {
        if (!value.punkVal)
            return ObjectRef();
        ComPtr<IDispatch> dispatch;
        if (FAILED(value.punkVal->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(dispatch.GetAddressOf()))))
            mismatch("an object without IDispatch");
        return bridge.fromDispatch(dispatch.Get());
    }
    default:
        mismatch("a value of type " + std::to_string(type));
    }
}

ObjectRef WrapDispatch(IDispatch* dispatch) {
    if (!dispatch)
        return nullptr;
    ComPtr<IUnknown> identity;
    const HRESULT result = dispatch->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(identity.GetAddressOf()));
    if (FAILED(result))
        throw AutomationError(HresultText(result));
    auto& slot = t_objects[identity.Get()];
    if (auto existing = slot.lock())
        return existing;
    auto object = std::make_shared<ComObject>(ComPtr<IDispatch>(dispatch), identity);
    slot = object;
    return object;
}

IDispatch* DispatchOf(const ObjectRef& object) {
    const auto* comObject = dynamic_cast<const ComObject*>(object.get());
    return comObject ? comObject->dispatch() : nullptr;
}

ObjectRef ConnectInDesign(const std::string& progId) {
    EnsureComInitialised();
    const std::string notRunning = "InDesign is not running: no automation server for " + progId;
    const std::u16string name = utf8ToUtf16(progId);
    CLSID classId;
    if (FAILED(CLSIDFromProgID(wide(name), &classId)))
        throw AutomationError(notRunning);
    ComPtr<IUnknown> running;
    HRESULT result = GetActiveObject(classId, nullptr, running.GetAddressOf());
    if (FAILED(result) || !running) {
        running.Reset();
        result = CoCreateInstance(classId, nullptr, CLSCTX_LOCAL_SERVER, IID_IUnknown,
                                  reinterpret_cast<void**>(running.GetAddressOf()));
        if (FAILED(result) || !running)
            throw AutomationError(notRunning);
    }
    ComPtr<IDispatch> dispatch;
    if (FAILED(running.As(&dispatch)))
        throw AutomationError("The automation server for " + progId + " does not offer the InDesign application");
    ObjectRef server = WrapDispatch(dispatch.Get());
    ObjectRef application = server->query(kIidApplication);
    if (!application)
        throw AutomationError("The automation server for " + progId + " does not offer the InDesign application");
    return application;
}

const CallCounts& SentCalls() {
    return t_sent;
}

void ResetSentCalls() {
    t_sent = {};
}

std::vector<std::string> SystemWindowTitles::topLevelTitles() const {
    std::vector<std::string> titles;
    EnumWindows(
        [](HWND window, LPARAM context) -> BOOL {
            const int length = GetWindowTextLengthW(window);
            if (length <= 0)
                return TRUE;
            std::u16string title(static_cast<size_t>(length) + 1, u'\0');
            const int got = GetWindowTextW(window, reinterpret_cast<wchar_t*>(title.data()), length + 1);
            title.resize(static_cast<size_t>(got > 0 ? got : 0));
            if (!title.empty())
                reinterpret_cast<std::vector<std::string>*>(context)->push_back(utf16ToUtf8(title));
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&titles));
    return titles;
}

} // namespace com
