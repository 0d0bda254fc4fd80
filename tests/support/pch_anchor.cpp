// Gives the widget tests' precompiled header a target of its own.
