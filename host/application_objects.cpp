/*
 * Answers automation calls on the application, its documents, books, active window and script
 * preferences from one shared HostState. The objects here are thin handles: the data lives in that
 * state and in the OpenDocument, and a request for a child or parent builds a new handle, so
 * several handles can stand for one document. Opening, closing, selecting, zooming and running a
 * script each leave a journal entry, while setting the script version does not. Arguments are
 * checked before the state is changed, and a refused one ends in an AutomationError.
 */
#include "host/application_objects.h"

#include <utility>

#include "host/host_object.h"
#include "host/host_state.h"
#include "host/layout_objects.h"
#include "host/script_engine.h"
#include "host/session_reader.h"
#include "host/text_objects.h"
#include "util/file_io.h"
#include "util/paths.h"
#include "util/utf.h"

namespace standin {
namespace {

// The codes are four characters long, so the trailing space is part of the value.
constexpr int32_t kSaveOptionYes = dispid("yes ");
constexpr int32_t kSaveOptionAsk = dispid("ask ");

// Turns a save option code into the word the journal records. An unknown code throws, which lets
// close refuse it before anything has happened.
std::string saveOptionText(int32_t option) {
    if (option == kSaveOptionNo)
        return "no";
    if (option == kSaveOptionYes)
        return "yes";
    if (option == kSaveOptionAsk)
        return "ask";
    throw AutomationError("Invalid value for the save option: " + std::to_string(option) +
                          " (expected 'no  ', 'yes ' or 'ask ')");
}

// Shares ownership of the OpenDocument, so the model stays allocated for as long as a handle to it
// exists, even when the host no longer lists the document.
class DocumentObject final : public HostObject {
public:
    DocumentObject(std::shared_ptr<HostState> host, std::shared_ptr<OpenDocument> document)
        : HostObject(std::move(host), std::move(document), "", "document") {}

    bool answers(const Guid& iid) const override { return iid == kIidDocument; }

protected:
    Variant member(DispId id, const VariantArgs& args) override {
        const DocumentModel& model = m_document->model;
        switch (id) {
        case kDispDefault:
        case kDispName:
            return pathToUtf16(model.name);
        case kDispFullName:
            // An empty path marks a document that was never saved. Asking for its full name is an
            // error instead of an empty answer, while its name can still be read.
            if (model.path.empty())
                throw AutomationError("The document " + model.name +
                                      " has not been saved yet: it has no full path");
            return pathToUtf16(model.path);
        case kDispParent:
            return makeHostApplication(m_host);
        case kDispStories:
            // The count is worked out now, and the lambda makes a story from its index. It copies
            // the host and document pointers instead of using this, so the collection can outlive
            // the DocumentObject it came from.
            return ObjectRef(std::make_shared<CollectionObject>(
                m_host, m_document, m_path, describe(), "story", clampCount(model.stories.size()),
                [host = m_host, doc = m_document](int32_t index, const std::string& path) {
                    return makeStory(host, doc, index, path);
                }));
        // The pages are handed over as a list of zero-based indices, here the whole document:
        // three pages give 0, 1, 2. The call's arguments go along too, which stories and spreads
        // do not do.
        case kDispPages: {
            std::vector<int> pages(model.pages.size());
            for (size_t i = 0; i < pages.size(); ++i)
                pages[i] = static_cast<int>(i);
            return pagesMember(m_host, m_document, m_path, describe(), std::move(pages), args);
        }
        case kDispSpreads:
            return ObjectRef(std::make_shared<CollectionObject>(
                m_host, m_document, m_path, describe(), "spread", clampCount(model.spreads.size()),
                [host = m_host, doc = m_document](int32_t index, const std::string& path) {
                    return makeSpread(host, doc, index, path);
                }));
        case kDispClose:
            close(args);
            return {};
        case kDispSelect:
            select(args);
            return {};
        default:
            throwNoMember(id);
        }
    }

private:
    // The option is translated before the host closes the document, so a bad code throws with the
    // document still open and nothing journaled. The option is only recorded, as it is not passed
    // on to the host's close; a missing one is recorded as "ask".
    void close(const VariantArgs& args) {
        const Variant* option = argument(args, 0);
        JournalEntry entry;
        entry.kind = JournalEntry::Kind::Close;
        entry.document = m_document->model.name;
        entry.option = option ? saveOptionText(option->toInt()) : "ask";
        m_host->close(m_document);
        m_host->journal.add(std::move(entry));
    }

    // Records the target's text and path as the document's selection and journals the same values.
    // The target and the option are converted first, so a refused argument leaves the earlier
    // selection as it was.
    void select(const VariantArgs& args) {
        const Variant* target = argument(args, 0);
        if (!target)
            throw AutomationError("select: no object given");
        const ObjectRef object = target->toObject();
        auto* hostObject = dynamic_cast<HostObject*>(object.get());
        // The test compares OpenDocument pointers, not names, so an object from another document
        // with the same name is refused. A null object or one of a foreign class fails the cast
        // and gets the same error.
        if (!hostObject || hostObject->document() != m_document)
            throw AutomationError("select: the object does not belong to the document " +
                                  m_document->model.name);
        const Variant* option = argument(args, 1);
        // Without a second argument the code is kSelectReplaceWith. The code only reaches the
        // journal: the stored selection is replaced whichever code was given.
        const int32_t code = option ? option->toInt() : kSelectReplaceWith;
        JournalEntry entry;
        entry.kind = JournalEntry::Kind::Select;
        entry.document = m_document->model.name;
        entry.objectPath = hostObject->path();
        m_document->selectionText = hostObject->selectionText();
        m_document->selectionPath = hostObject->path();
        entry.text = utf16ToUtf8(m_document->selectionText);
        entry.option = dispIdText(code);
        m_host->journal.add(std::move(entry));
    }
};

// Refers to its entry by two zero-based positions, in the host's books and in that book's
// contents, and looks the path up again on each member call. Both positions must stay valid for as
// long as the handle is used.
class BookContentObject final : public HostObject {
public:
    BookContentObject(std::shared_ptr<HostState> host, int book, int content, std::string path)
        : HostObject(std::move(host), nullptr, std::move(path), "book content"), m_book(book),
          m_content(content) {}

    bool answers(const Guid&) const override { return false; }

protected:
    // Defined after BookObject, because the parent case has to construct one and needs the
    // complete class.
    Variant member(DispId id, const VariantArgs&) override;

private:
    int m_book;
    int m_content;
};

class BookObject final : public HostObject {
public:
    BookObject(std::shared_ptr<HostState> host, int book, std::string path)
        : HostObject(std::move(host), nullptr, std::move(path), "book"), m_book(book) {}

    bool answers(const Guid&) const override { return false; }

protected:
    Variant member(DispId id, const VariantArgs&) override {
        const BookModel& book = m_host->books[m_book];
        switch (id) {
        case kDispDefault:
        case kDispName:
            return pathToUtf16(book.name);
        case kDispFullName:
            return pathToUtf16(book.path);
        case kDispParent:
            return makeHostApplication(m_host);
        case kDispBookContents:
            // Book contents belong to no open document, hence the null document. The lambda keeps
            // the book's index, from which each entry finds its path.
            return ObjectRef(std::make_shared<CollectionObject>(
                m_host, nullptr, "", "book " + book.name, "book content", clampCount(book.contents.size()),
                [host = m_host, b = m_book](int32_t index, const std::string& path) {
                    return std::make_shared<BookContentObject>(host, b, index, path);
                }));
        default:
            throwNoMember(id);
        }
    }

private:
    int m_book;
};

// Both names come from the one stored path: the name is its last part and the full name is the
// path itself. The file is not opened for either.
Variant BookContentObject::member(DispId id, const VariantArgs&) {
    const std::string& path = m_host->books[m_book].contents[m_content];
    switch (id) {
    case kDispDefault:
    case kDispName:
        return pathToUtf16(util::fileNameOf(path));
    case kDispFullName:
        return pathToUtf16(path);
    case kDispParent:
        // The parent is a new handle on the same book index, with an empty object path, not the
        // handle this entry was reached through.
        return ObjectRef(std::make_shared<BookObject>(m_host, m_book, ""));
    default:
        throwNoMember(id);
    }
}

// Keeps no state of its own. The zoom is stored in the OpenDocument, so all window handles on one
// document agree. The name carries the zoom as well: a document "a.indd" at 150 answers "a.indd @
// 150%".
class WindowObject final : public HostObject {
public:
    WindowObject(std::shared_ptr<HostState> host, std::shared_ptr<OpenDocument> document)
        : HostObject(std::move(host), std::move(document), "", "window") {}

    bool answers(const Guid&) const override { return false; }

protected:
    Variant member(DispId id, const VariantArgs&) override {
        switch (id) {
        case kDispDefault:
        case kDispName:
            return utf8ToUtf16(m_document->model.name + " @ " + std::to_string(m_document->zoom) + "%");
        case kDispZoom:
            return static_cast<double>(m_document->zoom);
        case kDispParent:
            return makeDocument(m_host, m_document);
        default:
            throwNoMember(id);
        }
    }
    void putMember(DispId id, const Variant& value) override {
        if (id != kDispZoom)
            throwNoMember(id);
        const double zoom = value.toDouble();
        // Written as a negated range so that NaN, for which both comparisons are false, is refused
        // too. Passing this test also guarantees that the value fits the int conversion below.
        if (!(zoom >= 5 && zoom <= 4000))
            throw AutomationError("Invalid value for zoomPercentage: " + describeVariant(value) +
                                  " (expected 5 to 4000)");
        // The fraction is cut off, not rounded: 150.7 is stored as 150, and 150 is also what the
        // journal and a later read give.
        m_document->zoom = static_cast<int>(zoom);
        JournalEntry entry;
        entry.kind = JournalEntry::Kind::Zoom;
        entry.document = m_document->model.name;
        entry.zoom = m_document->zoom;
        m_host->journal.add(std::move(entry));
    }
};

// The version is kept in the HostState, so a value set through one handle is seen through the next
// one the application gives out.
class ScriptPreferencesObject final : public HostObject {
public:
    explicit ScriptPreferencesObject(std::shared_ptr<HostState> host)
        : HostObject(std::move(host), nullptr, "", "script preferences") {}

    bool answers(const Guid&) const override { return false; }

protected:
    Variant member(DispId id, const VariantArgs&) override {
        if (id == kDispScriptVersion)
            return m_host->scriptVersion;
        if (id == kDispParent)
            return makeHostApplication(m_host);
        throwNoMember(id);
    }
    void putMember(DispId id, const Variant& value) override {
        if (id != kDispScriptVersion)
            throwNoMember(id);
        const double version = value.toDouble();
        // Refuses NaN as the zoom check does. Unlike the zoom, an accepted version keeps its
        // fraction.
        if (!(version >= 1 && version <= 7))
            throw AutomationError("Invalid value for the scripting version: " + describeVariant(value));
        m_host->scriptVersion = version;
    }
};

class ApplicationObject final : public HostObject {
public:
    explicit ApplicationObject(std::shared_ptr<HostState> host)
        : HostObject(std::move(host), nullptr, "", "application") {}

    bool answers(const Guid& iid) const override { return iid == kIidApplication; }

protected:
    Variant member(DispId id, const VariantArgs& args) override {
        switch (id) {
        case kDispDefault:
        case kDispName:
            return std::u16string(u"Adobe InDesign");
        // The application is the top of the object tree, so its parent is an empty value.
        case kDispParent:
            return {};
        case kDispDocuments: {
            auto host = m_host;
            // Documents can be fetched by name as well as by position, which is what the second
            // lambda is for; an unknown name gives a null object. The first lambda indexes the
            // host's current list when it runs, so a position refers to the list as it is then.
            return ObjectRef(std::make_shared<CollectionObject>(
                m_host, nullptr, "", "the application", "document", clampCount(m_host->documents.size()),
                [host](int32_t index, const std::string&) {
                    return makeDocument(host, host->documents[static_cast<size_t>(index)]);
                },
                false,
                [host](const std::u16string& name) -> ObjectRef {
                    auto document = host->findByName(utf16ToPath(name));
                    return document ? makeDocument(host, document) : nullptr;
                }));
        }
        case kDispBooks:
            return ObjectRef(std::make_shared<CollectionObject>(
                m_host, nullptr, "", "the application", "book", clampCount(m_host->books.size()),
                [host = m_host](int32_t index, const std::string& path) {
                    return std::make_shared<BookObject>(host, index, path);
                }));
        case kDispActiveDocument:
            // activeDocument throws when there is none, so a handle is not built on a null
            // document here or for the window below.
            return makeDocument(m_host, activeDocument());
        case kDispActiveWindow:
            return ObjectRef(std::make_shared<WindowObject>(m_host, activeDocument()));
        case kDispScriptPreferences:
            return ObjectRef(std::make_shared<ScriptPreferencesObject>(m_host));
        case kDispOpen:
            return open(args);
        case kDispDoScript:
            return doScript(args);
        default:
            throwNoMember(id);
        }
    }

private:
    // Tells two failures apart: no document open at all, and documents open with none active, as
    // after opening the first one without a window.
    std::shared_ptr<OpenDocument> activeDocument() const {
        if (m_host->documents.empty())
            throw AutomationError("No documents are open");
        if (!m_host->active)
            throw AutomationError("There is no active document: no open document has a window");
        return m_host->active;
    }

    // Finds or loads the document, then shows it if asked, then journals the call. An attempt that
    // fails throws before the journal line, so only successful opens are recorded.
    ObjectRef open(const VariantArgs& args) {
        const Variant* pathArgument = argument(args, 0);
        if (!pathArgument)
            throw AutomationError("open: no file given");
        const std::string asked = utf16ToPath(pathArgument->toText());
        const Variant* windowArgument = argument(args, 1);
        const bool showWindow = windowArgument ? windowArgument->toBool() : true;

        JournalEntry entry;
        entry.kind = JournalEntry::Kind::Open;
        entry.document = asked;
        entry.window = showWindow;
        // The absolute path is what open documents are looked up by, so a file that is already
        // open is reused instead of read twice. The journal keeps the path as the caller gave it.
        const std::string full = absoluteDocumentPath(asked);
        std::shared_ptr<OpenDocument> document = m_host->findByPath(full);
        if (document) {
            entry.alreadyOpen = true;
        } else {
            util::FileStatus status;
            if (!util::StatusOfPath(full, status))
                throw AutomationError("Cannot open " + asked + ": the file does not exist");
            document = std::make_shared<OpenDocument>();
            try {
                // The document joins the host's list only after this read succeeds, so an
                // unreadable file leaves the list unchanged. The reader's SessionError is turned
                // into an AutomationError that names the file.
                document->model = readDocumentFile(full);
            } catch (const SessionError& fault) {
                throw AutomationError("Cannot open " + asked + ": not a document this host can open (" +
                                      fault.what() + ")");
            }
            document->window = false;
            m_host->documents.push_back(document);
        }
        // Opening without a window does not hide anything: a document that is already shown keeps
        // its window, and the active document stays the same.
        if (showWindow) {
            document->window = true;
            m_host->active = document;
        }
        m_host->journal.add(std::move(entry));
        return makeDocument(m_host, document);
    }

    Variant doScript(const VariantArgs& args) {
        const Variant* script = argument(args, 0);
        if (!script)
            throw AutomationError("doScript: no script given");
        const Variant* language = argument(args, 1);
        // The language must be given and must be an Int; the right value in another type is
        // refused.
        if (!language || language->type() != Variant::Type::Int ||
            language->toInt() != kScriptLanguageJavaScript)
            throw AutomationError("doScript: unsupported script language " +
                                  (language ? describeVariant(*language) : std::string("(none)")) +
                                  "; this host runs JavaScript ('JSLg') only");
        JournalEntry entry;
        entry.kind = JournalEntry::Kind::Script;
        entry.text = utf16ToUtf8(script->toText());
        // Journaled before the run, so a script that throws is still recorded, and its entry
        // stands ahead of those the run may add.
        m_host->journal.add(std::move(entry));
        // The engine is made for the first script and then kept in the host for later ones. It
        // receives the state by reference because the state owns it; a shared pointer back would
        // keep both alive forever.
        if (!m_host->engine)
            m_host->engine = std::make_unique<ScriptEngine>(*m_host);
        return m_host->engine->run(script->toText());
    }
};

} // namespace

// Each call gives a new handle, so to see whether two handles mean the same document, compare
// their OpenDocument pointers, as select does.
ObjectRef makeDocument(const std::shared_ptr<HostState>& host,
                       const std::shared_ptr<OpenDocument>& document) {
    return std::make_shared<DocumentObject>(host, document);
}

// The starting point for callers, and also the parent that documents, books and script preferences
// return. The new handle shares the given state and does not copy it.
ObjectRef makeHostApplication(std::shared_ptr<HostState> host) {
    return std::make_shared<ApplicationObject>(std::move(host));
}

} // namespace standin
