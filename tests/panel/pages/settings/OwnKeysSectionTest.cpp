#include "panel/pages/settings/OwnKeysSection.h"

#include "core/UserAPIKeys.h"
#include "panel/pages/settings/OwnKeyRow.h"
#include "support/MemoryKeychain.h"
#include "ui/PlainButton.h"

#include <QLabel>
#include <QLineEdit>
#include <gtest/gtest.h>

using namespace kolvi;

namespace {

using State = OwnKeyRow::State;

// Every text a widget of view shows or tells a screen reader.
QStringList shownTexts(const QWidget* view)
{
    QStringList texts;
    for (const QWidget* widget : view->findChildren<QWidget*>()) {
        texts << widget->accessibleName() << widget->toolTip();
        if (const auto* label = qobject_cast<const QLabel*>(widget))
            texts << label->text();
        if (const auto* field = qobject_cast<const QLineEdit*>(widget))
            texts << field->text() << field->placeholderText() << field->displayText();
    }
    return texts;
}

bool showsText(const QWidget* view, const QString& text)
{
    const QList<QLabel*> labels = view->findChildren<QLabel*>();
    return std::any_of(labels.cbegin(), labels.cend(),
                       [&](const QLabel* label) { return label->isVisibleTo(view) && label->text() == text; });
}

struct OwnKeysTest : ::testing::Test {
    test::MemoryKeychain keychain;
    UserAPIKeys keys{keychain};

    std::optional<QByteArray> stored(const QString& account) const
    {
        const auto item = keychain.items.constFind({kUserAPIKeysService, account});
        return item == keychain.items.cend() ? std::nullopt : std::optional<QByteArray>(*item);
    }

    std::unique_ptr<OwnKeysSection> open()
    {
        auto section = std::make_unique<OwnKeysSection>(keys);
        section->refreshKeyFlags();
        return section;
    }
};

TEST_F(OwnKeysTest, SaveIsEnabledOnlyForInputBeyondWhiteSpace)
{
    const auto section = open();
    OwnKeyRow* row = section->anthropicRow();
    ASSERT_EQ(row->state(), State::notSet);
    const std::pair<const char*, bool> cases[] = {
        {"", false},         {"   ", false},     {"\t\t", false},         {"\n", false},
        {" \n\t\r ", false}, {"sk-ant-1", true}, {"  sk-ant-1 \n", true},
    };
    for (const auto& [input, enabled] : cases) {
        row->field()->setText(QString::fromUtf8(input));
        EXPECT_EQ(row->saveButton()->isEnabled(), enabled) << input;
    }
    // A disabled Save stores nothing, whatever calls it.
    row->field()->setText(QStringLiteral(" \t "));
    row->save();
    EXPECT_EQ(row->state(), State::notSet);
    EXPECT_TRUE(keychain.items.isEmpty());
}

TEST_F(OwnKeysTest, SaveStoresTheTrimmedKeyClearsTheFieldAndLeavesTheOtherRowAlone)
{
    keychain.items.insert({kUserAPIKeysService, kElevenLabsAccount}, "el-old");
    const auto section = open();
    OwnKeyRow* anthropic = section->anthropicRow();
    OwnKeyRow* elevenLabs = section->elevenLabsRow();
    ASSERT_EQ(elevenLabs->state(), State::set);

    anthropic->field()->setText(QStringLiteral("  sk-ant-secret-1\n"));
    anthropic->saveButton()->click();

    EXPECT_EQ(stored(kAnthropicAccount), QByteArray("sk-ant-secret-1"));
    EXPECT_EQ(anthropic->state(), State::set);
    EXPECT_TRUE(anthropic->field()->text().isEmpty());
    EXPECT_FALSE(anthropic->field()->isUndoAvailable());
    EXPECT_TRUE(anthropic->field()->isHidden());
    EXPECT_TRUE(showsText(anthropic, QStringLiteral("Your key is set")));
    EXPECT_FALSE(anthropic->removeButton()->isHidden());
    EXPECT_EQ(anthropic->symbolColor(), QColor(52, 199, 89));
    EXPECT_EQ(stored(kElevenLabsAccount), QByteArray("el-old"));
    EXPECT_EQ(elevenLabs->state(), State::set);

    elevenLabs->removeButton()->click();
    EXPECT_EQ(stored(kElevenLabsAccount), std::nullopt);
    EXPECT_EQ(elevenLabs->state(), State::notSet);
    EXPECT_FALSE(elevenLabs->field()->isHidden());
    EXPECT_FALSE(elevenLabs->saveButton()->isEnabled());
    EXPECT_EQ(elevenLabs->symbolColor(), QColor::fromRgbF(0.27f, 0.56f, 1.0f));
    EXPECT_EQ(stored(kAnthropicAccount), QByteArray("sk-ant-secret-1"));
    EXPECT_EQ(anthropic->state(), State::set);
}

TEST_F(OwnKeysTest, AStoredKeyShowsAsSetAndIsNeverShown)
{
    const QString key = QStringLiteral("sk-ant-from-an-earlier-run");
    keychain.items.insert({kUserAPIKeysService, kAnthropicAccount}, key.toUtf8());
    auto section = open();
    EXPECT_EQ(section->anthropicRow()->state(), State::set);
    EXPECT_EQ(section->elevenLabsRow()->state(), State::notSet);
    EXPECT_EQ(shownTexts(section.get()).filter(QStringLiteral("earlier-run")), QStringList{});

    // Nor after saving one: the field gives it back neither as text nor through undo.
    section->elevenLabsRow()->field()->setText(QStringLiteral("el-typed-secret"));
    section->elevenLabsRow()->save();
    section->elevenLabsRow()->field()->undo();
    EXPECT_EQ(shownTexts(section.get()).filter(QStringLiteral("secret")), QStringList{});
}

TEST_F(OwnKeysTest, AFailedSaveKeepsTheInputAndSaysSo)
{
    const auto section = open();
    OwnKeyRow* row = section->anthropicRow();
    keychain.refusesWrites = true;
    row->field()->setText(QStringLiteral("sk-ant-2"));
    row->save();
    EXPECT_EQ(row->state(), State::notSet);
    EXPECT_EQ(row->field()->text(), QStringLiteral("sk-ant-2"));
    EXPECT_EQ(row->field()->echoMode(), QLineEdit::Password);
    EXPECT_EQ(row->errorText(), QStringLiteral("Couldn't save the key to the system keyring."));
    EXPECT_TRUE(row->saveButton()->isEnabled());

    // The next attempt that works clears the message.
    keychain.refusesWrites = false;
    row->save();
    EXPECT_EQ(row->state(), State::set);
    EXPECT_EQ(row->errorText(), QString());
}

TEST_F(OwnKeysTest, ARemoveThatLeavesTheKeyKeepsTheRowSetAndSaysSo)
{
    keychain.items.insert({kUserAPIKeysService, kAnthropicAccount}, "sk-ant-3");
    const auto section = open();
    OwnKeyRow* row = section->anthropicRow();
    keychain.refusesRemovals = true;
    row->remove();
    EXPECT_EQ(row->state(), State::set);
    EXPECT_EQ(row->errorText(), OwnKeyRow::removeFailedMessage);
    EXPECT_EQ(stored(kAnthropicAccount), QByteArray("sk-ant-3"));
}

TEST_F(OwnKeysTest, NothingCanBeSavedUntilTheKeyringHasAnswered)
{
    keychain.items.insert({kUserAPIKeysService, kAnthropicAccount}, "sk-ant-5");
    test::MemoryKeychain::Gate gate;
    keychain.readGate = &gate;
    OwnKeysSection section(keys);
    OwnKeyRow* row = section.anthropicRow();
    row->refresh();
    EXPECT_EQ(row->state(), State::checking);
    row->field()->setText(QStringLiteral("sk-ant-new"));
    EXPECT_FALSE(row->field()->isEnabled());
    EXPECT_FALSE(row->saveButton()->isEnabled());
    row->save();
    keychain.readGate = nullptr;
    gate.open();
    EXPECT_EQ(row->state(), State::set);
    EXPECT_EQ(stored(kAnthropicAccount), QByteArray("sk-ant-5"));
}

TEST_F(OwnKeysTest, AnUnreadableKeyringOffersNoSaveThatWouldReplaceTheKey)
{
    keychain.items.insert({kUserAPIKeysService, kAnthropicAccount}, "sk-ant-4");
    keychain.refusesReads = true;
    const auto section = open();
    for (OwnKeyRow* row : {section->anthropicRow(), section->elevenLabsRow()}) {
        EXPECT_EQ(row->state(), State::unavailable);
        EXPECT_TRUE(showsText(row, QStringLiteral("Keyring unavailable")));
        EXPECT_TRUE(row->saveButton()->isHidden());
        EXPECT_TRUE(row->field()->isHidden());
        EXPECT_TRUE(row->removeButton()->isHidden());
        row->field()->setText(QStringLiteral("sk-ant-new"));
        row->save();
    }
    EXPECT_EQ(stored(kAnthropicAccount), QByteArray("sk-ant-4"));
}

} // namespace
