// The type library of the COM stand-in must declare every interface identifier of the
// automation interface: one it lacks cannot be asked for from another process.

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "indesign/automation.h"

TEST(StandinIdl, DeclaresEveryInterfaceIdentifierOnce) {
    std::ifstream in(std::filesystem::path(CESURIX_SOURCE_DIR) / "app/standin.idl");
    std::ostringstream text;
    text << in.rdbuf();
    const std::string idl = text.str();
    ASSERT_FALSE(idl.empty());
    std::vector<Guid> identifiers{kIidApplication, kIidFootnote};
    identifiers.insert(identifiers.end(), ObjectKindTable.begin() + 1, ObjectKindTable.end());
    for (const Guid& iid : identifiers) {
        const std::string braced = iid.text();
        const std::string declared = "[uuid(" + braced.substr(1, braced.size() - 2) + ")]\n    dispinterface ";
        SCOPED_TRACE(braced);
        const size_t at = idl.find(declared);
        EXPECT_NE(at, std::string::npos);
        EXPECT_EQ(idl.find(declared, at + 1), std::string::npos);
    }
}
