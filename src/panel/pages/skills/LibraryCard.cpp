/*
 * Builds the card of one catalog skill and switches its button between the add and added looks.
 * The content is laid out once, in the constructor, from the card's own copy of the skill, leaving
 * out the badge, author or count when there is none. A click is only passed on as a signal: the
 * card does not mark itself installed, and the button changes when setInstalled is called.
 */
#include "panel/pages/skills/LibraryCard.h"

#include "glass/PanelColors.h"
#include "panel/kit/CapsuleButton.h"
#include "panel/kit/InkSymbol.h"
#include "panel/kit/PageChrome.h"
#include "panel/pages/skills/SkillCard.h"
#include "ui/ElidedLabel.h"
#include "ui/PixelFont.h"
#include "ui/YorbPalette.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QVBoxLayout>

namespace kolvi {

namespace {

const QColor orange = QColor::fromRgbF(1.0, 0.55, 0.22);

CapsuleButton::Look installLook(bool installed)
{
    return {.textFont = pixelFont(12, QFont::DemiBold),
            .symbol = installed ? QStringLiteral("checkmark") : QStringLiteral("plus"),
            .padding = {12, 7, 12, 7},
            .fill = PanelColors::white(installed ? 0.05 : 0.12),
            .ink = PanelColors::adaptiveTextColor(installed ? 0.52 : 1)};
}

QLabel* trendingBadge()
{
    auto* badge = new QLabel(QStringLiteral("Trending"));
    badge->setObjectName(QStringLiteral("trendingBadge"));
    badge->setTextFormat(Qt::PlainText);
    badge->setFont(pixelFont(9.5, QFont::Bold));
    // Each arg call fills the lowest-numbered marker left, so the order of the calls matters: the
    // hex name goes to %1, then the channels give rgba(255, 140, 56, 0.15). Text and tint come
    // from the same constant and change together.
    badge->setStyleSheet(QStringLiteral("QLabel { color: %1; background: rgba(%2, %3, %4, 0.15); border-radius: 6px; "
                                        "padding: 1px 5px; }")
                             .arg(orange.name())
                             .arg(orange.red())
                             .arg(orange.green())
                             .arg(orange.blue()));
    return badge;
}

} // namespace

LibraryCard::LibraryCard(const CatalogSkill& skill, QWidget* parent)
    : PanelCard(14, 0.04, 0.06, parent)
    , m_skill(skill)
    , m_install(new CapsuleButton(QStringLiteral("Add"), installLook(false)))
{
    auto* symbol = new InkSymbol(m_skill.icon, 15);
    QPalette blue = symbol->palette();
    blue.setColor(QPalette::WindowText, YorbPalette::blue());
    symbol->setPalette(blue);
    // makeMetaLine and the badge test read m_skill, which the initialiser list has already filled.
    // A skill that isn't trending passes null in the badge's place.
    SkillCard::layOut(this,
                      {symbol,
                       m_skill.name,
                       m_skill.trending() ? trendingBadge() : nullptr,
                       {SkillCard::twoLineText(m_skill.summary), makeMetaLine()},
                       m_install});
    connect(m_install, &QAbstractButton::clicked, this, &LibraryCard::installClicked);
}

QString LibraryCard::usageText(const std::optional<qint64>& usageCount, const QLocale& locale)
{
    // A missing, zero or negative count gives an empty string; 1234 reads "1,234" in a US English
    // locale.
    return usageCount && *usageCount >= 1 ? locale.toString(*usageCount) : QString();
}

void LibraryCard::setInstalled(bool installed)
{
    m_installed = installed;
    m_install->setLabel(installed ? QStringLiteral("checkmark") : QStringLiteral("plus"),
                        installed ? QStringLiteral("Added") : QStringLiteral("Add"));
    m_install->setLook(installLook(installed));
    // A disabled button sends no clicks, so an installed skill can't be asked for again from this
    // card.
    m_install->setEnabled(!installed);
}

QWidget* LibraryCard::makeMetaLine()
{
    auto* meta = new QWidget;
    meta->setAttribute(Qt::WA_TranslucentBackground);
    auto* layout = new QHBoxLayout(meta);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(10);
    if (m_skill.authorName) {
        QLabel* author = PageChrome::text(QStringLiteral("by ") + *m_skill.authorName, 10.5, QFont::Normal, 0.52);
        author->setObjectName(QStringLiteral("author"));
        layout->addWidget(author);
    }
    const QString usage = usageText(m_skill.usageCount, QLocale());
    // The empty text stands for "no count to show", so the symbol and the number appear or stay
    // away together.
    if (!usage.isEmpty()) {
        auto* installs = new QHBoxLayout;
        installs->setSpacing(3);
        auto* people = new InkSymbol(QStringLiteral("person.2.fill"), 9);
        PageChrome::setInk(people, 0.52);
        installs->addWidget(people);
        QLabel* count = PageChrome::text(usage, 10.5, QFont::Normal, 0.52);
        count->setObjectName(QStringLiteral("usageCount"));
        installs->addWidget(count);
        layout->addLayout(installs);
    }
    // Takes the spare width, which keeps author and count at the left.
    layout->addStretch(1);
    return meta;
}

} // namespace kolvi
