/*
 * Checks on a real X display that the wallpaper's colours and lightness follow the desktop, and
 * that the panel's glass looks right on the screen. Helpers play the other programs: they publish
 * a picture on the root window, change the background settings in memory, or place a foreign
 * window behind the glass. The changes arrive through the X server or GSettings, so the tests poll
 * the tint, the backdrop or a grab of the screen until it matches. An environment variable says
 * whether a compositor runs, which decides what the glass should look like.
 */
#include "glass/DesktopLightness.h"
#include "glass/DesktopWallpaperSource.h"
#include "glass/KolviWallpaperTint.h"
#include "glass/PanelColors.h"
#include "glass/TestPanelGlass.h"
#include "glass/YorbPanelBackground.h"
#include "panel/kit/EmptyState.h"
#include "panel/kit/PanelPageHeader.h"
#include "panel/kit/YorbRailDestinationButton.h"
#include "support/FakeClock.h"
#include "support/TestDesktop.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <optional>

#include <X11/Xatom.h>
#include <X11/Xlib.h>

// GLib's headers use "signals" as a field name.
#undef signals
#include <gio/gio.h>
// Qt's keyword is put back here, so GLib headers have to be included above this line.
#define signals Q_SIGNALS

using namespace kolvi;

namespace {

QScreen* mainScreen()
{
    return QGuiApplication::primaryScreen();
}

// Publishes pictures on the root window the way desktop programs do: a pixmap named by the
// _XROOTPMAP_ID property.
class RootPicture {
public:
    // A connection of its own, as another program would have, so what it does reaches the tested
    // code through the X server.
    RootPicture() : m_display(XOpenDisplay(nullptr)) { }
    ~RootPicture()
    {
        // The property goes first, so that it doesn't name a freed pixmap; the connection goes
        // last, since the other steps need it.
        unpublish();
        for (Pixmap pixmap : m_pixmaps)
            XFreePixmap(m_display, pixmap);
        XCloseDisplay(m_display);
    }

    // A pixmap the size of the root window whose part under the main screen is painted in equal
    // vertical bands of the colours, left to right.
    Pixmap make(const QList<QColor>& bands)
    {
        const Window root = DefaultRootWindow(m_display);
        const int screen = DefaultScreen(m_display);
        const Pixmap pixmap = XCreatePixmap(m_display, root, DisplayWidth(m_display, screen),
                                            DisplayHeight(m_display, screen), DefaultDepth(m_display, screen));
        // Kept until the destructor, even once another picture is published, for a reader may
        // still be busy with the old pixmap.
        m_pixmaps.append(pixmap);
        paint(pixmap, bands);
        return pixmap;
    }
    void paint(Pixmap pixmap, const QList<QColor>& bands)
    {
        // Qt's geometry is in points and is used here as X pixels, which agree at one pixel a
        // point.
        const QRect area = mainScreen()->geometry();
        GC gc = XCreateGC(m_display, pixmap, 0, nullptr);
        // bands must not be empty, for the width is divided by their number. Four bands on a
        // screen 1920 wide are 480 each and start at 0, 480, 960 and 1440 from its left edge.
        const int band = area.width() / int(bands.size());
        for (int i = 0; i < bands.size(); ++i) {
            // rgb() carries alpha in its top byte; the mask leaves red, green and blue, so Qt::red
            // becomes 0xff0000, the pixel value on a usual 24-bit display.
            XSetForeground(m_display, gc, bands[i].rgb() & 0xffffff);
            XFillRectangle(m_display, pixmap, gc, area.x() + i * band, area.y(), band, area.height());
        }
        XFreeGC(m_display, gc);
        // Xlib buffers requests. Waiting for the server here means the picture is finished before
        // any other connection is told of it.
        XSync(m_display, False);
    }
    void publish(Pixmap pixmap)
    {
        // Xlib takes data of format 32 as an array of longs, also where a long has 64 bits. A
        // Pixmap is an unsigned long, so its address can be passed as it is.
        XChangeProperty(m_display, DefaultRootWindow(m_display), atom("_XROOTPMAP_ID"), XA_PIXMAP, 32, PropModeReplace,
                        reinterpret_cast<unsigned char*>(&pixmap), 1);
        XSync(m_display, False);
    }
    void unpublish()
    {
        // Deleting a property that isn't set is no error in X, so this may be called with nothing
        // published, as the destructor may do.
        XDeleteProperty(m_display, DefaultRootWindow(m_display), atom("_XROOTPMAP_ID"));
        XSync(m_display, False);
    }
    void switchWorkspace(long number)
    {
        // Writes the property a window manager keeps, so no window manager has to take part. The
        // server reports the change even if the number is the same as before. The number is a long
        // because format 32 asks for one.
        XChangeProperty(m_display, DefaultRootWindow(m_display), atom("_NET_CURRENT_DESKTOP"), XA_CARDINAL, 32,
                        PropModeReplace, reinterpret_cast<unsigned char*>(&number), 1);
        XSync(m_display, False);
    }

private:
    // False creates the atom if no program has used the name yet, so the result can be used
    // without a check for None.
    Atom atom(const char* name) { return XInternAtom(m_display, name, False); }

    Display* m_display;
    QList<Pixmap> m_pixmaps;
};

// The desktop's own picture setting, kept in this process's memory.
class DesktopSetting {
public:
    DesktopSetting()
    {
        // g_settings_new() aborts the program when the schema isn't installed, so it is looked up
        // first and a missing one leaves m_settings null. The source itself is null when no
        // schemas are installed at all. The lookup returns a reference of its own, which is given
        // back at once.
        GSettingsSchemaSource* source = g_settings_schema_source_get_default();
        GSettingsSchema* schema =
            source ? g_settings_schema_source_lookup(source, "org.gnome.desktop.background", TRUE) : nullptr;
        if (schema) {
            g_settings_schema_unref(schema);
            m_settings = g_settings_new("org.gnome.desktop.background");
        }
    }
    ~DesktopSetting()
    {
        if (m_settings)
            g_object_unref(m_settings);
    }
    bool exists() const { return m_settings != nullptr; }
    void setPicture(const QString& uri) { set("picture-uri", uri); }
    // How the picture is laid out: "none" for a desktop of plain colours.
    void setPictureLayout(const QString& layout) { set("picture-options", layout); }
    void setColours(const QString& primary, const QString& secondary, const QString& shading)
    {
        set("primary-color", primary);
        set("secondary-color", secondary);
        set("color-shading-type", shading);
    }

private:
    void set(const char* key, const QString& value)
    {
        // Needs exists() to be true. GSettings objects share the process's default backend, so a
        // value written here also reaches one that the tested code made for itself.
        g_settings_set_string(m_settings, key, value.toUtf8().constData());
    }

    GSettings* m_settings = nullptr;
};

bool allNear(const QList<QColor>& colors, QColor expected)
{
    // all_of() is true for an empty list, so without this check colours not sampled yet would
    // count as a match.
    if (colors.size() != 5)
        return false;
    return std::all_of(colors.begin(), colors.end(), [&](const QColor& color) {
        return std::abs(color.red() - expected.red()) < 6 && std::abs(color.green() - expected.green()) < 6
            && std::abs(color.blue() - expected.blue()) < 6;
    });
}

// Gives each test a desktop with no picture in the settings and a helper to publish one. Leaving a
// test destroys root, which takes its picture off the root window before the next test starts.
class WallpaperTintOnDisplay : public ::testing::Test {
protected:
    void SetUp() override
    {
        KOLVI_REQUIRE(Display);
        // Before this process first asks for a setting: the desktop's settings stay in memory.
        qputenv("GSETTINGS_BACKEND", "memory");
        setting = std::make_unique<DesktopSetting>();
        ASSERT_TRUE(setting->exists()) << "the desktop's background settings schema is not installed";
        // The memory backend lives as long as the process, so a picture or layout set by an
        // earlier test would otherwise still be there.
        setting->setPicture(QString());
        setting->setPictureLayout(QStringLiteral("zoom"));
        root = std::make_unique<RootPicture>();
    }

    std::unique_ptr<DesktopSetting> setting;
    std::unique_ptr<RootPicture> root;
};

TEST_F(WallpaperTintOnDisplay, FollowsThePictureOnTheRootWindow)
{
    root->publish(root->make({Qt::red, Qt::red, Qt::blue, Qt::blue}));
    KolviWallpaperTint tint(std::make_unique<DesktopWallpaperSource>());
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            // Red fills the left half and blue the right. The middle fifth lies across the join,
            // so the two ends are what is checked.
            const QList<QColor> colors = tint.sampledColors();
            return colors.size() == 5 && colors.first().red() > 240 && colors.last().blue() > 240;
        },
        10000))
        << "red to blue never showed";

    // A new picture published in its place.
    root->publish(root->make({Qt::green}));
    // Green can't come from the first picture, so seeing it proves a new reading.
    ASSERT_TRUE(QTest::qWaitFor([&] { return allNear(tint.sampledColors(), Qt::green); }, 10000));
}

TEST_F(WallpaperTintOnDisplay, WorkspaceSwitchReadsThePictureAgain)
{
    const Pixmap pixmap = root->make({Qt::green});
    root->publish(pixmap);
    KolviWallpaperTint tint(std::make_unique<DesktopWallpaperSource>());
    ASSERT_TRUE(QTest::qWaitFor([&] { return allNear(tint.sampledColors(), Qt::green); }, 10000));

    // A workspace of its own picture: the desktop repaints the pixmap without publishing it anew.
    root->paint(pixmap, {Qt::yellow});
    // Painting a pixmap changes no property, so this switch is the cue to read again. It has to
    // follow the synced paint, or the reading could still find green.
    root->switchWorkspace(1);
    ASSERT_TRUE(QTest::qWaitFor([&] { return allNear(tint.sampledColors(), Qt::yellow); }, 10000));
    // The property outlives the test, so the first workspace is put back for the tests after it.
    root->switchWorkspace(0);
}

TEST_F(WallpaperTintOnDisplay, FallsBackToTheDesktopSettingAndClearsWithoutAnyPicture)
{
    root->publish(root->make({Qt::green}));
    KolviWallpaperTint tint(std::make_unique<DesktopWallpaperSource>());
    ASSERT_TRUE(QTest::qWaitFor([&] { return allNear(tint.sampledColors(), Qt::green); }, 10000));

    // Nothing on the root window and no picture in the settings: no colours, the views stay clear.
    root->unpublish();
    // The colours are also empty before the first reading. Waiting for green above makes this a
    // check that they were cleared.
    ASSERT_TRUE(QTest::qWaitFor([&] { return tint.sampledColors().isEmpty(); }, 10000));

    QTemporaryDir folder;
    const QString file = folder.filePath(QStringLiteral("picture.png"));
    QImage picture(64, 32, QImage::Format_RGB32);
    picture.fill(QColor(200, 0, 200));
    ASSERT_TRUE(picture.save(file));
    // The setting holds a URI, so the path is turned into a file URL.
    setting->setPicture(QUrl::fromLocalFile(file).toString());
    ASSERT_TRUE(QTest::qWaitFor([&] { return allNear(tint.sampledColors(), QColor(200, 0, 200)); }, 10000));

    // A picture on the root window wins over the setting.
    root->publish(root->make({Qt::blue}));
    ASSERT_TRUE(QTest::qWaitFor([&] { return allNear(tint.sampledColors(), Qt::blue); }, 10000));
}

// A desktop that shows plain colours rather than its picture is as light as its lightest colour.
TEST_F(WallpaperTintOnDisplay, ADesktopOfPlainColoursCountsAsThem)
{
    // A picture on the root window wins over the settings, so there must be none here.
    root->unpublish();
    QTemporaryDir folder;
    const QString file = folder.filePath(QStringLiteral("picture.png"));
    QImage picture(64, 32, QImage::Format_RGB32);
    picture.fill(Qt::white);
    ASSERT_TRUE(picture.save(file));
    // The white picture stays set although the layout is "none": if it counted by mistake, the
    // colours would come out white.
    setting->setPicture(QUrl::fromLocalFile(file).toString());
    setting->setPictureLayout(QStringLiteral("none"));
    setting->setColours(QStringLiteral("#1d2b3a"), QStringLiteral("#ffffff"), QStringLiteral("solid"));
    KolviWallpaperTint tint(std::make_unique<DesktopWallpaperSource>());
    const QRect anywhere(100, 100, 50, 50);
    ASSERT_TRUE(QTest::qWaitFor([&] { return allNear(tint.sampledColors(), QColor(0x1d, 0x2b, 0x3a)); }, 10000));
    // 0x2a is 42, close to the middle of the channels 29, 43 and 58. The white secondary colour
    // must not count while the shading is "solid"; it would give 1.
    EXPECT_NEAR(tint.lightness().lightestIn(anywhere), 0x2a / 255.0, 3 / 255.0);

    // Shaded from one colour to another, the lighter counts.
    setting->setColours(QStringLiteral("#1d2b3a"), QStringLiteral("#d0d0d0"), QStringLiteral("vertical"));
    // 0xd0 is 208, or 0.816 of 255, just above the limit; the dark primary colour alone stays near
    // 0.16.
    ASSERT_TRUE(QTest::qWaitFor([&] { return tint.lightness().lightestIn(anywhere) > 0.8; }, 10000));
}

// A desktop of one colour over the whole screen, for translucent glass to show what lies below it.
class SolidDesktop : public QWidget {
public:
    // This is a window and publishes nothing on the root window. A test that wants the tint to
    // know the colour has to publish it as well.
    SolidDesktop(QScreen* screen, const QColor& colour) : QWidget(nullptr, Qt::FramelessWindowHint)
    {
        setGeometry(screen->geometry());
        QPalette palette;
        palette.setColor(QPalette::Window, colour);
        setPalette(palette);
        setAutoFillBackground(true);
    }
};

// Red lies 200 above green and blue, so even a darkened trace of it can be told from grey glass.
const QColor vivid(230, 30, 30);

// The page is returned without a parent, so the caller has to put it in a widget that owns it.
QWidget* samplePage(Clock& clock)
{
    auto* page = new QWidget;
    auto* row = new QHBoxLayout(page);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    auto* rail = new QWidget;
    rail->setFixedWidth(224);
    auto* destinations = new QVBoxLayout(rail);
    destinations->setContentsMargins(10, 14, 10, 10);
    destinations->addWidget(
        new YorbRailDestinationButton(QStringLiteral("Home"), QStringLiteral("house.fill"), true, {}, true, clock));
    destinations->addWidget(
        new YorbRailDestinationButton(QStringLiteral("Memory"), QStringLiteral("brain"), false, {}, true, clock));
    destinations->addWidget(new YorbRailDestinationButton(QStringLiteral("Settings"), QStringLiteral("gearshape.fill"),
                                                          false, {}, true, clock));
    destinations->addStretch(1);
    row->addWidget(rail);
    auto* content = new QWidget;
    // With the rail's 224 points this makes 664, the width the shaping test gives its window.
    content->setFixedSize(440, 320);
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    auto* header = new PanelPageHeader(QStringLiteral("Memory"), clock, {});
    header->addCountBadge(0);
    column->addWidget(header);
    column->addWidget(new EmptyState(QStringLiteral("brain"),
                                     QStringLiteral("Kolvi hasn't learned anything about you yet."),
                                     QStringLiteral("Tell it about yourself or what you're working on, and it'll "
                                                    "remember next time.")));
    row->addWidget(content);
    return page;
}

void keep(const QImage& shot, const QString& name)
{
    const bool composited = qEnvironmentVariable("KOLVI_TEST_COMPOSITOR") == QLatin1String("1");
    QDir().mkpath(QStringLiteral(KOLVI_ARTIFACT_DIR));
    // The ending of the name tells runs with and without a compositor apart, so one doesn't
    // overwrite the other's picture.
    shot.save(QStringLiteral(KOLVI_ARTIFACT_DIR "/%1-%2.png").arg(name, composited ? "composited" : "shaped"));
}

bool nearDesktop(const QColor& colour)
{
    // A red of 221 to 239 passes. The desktop seen through darkened glass falls outside, so this
    // means the bare desktop.
    return std::abs(colour.red() - vivid.red()) < 10 && std::abs(colour.green() - vivid.green()) < 10
        && std::abs(colour.blue() - vivid.blue()) < 10;
}

TEST(PanelGlassOnDisplay, GlassIsShapedToTheOutlineAndTranslucentOnlyWithACompositor)
{
    KOLVI_REQUIRE(Display);
    const bool composited = qEnvironmentVariable("KOLVI_TEST_COMPOSITOR") == QLatin1String("1");
    QScreen* screen = mainScreen();
    SolidDesktop desktop(screen, vivid);
    desktop.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&desktop));

    test::FakeClock clock;
    test::TestPanelGlass parts{clock};
    // Moves the caret off the centre: its tip lies at 664 / 2 + 100 = 432 points from the left,
    // where underTip looks below.
    parts.chrome.setCaretOffsetX(100);
    QWidget window(nullptr, Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::Tool);
    // Set before the window is shown, since the native window gets its alpha channel when it is
    // created.
    window.setAttribute(Qt::WA_TranslucentBackground);
    auto* layout = new QVBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* glass = new YorbPanelBackground(samplePage(clock), parts.glass());
    layout->addWidget(glass);
    const QPoint origin = screen->geometry().topLeft() + QPoint(100, 100);
    window.setGeometry(QRect(origin, QSize(664, 329)));
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));

    // Four probes: in the body, left of the caret above the body, within the caret, and in the
    // bottom left corner outside the rounding. The second and fourth lie within the window's
    // rectangle, so the desktop shows there only if the glass is cut to its outline.
    const QPoint insideBody = origin + QPoint(300, 280);
    const QPoint besideCaret = origin + QPoint(40, 3);
    const QPoint underTip = origin + QPoint(332 + 100, 7);
    const QPoint outsideCorner = origin + QPoint(1, 329 - 2);
    QImage shot;
    const bool settled = QTest::qWaitFor(
        [&] {
            // Grabs the whole screen, other windows included; rendering the widget alone wouldn't
            // show what the glass lets through.
            shot = screen->grabWindow(0).toImage();
            // The grab starts at the screen's corner, so that corner is taken off each desktop
            // position.
            const QPoint at = screen->geometry().topLeft();
            const QColor body = shot.pixelColor(insideBody - at);
            // Translucent glass lets the red desktop through, darkened (as over a white desktop, for
            // this one publishes no picture); opaque glass is a dark grey.
            const bool bodyRight = composited ? body.red() > body.green() + 10
                                              : body.red() < 40 && std::abs(body.red() - body.green()) < 10;
            // All the conditions have to hold in one grab, so a half-drawn frame doesn't pass.
            return bodyRight && nearDesktop(shot.pixelColor(besideCaret - at))
                && nearDesktop(shot.pixelColor(outsideCorner - at)) && !nearDesktop(shot.pixelColor(underTip - at));
        },
        10000);
    // Kept before the expectation, so that a failure leaves its picture behind. The margin is 20
    // points a side: 664 + 40 = 704 and 329 + 40 = 369.
    keep(shot.copy(QRect(origin - screen->geometry().topLeft() - QPoint(20, 20), QSize(704, 369))),
         QStringLiteral("panel-glass"));
    EXPECT_TRUE(settled) << "the glass never looked as it should on this desktop; see the kept picture";
    // The file is opened a second time below, so lines still waiting in the log have to be written
    // first.
    parts.log.flush();
    QFile log(parts.log.filePath());
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    EXPECT_TRUE(log.readAll().contains(composited ? "[compositor path]" : "[fallback path]"));
}

// The guidelines' luminance of a colour, and the contrast of two.
double luminance(const QColor& colour)
{
    const auto linear = [](double value) {
        return value <= 0.04045 ? value / 12.92 : std::pow((value + 0.055) / 1.055, 2.4);
    };
    // The weights add up to 1, so white gives 1 and black 0.
    return 0.2126 * linear(colour.redF()) + 0.7152 * linear(colour.greenF()) + 0.0722 * linear(colour.blueF());
}

double contrast(const QColor& a, const QColor& b)
{
    // Sorting the two makes the order of the arguments irrelevant. White and black give 1.05 /
    // 0.05 = 21, a colour with itself gives 1.
    const double lighter = std::max(luminance(a), luminance(b));
    const double darker = std::min(luminance(a), luminance(b));
    return (lighter + 0.05) / (darker + 0.05);
}

// over drawn on under at its own opacity.
QColor blend(const QColor& over, const QColor& under)
{
    // The opacity of under is ignored and the result is opaque. White at 0.08 over a grey of 40
    // gives 255 * 0.08 + 40 * 0.92, about 57.
    const double a = over.alphaF();
    return QColor::fromRgbF(float(over.redF() * a + under.redF() * (1 - a)),
                            float(over.greenF() * a + under.greenF() * (1 - a)),
                            float(over.blueF() * a + under.blueF() * (1 - a)));
}

// A window of another program, filled with a colour: one this process's toolkit knows nothing of.
class ForeignWindow {
public:
    ForeignWindow(const QRect& area, const QColor& colour) : m_display(XOpenDisplay(nullptr))
    {
        XSetWindowAttributes attributes{};
        // The server fills the window with this colour by itself, so no drawing or handling of
        // expose events is needed.
        attributes.background_pixel = colour.rgb() & 0xffffff;
        // A window manager leaves such a window alone, with no frame and no placing, so it covers
        // exactly the area given.
        attributes.override_redirect = True;
        m_window = XCreateWindow(m_display, DefaultRootWindow(m_display), area.x(), area.y(), unsigned(area.width()),
                                 unsigned(area.height()), 0, CopyFromParent, InputOutput, CopyFromParent,
                                 CWBackPixel | CWOverrideRedirect, &attributes);
        XMapWindow(m_display, m_window);
        XSync(m_display, False);
    }
    ~ForeignWindow()
    {
        XDestroyWindow(m_display, m_window);
        XCloseDisplay(m_display);
    }
    // A copy would destroy the same window and close the same connection a second time.
    ForeignWindow(const ForeignWindow&) = delete;
    ForeignWindow& operator=(const ForeignWindow&) = delete;

    // Puts it below every other window.
    void lower()
    {
        // The request isn't redirected to a window manager, for the window overrides redirection,
        // so the server carries it out itself.
        XLowerWindow(m_display, m_window);
        XSync(m_display, False);
    }

private:
    Display* m_display;
    Window m_window;
};

// A window of the panel's glass alone, at area, shown.
std::unique_ptr<QWidget> showGlass(const QRect& area, test::TestPanelGlass& parts)
{
    auto window = std::make_unique<QWidget>(nullptr, Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::Tool);
    window->setAttribute(Qt::WA_TranslucentBackground);
    auto* layout = new QVBoxLayout(window.get());
    layout->setContentsMargins(0, 0, 0, 0);
    // The layout makes the glass a child of the window, so the returned pointer frees both.
    layout->addWidget(new YorbPanelBackground(new QWidget, parts.glass()));
    window->setGeometry(area);
    window->show();
    return window;
}

// Whatever lies behind the translucent glass, a desktop picture or another program's window, a light
// one darkens it until its faintest ink reads at 4.5:1 on a plate of the page; over a dark one it is
// the glass it always was.
TEST_F(WallpaperTintOnDisplay, TheGlassKeepsItsInksReadableOverALightBackdropAndItsLookOverADarkOne)
{
    if (qEnvironmentVariable("KOLVI_TEST_COMPOSITOR") != QLatin1String("1"))
        GTEST_SKIP() << "without a compositor the glass is opaque";
    QScreen* screen = mainScreen();
    const QColor dark(40, 44, 50);
    // picture and window say what each case has behind the glass; isLight says on which side of
    // clearDesktopTone the backdrop must fall.
    const struct {
        const char* name;
        std::optional<QColor> picture;
        std::optional<QColor> window;
        bool isLight;
    } cases[] = {
        {"white picture", Qt::white, std::nullopt, true},
        {"patterned light picture", QColor(244, 239, 230), std::nullopt, true},
        {"dark picture", dark, std::nullopt, false},
        // A browser or a document opened on a dark desktop.
        {"white window on a dark picture", dark, Qt::white, true},
        // A desktop a program draws in a window of its own, with no picture published.
        {"dark window and no picture", std::nullopt, dark, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<SolidDesktop> desktop;
        if (c.picture) {
            // Needed twice: the published pixmap is what the tint reads, the window is what the
            // screen shows below the glass.
            root->publish(root->make({*c.picture}));
            desktop = std::make_unique<SolidDesktop>(screen, *c.picture);
            desktop->show();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(desktop.get()));
        } else {
            // Takes away the picture that an earlier case published.
            root->unpublish();
        }
        const QRect area(screen->geometry().topLeft() + QPoint(100, 100), QSize(440, 200));
        std::optional<ForeignWindow> window;
        // Reaches 40 points past the glass on each side, so the glass lies wholly over it. It is
        // mapped after the desktop's window and before the glass, and so lies between them.
        if (c.window)
            window.emplace(area.adjusted(-40, -40, 40, 40), *c.window);
        test::FakeClock clock;
        test::TestPanelGlass parts{clock, std::make_unique<DesktopWallpaperSource>()};
        // Unread, the desktop counts as white.
        const qreal pictureTone = c.picture ? c.picture->lightnessF() : 1;
        // The glass is shown only after the tint knows this case's picture. The margin of 0.05
        // allows for the tone being measured differently from lightnessF(): the dark colour has 45
        // / 255, about 0.18, there.
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return std::abs(parts.tint.lightness().lightestIn(area) - pictureTone) < 0.05; }, 10000));

        // Declared after parts, so the window and the glass in it are destroyed first.
        const std::unique_ptr<QWidget> glassWindow = showGlass(area, parts);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(glassWindow.get()));
        // A default DesktopLightness stands for nothing read yet, and it counts as white, so
        // judging it at once would pass a light case without a reading.
        ASSERT_TRUE(QTest::qWaitFor([&] { return parts.backdrop.lightness() != DesktopLightness(); }, 10000))
            << "what lies behind the glass was never read";
        const qreal lightest = parts.backdrop.lightness().lightestIn(area);
        EXPECT_EQ(lightest > PanelColors::clearDesktopTone, c.isLight) << lightest;

        // The screen shows the glass drawn for what was found behind it.
        const QColor behind = c.window.value_or(c.picture.value_or(Qt::black));
        // Built from the bottom up: the backdrop, the veil chosen for the lightness just read,
        // then the tint. A window hides the desktop, so its colour comes before the picture's.
        // Each layer covers part of the one below, so the order matters.
        const QColor expected =
            blend(PanelColors::panelGlassTint(), blend(PanelColors::panelDarkVeil(lightest), behind));
        const QPoint body = area.center() - screen->geometry().topLeft();
        QColor glass;
        EXPECT_TRUE(QTest::qWaitFor(
            [&] {
                glass = screen->grabWindow(0).toImage().pixelColor(body);
                // 3 steps a channel leave room for the rounding of two layers.
                return std::abs(glass.red() - expected.red()) <= 3 && std::abs(glass.green() - expected.green()) <= 3
                    && std::abs(glass.blue() - expected.blue()) <= 3;
            },
            10000))
            << glass.name().toStdString() << " instead of " << expected.name().toStdString();
        // The contrast is judged from the colour grabbed off the screen, not from the one
        // computed. The ink is translucent too, so it is blended on the plate before the two are
        // compared.
        const QColor plate = blend(PanelColors::white(0.08), glass);
        EXPECT_GE(contrast(blend(PanelColors::adaptiveTextColor(0.52), plate), plate), 4.5)
            << glass.name().toStdString();
    }
}

// A window that comes behind the glass while it shows is found at the next reading; the glass that
// leaves the screen forgets what lay behind it.
TEST_F(WallpaperTintOnDisplay, TheGlassFollowsWhatComesBehindItWhileItShows)
{
    if (qEnvironmentVariable("KOLVI_TEST_COMPOSITOR") != QLatin1String("1"))
        GTEST_SKIP() << "without a compositor the glass is opaque";
    root->publish(root->make({QColor(40, 44, 50)}));
    test::FakeClock clock;
    test::TestPanelGlass parts{clock, std::make_unique<DesktopWallpaperSource>()};
    const QRect area(mainScreen()->geometry().topLeft() + QPoint(100, 100), QSize(440, 200));
    // An unread desktop counts as 1 and this colour as about 0.18, so a value below 0.3 shows that
    // the picture was read.
    ASSERT_TRUE(QTest::qWaitFor([&] { return parts.tint.lightness().lightestIn(area) < 0.3; }, 10000));
    const std::unique_ptr<QWidget> glassWindow = showGlass(area, parts);
    // The dark state has to be reached first, or the light reading below could be the one from
    // before any reading.
    ASSERT_TRUE(QTest::qWaitFor([&] { return parts.backdrop.lightness().lightestIn(area) < 0.3; }, 10000));

    ForeignWindow document(area.adjusted(-40, -40, 40, 40), Qt::white);
    // A new window starts on top of the others, over the glass; lowered, it lies behind.
    document.lower();
    // The fake clock moves only when told to, so the next reading falls due here and not by real
    // time passing.
    clock.advance(GlassBackdrop::rereadInterval);
    EXPECT_TRUE(QTest::qWaitFor([&] { return parts.backdrop.lightness().lightestIn(area) > 0.9; }, 10000));

    glassWindow->hide();
    // Checked without waiting, so the glass has to forget its backdrop within hide() itself.
    EXPECT_EQ(parts.backdrop.lightness(), DesktopLightness());
}

} // namespace
