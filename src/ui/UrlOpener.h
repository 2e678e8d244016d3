#pragma once

#include <QUrl>

namespace kolvi {

// Hands an address to the user's default browser; the program does not wait for the browser.
class UrlOpener {
public:
    virtual ~UrlOpener() = default;
    // False when no browser took the address.
    virtual bool open(const QUrl& url) = 0;
};

} // namespace kolvi
