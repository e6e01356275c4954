#!/usr/bin/env python3
"""The rules of scripts/check-groups, on small folders made up for each case:
what two sources compiled together may and may not both define."""
import importlib.machinery
import importlib.util
import os
import shutil
import subprocess
import sys
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.normpath(os.path.join(HERE, '..', '..'))
_loader = importlib.machinery.SourceFileLoader('check_groups', os.path.join(ROOT, 'scripts', 'check-groups'))
_spec = importlib.util.spec_from_loader('check_groups', _loader)
check = importlib.util.module_from_spec(_spec)
_loader.exec_module(check)
CMAKE = os.environ.get('CMAKE_COMMAND') or shutil.which('cmake')


def errors(folder='src/demo', **files):
    return check.check_folder(folder, {name.replace('_cpp', '.cpp'): text for name, text in files.items()})


class FileScopeNames(unittest.TestCase):
    def assertClash(self, a, b, name):
        found = errors(a_cpp=a, b_cpp=b)
        self.assertEqual(len(found), 1, found)
        self.assertIn(name, found[0])
        self.assertIn('src/demo/b.cpp', found[0])
        self.assertIn('src/demo/a.cpp', found[0])

    def assertNoClash(self, a, b):
        self.assertEqual(errors(a_cpp=a, b_cpp=b), [])

    def test_anonymous_namespace_helpers(self):
        self.assertClash('namespace {\nint twice(int v) { return 2 * v; }\n}\n',
                         'namespace {\nint twice(int v)\n{\n    return v + v;\n}\n} // namespace\n', 'twice')

    def test_static_functions_and_variables(self):
        self.assertClash('static QString titre() { return {}; }', 'static QString titre() { return "x"; }', 'titre')
        self.assertClash('static const int kLimite = 3;', 'const int kLimite = 4;', 'kLimite')
        self.assertClash('const QStringList kColonnes{QStringLiteral("a")};', 'namespace { QString kColonnes; }',
                         'kColonnes')
        # One function, one variable of the same name.
        self.assertClash('namespace { bool actif(int) { return true; } }', 'const bool actif = false;', 'actif')

    def test_types(self):
        self.assertClash('namespace { struct Ligne { int a; }; }', 'struct Ligne {\n    QString b;\n};', 'Ligne')
        self.assertClash('enum class Mode : int { A, B };', 'namespace { enum Mode { C }; }', 'Mode')
        self.assertClash('template <typename T>\nclass Cache { T v; };', 'class Cache final : public QObject {};',
                         'Cache')
        self.assertClash('using Cellule = std::function<void(int)>;', 'using Cellule = QString;', 'Cellule')
        self.assertClash('typedef QMap<QString, int> Table;', 'typedef QHash<QString, int> Table;', 'Table')
        self.assertClash('namespace fmt = core::format;', 'namespace fmt = ui::format;', 'fmt')
        self.assertClash('struct [[nodiscard]] alignas(8) Ligne final : public QObject {};',
                         'struct Ligne;\nstruct Ligne {};', 'Ligne')

    def test_the_same_alias_again_is_allowed(self):
        self.assertNoClash('using Ids = QList<int>;\nnamespace fs = std::filesystem;',
                           'using Ids = QList<int>;\nnamespace fs = std::filesystem;')

    def test_declarations_are_not_definitions(self):
        self.assertNoClash('class TCEleve;\nstruct Ligne;\nextern int compteur;\nstatic void aide(int);\n',
                           'class TCEleve;\nstruct Ligne;\nextern int compteur;\nstatic void aide(int);\n')

    def test_namespaces_named_after_the_file(self):
        self.assertNoClash('namespace tst_a {\nnamespace {\nint aide() { return 1; }\n}\nstruct Ligne {};\n}',
                           'namespace tst_b {\nnamespace {\nint aide() { return 2; }\n}\nstruct Ligne {};\n}')
        # ...but a namespace both files open is one scope.
        self.assertClash('namespace commun { namespace { int aide() { return 1; } } }',
                         'namespace commun {\nstatic int aide() { return 2; }\n}', 'commun::aide')
        self.assertClash('namespace a::b { struct Ligne {}; }', 'namespace a { namespace b { struct Ligne {}; } }',
                         'a::b::Ligne')

    def test_overloads_of_file_local_functions(self):
        # Different counts of arguments cannot meet in one call...
        self.assertNoClash('static int somme(int a) { return a; }',
                           'static int somme(int a, int b) { return a + b; }')
        self.assertNoClash('namespace { QString texte(const QDate &d, int n = 0) { return {}; } }',
                           'namespace { QString texte(const QDate &d, int n, int m) { return {}; } }')
        # ...but a default argument, a conversion, a base class or a reference can.
        self.assertClash('static int somme(int a, int b = 0) { return a + b; }',
                         'static int somme(int a) { return a; }', 'somme')
        self.assertClash('static QString texte(int v) { return {}; }',
                         'static QString texte(double v) { return {}; }', 'texte')
        self.assertClash('static QString nom(const QString &s) { return s; }',
                         'static QString nom(QString s) { return s; }', 'nom')
        self.assertClash('static QString nom(const QString &s) { return s; }',
                         'static QString nom(QLatin1String s) { return s; }', 'nom')
        self.assertClash('namespace { void remplir(QWidget *w) {} }',
                         'namespace { void remplir(QComboBox *box) {} }', 'remplir')
        # A template may take anything.
        self.assertClash('template <typename T>\nstatic T premier(const QList<T> &l) { return l.first(); }',
                         'static int premier(const QStringList &l, int i) { return i; }', 'premier')

    def test_functions_of_a_shared_namespace(self):
        # Overloads declared in a header the sources share.
        self.assertNoClash('namespace ops {\nvoid enregistrer(int id) {}\n}',
                           'namespace ops {\nvoid enregistrer(const QString &code) {}\n}')
        # One signature twice is one function defined twice.
        self.assertClash('namespace ops {\nvoid enregistrer(int id) {}\n}',
                         'namespace ops {\nvoid enregistrer(int autre) {}\n}', 'ops::enregistrer')
        self.assertNoClash('namespace ops {\nvoid enregistrer(int id) {}\n}',
                           'namespace ops {\nvoid enregistrer(double montant) {}\n}')
        # A static one meets the other one's calls.
        self.assertClash('namespace ops {\nvoid enregistrer(int id) {}\n}',
                         'namespace ops {\nstatic void enregistrer(long id) {}\n}', 'ops::enregistrer')

    def test_members_are_not_file_scope_names(self):
        self.assertNoClash(
            'TFormA::TFormA(QWidget *p) : QDialog(p), m_rows{1, 2}, m_nom(QStringLiteral("a")) { setup(); }\n'
            'TFormA::~TFormA() = default;\n'
            'TFormA::Ligne::~Ligne() {}\n'
            'void TFormA::valider() { if (x) { y(); } }\n'
            'int TFormA::s_compteur = 0;\n'
            'bool TCLigne::operator==(const TCLigne &o) const { return true; }\n'
            'TCLigne &TCLigne::operator=(const TCLigne &o) { return *this; }\n',
            'TFormB::TFormB(QWidget *p) : QDialog(p), m_rows{3} {}\n'
            'TFormB::~TFormB() { m_rows.clear(); }\n'
            'TFormB::Ligne::~Ligne() { delete p; }\n'
            'void TFormB::valider() {}\n'
            'int TFormB::s_compteur = 0;\n'
            'bool TCAutre::operator==(const TCAutre &o) const { return false; }\n')

    def test_what_follows_a_constructor_is_still_seen(self):
        self.assertClash('TFormA::TFormA(QWidget *p) : QDialog(p), m_rows{1, 2} { setup(); }\n'
                         'namespace { int aide() { return 0; } }',
                         'static int aide() { return 1; }', 'aide')

    def test_local_names_inside_bodies(self):
        self.assertNoClash('void TA::f() { struct Ligne {}; static int n = 0; auto aide = [] {}; }\n'
                           'class TX { struct Ligne {}; int aide(); static const int n = 1; };',
                           'void TB::f() { struct Ligne {}; static int n = 1; auto aide = [] {}; }\n'
                           'class TY { struct Ligne {}; int aide(); static const int n = 2; };')

    def test_comments_strings_and_macros_are_not_code(self):
        self.assertNoClash('// namespace { int aide(); }\n/* struct Ligne {}; */\n'
                           'const char *const kSqlA = R"(namespace { struct Ligne {}; } using namespace x;)";\n'
                           'const QString kTexteA = QStringLiteral("struct Ligne {}; using namespace std;");\n'
                           "const int kMille = 1'000;\n"
                           'Q_DECLARE_METATYPE(QList<int>)\n'
                           'struct Ligne;\n',
                           '#if 0\n#endif\n#include "b.moc"\nstruct Autre { int a; };\n')

    def test_test_files_end_with_their_main_macro(self):
        self.assertClash('namespace tst_a {\nclass TestA : public QObject {\n    Q_OBJECT\n};\n'
                         'TUITIONIX_TEST_MAIN(TestA)\n} // namespace tst_a\nstruct Ligne {};\n'
                         '#include "tst_a.moc"\n',
                         'namespace tst_b {\nclass TestB : public QObject {};\n'
                         'TUITIONIX_TEST_GUILESS_MAIN(TestB)\n}\nstruct Ligne {};\n', 'Ligne')

    def test_variables_with_parentheses_and_several_declarators(self):
        self.assertClash('static const QRegularExpression kMotif(QStringLiteral("^a$"));',
                         'static const QRegularExpression kMotif(QStringLiteral("^b$"));', 'kMotif')
        self.assertClash('static int a = 1, compteur = 0;', 'int compteur;', 'compteur')
        self.assertClash('static const struct { int a; } kTable[] = {{1}, {2}};',
                         'static int kTable[3];', 'kTable')
        # Commas inside an initializer declare nothing.
        self.assertNoClash('const auto kA = QMap<int, int>{}, kB = std::pair<int, int>(1, 2);',
                           'const auto kC = QMap<int, int>{};\nint f(int);\nconst QHash<int, int> kD{{1, 2}};')

    def test_one_source_may_overload_its_own_helpers(self):
        self.assertEqual(errors(a_cpp='static int n(int v) { return v; }\nstatic int n(double v) { return 1; }\n'
                                      'struct S {};\nvoid f(S);\nvoid f(S) {}\n'), [])


class UsingDirectives(unittest.TestCase):
    def test_at_file_scope(self):
        found = errors(a_cpp='#include "x.h"\n\nusing namespace screenui;\n\nvoid TA::f() {}\n')
        self.assertEqual(len(found), 1, found)
        self.assertIn('src/demo/a.cpp:3', found[0])
        self.assertIn('using namespace screenui', found[0])
        found = errors(a_cpp='namespace {\nusing namespace std::chrono;\n}\n')
        self.assertEqual(len(found), 1, found)

    def test_inside_a_function_or_the_files_own_namespace(self):
        self.assertEqual(errors(a_cpp='void TA::f()\n{\n    using namespace screenui;\n}\n'
                                      'namespace tst_a {\nusing namespace feesfixture;\n}\n',
                                b_cpp='namespace tst_b {\nnamespace {\nusing namespace feesfixture;\n}\n}\n'), [])

    def test_inside_a_namespace_another_source_opens(self):
        found = errors(a_cpp='namespace screenui {\nusing namespace journalui;\nvoid f() {}\n}\n',
                       b_cpp='namespace screenui {\nvoid g() {}\n}\n')
        self.assertEqual(len(found), 1, found)
        self.assertIn('src/demo/a.cpp:2', found[0])
        self.assertIn('src/demo/b.cpp', found[0])

    def test_no_file_is_let_through(self):
        # The screens that once had a directive at file scope are held to the rule like any other.
        for path in ('src/fees/UnitFrais.cpp', 'src/payments/UnitSelectDate.cpp'):
            folder, name = os.path.split(path)
            self.assertEqual(len(check.check_folder(folder, {name: 'using namespace screenui;\n'})), 1, path)


class Macros(unittest.TestCase):
    def test_a_macro_must_end_with_its_file(self):
        found = errors(a_cpp='#define VERIFIER(x) \\\n    if (!(x)) return\nvoid f() { VERIFIER(true); }\n')
        self.assertEqual(len(found), 1, found)
        self.assertIn('VERIFIER', found[0])
        self.assertIn('src/demo/a.cpp:1', found[0])
        self.assertEqual(errors(a_cpp='#define VERIFIER(x) x\nvoid f() {}\n#undef VERIFIER\n'), [])


class GroupCounts(unittest.TestCase):
    def setUp(self):
        self.root = tempfile.mkdtemp()
        for folder in ('src/a', 'tests/a'):
            os.makedirs(os.path.join(self.root, folder))
        for path in ('src/a/X.cpp', 'src/a/X.h', 'tests/a/tst_x.cpp', 'tests/a/Fixture.cpp'):
            with open(os.path.join(self.root, path), 'w') as fh:
                fh.write('int x;\n')
        os.makedirs(os.path.join(self.root, 'cmake'))

    def tearDown(self):
        shutil.rmtree(self.root)

    def write_counts(self, text):
        with open(os.path.join(self.root, check.COUNTS_FILE), 'w') as fh:
            fh.write(text)

    def test_every_grouped_folder_has_a_count(self):
        folders = check.grouped_folders(self.root)
        self.assertEqual(folders, {'src/a': ['X.cpp'], 'tests/a': ['tst_x.cpp']})
        self.write_counts('# comment\nsrc/a 2\ntests/a 1\n')
        self.assertEqual(check.check_counts(self.root, folders), [])
        self.write_counts('src/a 2\nsrc/gone 3\nsrc/b zero\n')
        found = check.check_counts(self.root, folders)
        self.assertEqual(len(found), 3, found)
        self.assertTrue(any('"tests/a 1"' in e for e in found), found)
        self.assertTrue(any('src/gone' in e for e in found), found)
        self.assertTrue(any(':3:' in e for e in found), found)

    def test_a_new_source_moves_no_other(self):
        names = [f'Unit{i}.cpp' for i in range(40)]
        before = {n: check.group_of(n, 5) for n in names}
        after = {n: check.group_of(n, 5) for n in names + ['UnitNouveau.cpp']}
        self.assertEqual({n: after[n] for n in names}, before)

    @unittest.skipIf(not CMAKE, 'no cmake')
    def test_cmake_places_sources_as_this_check_does(self):
        names = ['UnitA.cpp', 'tst_versement.cpp', 'EleveRules.cpp', 'Z.cpp', 'tst_a.cpp']
        script = os.path.join(self.root, 'groups.cmake')
        with open(script, 'w') as fh:
            fh.write(f'include({ROOT}/cmake/Unity.cmake)\n')
            for n in names:
                fh.write(f'tuitionix_unity_group(g {n} 7)\nmessage(STATUS "{n} ${{g}}")\n')
        out = subprocess.run([CMAKE, '-P', script], capture_output=True, text=True, check=True).stdout
        got = dict(line.split()[1:3] for line in out.splitlines() if line.startswith('-- '))
        self.assertEqual({n: int(g) for n, g in got.items()}, {n: check.group_of(n, 7) for n in names})


if __name__ == '__main__':
    unittest.main()
