// GLib's headers use "signals" as a name, which Qt defines as a keyword: they come first.
#include <atspi/atspi.h>

#include "platform/atspi/client/AtspiUiElement.h"

#include "platform/atspi/client/AtspiElement.h"

namespace kolvi {

namespace {

QString takeString(gchar* text)
{
    QString result = QString::fromUtf8(text);
    g_free(text);
    return result;
}

QString clearError(GError* error)
{
    if (!error)
        return {};
    QString message = QString::fromUtf8(error->message);
    g_error_free(error);
    return message;
}

// The tools' role names for the toolkit roles they list or look for; others come as "AX" and the
// toolkit's name in camel case.
QString roleName(AtspiAccessible* accessible, AtspiRole role)
{
    switch (role) {
    case ATSPI_ROLE_PUSH_BUTTON:
    case ATSPI_ROLE_TOGGLE_BUTTON:
        return QStringLiteral("AXButton");
    case ATSPI_ROLE_CHECK_BOX:
        return QStringLiteral("AXCheckBox");
    case ATSPI_ROLE_RADIO_BUTTON:
        return QStringLiteral("AXRadioButton");
    case ATSPI_ROLE_PASSWORD_TEXT:
        return UiElement::passwordFieldRole;
    case ATSPI_ROLE_TEXT:
    case ATSPI_ROLE_ENTRY:
        return AtspiElement::hasState(accessible, ATSPI_STATE_MULTI_LINE) ? QStringLiteral("AXTextArea")
                                                                          : QStringLiteral("AXTextField");
    case ATSPI_ROLE_COMBO_BOX:
        return QStringLiteral("AXComboBox");
    case ATSPI_ROLE_SLIDER:
    case ATSPI_ROLE_SPIN_BUTTON:
        return QStringLiteral("AXSlider");
    case ATSPI_ROLE_MENU_ITEM:
    case ATSPI_ROLE_CHECK_MENU_ITEM:
    case ATSPI_ROLE_RADIO_MENU_ITEM:
        return QStringLiteral("AXMenuItem");
    case ATSPI_ROLE_LINK:
        return QStringLiteral("AXLink");
    case ATSPI_ROLE_PAGE_TAB:
        return QStringLiteral("AXTab");
    case ATSPI_ROLE_IMAGE:
    case ATSPI_ROLE_ICON:
        return QStringLiteral("AXImage");
    case ATSPI_ROLE_LABEL:
    case ATSPI_ROLE_STATIC:
        return QStringLiteral("AXStaticText");
    case ATSPI_ROLE_HEADING:
        return QStringLiteral("AXHeading");
    case ATSPI_ROLE_PANEL:
    case ATSPI_ROLE_GROUPING:
        return QStringLiteral("AXGroup");
    case ATSPI_ROLE_TOOL_BAR:
        return QStringLiteral("AXToolbar");
    case ATSPI_ROLE_TABLE_CELL:
        return QStringLiteral("AXCell");
    default:
        break;
    }
    QString name;
    for (const QString& word : takeString(atspi_role_get_name(role)).split(QLatin1Char(' '), Qt::SkipEmptyParts))
        name += word.left(1).toUpper() + word.mid(1);
    return QStringLiteral("AX") + name;
}

bool isPasswordField(AtspiAccessible* accessible)
{
    return atspi_accessible_get_role(accessible, nullptr) == ATSPI_ROLE_PASSWORD_TEXT;
}

} // namespace

AtspiUiElement::AtspiUiElement(AtspiAccessible* accessible) : m_accessible(accessible)
{
}

AtspiUiElement::~AtspiUiElement()
{
    g_object_unref(m_accessible);
}

QString AtspiUiElement::role() const
{
    GError* error = nullptr;
    const AtspiRole role = atspi_accessible_get_role(m_accessible, &error);
    if (error) {
        clearError(error);
        return {};
    }
    return roleName(m_accessible, role);
}

QString AtspiUiElement::title() const
{
    return takeString(atspi_accessible_get_name(m_accessible, nullptr));
}

QString AtspiUiElement::description() const
{
    return takeString(atspi_accessible_get_description(m_accessible, nullptr));
}

std::optional<QString> AtspiUiElement::textValue() const
{
    if (isPasswordField(m_accessible))
        return std::nullopt;
    AtspiText* text = atspi_accessible_get_text_iface(m_accessible);
    if (!text)
        return std::nullopt;
    std::optional<QString> value;
    const gint count = atspi_text_get_character_count(text, nullptr);
    if (count > 0) {
        if (gchar* chars = atspi_text_get_text(text, 0, count, nullptr))
            value = takeString(chars);
    }
    g_object_unref(text);
    return value;
}

QStringList AtspiUiElement::otherNames() const
{
    QStringList names{takeString(atspi_accessible_get_accessible_id(m_accessible, nullptr))};
    if (GHashTable* attributes = atspi_accessible_get_attributes(m_accessible, nullptr)) {
        if (const auto* placeholder = static_cast<const gchar*>(g_hash_table_lookup(attributes, "placeholder-text")))
            names << QString::fromUtf8(placeholder);
        g_hash_table_unref(attributes);
    }
    return names;
}

bool AtspiUiElement::isHidden() const
{
    AtspiStateSet* states = atspi_accessible_get_state_set(m_accessible);
    if (!states)
        return true;
    const bool hidden = !atspi_state_set_contains(states, ATSPI_STATE_SHOWING)
        || !atspi_state_set_contains(states, ATSPI_STATE_VISIBLE);
    g_object_unref(states);
    return hidden;
}

QRect AtspiUiElement::frame() const
{
    AtspiComponent* component = atspi_accessible_get_component_iface(m_accessible);
    if (!component)
        return {};
    QRect frame;
    if (AtspiRect* extents = atspi_component_get_extents(component, ATSPI_COORD_TYPE_SCREEN, nullptr)) {
        frame = QRect(extents->x, extents->y, extents->width, extents->height);
        g_free(extents);
    }
    g_object_unref(component);
    return frame.isValid() ? frame : QRect();
}

std::vector<std::unique_ptr<UiElement>> AtspiUiElement::children() const
{
    std::vector<std::unique_ptr<UiElement>> result;
    const gint count = atspi_accessible_get_child_count(m_accessible, nullptr);
    for (gint i = 0; i < count; ++i) {
        if (AtspiAccessible* child = atspi_accessible_get_child_at_index(m_accessible, i, nullptr))
            result.push_back(std::make_unique<AtspiUiElement>(child));
    }
    return result;
}

std::optional<QString> AtspiUiElement::press()
{
    AtspiAction* action = atspi_accessible_get_action_iface(m_accessible);
    if (!action)
        return QStringLiteral("it has no actions");
    // The toolkit's press action by name; else its first (default) action.
    const gint count = atspi_action_get_n_actions(action, nullptr);
    gint chosen = count > 0 ? 0 : -1;
    for (gint i = 0; i < count; ++i) {
        const QString name = takeString(atspi_action_get_action_name(action, i, nullptr)).toLower();
        if (name == QLatin1StringView("press") || name == QLatin1StringView("click")) {
            chosen = i;
            break;
        }
    }
    std::optional<QString> failure;
    GError* error = nullptr;
    if (chosen < 0)
        failure = QStringLiteral("it has no actions");
    else if (!atspi_action_do_action(action, chosen, &error))
        failure = error ? clearError(error) : QStringLiteral("the application refused the action");
    g_object_unref(action);
    return failure;
}

bool AtspiUiElement::takeFocus()
{
    if (AtspiComponent* component = atspi_accessible_get_component_iface(m_accessible)) {
        atspi_component_grab_focus(component, nullptr);
        g_object_unref(component);
    }
    return AtspiElement::hasState(m_accessible, ATSPI_STATE_FOCUSED);
}

bool AtspiUiElement::setText(const QString& text)
{
    AtspiEditableText* editable = atspi_accessible_get_editable_text_iface(m_accessible);
    if (!editable)
        return false;
    GError* error = nullptr;
    const bool set = atspi_editable_text_set_text_contents(editable, text.toUtf8().constData(), &error) && !error;
    clearError(error);
    g_object_unref(editable);
    return set;
}

} // namespace kolvi
