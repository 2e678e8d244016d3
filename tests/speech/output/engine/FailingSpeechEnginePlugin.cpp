/*
 * Lets Qt's text-to-speech find and create the failing engine as a plugin, so tests can select it
 * by name like an installed one.
 */
#include "FailingSpeechEngine.h"

#include <QTextToSpeechPlugin>

// Offers the failing engine as "kolvi-failing".
class FailingSpeechEnginePlugin : public QObject, public QTextToSpeechPlugin {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID "org.qt-project.qt.speech.tts.plugin/6.0" FILE "FailingSpeechEngine.json")
    Q_INTERFACES(QTextToSpeechPlugin)

public:
    QTextToSpeechEngine* createTextToSpeechEngine(const QVariantMap&, QObject* parent, QString*) const override
    {
        // Ownership goes to the parent passed in.
        return new FailingSpeechEngine(parent);
    }
};

#include "FailingSpeechEnginePlugin.moc"
