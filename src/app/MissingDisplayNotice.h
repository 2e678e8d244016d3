#pragma once

namespace kolvi {

// While it lives (the making of the application object), a platform Qt can't start for want of a
// display ends the program with a plain message saying what it needs, where Qt would abort with one
// about its plugins. Qt's own messages of that moment are held back and passed on only when the
// cause is another. The display is tried on a connection of the program's own only once Qt has given
// up: a start that reaches its display doesn't pay for a second connection.
class MissingDisplayNotice {
public:
    MissingDisplayNotice();
    ~MissingDisplayNotice();
    MissingDisplayNotice(const MissingDisplayNotice&) = delete;
    MissingDisplayNotice& operator=(const MissingDisplayNotice&) = delete;
};

} // namespace kolvi
