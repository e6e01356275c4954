#!/usr/bin/env python3
"""The rules of scripts/check-layers, on small source trees made up for each
case: which folder may include which, and what an operations file of a domain
folder may not do."""
import importlib.machinery
import importlib.util
import os
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.normpath(os.path.join(HERE, '..', '..'))
_loader = importlib.machinery.SourceFileLoader('check_layers', os.path.join(ROOT, 'scripts', 'check-layers'))
_spec = importlib.util.spec_from_loader('check_layers', _loader)
check = importlib.util.module_from_spec(_spec)
_loader.exec_module(check)


class Tree(unittest.TestCase):
    """Each case writes its files under a fresh src/ and reads the errors."""

    def setUp(self):
        self.dir = tempfile.TemporaryDirectory()
        self.src = os.path.join(self.dir.name, 'src')
        os.makedirs(self.src)
        self.saved = (check.root, check.OPERATIONS_NAMED_LIKE_SCREENS, check.SCREENS_NAMED_LIKE_OPERATIONS)
        check.root = self.src
        check.OPERATIONS_NAMED_LIKE_SCREENS = {'payments/UnitVersement': 'records payments'}
        check.SCREENS_NAMED_LIKE_OPERATIONS = {'school/CascadeCombos': 'fills choosers'}
        # Every listed exception has its file, so only the case's own files speak.
        self.write('payments/UnitVersement.cpp', '#include "core/Money.h"\n')
        self.write('school/CascadeCombos.cpp', '#include <QComboBox>\n')
        self.write('core/Money.h', '#pragma once\n')

    def tearDown(self):
        check.root, check.OPERATIONS_NAMED_LIKE_SCREENS, check.SCREENS_NAMED_LIKE_OPERATIONS = self.saved
        self.dir.cleanup()

    def write(self, rel, text):
        path = os.path.join(self.src, rel)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, 'w', encoding='utf-8') as fh:
            fh.write(text)

    def errors(self):
        found = []
        check.check_folders(found)
        check.check_storeys(found)
        return found


class Storeys(Tree):
    def test_what_an_operations_file_may_not_do(self):
        cases = [
            ('a widget header', '#include <QComboBox>\n', 'widget header <QComboBox>'),
            ('a widget module', '#include <QtWidgets/QDialog>\n', 'widget header <QtWidgets/QDialog>'),
            ('the printer', '#include <QPrinter>\n', 'widget header <QPrinter>'),
            ('the screens\' base', '#include "ui/Prompts.h"\n', 'ui/Prompts.h'),
            ('a screen header', '#include "students/UnitEnregEleve.h"\n', 'a screen file'),
            ('the preview', '#include "reports/ReportOutput.h"\n', 'the preview dialog'),
            ('a question', 'void f() { prompts().information(QString()); }\n', 'calls prompts()'),
            ('a sound', 'void f() { playFailureSound(); }\n', 'calls playFailureSound()'),
        ]
        self.write('students/UnitEnregEleve.h', '#pragma once\n')
        for name, text, expected in cases:
            with self.subTest(name):
                self.write('students/EleveRules.cpp', text)
                found = self.errors()
                self.assertEqual(len(found), 1, found)
                self.assertIn('students/EleveRules.cpp', found[0])
                self.assertIn(expected, found[0])

    def test_what_a_screen_file_may_do(self):
        text = '#include <QComboBox>\n#include "ui/Prompts.h"\nvoid f() { prompts().information(QString()); }\n'
        for rel in ('students/UnitEnregEleve.cpp', 'students/StudentsUi.cpp', 'security/PasswordU.cpp',
                    'school/CascadeCombos.cpp'):
            with self.subTest(rel):
                self.write(rel, text)
                self.assertEqual(self.errors(), [])

    def test_entity_classes_and_renamed_units_are_operations(self):
        for rel in ('school/UniteCNiveau.cpp', 'payments/UnitVersement.cpp'):
            with self.subTest(rel):
                self.write(rel, '#include <QComboBox>\n')
                found = self.errors()
                self.assertEqual(len(found), 1, found)
                self.assertIn(rel, found[0])
                os.remove(os.path.join(self.src, rel))
        self.write('payments/UnitVersement.cpp', '\n')

    def test_words_in_comments_and_strings_are_not_calls(self):
        self.write('fees/FraisOps.cpp', '// the screen calls prompts() then\n'
                                        'const char *t = "sounds() are played by screens";\n'
                                        'int f() { return x.prompts(); }\n')
        self.assertEqual(self.errors(), [])

    def test_an_exception_without_its_file_is_reported(self):
        os.remove(os.path.join(self.src, 'payments/UnitVersement.cpp'))
        found = self.errors()
        self.assertEqual(len(found), 1, found)
        self.assertIn('payments/UnitVersement is listed as an exception', found[0])


class Folders(Tree):
    def test_includes_that_point_the_wrong_way(self):
        cases = [
            ('core with widgets', 'core/Fonctions.cpp', '#include <QWidget>\n', 'core must not use widgets'),
            ('core above itself', 'core/Fonctions.cpp', '#include "fees/FraisOps.h"\n', 'core/ includes only core/'),
            ('ui above core', 'ui/Prompts.cpp', '#include "fees/FraisOps.h"\n', 'ui/ includes only core/ and ui/'),
            ('app from below', 'fees/FeesUi.cpp', '#include "app/Commands.h"\n', 'only app/ may include app/'),
        ]
        self.write('fees/FraisOps.h', '#pragma once\n')
        self.write('app/Commands.h', '#pragma once\n')
        for name, rel, text, expected in cases:
            with self.subTest(name):
                self.write(rel, text)
                found = self.errors()
                self.assertTrue(any(expected in e for e in found), found)
                os.remove(os.path.join(self.src, rel))

    def test_a_circle_between_folders(self):
        self.write('fees/FraisOps.cpp', '#include "payments/UnitRecu.h"\n')
        self.write('payments/UnitRecu.h', '#include "fees/FraisOps.h"\n')
        self.write('fees/FraisOps.h', '#pragma once\n')
        found = self.errors()
        self.assertTrue(any(e.startswith('folder circle: ') and 'fees' in e and 'payments' in e for e in found),
                        found)

    def test_the_tree_as_it_stands_passes(self):
        check.root, check.OPERATIONS_NAMED_LIKE_SCREENS, check.SCREENS_NAMED_LIKE_OPERATIONS = self.saved
        self.assertEqual(self.errors(), [])


if __name__ == '__main__':
    unittest.main()
