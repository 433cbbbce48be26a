// The work file reader on arbitrary bytes: LoadWorkFile's decoding (text that is not UTF-8 in
// a single-byte and in a double-byte code page), line splitting and pairs, and ReadRecordLine
// on the bytes taken as UTF-16 units.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "core/hyphenrec.h"
#include "core/list_files.h"
#include "core/word_list.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    for (const int codePage : {1252, 932}) {
        TMyStringList list;
        core::LoadWorkFileBytes(list, std::string_view(reinterpret_cast<const char*>(data), size), codePage);
        for (int i = 0; i < list.count(); ++i)
            if (const Treclist* occurrences = list.occurrences(i))
                (void)occurrences->record(0)->page.size();
    }

    std::u16string line(size / 2, u'\0');
    std::memcpy(line.data(), data, line.size() * 2);
    hyphenrec rec;
    core::ReadRecordLine(line, rec);
    return 0;
}
