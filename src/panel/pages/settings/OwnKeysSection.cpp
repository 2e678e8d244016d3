#include "panel/pages/settings/OwnKeysSection.h"

#include "core/UserAPIKeys.h"
#include "panel/kit/PageChrome.h"
#include "panel/pages/settings/OwnKeyRow.h"

#include <QLabel>
#include <QVBoxLayout>

namespace kolvi {

const QString OwnKeysSection::explanation = QStringLiteral(
    "Add your own keys if you like: the Anthropic key powers the answers, the ElevenLabs key the voice. "
    "While a key is set, Kolvi uses it. It stays in this computer's keyring and is sent with each request "
    "through Kolvi's service.");

OwnKeysSection::OwnKeysSection(UserAPIKeys& keys, bool darkScheme, QWidget* parent)
    : QWidget(parent)
    , m_anthropic(new OwnKeyRow(
          {kAnthropicAccount, QStringLiteral("Anthropic API key"), QStringLiteral("brain"), QStringLiteral("sk-ant-…")},
          keys, darkScheme))
    , m_elevenLabs(new OwnKeyRow({kElevenLabsAccount, QStringLiteral("ElevenLabs API key"), QStringLiteral("waveform"),
                                  QStringLiteral("your ElevenLabs key")},
                                 keys, darkScheme))
{
    setAttribute(Qt::WA_TranslucentBackground);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    column->addWidget(PageChrome::text(QStringLiteral("USE YOUR OWN API KEYS"), 10, QFont::DemiBold, 0.52, darkScheme));
    QLabel* paragraph = PageChrome::text(explanation, 11.5, QFont::Normal, 0.52, darkScheme);
    paragraph->setWordWrap(true);
    column->addWidget(paragraph);
    column->addWidget(m_anthropic);
    column->addWidget(m_elevenLabs);
}

void OwnKeysSection::refreshKeyFlags()
{
    m_anthropic->refresh();
    m_elevenLabs->refresh();
}

} // namespace kolvi
