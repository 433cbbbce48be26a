#pragma once

#include <oaidl.h>

#include <string>

#include "indesign/automation.h"

class StandinHost;

// The stand-in InDesign as a COM local server (Windows only): its objects as IDispatch objects
// that answer the interface queries of the objects they wrap, published under InDesign's
// ProgIDs and in the running-object table.

namespace standin {

/// The IDispatch of a host object, a new reference (null for null). The same object gives the
/// same IDispatch while one lives. Interface queries for the identifiers of automation.h go
/// to the object's supports().
IDispatch* DispatchForObject(const ObjectRef& object);
/// The host object of an IDispatch made by DispatchForObject, null for any other.
ObjectRef ObjectOfDispatch(IDispatch* dispatch);

/// The application of a host published for other processes while the server lives: a class
/// object and a running object for each InDesign ProgID, and hidden top-level windows with the
/// session's titles. The application answers an extra method "Quit" that stops run().
class ComServer final {
public:
    /// The named event that stops every running server when set.
    static constexpr const wchar_t* kStopEventName = L"cesurix-standin-stop";

    /// Throws std::runtime_error when a class cannot be published (another server runs).
    explicit ComServer(StandinHost& host);
    ~ComServer();
    ComServer(const ComServer&) = delete;
    ComServer& operator=(const ComServer&) = delete;

    /// Pumps messages until Quit is called, the stop event is set or Ctrl+C is pressed.
    void run();

private:
    void shutDown();

    struct Published;
    Published* m_published;
};

/// Registers the ProgIDs, their class identifiers and the type library held by the executable
/// `exePath`, in the classes root (on Windows that needs an administrator). Returns the fault,
/// empty on success.
std::string RegisterServer(const std::u16string& exePath);
/// Removes what RegisterServer wrote. Returns the fault, empty on success.
std::string UnregisterServer();

} // namespace standin
