#!/usr/bin/env python3
"""Flags catch blocks in the program's code that swallow an error without saying why.

A catch block passes when it
  - says why in a comment (in the block, on its catch line, or on its try's line or the one above),
  - rethrows (a `throw` in the block),
  - reports: shows a message (a call such as showError, msgBox, refuse..., or a text of its own),
  - names what it caught and uses it (`catch (const E& e)` with `e` in the block: the error goes on
    as a message, a result or a log line), or
  - catches only the error it expects: a type other than the broad ones (`...`, std::exception,
    std::runtime_error, std::logic_error, RuntimeError, DaoError), so every other error goes on
    to the program's last-resort handler.
Everything else is flagged: an empty block or one that drops a broad error, and a `catch (...)`
that neither rethrows nor reports, without a comment saying why.

Usage: check_catches.py [--list] ROOT [FOLDER...]
The folders default to the program's code under ROOT (every folder but tests, bench, tools and
build folders). --list prints every catch block with its verdict.
"""
import os
import re
import sys

SKIPPED = {"tests", "bench", "tools", "docs", "examples", "reports", "cmake"}
SOURCES = (".cpp", ".h", ".hpp", ".cc")


def blank_out(text):
    """The text with comments, strings and character literals blanked (newlines kept), and the set
    of lines that hold a comment."""
    out = []
    comment_lines = set()
    i, n, line = 0, len(text), 1
    while i < n:
        c = text[i]
        if c == "\n":
            out.append(c)
            line += 1
            i += 1
        elif text.startswith("//", i):
            j = text.find("\n", i)
            j = n if j < 0 else j
            comment_lines.add(line)
            out.append(" " * (j - i))
            i = j
        elif text.startswith("/*", i):
            j = text.find("*/", i + 2)
            j = n if j < 0 else j + 2
            chunk = text[i:j]
            for k in range(chunk.count("\n") + 1):
                comment_lines.add(line + k)
            out.append(re.sub(r"[^\n]", " ", chunk))
            line += chunk.count("\n")
            i = j
        elif c == "R" and text.startswith('R"', i) and (i == 0 or not (text[i - 1].isalnum() or text[i - 1] == "_")):
            m = re.match(r'R"([^(\s]*)\(', text[i:])
            if not m:
                out.append(c)
                i += 1
                continue
            end = text.find(")" + m.group(1) + '"', i)
            j = n if end < 0 else end + len(m.group(1)) + 2
            chunk = text[i:j]
            out.append(re.sub(r"[^\n]", " ", chunk))
            line += chunk.count("\n")
            i = j
        elif c in "\"'":
            j = i + 1
            while j < n and text[j] != c and text[j] != "\n":
                j += 2 if text[j] == "\\" else 1
            j = min(j + 1, n)
            out.append(" " * (j - i))
            i = j
        else:
            out.append(c)
            i += 1
    return "".join(out), comment_lines


def matching(code, i, opening, closing):
    """Index just past the bracket that closes the one at i."""
    depth = 0
    for j in range(i, len(code)):
        if code[j] == opening:
            depth += 1
        elif code[j] == closing:
            depth -= 1
            if depth == 0:
                return j + 1
    return len(code)


# Catching one of these takes every failure of its kind, not one error the code expects.
BROAD = {"...", "exception", "runtime_error", "logic_error", "RuntimeError", "DaoError"}

# Calls that tell the user or pass the failure on.
REPORTS = re.compile(r"\b(show\w*|msgBox|MsgBox|message|refuse\w*|report\w*|handlerFailed|"
                     r"rethrow_exception|current_exception)\s*\(")


def back_over_space(code, i):
    while i > 0 and code[i - 1].isspace():
        i -= 1
    return i


def opening(code, close, opening_char, closing_char):
    """Index of the bracket that opens the one closing at `close`."""
    depth = 0
    for j in range(close, -1, -1):
        if code[j] == closing_char:
            depth += 1
        elif code[j] == opening_char:
            depth -= 1
            if depth == 0:
                return j
    return -1


def try_of(code, catch_at):
    """Index of the `try` a catch belongs to, or -1."""
    i = back_over_space(code, catch_at)
    while i > 0 and code[i - 1] == "}":
        brace = opening(code, i - 1, "{", "}")
        if brace < 0:
            return -1
        j = back_over_space(code, brace)
        if code[max(0, j - 3):j] == "try":
            return j - 3
        if j > 0 and code[j - 1] == ")":  # an earlier catch of the same try
            paren = opening(code, j - 1, "(", ")")
            k = back_over_space(code, paren)
            if paren < 0 or code[max(0, k - 5):k] != "catch":
                return -1
            i = back_over_space(code, k - 5)
            continue
        return -1
    return -1


def catches(text):
    """Yields (line, parameter, verdict) for each catch block of one file; verdict is None when it
    passes, else why it does not."""
    code, comment_lines = blank_out(text)
    line_of = lambda pos: code.count("\n", 0, pos) + 1
    for m in re.finditer(r"\bcatch\s*\(", code):
        open_paren = m.end() - 1
        close_paren = matching(code, open_paren, "(", ")")
        parameter = " ".join(code[open_paren + 1:close_paren - 1].split())
        brace = code.find("{", close_paren)
        if brace < 0:
            continue
        end = matching(code, brace, "{", "}")
        body = code[brace + 1:end - 1]
        raw_body = text[brace + 1:end - 1]
        first, last = line_of(m.start()), line_of(end - 1)
        # Says why: a comment in the block or on its catch line, or just above its try.
        said = set(range(first, last + 1))
        at_try = try_of(code, m.start())
        if at_try >= 0:
            said |= {line_of(at_try), line_of(at_try) - 1}
        if said & comment_lines:
            yield first, parameter, None
            continue
        if re.search(r"\bthrow\b", body) or REPORTS.search(body):
            yield first, parameter, None
            continue
        # A message of its own (a refusal's text, a message box's).
        if re.search(r'"[^"]+"', raw_body):
            yield first, parameter, None
            continue
        if parameter == "...":
            yield first, parameter, "catch (...) neither rethrows nor reports, and no comment says why"
            continue
        declared = re.sub(r"\b(const|volatile)\b|[&*]", " ", parameter).split()
        named = len(declared) >= 2
        type_name = (declared[-2] if named else declared[-1]) if declared else ""
        if named and re.search(r"\b%s\b" % re.escape(declared[-1]), body):
            yield first, parameter, None
            continue
        if type_name.split("::")[-1] not in BROAD:
            yield first, parameter, None  # the one error it expects
            continue
        if not body.strip():
            yield first, parameter, "an empty catch block, and no comment says why"
        else:
            yield first, parameter, "drops the error it caught, and no comment says why"


def source_files(root, folders):
    for folder in folders:
        base = os.path.normpath(os.path.join(root, folder))
        if os.path.isfile(base):
            yield base
            continue
        for dirpath, dirnames, filenames in os.walk(base):
            dirnames[:] = sorted(d for d in dirnames
                                 if not d.startswith(".") and not d.startswith("build")
                                 and not (dirpath == root and d in SKIPPED))
            for f in sorted(filenames):
                if f.endswith(SOURCES):
                    yield os.path.join(dirpath, f)


def main(argv):
    listing = "--list" in argv
    args = [a for a in argv if a != "--list"]
    if not args:
        print(__doc__, file=sys.stderr)
        return 2
    root = os.path.abspath(args[0])
    folders = args[1:] or ["."]
    flagged = 0
    total = 0
    for path in source_files(root, folders):
        with open(path, encoding="utf-8", errors="replace") as f:
            text = f.read()
        for line, parameter, verdict in catches(text):
            total += 1
            where = "%s:%d: catch (%s)" % (os.path.relpath(path, root), line, parameter)
            if verdict:
                flagged += 1
                print("%s: %s" % (where, verdict))
            elif listing:
                print("%s: ok" % where)
    if flagged:
        print("%d of %d catch blocks swallow an error without saying why: add a comment naming the "
              "rule the block follows, catch only the error expected, or let it go on." % (flagged, total))
        return 1
    print("Each of the %d catch blocks says why, rethrows or passes on what it caught." % total)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
