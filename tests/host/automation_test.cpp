/*
 * Checks the automation layer: identifiers, Variant values, version detection from window titles,
 * and the lookup of a server by its ProgID. Small fakes take the place of the desktop and of
 * InDesign, so nothing has to be running. Getappversion turns titles into a version number,
 * inDesignProgId turns such a number into a ProgID, and CreateInDesign asks the server registered
 * under that ProgID for its object. Registrations are visible beyond the object that made them, so
 * each test must release its own before the next one runs.
 */
#include "indesign/automation.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using ::testing::HasSubstr;

namespace {

class FixedTitles final : public WindowTitles {
public:
    explicit FixedTitles(std::vector<std::string> titles) : m_titles(std::move(titles)) {}
    std::vector<std::string> topLevelTitles() const override { return m_titles; }

private:
    std::vector<std::string> m_titles;
};

// An application that answers only the application interface.
class FakeApplication final : public AutomationObject {
public:
    bool supports(const Guid& iid) const override { return iid == kIidApplication; }

protected:
    // No return follows, so this relies on throwNoMember not coming back.
    Variant doGet(DispId id, const VariantArgs&) override { throwNoMember(id); }
};

class Opaque final : public AutomationObject {
public:
    bool supports(const Guid&) const override { return false; }

protected:
    Variant doGet(DispId id, const VariantArgs&) override { throwNoMember(id); }
};

} // namespace

// The static_assert makes parse work at compile time, while the malformed texts below must throw
// at run time. Lower-case digits are accepted and text() writes upper case. The first 16 hex
// digits land in high and the last 16 in low.
TEST(Guid, ParsesTheBracedFormAndWritesItBack) {
    constexpr Guid word = Guid::parse("{ee964078-06c6-11d2-aac9-00c04fa349c7}");
    static_assert(word == kIidWord);
    EXPECT_EQ(word.text(), "{EE964078-06C6-11D2-AAC9-00C04FA349C7}");
    EXPECT_EQ(word.high, 0xEE96407806C611D2u);
    EXPECT_EQ(word.low, 0xAAC900C04FA349C7u);
    // In order: no braces, a digit that is not hexadecimal, a wrong separator, and no text at all.
    for (const char* bad : {"EE964078-06C6-11D2-AAC9-00C04FA349C7", "{EE964078-06C6-11D2-AAC9-00C04FA349CG}",
                            "{EE964078_06C6-11D2-AAC9-00C04FA349C7}", ""}) {
        SCOPED_TRACE(bad);
        EXPECT_THROW(Guid::parse(bad), std::invalid_argument);
    }
}

// The index is the meaning of a row, so inserting or removing one would shift the kinds after it.
// Comparing rows with separately named identifiers catches that.
TEST(ObjectKindTable, HoldsTheKindsTheOtherIdentifiersName) {
    EXPECT_TRUE(ObjectKindTable[0].isNull());
    EXPECT_EQ(ObjectKindTable[2], kIidWord);
    EXPECT_EQ(ObjectKindTable[4], kIidCharacter);
    EXPECT_EQ(ObjectKindTable[7], kIidTextFrame);
    EXPECT_EQ(ObjectKindTable[8], kIidDocument);
    EXPECT_EQ(ObjectKindTable[10], kIidPage);
    EXPECT_EQ(ObjectKindTable[11], kIidSpread);
    EXPECT_EQ(ObjectKindTable[12], kIidInsertionPoint);
    EXPECT_EQ(ObjectKindTable[20], kIidTextFrames);
    EXPECT_EQ(ObjectKindTable[21], kIidTable);
    EXPECT_EQ(ObjectKindTable[22], kIidCell);
    EXPECT_EQ(ObjectKindTable[25], kIidStory);
    EXPECT_EQ(ObjectKindTable[31].text(), "{88E69192-43A2-11D4-BE38-005004B43E1C}");
}

TEST(DispId, IsTheCodeReadBigEndian) {
    // The first character is the highest byte: c, n, t, e are 63, 6E, 74, 65 in hexadecimal. An id
    // of 0 has no characters to show and is written as a number.
    static_assert(dispid("cnte") == 0x636E7465);
    EXPECT_EQ(kScriptLanguageJavaScript, 1246973031);
    EXPECT_EQ(kSaveOptionNo, 1852776480);
    EXPECT_EQ(kSelectReplaceWith, 1919250519);
    EXPECT_EQ(dispIdText(kDispParentTextFrame), "pTxS");
    EXPECT_EQ(dispIdText(0), "0");
}

// A script's lines come end to end in one TextList; to every reader it is an array of texts.
TEST(Variant, AnArrayOfTextsHeldEndToEndIsAnArrayAllTheSame) {
    // Laid end to end the characters read "hamburger", so only the stored boundaries tell the
    // three texts apart. The empty middle text checks that two equal boundaries still count as an
    // element.
    const Variant held(TextList{u"ham", u"", u"burger"});
    const Variant plain(VariantArray{Variant(u"ham"), Variant(u""), Variant(u"burger")});
    EXPECT_EQ(held.type(), Variant::Type::Array);
    EXPECT_EQ(held.arraySize(), 3u);
    EXPECT_EQ(describeVariant(held), "array of 3");
    std::vector<std::u16string_view> views;
    held.appendTexts(views);
    EXPECT_EQ(views, (std::vector<std::u16string_view>{u"ham", u"", u"burger"}));
    EXPECT_EQ(held, plain);
    EXPECT_EQ(plain, held);
    EXPECT_NE(held, Variant(VariantArray{Variant(u"ham"), Variant(u""), Variant(u"burgers")}));
    // The integer 0 is not the empty text, so an element's type counts in the comparison.
    EXPECT_NE(held, Variant(VariantArray{Variant(u"ham"), Variant(0), Variant(u"burger")}));
    EXPECT_NE(held, Variant(u"ham"));
    EXPECT_EQ(Variant(TextList()), Variant(VariantArray{}));
    // Read as a VariantArray, it stays the same value.
    EXPECT_EQ(held.toArray()[2].toText(), u"burger");
    EXPECT_EQ(held, plain);

    views.clear();
    // One element that is not a text makes the call fail instead of being skipped.
    EXPECT_THROW(Variant(VariantArray{Variant(u"ham"), Variant(2)}).appendTexts(views), AutomationError);
}

TEST(Variant, ConvertsWhatCanBeConvertedAndNamesTheMismatch) {
    EXPECT_EQ(Variant(7).toInt(), 7);
    // A double converts to an integer only when it is whole: 250.0 gives 250, while 2.5 below is
    // an error. Numbers are not turned into texts either.
    EXPECT_EQ(Variant(250.0).toInt(), 250);
    EXPECT_EQ(Variant(3).toDouble(), 3.0);
    EXPECT_TRUE(Variant(1).toBool());
    EXPECT_EQ(Variant().toObject(), nullptr);
    EXPECT_TRUE(Variant::omitted().isOmitted());
    EXPECT_EQ(Variant(VariantArray{Variant(u"a"), Variant(2)}).toArray().size(), 2u);

    try {
        (void)Variant(u"ham").toInt();
        FAIL() << "no error";
    } catch (const AutomationError& error) {
        EXPECT_STREQ(error.what(), "Type mismatch: expected an integer, got \"ham\"");
    }
    EXPECT_THROW((void)Variant(2.5).toInt(), AutomationError);
    EXPECT_THROW((void)Variant(7).toText(), AutomationError);
    EXPECT_THROW((void)Variant(7).toObject(), AutomationError);
}

// CS3, CS4 and CS5 set 5, 6 and 7. A CS2 title is recognised but leaves the variable as it was,
// which is why one row starts from 6. When no title matches, the result is 7. The name must stand
// at the start of the title, so "My Adobe InDesign CS4" does not match.
TEST(Getappversion, TakesTheFirstTitleThatNamesAVersion) {
    struct Case {
        std::vector<std::string> titles;
        int before;
        int after;
    };
    const Case cases[] = {
        {{"Adobe InDesign CS3"}, 0, 5},    {{"Adobe InDesign CS4 - [book.indb]"}, 0, 6},
        {{"Adobe InDesign CS5"}, 0, 7},    {{"Adobe InDesign CS2"}, 0, 0},
        {{"Adobe InDesign CS2"}, 6, 6},    {{"Mail", "Adobe InDesign CS3", "Adobe InDesign CS5"}, 0, 5},
        {{"adobe indesign cs4"}, 0, 7}, // letter case counts
        {{"My Adobe InDesign CS4"}, 0, 7}, {{}, 0, 7},
    };
    for (const Case& c : cases) {
        // Calling front() on an empty vector is undefined, so the row without titles gets a label
        // of its own.
        SCOPED_TRACE(c.titles.empty() ? std::string("(none)") : c.titles.front());
        int version = c.before;
        Getappversion(FixedTitles(c.titles), version);
        EXPECT_EQ(version, c.after);
    }
}

TEST(CreateInDesign, FindsTheServerOfTheVersionsProgId) {
    EXPECT_EQ(inDesignProgId(7), "InDesign.Application.CS5");
    EXPECT_EQ(inDesignProgId(6), "InDesign.Application.CS4");
    EXPECT_EQ(inDesignProgId(5), "InDesign.Application.CS3");
    // Numbers outside the known versions fall back to CS2, which also covers the 0 that a CS2
    // title leaves behind.
    EXPECT_EQ(inDesignProgId(0), "InDesign.Application.CS2");
    EXPECT_EQ(inDesignProgId(3), "InDesign.Application.CS2");

    // Declared before the registration because the factory captures it by reference and must not
    // outlive it.
    auto application = std::make_shared<FakeApplication>();
    {
        auto registration = registerAutomationServer("InDesign.Application.CS4", [&] { return application; });
        EXPECT_EQ(CreateInDesign(6), application);
        try {
            CreateInDesign(7);
            FAIL() << "no error";
        } catch (const AutomationError& error) {
            EXPECT_STREQ(error.what(),
                         "InDesign is not running: no automation server for InDesign.Application.CS5");
        }
    }
    // The registration ended with the block above, and the server went with it.
    EXPECT_FALSE(isAutomationServerRegistered("InDesign.Application.CS4"));
    EXPECT_THROW(CreateInDesign(6), AutomationError);
}

// A registered server is not enough: the object must also support the application interface, and
// Opaque supports none.
TEST(CreateInDesign, RefusesAServerWithoutTheApplicationInterface) {
    auto registration =
        registerAutomationServer("InDesign.Application.CS3", [] { return std::make_shared<Opaque>(); });
    try {
        CreateInDesign(5);
        FAIL() << "no error";
    } catch (const AutomationError& error) {
        EXPECT_THAT(error.what(), HasSubstr("InDesign.Application.CS3"));
    }
}

// Both registrations use the same ProgID. Releasing the older one must not remove the newer entry;
// only the newer one's own release does.
TEST(CreateInDesign, AReplacedRegistrationLeavesItsSuccessorInPlace) {
    auto first = registerAutomationServer("InDesign.Application.CS2", [] { return nullptr; });
    auto application = std::make_shared<FakeApplication>();
    auto second = registerAutomationServer("InDesign.Application.CS2", [&] { return application; });
    first.reset();
    EXPECT_EQ(CreateInDesign(0), application);
    second.reset();
    EXPECT_FALSE(isAutomationServerRegistered("InDesign.Application.CS2"));
}

TEST(AutomationObject, UnknownNamesAndMembersAreErrorsNamingThem) {
    auto object = std::make_shared<Opaque>();
    // An unsupported interface gives a null pointer, whereas an unknown member throws. The message
    // quotes a name as given and shows an id as its four characters.
    EXPECT_EQ(object->query(kIidStory), nullptr);
    try {
        object->get("Parent");
        FAIL() << "no error";
    } catch (const AutomationError& error) {
        EXPECT_STREQ(error.what(), "Unknown name: the object has no member \"Parent\"");
    }
    try {
        object->get(kDispLines);
        FAIL() << "no error";
    } catch (const AutomationError& error) {
        EXPECT_STREQ(error.what(), "Member not found: the object has no member 'tlns'");
    }
}
