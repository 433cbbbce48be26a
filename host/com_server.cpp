/*
 * Makes host objects usable from other processes as IDispatch objects and keeps the server that
 * publishes them running. A ComServer wraps the host's application, registers it under each served
 * class both through one shared class factory and as a running object, and then pumps messages in
 * run(). Calls arrive at a wrapper's Invoke, where ServerBridge unwraps objects among the
 * arguments and wraps objects in the result. The wrappers share one map keyed by host object
 * address, so an object keeps one COM identity while its wrapper lives. Quit and console control
 * events both set the named event that run() waits on, and shutDown() withdraws everything in the
 * reverse order of publishing.
 */
#include "host/com_server.h"

#include <objbase.h>
#include <oleauto.h>
#include <windows.h>

#include <atomic>
#include <exception>
#include <stdexcept>
#include <unordered_map>
#include <vector>

#include "host/standin_host.h"
#include "indesign/com_automation.h"
#include "util/ascii.h"
#include "util/utf.h"

namespace standin {
namespace {

struct ServedClass {
    const char* progId;
    GUID classId;
};

// The stand-in's own class identifiers, one per ProgID.
const ServedClass kServedClasses[] = {
    {"InDesign.Application.CS2", {0x4C874BEE, 0x58D9, 0x4F64, {0x9A, 0xE9, 0x32, 0xF5, 0x8D, 0x02, 0x80, 0x23}}},
    {"InDesign.Application.CS3", {0x6AACAF11, 0x3C7E, 0x44FA, {0xB8, 0x79, 0x1A, 0xE3, 0xFE, 0x73, 0x4E, 0x79}}},
    {"InDesign.Application.CS4", {0x7966F59C, 0x2985, 0x4EC9, {0x92, 0xE9, 0xED, 0x37, 0xE2, 0x64, 0xCE, 0x48}}},
    {"InDesign.Application.CS5", {0x18546500, 0x5C29, 0x437F, {0xAA, 0x05, 0x0A, 0x27, 0x1F, 0x2D, 0xB8, 0x6E}}},
};

// The type library of standin.idl.
constexpr GUID kLibraryId = {0xE2497201, 0xE9A3, 0x4822, {0x80, 0x45, 0x9D, 0x57, 0x08, 0x6B, 0x4E, 0x35}};
// Answered only inside this process: hands back the wrapper itself.
constexpr GUID kIidWrapper = {0x7C02140A, 0x3D5D, 0x4BA1, {0xAC, 0xB5, 0x58, 0x06, 0xA8, 0x7E, 0xC7, 0xE8}};

// Invoke compares this id before the wrapped object sees it, but only where a quit handler is set;
// other wrappers pass the id on like any other.
constexpr DispId kDispQuit = dispid("quit");

/// The interface identifiers of automation.h: only these reach a host object's supports().
const std::vector<std::pair<GUID, Guid>>& knownInterfaces() {
    static const std::vector<std::pair<GUID, Guid>> known = [] {
        std::vector<std::pair<GUID, Guid>> list;
        list.emplace_back(com::ToGuid(kIidApplication), kIidApplication);
        list.emplace_back(com::ToGuid(kIidFootnote), kIidFootnote);
        // Slot 0 is left out, so its entry is never matched against a client's query.
        for (size_t slot = 1; slot < ObjectKindTable.size(); ++slot)
            list.emplace_back(com::ToGuid(ObjectKindTable[slot]), ObjectKindTable[slot]);
        return list;
    }();
    return known;
}

// The text is the braced form, 38 characters and a terminator, which fits the 40 of the buffer.
// The cast relies on wchar_t being 16 bits wide on Windows.
std::u16string guidText(const GUID& guid) {
    wchar_t text[40] = {};
    StringFromGUID2(guid, text, 40);
    return std::u16string(reinterpret_cast<const char16_t*>(text));
}

// Borrows the string's own buffer: the pointer is good only while `text` lives unchanged.
const wchar_t* wide(const std::u16string& text) {
    return reinterpret_cast<const wchar_t*>(text.c_str());
}

// Auto-reset: a stop asked for while the server starts stops it, and stops only one server.
HANDLE stopEvent() {
    // Created on the first call and kept until the process ends. Because it is named, a second
    // process asking for it opens the same event instead of making another.
    static HANDLE event = CreateEventW(nullptr, FALSE, FALSE, ComServer::kStopEventName);
    return event;
}

class DispatchObject;
/// The wrappers of this process by the object they wrap (the server is one apartment).
std::unordered_map<const AutomationObject*, DispatchObject*> g_wrappers;

// Translates object references for com::FromVariant and com::ToVariant, in both directions.
class ServerBridge final : public com::ObjectBridge {
public:
    IDispatch* toDispatch(const ObjectRef& object) override { return DispatchForObject(object); }
    ObjectRef fromDispatch(IDispatch* dispatch) override {
        // Null stays null, while an IDispatch that is not one of our wrappers throws, which Invoke
        // reports to the client as an exception.
        if (!dispatch)
            return nullptr;
        ObjectRef object = ObjectOfDispatch(dispatch);
        if (!object)
            throw AutomationError("Type mismatch: the object does not belong to this InDesign");
        return object;
    }
};

// The COM face of one host object. It shares ownership of that object, starts with one reference
// that belongs to whoever created it, and deletes itself on the last Release.
class DispatchObject final : public IDispatch {
public:
    // The map entry is a plain pointer that owns nothing. Its key cannot be reused by another
    // object while the entry exists, since m_object keeps the host object alive.
    explicit DispatchObject(ObjectRef object) : m_object(std::move(object)) { g_wrappers[m_object.get()] = this; }

    const ObjectRef& object() const { return m_object; }
    /// Makes the object the application: it answers Quit.
    void setQuitHandler(void (*quit)()) { m_quit = quit; }

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
        if (!out)
            return E_POINTER;
        *out = nullptr;
        // kIidWrapper gives the same IDispatch pointer as the standard identifiers, and
        // ObjectOfDispatch relies on that when it casts back.
        if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_IDispatch) || IsEqualIID(iid, kIidWrapper)) {
            *out = static_cast<IDispatch*>(this);
        } else {
            for (const auto& [guid, iidOfHost] : knownInterfaces()) {
                if (!IsEqualIID(iid, guid))
                    continue;
                // A C++ exception must not cross the COM boundary, so one thrown by supports()
                // becomes an error code.
                try {
                    if (m_object->supports(iidOfHost))
                        *out = static_cast<IDispatch*>(this);
                } catch (...) {
                    return E_UNEXPECTED;
                }
                // Once the identifier has matched, the answer is final even if it was no; the
                // object is asked at most once for each query.
                break;
            }
        }
        if (!*out)
            return E_NOINTERFACE;
        AddRef();
        return S_OK;
    }

    ULONG STDMETHODCALLTYPE AddRef() override { return ++m_references; }

    ULONG STDMETHODCALLTYPE Release() override {
        const ULONG left = --m_references;
        if (left == 0) {
            // The entry goes first, because m_object supplies its key and is gone after the
            // delete. `left` is a local copy for the same reason: no field may be read afterwards.
            g_wrappers.erase(m_object.get());
            delete this;
        }
        return left;
    }

    // Zero tells clients that there is no type information, so they have to resolve names through
    // GetIDsOfNames.
    HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override {
        if (!count)
            return E_POINTER;
        *count = 0;
        return S_OK;
    }

    HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo** info) override {
        if (info)
            *info = nullptr;
        return DISP_E_BADINDEX;
    }

    HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR* names, UINT count, LCID, DISPID* ids) override {
        if (!names || !ids || count == 0)
            return E_INVALIDARG;
        // Every id gets a defined value before the first failure can return.
        for (UINT i = 0; i < count; ++i)
            ids[i] = DISPID_UNKNOWN;
        // Named arguments are not supported: only the member's own name is looked up.
        if (count > 1)
            return DISP_E_UNKNOWNNAME;
        const std::u16string name(reinterpret_cast<const char16_t*>(names[0]));
        // Quit is recognised here, ASCII case ignored, before the host object is asked, and only
        // on the wrapper that has a handler.
        if (m_quit && util::asciiLower(name) == u"quit") {
            ids[0] = kDispQuit;
            return S_OK;
        }
        try {
            ids[0] = m_object->idOfName(name);
            return S_OK;
        } catch (const AutomationError&) {
            return DISP_E_UNKNOWNNAME;
        } catch (...) {
            return E_UNEXPECTED;
        }
    }

    HRESULT STDMETHODCALLTYPE Invoke(DISPID id, REFIID, LCID, WORD flags, DISPPARAMS* params, VARIANT* result,
                                     EXCEPINFO* exception, UINT* argumentError) override {
        if (argumentError)
            *argumentError = 0;
        if (result)
            VariantInit(result);
        // An empty parameter block stands in for a null one, so the code below can read the counts
        // without testing.
        DISPPARAMS none{nullptr, nullptr, 0, 0};
        if (!params)
            params = &none;
        try {
            // The handler only sets an event, so this call can return to its client before the
            // server is torn down.
            if (m_quit && id == kDispQuit) {
                m_quit();
                return S_OK;
            }
            ServerBridge bridge;
            const bool put = (flags & (DISPATCH_PROPERTYPUT | DISPATCH_PROPERTYPUTREF)) != 0;
            if (put) {
                // COM passes the new value of a property as a single argument named
                // DISPID_PROPERTYPUT. A put with further arguments, such as an index, is refused.
                if (params->cArgs != 1 || params->cNamedArgs != 1 || params->rgdispidNamedArgs[0] != DISPID_PROPERTYPUT)
                    return DISP_E_BADPARAMCOUNT;
                m_object->put(id, com::FromVariant(params->rgvarg[0], bridge));
                return S_OK;
            }
            if (params->cNamedArgs != 0)
                return DISP_E_NONAMEDARGS;
            VariantArgs args;
            args.reserve(params->cArgs);
            // COM stores arguments last first, while the host expects them in order. For a call
            // with (1, 2), rgvarg holds 2 then 1; i runs 1, 0 and args becomes 1, 2. Testing
            // before the decrement keeps the unsigned counter from wrapping when there are no
            // arguments.
            for (UINT i = params->cArgs; i-- > 0;)
                args.push_back(com::FromVariant(params->rgvarg[i], bridge));
            // A client that sets both flags (as late binding does) reads a property or calls a
            // method alike; the host answers both the same way.
            const Variant value = (flags & DISPATCH_PROPERTYGET) ? m_object->get(id, args) : m_object->call(id, args);
            // A client may pass no result pointer; the member has still been run for its effect.
            if (result)
                com::ToVariant(value, *result, bridge);
            return S_OK;
        } catch (const std::exception& error) {
            // The conversion may have failed part way, so the result is emptied before the error
            // is returned.
            if (result)
                VariantClear(result);
            if (!exception)
                return DISP_E_EXCEPTION;
            *exception = EXCEPINFO{};
            exception->scode = E_FAIL;
            // Both strings are BSTRs that pass to the caller, who frees them. Making them can
            // itself run out of memory, which must not escape from this handler.
            try {
                exception->bstrSource = com::ToBstr(u"Cesurix stand-in InDesign");
                exception->bstrDescription = com::ToBstr(utf8ToUtf16(error.what()));
            } catch (const std::bad_alloc&) {
                return E_OUTOFMEMORY;
            }
            return DISP_E_EXCEPTION;
        }
    }

private:
    // Private, so that a wrapper can be neither deleted from outside nor put on the stack; Release
    // is the way to end it.
    ~DispatchObject() = default;

    ObjectRef m_object;
    std::atomic<ULONG> m_references{1};
    void (*m_quit)() = nullptr;
};

// Hands each client the one existing application instead of creating a new one. The pointer adds
// no reference: Published holds that, and shutDown() revokes the classes before giving it up.
class ClassFactory final : public IClassFactory {
public:
    explicit ClassFactory(IDispatch* application) : m_application(application) {}

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
        if (!out)
            return E_POINTER;
        *out = nullptr;
        if (!IsEqualIID(iid, IID_IUnknown) && !IsEqualIID(iid, IID_IClassFactory))
            return E_NOINTERFACE;
        *out = static_cast<IClassFactory*>(this);
        AddRef();
        return S_OK;
    }
    // Lives as long as the server: a static object.
    ULONG STDMETHODCALLTYPE AddRef() override { return 2; }
    ULONG STDMETHODCALLTYPE Release() override { return 1; }

    HRESULT STDMETHODCALLTYPE CreateInstance(IUnknown* outer, REFIID iid, void** out) override {
        if (!out)
            return E_POINTER;
        *out = nullptr;
        // An object shared by all clients cannot be made part of one client's outer object.
        if (outer)
            return CLASS_E_NOAGGREGATION;
        // The query adds the client's reference, or returns the failure for an interface the
        // application lacks.
        return m_application->QueryInterface(iid, out);
    }
    // Locks are accepted but not counted: the server ends when run() returns, not when the last
    // client leaves.
    HRESULT STDMETHODCALLTYPE LockServer(BOOL) override { return S_OK; }

private:
    IDispatch* m_application;
};

void quitServer() {
    SetEvent(stopEvent());
}

// The system calls this on a separate thread, so it does no more than set the event. Returning
// TRUE for Ctrl+C keeps the default handler from ending the process, which leaves run() to return
// and the destructor to withdraw the registrations.
BOOL WINAPI onConsoleControl(DWORD) {
    quitServer();
    return TRUE;
}

LRESULT CALLBACK titleWindowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    return DefWindowProcW(window, message, wParam, lParam);
}

// Sets the default value of a key, creating the key and any parents it lacks. Returns the fault as
// text, empty on success.
std::string writeKey(HKEY root, const std::u16string& path, const std::u16string& value) {
    HKEY key = nullptr;
    LSTATUS status = RegCreateKeyExW(root, wide(path), 0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr);
    if (status != ERROR_SUCCESS)
        return "cannot create the registry key " + utf16ToUtf8(path) + ": " + com::HresultText(HRESULT_FROM_WIN32(status));
    // The size is in bytes and includes the terminator: three characters give (3 + 1) * 2 = 8.
    status = RegSetValueExW(key, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                            static_cast<DWORD>((value.size() + 1) * sizeof(char16_t)));
    RegCloseKey(key);
    if (status != ERROR_SUCCESS)
        return "cannot write the registry key " + utf16ToUtf8(path) + ": " + com::HresultText(HRESULT_FROM_WIN32(status));
    return {};
}

} // namespace

IDispatch* DispatchForObject(const ObjectRef& object) {
    if (!object)
        return nullptr;
    auto it = g_wrappers.find(object.get());
    if (it != g_wrappers.end()) {
        // The caller gets one reference of its own to release, whether it is added here or is the
        // first one of a new wrapper.
        it->second->AddRef();
        return it->second;
    }
    return new DispatchObject(object);
}

ObjectRef ObjectOfDispatch(IDispatch* dispatch) {
    if (!dispatch)
        return nullptr;
    void* wrapper = nullptr;
    // An IDispatch from elsewhere does not know kIidWrapper and fails here, so the downcast below
    // is reached only for our own wrappers.
    if (FAILED(dispatch->QueryInterface(kIidWrapper, &wrapper)) || !wrapper)
        return nullptr;
    // The void pointer was made from an IDispatch pointer, so it has to go back through that type
    // before the downcast.
    auto* object = static_cast<DispatchObject*>(static_cast<IDispatch*>(wrapper));
    // Copied before the release, which undoes the reference added by the query and may delete the
    // wrapper.
    ObjectRef result = object->object();
    object->Release();
    return result;
}

// What shutDown() has to undo. Each cookie, token and window is recorded once it has been
// obtained, so a constructor that fails half way can be rolled back.
struct ComServer::Published {
    ObjectRef application;
    DispatchObject* dispatch = nullptr;
    ClassFactory factory{nullptr};
    std::vector<DWORD> classCookies;
    std::vector<DWORD> runningTokens;
    std::vector<HWND> windows;
};

ComServer::ComServer(StandinHost& host) : m_published(new Published) {
    try {
        com::EnsureComInitialised();
        // Creates the event before anything is published, so that a stop asked for while the
        // classes are being registered is remembered until run() waits.
        stopEvent();
        m_published->application = host.application();
        // The downcast holds because DispatchForObject returns nothing but DispatchObject
        // wrappers. The reference it gives belongs to Published.
        m_published->dispatch = static_cast<DispatchObject*>(DispatchForObject(m_published->application));
        m_published->dispatch->setQuitHandler(quitServer);
        // Filled in before the first registration, since COM keeps the factory's address and hands
        // it to clients.
        m_published->factory = ClassFactory(m_published->dispatch);
        for (const ServedClass& served : kServedClasses) {
            DWORD cookie = 0;
            HRESULT result = CoRegisterClassObject(served.classId, &m_published->factory, CLSCTX_LOCAL_SERVER,
                                                   REGCLS_MULTIPLEUSE, &cookie);
            if (FAILED(result))
                throw std::runtime_error(std::string("cannot publish ") + served.progId + ": " + com::HresultText(result));
            m_published->classCookies.push_back(cookie);
            DWORD token = 0;
            result = RegisterActiveObject(m_published->dispatch, served.classId, ACTIVEOBJECT_STRONG, &token);
            // MK_S_MONIKERALREADYREGISTERED succeeds too, but means another server holds the name.
            if (result != S_OK) {
                // The duplicate registration still produced a token. It is not in runningTokens
                // yet, so shutDown() would not revoke it.
                if (SUCCEEDED(result))
                    RevokeActiveObject(token, nullptr);
                throw std::runtime_error(std::string("cannot publish ") + served.progId +
                                         (result == MK_S_MONIKERALREADYREGISTERED
                                              ? std::string(": another server runs already")
                                              : ": " + com::HresultText(result)));
            }
            m_published->runningTokens.push_back(token);
        }
        // Getappversion reads the version from the top-level windows' titles.
        WNDCLASSW windowClass{};
        windowClass.lpfnWndProc = titleWindowProcedure;
        windowClass.hInstance = GetModuleHandleW(nullptr);
        windowClass.lpszClassName = L"CesurixStandinTitle";
        RegisterClassW(&windowClass);
        for (const std::string& title : host.topLevelTitles()) {
            const std::u16string text = utf8ToUtf16(title);
            // Having no parent makes the window top-level, and without WS_VISIBLE it stays hidden.
            // Its messages go to the thread that creates it, so the constructor, run() and the
            // destructor belong on one thread.
            HWND window = CreateWindowExW(0, windowClass.lpszClassName, wide(text), WS_OVERLAPPEDWINDOW, 0, 0, 10,
                                          10, nullptr, nullptr, windowClass.hInstance, nullptr);
            if (window)
                m_published->windows.push_back(window);
        }
        SetConsoleCtrlHandler(onConsoleControl, TRUE);
    } catch (...) {
        // The destructor does not run for an object whose constructor throws, so the cleanup is
        // called here.
        shutDown();
        throw;
    }
}

ComServer::~ComServer() {
    shutDown();
}

// Serves both a failed constructor and the destructor, so any of the lists may be empty and
// dispatch may be null. New clients are cut off before the application is released.
void ComServer::shutDown() {
    if (!m_published)
        return;
    SetConsoleCtrlHandler(onConsoleControl, FALSE);
    for (HWND window : m_published->windows)
        DestroyWindow(window);
    for (DWORD token : m_published->runningTokens)
        RevokeActiveObject(token, nullptr);
    for (DWORD cookie : m_published->classCookies)
        CoRevokeClassObject(cookie);
    if (m_published->dispatch) {
        // Clients still holding objects get RPC errors instead of keeping the host alive.
        CoDisconnectObject(m_published->dispatch, 0);
        // Gives up the reference taken in the constructor. The factory still points at the
        // wrapper, which is why the classes were revoked first.
        m_published->dispatch->Release();
    }
    delete m_published;
    m_published = nullptr;
}

// Calls from other processes reach this apartment through its message queue, so clients are served
// only while this loop pumps.
void ComServer::run() {
    HANDLE event = stopEvent();
    for (;;) {
        const DWORD woken = MsgWaitForMultipleObjects(1, &event, FALSE, INFINITE, QS_ALLINPUT);
        // A failed wait ends the loop too, since repeating it could spin without ever waiting.
        if (woken == WAIT_OBJECT_0 || woken == WAIT_FAILED)
            return;
        MSG message;
        // The queue is emptied completely, because the wait above wakes for new input and not for
        // messages already seen but left behind.
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            if (message.message == WM_QUIT)
                return;
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
        // Catches a stop that one of the messages just handled has asked for. A successful wait
        // resets the event, so it must lead straight to the return.
        if (WaitForSingleObject(event, 0) == WAIT_OBJECT_0)
            return;
    }
}

std::string RegisterServer(const std::u16string& exePath) {
    com::EnsureComInitialised();
    // The classes root, as the type library's registration does too (wine reads no classes of
    // the current user's own).
    const HKEY root = HKEY_CLASSES_ROOT;
    // Each class gets four values, which lead from ProgID to class identifier and back. The first
    // fault ends the work, and keys written before it stay.
    for (const ServedClass& served : kServedClasses) {
        const std::u16string progId = utf8ToUtf16(served.progId);
        const std::u16string classId = guidText(served.classId);
        const std::u16string title = u"Cesurix stand-in " + progId;
        for (const auto& [path, value] : {std::pair{progId, title},
                                          std::pair{progId + u"\\CLSID", classId},
                                          std::pair{u"CLSID\\" + classId, title},
                                          std::pair{u"CLSID\\" + classId + u"\\ProgID", progId}}) {
            std::string fault = writeKey(root, path, value);
            if (!fault.empty())
                return fault;
        }
    }
    ITypeLib* library = nullptr;
    // Loading with REGKIND_REGISTER does the registration as a side effect; the library itself is
    // not needed and is released at once.
    const HRESULT result = LoadTypeLibEx(wide(exePath), REGKIND_REGISTER, &library);
    if (FAILED(result))
        return "cannot register the type library of " + utf16ToUtf8(exePath) + ": " + com::HresultText(result);
    library->Release();
    return {};
}

// Unlike registration, carries on after a fault to remove as much as it can, and returns only the
// first one.
std::string UnregisterServer() {
    com::EnsureComInitialised();
    std::string fault;
    for (const ServedClass& served : kServedClasses) {
        for (const std::u16string& path : {utf8ToUtf16(served.progId),
                                           u"CLSID\\" + guidText(served.classId)}) {
            // Deleting a key with its subkeys makes two paths per class enough for the four that
            // were written. A key that is already gone is no fault, so this can be repeated.
            const LSTATUS status = RegDeleteTreeW(HKEY_CLASSES_ROOT, wide(path));
            if (status != ERROR_SUCCESS && status != ERROR_FILE_NOT_FOUND && fault.empty())
                fault = "cannot remove the registry key " + utf16ToUtf8(path) + ": " +
                        com::HresultText(HRESULT_FROM_WIN32(status));
        }
    }
    const HRESULT result = UnRegisterTypeLib(kLibraryId, 1, 0, LOCALE_NEUTRAL, SYS_WIN64);
    if (FAILED(result) && result != TYPE_E_REGISTRYACCESS && fault.empty())
        fault = "cannot unregister the type library: " + com::HresultText(result);
    return fault;
}

} // namespace standin
