#include "core/hyphenrec.h"

#include <mutex>
#include <new>
#include <vector>

#include "core/file_bytes.h"

namespace {

#if defined(_WIN32)
// The cross-built pool crashed in the two-thread merge under wine (the system heap handed a bad
// pointer); until that is understood, Windows makes each record on its own.
constexpr bool kPooled = false;
#elif defined(__SANITIZE_ADDRESS__)
constexpr bool kPooled = false; // each record on its own, so that a use after release is caught
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kPooled = false;
#else
constexpr bool kPooled = true;
#endif
#else
constexpr bool kPooled = true;
#endif

// A released record's storage, linked into a list of free ones. The first of a list handed to
// the shared pool also links the lists there and counts its own.
struct FreeRecord {
    FreeRecord* next;
    FreeRecord* nextList = nullptr;
    size_t count = 0;
};

constexpr size_t kRecordBytes = (sizeof(hyphenrec) + alignof(hyphenrec) - 1) / alignof(hyphenrec) * alignof(hyphenrec);
static_assert(kRecordBytes >= sizeof(FreeRecord) && alignof(hyphenrec) >= alignof(FreeRecord));

// Records per batch that a thread takes or gives at once, and the storage taken at a time for
// them: small enough that the storage of released tables, kept for what is asked for next,
// serves it whole.
constexpr size_t kBatchRecords = 2048;
constexpr size_t kBlockBytes = size_t{4} << 20;

// The storage every thread draws on. Blocks are never given back: released records are kept for
// the next check, as the heap would keep them. Released records pass in whole lists, so that no
// thread walks records it does not use.
class SharedPool final {
public:
    // A batch of never used records, [first, first + kBatchRecords * kRecordBytes).
    char* takeBatch() {
        std::lock_guard lock(m_mutex);
        if (static_cast<size_t>(m_end - m_next) < kBatchRecords * kRecordBytes) {
            m_next = static_cast<char*>(core::allocateLarge(kBlockBytes));
            m_end = m_next + kBlockBytes;
        }
        char* batch = m_next;
        m_next += kBatchRecords * kRecordBytes;
        return batch;
    }
    // A list of released records with its length in `count`; nullptr when there is none.
    FreeRecord* takeFree(size_t& count) {
        std::lock_guard lock(m_mutex);
        FreeRecord* list = m_lists;
        if (list) {
            m_lists = list->nextList;
            count = list->count;
        }
        return list;
    }
    // A list of `count` released records, from `first` on.
    void giveFree(FreeRecord* first, size_t count) {
        first->count = count;
        std::lock_guard lock(m_mutex);
        first->nextList = m_lists;
        m_lists = first;
    }

private:
    std::mutex m_mutex;
    char* m_next = nullptr;
    char* m_end = nullptr;
    FreeRecord* m_lists = nullptr;
};

SharedPool& sharedPool() {
    // Never destroyed: records may be released by the destructors of other statics.
    static SharedPool* pool = new SharedPool;
    return *pool;
}

// What one thread holds: records released on it, and the rest of its last batch. Handed back
// to the shared pool when the thread ends.
class ThreadCache final {
public:
    ThreadCache() = default;
    ThreadCache(const ThreadCache&) = delete;
    ThreadCache& operator=(const ThreadCache&) = delete;
    ~ThreadCache() {
        for (; m_next != m_end; m_next += kRecordBytes) {
            m_free = new (m_next) FreeRecord{m_free};
            ++m_freeCount;
        }
        if (m_free)
            sharedPool().giveFree(m_free, m_freeCount);
        m_free = nullptr;
        m_ended = true;
    }

    void* make() {
        if (m_ended)
            return ::operator new(kRecordBytes);
        if (!m_free && m_next == m_end) {
            m_free = sharedPool().takeFree(m_freeCount);
            if (!m_free) {
                m_next = sharedPool().takeBatch();
                m_end = m_next + kBatchRecords * kRecordBytes;
            }
        }
        if (m_free) {
            FreeRecord* rec = m_free;
            m_free = rec->next;
            --m_freeCount;
            return rec;
        }
        void* rec = m_next;
        m_next += kRecordBytes;
        return rec;
    }

    void release(void* storage) {
        if (m_ended) {
            sharedPool().giveFree(new (storage) FreeRecord{nullptr}, 1);
            return;
        }
        m_free = new (storage) FreeRecord{m_free};
        // A thread that only releases (the one clearing a list) passes them on a batch at a time.
        if (++m_freeCount >= kBatchRecords) {
            sharedPool().giveFree(m_free, m_freeCount);
            m_free = nullptr;
            m_freeCount = 0;
        }
    }

private:
    FreeRecord* m_free = nullptr;
    size_t m_freeCount = 0;
    char* m_next = nullptr;
    char* m_end = nullptr;
    // Past its end (a static released at exit after the thread's own): the shared pool alone.
    bool m_ended = false;
};

thread_local ThreadCache t_cache;

} // namespace

void* hyphenrec::operator new(size_t size) {
    if (!kPooled || size != sizeof(hyphenrec))
        return ::operator new(size);
    return t_cache.make();
}

void hyphenrec::operator delete(void* rec, size_t size) noexcept {
    if (!rec)
        return;
    if (!kPooled || size != sizeof(hyphenrec))
        ::operator delete(rec);
    else
        t_cache.release(rec);
}
