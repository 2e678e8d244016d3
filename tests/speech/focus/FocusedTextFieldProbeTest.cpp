#include "speech/focus/FocusedTextFieldProbe.h"

#include "platform/x11/KeyModifierFlags.h"

#include <QStringList>
#include <gtest/gtest.h>

using namespace kolvi;

namespace {

struct FakeElement : AccessibleElement {
    std::optional<QString> roleValue;
    std::optional<bool> editable;
    std::optional<QString> placeholder;
    std::optional<QString> description;
    bool hasText = true;
    std::optional<QString> selection;
    // Shared by the copies the finder hands out.
    std::shared_ptr<int> labelReads = std::make_shared<int>(0);

    std::optional<QString> role() const override { return roleValue; }
    std::optional<bool> isEditable() const override { return editable; }
    std::optional<QString> placeholderText() const override { return ++*labelReads, placeholder; }
    std::optional<QString> descriptionText() const override { return ++*labelReads, description; }
    bool exposesText() const override { return hasText; }
    std::optional<QString> selectedText() const override { return selection; }
};

// Hands out copies of one element; status other than success means the lookup failed.
struct FakeFinder : FocusedElementFinder {
    int status = success;
    FakeElement element;
    Lookup focusedElement() override
    {
        if (status != success)
            return {status, nullptr};
        auto copy = std::make_unique<FakeElement>(element);
        return {status, std::move(copy)};
    }
};

struct RecordingPoster : KeystrokePoster {
    std::vector<std::pair<unsigned long, unsigned long long>> posted;
    void postKeystroke(unsigned long keysym, unsigned long long modifiers) override { posted.emplace_back(keysym, modifiers); }
};

struct ProbeFixture : ::testing::Test {
    FakeFinder* finder = nullptr;
    RecordingPoster* poster = nullptr;
    QString primary;
    QStringList console;
    std::unique_ptr<FocusedTextFieldProbe> probe;

    void SetUp() override
    {
        auto ownedFinder = std::make_unique<FakeFinder>();
        auto ownedPoster = std::make_unique<RecordingPoster>();
        finder = ownedFinder.get();
        poster = ownedPoster.get();
        probe = std::make_unique<FocusedTextFieldProbe>(FocusedTextFieldProbe::Dependencies{
            std::move(ownedFinder), [this] { return primary; }, std::move(ownedPoster),
            [this](const QString& line) { console << line; }});
    }
};

} // namespace

TEST_F(ProbeFixture, TextInputRuleFollowsRoleAndEditability)
{
    struct Case {
        const char* name;
        std::optional<QString> role;
        std::optional<bool> editable;
        bool isTextInput;
    };
    const Case cases[] = {
        {"field without an editable answer", QStringLiteral("AXTextField"), std::nullopt, true},
        {"editable area", QStringLiteral("AXTextArea"), true, true},
        {"combo box", QStringLiteral("AXComboBox"), true, true},
        {"read-only area", QStringLiteral("AXTextArea"), false, false},
        {"editable push button", QStringLiteral("push button"), true, false},
        {"role compared exactly", QStringLiteral("axtextfield"), true, false},
        {"password field", QStringLiteral("AXSecureTextField"), true, false},
        {"unreadable role", std::nullopt, true, false},
    };
    for (const Case& c : cases) {
        finder->element = FakeElement{};
        finder->element.roleValue = c.role;
        finder->element.editable = c.editable;
        finder->element.placeholder = QStringLiteral("Search");
        finder->element.description = QStringLiteral("Query");
        const FocusedTextInputInfo info = probe->focusedTextInputInfo();
        const FocusedTextInputInfo expected = c.isTextInput
            ? FocusedTextInputInfo{true, QStringLiteral("Search"), QStringLiteral("Query")}
            : FocusedTextInputInfo{};
        EXPECT_EQ(info, expected) << c.name;
    }
    EXPECT_TRUE(console.contains(QStringLiteral("⌨️ Dictation AX: focused element role=unknown")));
    EXPECT_TRUE(console.contains(QStringLiteral("⌨️ Dictation AX: isExplicitlyReadOnly=true → isTextInput=false")));
    EXPECT_TRUE(console.contains(QStringLiteral("⌨️ Dictation AX: isExplicitlyReadOnly=false → isTextInput=true")));
}

TEST_F(ProbeFixture, LabelsAreReadOnlyForTextInputsAndKeptAsGiven)
{
    finder->element.roleValue = QStringLiteral("AXTextField");
    finder->element.placeholder = QString(QLatin1String(""));
    EXPECT_EQ(probe->focusedTextInputInfo(), (FocusedTextInputInfo{true, QString(QLatin1String("")), std::nullopt}));
    EXPECT_EQ(*finder->element.labelReads, 2);

    finder->element = FakeElement{};
    finder->element.roleValue = QStringLiteral("AXTextArea");
    finder->element.editable = false;
    finder->element.placeholder = QStringLiteral("never read");
    EXPECT_EQ(probe->focusedTextInputInfo(), FocusedTextInputInfo{});
    EXPECT_EQ(*finder->element.labelReads, 0);
}

TEST_F(ProbeFixture, FailedLookupGivesNoTextInput)
{
    finder->status = FocusedElementFinder::accessibilityUnavailable;
    EXPECT_EQ(probe->focusedTextInputInfo(), FocusedTextInputInfo{});
    EXPECT_EQ(console, QStringList{QStringLiteral("⌨️ Dictation AX: focusedElement lookup axResult=1 gotRef=false")});
}

TEST_F(ProbeFixture, SelectionComesFromTheFieldElsePrimaryAndNeverFromPasswords)
{
    struct Case {
        const char* name;
        int status;
        QString role;
        bool hasText;
        std::optional<QString> selection;
        QString primary;
        std::optional<QString> expected;
    };
    const QString field = QStringLiteral("AXTextField");
    const Case cases[] = {
        {"field selection, spaces kept", FocusedElementFinder::success, field, true, QStringLiteral("  two words \n"), "primary",
         QStringLiteral("  two words \n")},
        {"blank selection is none", FocusedElementFinder::success, field, true, QStringLiteral(" \n\t "), "primary", std::nullopt},
        {"no selection in a text field: stale primary ignored", FocusedElementFinder::success, field, true, std::nullopt,
         "primary", std::nullopt},
        {"password field: nothing, not even primary", FocusedElementFinder::success, QStringLiteral("AXSecureTextField"), true,
         QStringLiteral("hunter2"), "hunter2", std::nullopt},
        {"element without text: primary", FocusedElementFinder::success, QStringLiteral("terminal"), false, std::nullopt,
         "ls -la", QStringLiteral("ls -la")},
        {"lookup failed: primary", FocusedElementFinder::noFocusedElement, field, true, std::nullopt, " from xterm ",
         QStringLiteral(" from xterm ")},
        {"our own window in front: primary", FocusedElementFinder::ownProcess, field, true, std::nullopt, "mine",
         QStringLiteral("mine")},
        {"blank primary is none", FocusedElementFinder::noFocusedElement, field, true, std::nullopt, "\n ", std::nullopt},
    };
    for (const Case& c : cases) {
        finder->status = c.status;
        finder->element = FakeElement{};
        finder->element.roleValue = c.role;
        finder->element.hasText = c.hasText;
        finder->element.selection = c.selection;
        primary = c.primary;
        EXPECT_EQ(probe->selectedTextOfFocusedElement(), c.expected) << c.name;
    }
    EXPECT_TRUE(console.isEmpty());
}

TEST_F(ProbeFixture, PasteIsControlV)
{
    probe->postPasteKeystroke();
    probe->postCommandKeystroke(0x61);
    using Posted = std::vector<std::pair<unsigned long, unsigned long long>>;
    EXPECT_EQ(poster->posted, (Posted{{0x76, KeyModifierFlags::control}, {0x61, KeyModifierFlags::control}}));
}
