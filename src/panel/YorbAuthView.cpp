/*
 * Builds the signed-out form and keeps it in step with its inputs and the account manager. Edits
 * to either field and the manager's loading and error signals all lead to refresh, which sets the
 * texts, the button's state and the error line again from the current state. submit starts a
 * detached request and takes no result from it: progress and failure come back through those same
 * signals. The constructor has to create the widgets before its first refresh, which uses them
 * without null checks.
 */
#include "panel/YorbAuthView.h"

#include "core/AuthManager.h"
#include "glass/ColorAlpha.h"
#include "glass/PanelGlass.h"
#include "glass/YorbPanelBackground.h"
#include "panel/kit/PageChrome.h"
#include "panel/kit/WrappedTextLabel.h"
#include "platform/DetachedTask.h"
#include "platform/GraphemeText.h"
#include "ui/PixelFont.h"
#include "ui/PlainButton.h"
#include "ui/SubmitButton.h"
#include "ui/SymbolView.h"
#include "ui/YorbPalette.h"

#include <QApplication>
#include <QCoroTask>
#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace kolvi {

namespace {

// The alpha is written as a fraction while the colour channels stay 0 to 255: white with alpha 51
// becomes rgba(255,255,255,0.2).
QString colorCss(const QColor& color)
{
    return QStringLiteral("rgba(%1,%2,%3,%4)")
        .arg(color.red())
        .arg(color.green())
        .arg(color.blue())
        .arg(color.alphaF());
}

QLabel* textLabel(const QString& text, const QFont& font, const QColor& color)
{
    auto* label = new QLabel(text);
    // Without this QLabel guesses the format and could take a text with tags in it for markup.
    label->setTextFormat(Qt::PlainText);
    label->setFont(font);
    label->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(colorCss(color)));
    return label;
}

// The rounded, faintly lit background of one input row.
class FieldBackground : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath shape;
        // A stroke lies half on each side of its path. The 0.5 px pen below reaches 0.25 px
        // outwards, so this inset keeps the whole edge inside the widget.
        shape.addRoundedRect(QRectF(rect()).adjusted(0.25, 0.25, -0.25, -0.25), 12, 12);
        // QColor takes whole alpha steps here: 0.06 * 255 = 15.3 is rounded to 15, and the edge's
        // 0.08 * 255 = 20.4 to 20.
        painter.fillPath(shape, QColor(255, 255, 255, qRound(0.06 * 255)));
        painter.setPen(QPen(QColor(255, 255, 255, qRound(0.08 * 255)), 0.5));
        painter.drawPath(shape);
    }
};

// The application's icon, 60 by 60 in a rounded square, with an accent glow below it.
class AppIconView : public QLabel {
public:
    AppIconView()
    {
        setFixedSize(60, 60);
        // The effect is drawn from what paintEvent leaves on the widget, so the glow follows the
        // rounded square and not the widget's full rectangle.
        auto* glow = new QGraphicsDropShadowEffect(this);
        glow->setColor(withAlpha(YorbPalette::accent(), 0.45f));
        glow->setBlurRadius(32);
        glow->setOffset(0, 5);
        setGraphicsEffect(glow);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        QPainterPath clip;
        clip.addRoundedRect(QRectF(rect()), 14, 14);
        painter.setClipPath(clip);
        // The picture is chosen in steps: the application's window icon, then the bundled one, and
        // a plain accent square if neither yields a pixmap.
        QIcon appIcon = QApplication::windowIcon();
        if (appIcon.isNull())
            appIcon = QIcon(QStringLiteral(":/icons/kolvi.svg"));
        // The size is in logical pixels. On a screen with ratio 2 this asks for up to 120 by 120
        // device pixels, which keeps the icon sharp in its 60 by 60 place.
        const QPixmap icon = appIcon.pixmap(QSize(60, 60), devicePixelRatioF());
        if (icon.isNull())
            painter.fillPath(clip, YorbPalette::accent());
        else
            painter.drawPixmap(rect(), icon);
    }
};

} // namespace

// authManager is kept by reference and used for as long as the form lives, so it must outlive the
// view. The two fields start without a parent and get one when fieldRow puts them in a layout.
YorbAuthView::YorbAuthView(AuthManager& authManager, std::function<void()> dismissPanel, const PanelGlass& glass,
                           bool darkScheme, QWidget* parent)
    : QWidget(parent)
    , m_authManager(authManager)
    , m_dismissPanel(std::move(dismissPanel))
    , m_darkScheme(darkScheme)
    , m_emailField(new QLineEdit)
    , m_passwordField(new QLineEdit)
{
    setAttribute(Qt::WA_TranslucentBackground);
    // The form is built on a widget of its own because it is handed to the glass background below,
    // which is the view's only direct layout item.
    auto* content = new QWidget;
    content->setAttribute(Qt::WA_TranslucentBackground);
    auto* root = new QVBoxLayout(content);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);
    root->addWidget(makeCloseRow());

    auto* column = new QWidget;
    column->setFixedWidth(columnWidth);
    auto* columnLayout = new QVBoxLayout(column);
    columnLayout->setContentsMargins(0, 0, 0, 0);
    columnLayout->setSpacing(0);
    columnLayout->addSpacing(8);
    columnLayout->addWidget(makeHeader());
    columnLayout->addSpacing(24);

    m_emailField->setObjectName(QStringLiteral("emailField"));
    // Hints only advise the input method and filter nothing, so a pasted or typed text of any kind
    // can still arrive here; isFormValid does the checking.
    m_emailField->setInputMethodHints(Qt::ImhEmailCharactersOnly | Qt::ImhNoAutoUppercase);
    m_passwordField->setObjectName(QStringLiteral("passwordField"));
    m_passwordField->setEchoMode(QLineEdit::Password);
    m_passwordField->setInputMethodHints(Qt::ImhHiddenText | Qt::ImhSensitiveData | Qt::ImhNoPredictiveText);
    auto* fields = new QVBoxLayout;
    fields->setSpacing(10);
    fields->addWidget(fieldRow(QStringLiteral("envelope.fill"), QStringLiteral("Email"), m_emailField));
    fields->addWidget(fieldRow(QStringLiteral("lock.fill"), QStringLiteral("Password"), m_passwordField));
    columnLayout->addLayout(fields);

    // The gap is a widget and not a layout spacing so that refresh can hide it together with the
    // error line; otherwise 10 px would stay behind when there is no error.
    m_errorSpacer = new QWidget;
    m_errorSpacer->setFixedHeight(10);
    columnLayout->addWidget(m_errorSpacer);
    m_errorLine = new WrappedTextLabel;
    m_errorLine->setObjectName(QStringLiteral("errorLine"));
    m_errorLine->setFont(pixelFont(11));
    PageChrome::setForeground(m_errorLine, YorbPalette::coral());
    m_errorLine->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    columnLayout->addWidget(m_errorLine);

    columnLayout->addSpacing(14);
    m_submitButton = new SubmitButton;
    m_submitButton->setObjectName(QStringLiteral("submitButton"));
    m_submitButton->setFixedSize(columnWidth, 42);
    connect(m_submitButton, &QAbstractButton::clicked, this, &YorbAuthView::submit);
    columnLayout->addWidget(m_submitButton);
    columnLayout->addSpacing(14);
    columnLayout->addWidget(makeModeSwitch(), 0, Qt::AlignHCenter);

    root->addWidget(column, 0, Qt::AlignHCenter);
    root->addSpacing(34);

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(new YorbPanelBackground(content, glass));
    setFixedWidth(formWidth);

    // Return in either field does nothing: the button is the only way to send.
    connect(m_emailField, &QLineEdit::textChanged, this, &YorbAuthView::refresh);
    // The password counts towards validity just as the address does, so an edit to either has to
    // update the button.
    connect(m_passwordField, &QLineEdit::textChanged, this, &YorbAuthView::refresh);
    connect(&m_authManager, &AuthManager::isLoadingChanged, this, &YorbAuthView::refresh);
    connect(&m_authManager, &AuthManager::errorMessageChanged, this, &YorbAuthView::refresh);
    // Fills the labels that were created empty and sets the button for the empty form, since no
    // signal has fired yet.
    refresh();
}

QWidget* YorbAuthView::makeCloseRow()
{
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(16, 14, 16, 0);
    layout->addStretch(1);
    auto* close = new PlainButton;
    close->setObjectName(QStringLiteral("closeButton"));
    close->setFixedSize(22, 22);
    close->setToolTip(QStringLiteral("Close"));
    close->setAccessibleName(QStringLiteral("Close"));
    auto* closeLayout = new QHBoxLayout(close);
    closeLayout->setContentsMargins(0, 0, 0, 0);
    closeLayout->addWidget(new SymbolView(QStringLiteral("xmark"), 12, secondaryTextColor()));
    close->adoptLabelWidgets();
    // dismissPanel has to hold a callable: calling an empty std::function throws.
    connect(close, &QAbstractButton::clicked, this, [this] { m_dismissPanel(); });
    layout->addWidget(close);
    return row;
}

QWidget* YorbAuthView::makeHeader()
{
    auto* header = new QWidget;
    auto* layout = new QVBoxLayout(header);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(14);
    auto* icon = new AppIconView;
    icon->setObjectName(QStringLiteral("appIcon"));
    layout->addWidget(icon, 0, Qt::AlignHCenter);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(4);
    auto* title = textLabel(tr("Kolvi"), pixelFont(19, QFont::DemiBold), primaryTextColor());
    title->setObjectName(QStringLiteral("title"));
    title->setAlignment(Qt::AlignHCenter);
    texts->addWidget(title);
    // Left empty because its wording depends on the mode; refresh writes it.
    m_subtitle = textLabel(QString(), pixelFont(12.5), secondaryTextColor());
    m_subtitle->setObjectName(QStringLiteral("subtitle"));
    m_subtitle->setAlignment(Qt::AlignHCenter);
    texts->addWidget(m_subtitle);
    layout->addLayout(texts);
    return header;
}

// Styles a field the caller made and places it after its symbol. The row's layout makes the field
// a child of the row, so the row deletes it.
QWidget* YorbAuthView::fieldRow(const QString& icon, const QString& placeholder, QLineEdit* field)
{
    auto* row = new FieldBackground;
    row->setFixedWidth(columnWidth);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(12, 11, 12, 11);
    layout->setSpacing(10);
    auto* symbol = new SymbolView(icon, 12.5, secondaryTextColor());
    symbol->setFixedWidth(16);
    layout->addWidget(symbol);
    field->setPlaceholderText(placeholder);
    // The placeholder is the field's only label: a screen reader names the field by it.
    field->setAccessibleName(placeholder);
    field->setFrame(false);
    field->setFont(pixelFont(13));
    QPalette palette = field->palette();
    palette.setColor(QPalette::Text, primaryTextColor());
    // The placeholder's colour is set through the palette; the style sheet below names only the
    // text colour.
    palette.setColor(QPalette::PlaceholderText, secondaryTextColor());
    palette.setColor(QPalette::Base, Qt::transparent);
    field->setPalette(palette);
    field->setStyleSheet(QStringLiteral("QLineEdit { background: transparent; border: none; color: %1; }")
                             .arg(colorCss(primaryTextColor())));
    layout->addWidget(field, 1);
    return row;
}

QWidget* YorbAuthView::makeModeSwitch()
{
    auto* button = new PlainButton;
    button->setObjectName(QStringLiteral("modeSwitch"));
    auto* layout = new QHBoxLayout(button);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    // Both labels stay empty until refresh writes the pair that fits the mode.
    m_modeQuestion = textLabel(QString(), pixelFont(12), secondaryTextColor());
    // The lighter blue: the accent's own reads at under 4.5:1 on the glass with the button's glow behind it.
    m_modeAction = textLabel(QString(), pixelFont(12), YorbPalette::skyBlue());
    layout->addWidget(m_modeQuestion);
    layout->addWidget(m_modeAction);
    button->adoptLabelWidgets();
    connect(button, &QAbstractButton::clicked, this, &YorbAuthView::toggleMode);
    return button;
}

// The form of the address isn't checked: "x" passes and a text of blanks fails. For the password,
// "abcde" counts 5 and fails, "abcdef" counts 6 and passes. Blanks in it count too, because submit
// sends it untrimmed.
bool YorbAuthView::isFormValid(const QString& email, const QString& password)
{
    return !email.trimmed().isEmpty() && GraphemeText::count(password) > 5;
}

bool YorbAuthView::isFormValid() const
{
    return isFormValid(emailInput(), passwordInput());
}

bool YorbAuthView::isShowingError() const
{
    // A message that is present but empty still counts as an error, here as in refresh.
    return m_authManager.errorMessage().has_value();
}

QString YorbAuthView::emailInput() const
{
    return m_emailField->text();
}

QString YorbAuthView::passwordInput() const
{
    return m_passwordField->text();
}

// Validity isn't checked here: refresh passes it to the button, and code that calls submit
// directly has to ask isFormValid first. The mode is read once, so switching it afterwards doesn't
// alter a request already made.
void YorbAuthView::submit()
{
    // Trimmed as in isFormValid, so blanks around a pasted address don't reach the account
    // manager.
    const QString email = emailInput().trimmed();
    const QString password = passwordInput();
    QCoro::Task<void> request =
        m_isSignUpMode ? m_authManager.signUp(email, password) : m_authManager.signIn(email, password);
    // The outcome arrives through the account manager's published state.
    runDetached(std::move(request), this);
}

void YorbAuthView::toggleMode()
{
    // Clearing comes before the flip, so an error from signing in isn't carried over to the
    // sign-up form, or the other way round.
    m_authManager.clearErrorMessage();
    m_isSignUpMode = !m_isSignUpMode;
    // No signal connected to refresh reports a change of mode, so the call is needed here. It
    // precedes modeChanged so that listeners find the form already updated.
    refresh();
    emit modeChanged();
}

// Derives everything from the mode, the inputs and the manager and keeps nothing between calls, so
// it may run in any order and as often as signals arrive. It never writes to the fields, so their
// textChanged can't call it in a loop.
void YorbAuthView::refresh()
{
    m_subtitle->setText(m_isSignUpMode ? tr("Create your account") : tr("Sign in to continue"));
    m_submitButton->setText(m_isSignUpMode ? tr("Create Account") : tr("Sign In"));
    m_modeQuestion->setText(m_isSignUpMode ? tr("Already have an account?") : tr("Don't have an account?"));
    m_modeAction->setText(m_isSignUpMode ? tr("Sign In") : tr("Sign Up"));
    // The label's parent is the mode switch button, whose layout adopted it. The spoken name is
    // the action alone, such as "Sign Up", and has to follow the mode.
    m_modeAction->parentWidget()->setAccessibleName(m_modeAction->text());
    m_submitButton->setAvailable(isFormValid());
    m_submitButton->setBusy(m_authManager.isLoading());
    const std::optional<QString>& error = m_authManager.errorMessage();
    const bool showsError = error.has_value();
    // Set before the height below, which is measured from the label's current text.
    m_errorLine->setText(error.value_or(QString()));
    // As high as the wrapped text is at the column's width: the panel asks the form for its height,
    // and the layouts on the way would count the lines at a wider width and squeeze the header.
    m_errorLine->setFixedHeight(showsError ? m_errorLine->heightForWidth(columnWidth) : 0);
    // Line and gap come and go together, so a form without an error keeps only the fixed 14 px
    // above the button.
    m_errorLine->setVisible(showsError);
    m_errorSpacer->setVisible(showsError);
    // The panel re-fits to the form when the error line comes or goes.
    updateGeometry();
}

QColor YorbAuthView::primaryTextColor() const
{
    // Near white on the dark scheme, near black on the light one. The secondary colour is derived
    // from this one, so both follow the scheme.
    const int grey = m_darkScheme ? 248 : 8;
    return QColor(grey, grey, grey);
}

QColor YorbAuthView::secondaryTextColor() const
{
    return withAlpha(primaryTextColor(), 0.52f);
}

} // namespace kolvi
