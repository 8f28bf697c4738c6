#!/usr/bin/env python3
"""Cases for check_catches.py: what it must flag and what it must let pass."""
import os
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import check_catches  # noqa: E402

# name, code, flagged
CASES = [
    ("empty", "void f() { try { g(); } catch (const RuntimeError&) { } }", True),
    ("dropped", "bool f() {\n try {\n  g();\n } catch (const std::exception& e) {\n  return false;\n }\n}", True),
    ("catch all", "void f() { try { g(); } catch (...) { ok = false; } }", True),
    ("comment in the try only", "void f() {\n try {\n  // reads\n  g();\n } catch (const DaoError&) {\n }\n}", True),
    ("comment marks in a string", 'void f() { try { g("// no"); } catch (...) {\n} }', True),
    ("comment in the block", "void f() { try { g(); } catch (const RuntimeError&) {\n // passed over\n} }", False),
    ("comment on the catch line", "void f() {\n try {\n  g();\n } catch (...) { // passed over\n }\n}", False),
    ("comment above the try", "void f() {\n // each step is passed over\n try {\n  g();\n } catch (...) {\n }\n}", False),
    ("catches of a commented try", "void f() {\n // why\n try { g(); } catch (const RuntimeError&) {\n} catch (...) {\n}\n}",
     False),
    ("rethrows", "void f() { try { g(); } catch (...) { close(); throw; } }", False),
    ("uses what it caught", "void f() { try { g(); } catch (const RuntimeError& e) { text = e.text(); } }", False),
    ("shows a message", "void f() { try { g(); } catch (const RuntimeError&) { showError(kFailed); } }", False),
    ("a text of its own", 'QString f() { try { g(); } catch (const RuntimeError&) { return "Fejl."; } }', False),
    ("the one error expected", "void f() { try { g(); } catch (const UpgradeStopped&) { stopped = true; } }", False),
]


class CatchBlocks(unittest.TestCase):
    def test_cases(self):
        for name, code, flagged in CASES:
            with self.subTest(name):
                verdicts = [verdict for _, _, verdict in check_catches.catches(code)]
                self.assertTrue(verdicts)
                self.assertEqual(any(verdicts), flagged, verdicts)


if __name__ == "__main__":
    unittest.main()
