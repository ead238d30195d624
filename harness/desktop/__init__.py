"""The real skyhop on the desktop, played as a player meets it: the
library that the integration tests, the benchmarks and the screenshot tool
all import.

- paths: where the source, the build and the game are
- display: a private X server (Xvfb), and the game's environment on one
- game: one run of the game in a scratch folder, its output and its window
- pictures: a screenshot's pixels and what is in them
- course: the game's numbers, read from its source, and how it looks on screen
- flying: the one way to fly it, by what the window shows
"""
