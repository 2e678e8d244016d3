/*
 * Builds the mini player once and then shows or hides it, with its hairline, as the manager gains
 * or loses a track. The buttons call the manager and change nothing here themselves; the new state
 * comes back through currentTrackChanged to showTrack, which fills in the titles, cover, equalizer
 * and play-pause symbol. The events card is placed below and is untouched by track changes.
 */
#include "panel/pages/home/NowPlayingColumn.h"

#include "panel/kit/InkSymbol.h"
#include "panel/kit/PageChrome.h"
#include "panel/kit/PanelDivider.h"
#include "panel/pages/home/EqualizerBars.h"
#include "panel/pages/home/TrackArtwork.h"
#include "tools/services/SpotifyNowPlayingManager.h"
#include "ui/ElidedLabel.h"
#include "ui/PixelFont.h"
#include "ui/PlainButton.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace kolvi {

namespace {

// The label has no parent yet; the layout it is added to gives it one.
ElidedLabel* oneLine(qreal pixelSize, QFont::Weight weight, qreal opacity)
{
    auto* label = new ElidedLabel;
    label->setFont(pixelFont(pixelSize, weight));
    PageChrome::setInk(label, opacity);
    return label;
}

} // namespace

// The events card comes from the caller, but adding it to the layout makes it a child of this
// column, which then deletes it along with the rest.
NowPlayingColumn::NowPlayingColumn(SpotifyNowPlayingManager& nowPlaying, QWidget* eventsCard, Clock& clock,
                                   QWidget* parent)
    : QWidget(parent)
    , m_nowPlaying(nowPlaying)
    , m_player(new QWidget)
    , m_hairline(new PanelDivider(Qt::Horizontal, PanelDivider::hairlineOpacity))
    , m_eventsCard(eventsCard)
    , m_artwork(new TrackArtwork(clock))
    , m_title(oneLine(12.5, QFont::DemiBold, 1.0))
    , m_artist(oneLine(11, QFont::Normal, 0.75))
    , m_equalizer(new EqualizerBars(clock))
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);

    m_player->setObjectName(QStringLiteral("miniPlayer"));
    auto* player = new QHBoxLayout(m_player);
    player->setContentsMargins(0, 6, 0, 6);
    player->setSpacing(11);
    auto* artworkButton = new PlainButton;
    artworkButton->setAccessibleName(QStringLiteral("Open Spotify"));
    artworkButton->setToolTip(QStringLiteral("Open Spotify"));
    auto* artworkLayout = new QHBoxLayout(artworkButton);
    artworkLayout->setContentsMargins(0, 0, 0, 0);
    artworkLayout->addWidget(m_artwork);
    artworkButton->adoptLabelWidgets();
    connect(artworkButton, &PlainButton::clicked, &m_nowPlaying, &SpotifyNowPlayingManager::openSpotify);
    player->addWidget(artworkButton);

    auto* titles = new QVBoxLayout;
    titles->setSpacing(2);
    titles->addWidget(m_title);
    titles->addWidget(m_artist);
    // The titles take the spare width, so the equalizer and the buttons stay at the right whatever
    // the length of the title.
    player->addLayout(titles, 1);
    player->addSpacing(8);
    auto* equalizer = new QHBoxLayout;
    equalizer->setContentsMargins(0, 0, 4, 0);
    equalizer->addWidget(m_equalizer);
    player->addLayout(equalizer);

    auto* transport = new QHBoxLayout;
    transport->setSpacing(11);
    transport->addWidget(transportButton(QStringLiteral("backward.fill"), 12, QStringLiteral("Previous track"),
                                         [this] { m_nowPlaying.previousTrack(); }));
    // The play symbol is only a starting value; showTrack sets the right one as soon as there is a
    // track.
    m_playPause = transportButton(QStringLiteral("play.fill"), 15, QStringLiteral("Play or pause"),
                                  [this] { m_nowPlaying.togglePlayPause(); });
    // Works because transportButton has already made its single symbol a child of the button. A
    // second symbol in there would make this lookup ambiguous.
    m_playPauseSymbol = m_playPause->findChild<InkSymbol*>();
    transport->addWidget(m_playPause);
    transport->addWidget(transportButton(QStringLiteral("forward.fill"), 12, QStringLiteral("Next track"),
                                         [this] { m_nowPlaying.nextTrack(); }));
    player->addLayout(transport);

    column->addWidget(m_player);
    column->addWidget(m_hairline);
    auto* events = new QVBoxLayout;
    events->setContentsMargins(0, 6, 0, 6);
    events->addWidget(m_eventsCard);
    column->addLayout(events);

    connect(&m_nowPlaying, &SpotifyNowPlayingManager::currentTrackChanged, this, &NowPlayingColumn::showTrack);
    // Shows the track that was there before the column was built; without this call the player
    // would wait for the next change to get its state.
    showTrack();
}

// Builds a 26 px button around one symbol and runs the action on each click. The connection has
// this column as its context, so the actions, which capture it, are cut off when it is destroyed.
PlainButton* NowPlayingColumn::transportButton(const QString& symbol, qreal size, const QString& name,
                                               std::function<void()> action)
{
    auto* button = new PlainButton;
    button->setAccessibleName(name);
    button->setFixedSize(26, 26);
    auto* layout = new QHBoxLayout(button);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* face = new InkSymbol(symbol, size);
    PageChrome::setInk(face, 1.0);
    layout->addWidget(face, 0, Qt::AlignCenter);
    button->adoptLabelWidgets();
    connect(button, &PlainButton::clicked, this, std::move(action));
    return button;
}

QString NowPlayingColumn::playPauseSymbol() const
{
    return m_playPauseSymbol->name();
}

// Handles a new track, a pause and the end of playback alike, by reading the current track afresh
// instead of being told what changed.
void NowPlayingColumn::showTrack()
{
    const std::optional<SpotifyNowPlayingManager::NowPlayingTrack>& track = m_nowPlaying.currentTrack();
    // isHidden tells whether the player itself was hidden, even while the whole column is off
    // screen, where isVisible would be false in either case.
    const bool wasShown = !m_player->isHidden();
    m_player->setVisible(track.has_value());
    m_hairline->setVisible(track.has_value());
    if (track) {
        m_title->setFullText(track->title);
        m_artist->setFullText(track->artist);
        m_artwork->setAddress(track->artworkURL);
        m_equalizer->setPlaying(track->isPlaying);
        m_playPauseSymbol->setName(track->isPlaying ? QStringLiteral("pause.fill") : QStringLiteral("play.fill"));
    } else {
        // Without a track the equalizer has to stop too. The old title, artist and cover stay in
        // the hidden player until the next track replaces them.
        m_equalizer->setPlaying(false);
    }
    // Moving from one track to another, or pausing, keeps the player in place and emits nothing;
    // only a track appearing or going away does.
    if (wasShown != track.has_value())
        emit heightChanged();
}

} // namespace kolvi
