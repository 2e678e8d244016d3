/*
 * Gives the agent two tools, one for searching the web and one for playing music, and adds them to
 * a registry. The tools hold just their description for the model, their mode and their step text;
 * the work is done by the WebMusicTools family, to which run() passes the tool-use id, the input
 * and the session. registerIn() hands both tools the same shared family, so state kept there is
 * common to them.
 */
#include "tools/services/WebMusicAgentTools.h"

#include "platform/LogText.h"
#include "tools/framework/FamilyAgentTool.h"
#include "tools/framework/StepSummaryText.h"
#include "tools/framework/ToolDefinition.h"

namespace kolvi {

namespace {

class WebSearchTool : public FamilyAgentTool<WebMusicTools> {
public:
    using FamilyAgentTool::FamilyAgentTool;

    QString name() const override { return QStringLiteral("web_search"); }

    QJsonObject definition() const override
    {
        // The name stands here and in name() as two separate literals, so a rename has to change
        // both. The description is the text that tells the model when to search, so editing it can
        // change when the tool gets called.
        return ToolDefinition(QStringLiteral("web_search"),
                              QStringLiteral("Search the LIVE web for information you don't already have — news, "
                                             "prices, sports scores, weather, release dates, "
                                             "\"today\"/\"latest\"/\"current\" facts, or anything that changes over "
                                             "time or isn't on the user's screen. Do NOT use it for things you can "
                                             "already answer, including anything visible in the screenshot you were "
                                             "given, or plain general knowledge. Returns a short summary plus source "
                                             "snippets. Prefer answering directly and instantly; reach for this ONLY "
                                             "when the answer genuinely needs up-to-date external info."))
            .string(QStringLiteral("query"), QStringLiteral("A concise search query for what to look up."))
            .required({QStringLiteral("query")})
            .build();
    }

    AgentToolModes modes() const override { return AgentToolModes::reading(); }

    // The input is left out, so the step text doesn't show what was searched for.
    QString stepSummary(const QJsonObject&) const override { return name(); }

protected:
    QCoro::Task<AgentToolExecutionResult> run(WebMusicTools& family, AgentToolContext context) override
    {
        // run() is no coroutine itself: it returns the family's task as it is, and the result
        // reaches the caller unchanged.
        return family.executeWebSearch(context.toolUseID, context.input, context.session);
    }
};

class SpotifyPlayTool : public FamilyAgentTool<WebMusicTools> {
public:
    using FamilyAgentTool::FamilyAgentTool;

    QString name() const override { return QStringLiteral("spotify_play"); }

    QJsonObject definition() const override
    {
        return ToolDefinition(QStringLiteral("spotify_play"),
                              QStringLiteral("Play a specific song, album, or artist on Spotify by name. This is the "
                                             "RELIABLE way to play music on Spotify: it searches the Spotify catalog "
                                             "for the best match and plays that exact track in the Spotify desktop "
                                             "app, launching Spotify if needed. ALWAYS use this for \"play "
                                             "<song/artist> on spotify\" requests instead of opening Spotify and "
                                             "navigating its UI by clicking or keyboard."))
            .string(QStringLiteral("query"),
                    QStringLiteral("What to play, as a natural search query, e.g. \"Hey Jude by The Beatles\", "
                                   "\"Bohemian Rhapsody\", \"Norah Jones Come Away With Me\""))
            .required({QStringLiteral("query")})
            .build();
    }

    // Acting, unlike the reading web_search, because a call changes what the player does.
    AgentToolModes modes() const override { return AgentToolModes::acting(); }

    QString stepSummary(const QJsonObject& input) const override
    {
        // The query "Hey Jude" gives the word play, the quoted title and then on Spotify; "music"
        // is the fallback for an input without a usable query.
        return QStringLiteral("play ")
            + LogText::quoted(StepSummaryText::textOr(input, QStringLiteral("query"), QStringLiteral("music")))
            + QStringLiteral(" on Spotify");
    }

protected:
    QCoro::Task<AgentToolExecutionResult> run(WebMusicTools& family, AgentToolContext context) override
    {
        return family.executeSpotifyPlay(context.toolUseID, context.input, context.session);
    }
};

} // namespace

void WebMusicAgentTools::registerIn(AgentToolRegistry& registry, const std::shared_ptr<WebMusicTools>& family)
{
    // Ownership of each tool moves to the registry.
    registry.add(std::make_unique<WebSearchTool>(family));
    registry.add(std::make_unique<SpotifyPlayTool>(family));
}

} // namespace kolvi
