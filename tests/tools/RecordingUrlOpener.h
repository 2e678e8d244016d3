#pragma once

#include "ui/UrlOpener.h"

#include <QList>

namespace kolvi::test {

// Keeps every address it is asked to open instead of starting a browser.
class RecordingUrlOpener : public UrlOpener {
public:
    QList<QUrl> opened;
    bool succeeds = true;

    bool open(const QUrl& url) override
    {
        opened.append(url);
        return succeeds;
    }
};

} // namespace kolvi::test
