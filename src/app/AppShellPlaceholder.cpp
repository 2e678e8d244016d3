// Replaced by the shell as it is built.
