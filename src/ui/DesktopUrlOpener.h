#pragma once

#include "ui/UrlOpener.h"

namespace kolvi {

// The desktop's own opener (xdg-open and its kin), shared by the whole program.
class DesktopUrlOpener : public UrlOpener {
public:
    static DesktopUrlOpener& shared();
    bool open(const QUrl& url) override;
};

} // namespace kolvi
