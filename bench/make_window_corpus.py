#!/usr/bin/env python3
"""Writes a reproducible corpus of realistic window lines, "appName<TAB>title", one per line.

The same seed gives the same bytes on every machine and Python version: the generator is a
64-bit xorshift of its own, not Python's `random`. Roughly one line in three carries non-ASCII
text (accented Latin, German sharp s, Greek, Cyrillic, CJK, typographic dashes and quotes), as
real window titles do.

usage: make_window_corpus.py LINES [SEED] > corpus.tsv
"""

import sys

APPS = [
    "Safari", "Google Chrome", "Firefox", "Terminal", "iTerm2", "Xcode", "Visual Studio Code",
    "Mail", "Messages", "Slack", "Finder", "Notes", "Preview", "Pages", "Numbers", "Keynote",
    "Spotify", "Calendar", "Photos", "zoom.us", "Microsoft Word", "Microsoft Excel",
    "Microsoft Outlook", "System Settings", "Activity Monitor", "Figma", "Discord", "TextEdit",
    "Obsidian", "Notion", "Telegram", "Thunderbird", "LibreOffice Writer", "GIMP", "Inkscape",
    "Kate", "Konsole", "Nautilus", "Evince", "VLC media player", "Postman", "Docker Desktop",
    "IntelliJ IDEA", "CLion", "Sublime Text", "1Password", "KeePassXC", "Signal",
    "\u00dcbersicht", "Caf\u00e9 Notes", "\u00c9diteur de texte", "Kalender f\u00fcr Gr\u00fc\u00dfe",
    "\u041f\u043e\u0447\u0442\u0430", "\u0422\u0435\u0440\u043c\u0438\u043d\u0430\u043b",
    "\u03a3\u03b7\u03bc\u03b5\u03b9\u03ce\u03c3\u03b5\u03b9\u03c2", "\u65e5\u672c\u8a9e\u5165\u529b",
    "\u30e1\u30e2", "Gr\u00e4ber Verwaltung",
]

WORDS = [
    "project", "report", "quarterly", "budget", "design", "review", "notes", "meeting",
    "README", "main", "server", "client", "invoice", "draft", "release", "roadmap", "issue",
    "Inbox", "daily", "standup", "summary", "planning", "backlog", "sprint", "feature", "bugfix",
    "config", "settings", "database", "migration", "schema", "deploy", "pipeline", "build",
    "test", "coverage", "benchmark", "profile", "memory", "network", "window", "switcher",
    "search", "ranking", "keyboard", "shortcut", "panel", "theme", "icon", "layout", "Terminal",
    "Calendar", "contract", "proposal", "slides", "agenda", "minutes", "invoice", "receipt",
    "travel", "booking", "flight", "hotel", "recipe", "playlist", "podcast", "episode",
    "lecture", "homework", "thesis", "chapter", "appendix", "figure", "table", "results",
    "Sommer", "Winter", "Berlin", "Paris", "Tokyo", "London", "Amsterdam", "Z\u00fcrich",
    "r\u00e9sum\u00e9", "caf\u00e9", "na\u00efve", "Stra\u00dfe", "Gr\u00f6\u00dfe",
    "\u00c9t\u00e9", "se\u00f1or", "\u00e5rsrapport", "\u00d8resund",
    "\u041f\u0440\u0438\u0432\u0435\u0442", "\u043e\u0442\u0447\u0451\u0442",
    "\u0432\u0441\u0442\u0440\u0435\u0447\u0430", "\u0391\u03b8\u03ae\u03bd\u03b1",
    "\u03c3\u03b7\u03bc\u03b5\u03af\u03c9\u03c3\u03b7", "\u4f1a\u8b70", "\u8cc7\u6599",
    "\u8a2d\u8a08", "\u30ec\u30dd\u30fc\u30c8",
]

USERS = ["alice", "bob", "carol", "dave", "erin", "frank", "grace", "heidi"]
HOSTS = ["build-01", "devbox", "laptop", "nas", "ci-runner-3", "web-prod-2"]
EXTENSIONS = ["md", "txt", "cpp", "h", "py", "rs", "go", "swift", "json", "yaml", "docx",
              "xlsx", "pdf", "png", "key", "pages"]
SITES = ["GitHub", "GitLab", "Stack Overflow", "Wikipedia", "YouTube", "Google Docs",
         "Jira", "Confluence", "Hacker News", "Reddit", "MDN Web Docs", "Google Search"]

EM_DASH = "\u2014"
EN_DASH = "\u2013"
MIDDLE_DOT = "\u00b7"
TIMES = "\u00d7"
QUOTES = ("\u201c", "\u201d")


class Xorshift64:
    def __init__(self, seed):
        self.state = (seed * 0x9E3779B97F4A7C15 + 0x632BE59BD9B4E019) & 0xFFFFFFFFFFFFFFFF or 1

    def next(self):
        x = self.state
        x ^= (x << 13) & 0xFFFFFFFFFFFFFFFF
        x ^= x >> 7
        x ^= (x << 17) & 0xFFFFFFFFFFFFFFFF
        self.state = x
        return x

    def below(self, n):
        return self.next() % n

    def pick(self, items):
        return items[self.below(len(items))]


def words(r, count):
    return " ".join(r.pick(WORDS) for _ in range(count))


def title_for(r, app):
    form = r.below(16)
    if form == 0:
        return ""  # an untitled window or a windowless entry
    if form == 1:
        return "%s %s.%s - %s" % (r.pick(WORDS), r.pick(WORDS), r.pick(EXTENSIONS), r.pick(WORDS))
    if form == 2:
        return "%s - %s %s Pull Request #%d %s acme/%s - GitHub" % (
            words(r, 2), r.pick(WORDS), MIDDLE_DOT, 1 + r.below(9000), MIDDLE_DOT, r.pick(WORDS))
    if form == 3:
        return "Inbox (%d messages) %s %s@example.com" % (r.below(5000), EN_DASH, r.pick(USERS))
    if form == 4:
        return "%s@%s: ~/src/%s/%s %s 80%s%d" % (r.pick(USERS), r.pick(HOSTS), r.pick(WORDS),
                                                 r.pick(WORDS), EM_DASH, TIMES, 20 + r.below(40))
    if form == 5:
        return "Re: %s for %s" % (words(r, 2 + r.below(3)), r.pick(WORDS))
    if form == 6:
        return "%s.%s" % (r.pick(WORDS), r.pick(EXTENSIONS))
    if form == 7:
        return "%s %s Edited" % (words(r, 3), EM_DASH)
    if form == 8:
        return "%s - %s" % (words(r, 1 + r.below(4)), r.pick(SITES))
    if form == 9:
        return "%s%s%s %s %s" % (QUOTES[0], words(r, 2), QUOTES[1], EN_DASH, r.pick(SITES))
    if form == 10:
        return "#%s | %s" % (r.pick(WORDS).lower(), app)
    if form == 11:
        return "%s (%d) %s %s" % (words(r, 2), r.below(100), MIDDLE_DOT, r.pick(WORDS))
    if form == 12:
        return "%s/%s/%s.%s" % (r.pick(WORDS), r.pick(WORDS), r.pick(WORDS), r.pick(EXTENSIONS))
    if form == 13:
        return "%s: %s %s" % (r.pick(WORDS).capitalize(), words(r, 4), r.pick(WORDS))
    if form == 14:
        return "%s - %d%%" % (words(r, 2), r.below(101))
    return "%s %s %s %s %s" % (words(r, 2), EM_DASH, r.pick(SITES), EM_DASH, app)


def main():
    if len(sys.argv) < 2:
        sys.stderr.write(__doc__)
        return 2
    lines = int(sys.argv[1])
    r = Xorshift64(int(sys.argv[2]) if len(sys.argv) > 2 else 20240611)
    out = sys.stdout.buffer
    chunk = []
    for _ in range(lines):
        app = r.pick(APPS)
        chunk.append("%s\t%s\n" % (app, title_for(r, app)))
        if len(chunk) == 8192:
            out.write("".join(chunk).encode("utf-8"))
            chunk = []
    out.write("".join(chunk).encode("utf-8"))
    return 0


if __name__ == "__main__":
    sys.exit(main())
