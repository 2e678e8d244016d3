#include "platform/Mp3DecoderPreference.h"

#include <QtGlobal>

namespace kolvi {

namespace {

constexpr char rankVariable[] = "GST_PLUGIN_FEATURE_RANK";

} // namespace

QByteArray Mp3DecoderPreference::featureRanks(const QByteArray& given)
{
    // The framework applies the entries in order: a later one for the same decoder wins.
    QByteArray ranks("mpg123audiodec:PRIMARY");
    if (!given.isEmpty())
        ranks += ',' + given;
    return ranks;
}

void Mp3DecoderPreference::apply()
{
    qputenv(rankVariable, featureRanks(qgetenv(rankVariable)));
}

} // namespace kolvi
