#!/usr/bin/env bash
# Loads global.sql and year.sql into two fresh, uniquely named databases of the MariaDB
# server given on the command line, checks tables, stored functions and reference rows,
# then drops both databases. It never falls back to a default server: a socket or a port
# must be given.
#
#   sql/check_schema.sh --socket /path/to/sock [--user root] [--password secret]
#   sql/check_schema.sh --port 3399 [--host 127.0.0.1] [--user root] [--password secret]
set -euo pipefail

here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
socket="" port="" host="127.0.0.1" user="root" password=""

while [ $# -gt 0 ]; do
  case "$1" in
    --socket) socket="$2"; shift 2 ;;
    --port) port="$2"; shift 2 ;;
    --host) host="$2"; shift 2 ;;
    --user) user="$2"; shift 2 ;;
    --password) password="$2"; shift 2 ;;
    *) echo "unknown argument: $1" >&2; exit 2 ;;
  esac
done

if [ -z "$socket" ] && [ -z "$port" ]; then
  echo "usage: $0 --socket PATH | --port PORT [--host HOST] [--user USER] [--password PASSWORD]" >&2
  exit 2
fi

# --no-defaults: no option file may redirect the client to another server.
client=(mariadb --no-defaults --batch --skip-column-names -u "$user")
if [ -n "$socket" ]; then
  client+=(--socket="$socket")
else
  client+=(--protocol=TCP --host="$host" --port="$port")
fi
if [ -n "$password" ]; then
  client+=(--password="$password")
fi

suffix="$$_$(date +%s)"
global_db="schema_check_global_${suffix}"
year_db="schema_check_year_${suffix}"

cleanup() {
  "${client[@]}" -e "DROP DATABASE IF EXISTS \`${global_db}\`; DROP DATABASE IF EXISTS \`${year_db}\`;" || true
}
trap cleanup EXIT

failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

"${client[@]}" -e "CREATE DATABASE \`${global_db}\`; CREATE DATABASE \`${year_db}\`;"
"${client[@]}" "$global_db" < "$here/global.sql"
"${client[@]}" "$year_db" < "$here/year.sql"

q() { "${client[@]}" "$1" -e "$2"; }

expected_global="annee_scolaire logger"
expected_year="absenceelv auth_frais banque catcharge charge classe classe_lecon classe_matiere
compteur_recu config_nb_devoir_seq configuration decision depense departement derogation droits eleve
eleve_examen examens examens_series fees_category fonction frais frais_niveau generation_matricule
grade groupeeleve journal langue lignedepense modifications_notes motif_reduction moyenne_an
moyenne_evaluation moyenne_seq moyenne_trim niveau note notes_sequentielles other_incomes
other_incomes_category parametre_etat parametres parametres_values personne personnel photos
proportion_devoirs recu recu_frais reduction_frais salle sanction section series sms tranche
tranche_eleve utilisateur versement"

check_tables() {
  local db="$1" expected="$2"
  local actual
  actual="$(q "$db" "SELECT table_name FROM information_schema.tables WHERE table_schema = DATABASE() ORDER BY table_name" | tr '\n' ' ')"
  for t in $expected; do
    case " $actual " in
      *" $t "*) ;;
      *) fail "table $t missing in $db" ;;
    esac
  done
  local n_expected n_actual
  n_expected="$(echo $expected | wc -w)"
  n_actual="$(echo $actual | wc -w)"
  [ "$n_expected" = "$n_actual" ] || fail "$db has $n_actual tables, expected $n_expected"
  local bad
  bad="$(q "$db" "SELECT table_name FROM information_schema.tables WHERE table_schema = DATABASE() AND (engine <> 'InnoDB' OR table_collation <> 'utf8mb4_unicode_ci')")"
  [ -z "$bad" ] || fail "tables not InnoDB/utf8mb4_unicode_ci in $db: $bad"
}

check_tables "$global_db" "$expected_global"
check_tables "$year_db" "$expected_year"

expect() {
  local what="$1" got="$2" want="$3"
  [ "$got" = "$want" ] || fail "$what: got '$got', expected '$want'"
}

expect "a_payer on empty tables" "$(q "$year_db" "SELECT a_payer(1, 'X')")" "0"
expect "deja_payer on empty tables" "$(q "$year_db" "SELECT deja_payer(1, 'X')")" "0"
expect "GET_DEPENSE_CATEGORIE on empty tables" "$(q "$year_db" "SELECT COALESCE(GET_DEPENSE_CATEGORIE(1), 'NULL')")" "NULL"
expect "parameter rows" "$(q "$year_db" "SELECT COUNT(*) FROM parametres")" "36"
expect "parameter rows without LOV values" "$(q "$year_db" "SELECT COUNT(*) FROM parametres P WHERE P.type_param = 'LOV' AND NOT EXISTS (SELECT 1 FROM parametres_values V WHERE V.nom_parametre = P.nom)")" "0"
expect "local cash desk" "$(q "$year_db" "SELECT CONCAT(id, ':', nom, ':', etat) FROM banque")" "1:CAISSE LOCALE:V"

# Functions on a small payment: 50 000 owed on fee 1, 45 000 paid, 5 000 on a cancelled receipt.
q "$year_db" "
INSERT INTO frais (libelle, montant, priorite) VALUES ('F1', 50000, 1);
INSERT INTO tranche (id_frais, ordre, montant, date_limite_payement) VALUES (1, 1, 30000, '2024/10/01'), (1, 2, 20000, '2025/01/10');
INSERT INTO tranche_eleve (id_tranche, mat_eleve, montant, etat) VALUES (1, 'S1', 30000, 'V'), (2, 'S1', 20000, 'V');
INSERT INTO recu (numero, net_a_payer, montant_du_versement, montant_deja_verse, solde, mat_eleve, date, heure, login_utilisateur, reduction) VALUES ('00001/24', 50000, 45000, 0, 5000, 'S1', '2024/03/03', '08:15', 'u', 0);
INSERT INTO recu (numero, net_a_payer, montant_du_versement, montant_deja_verse, solde, mat_eleve, date, heure, login_utilisateur, reduction) VALUES ('00002/24', 50000, 5000, 45000, 0, 'S1', '2024/03/04', '08:15', 'u', 0);
UPDATE recu SET etat = 'A' WHERE numero = '00002/24';
INSERT INTO versement (numero_recu, montant, id_tranche_eleve) VALUES ('00001/24', 30000, 1), ('00001/24', 15000, 2), ('00002/24', 5000, 2);
INSERT INTO catcharge (lib) VALUES ('C1');
INSERT INTO charge (lib, id_categorie, reguliere) VALUES ('CH1', 1, 'O');
INSERT INTO depense (numero_depense, date_depense, login_utilisateur) VALUES ('2024.3.1', '2024/03/03', 'u');
INSERT INTO lignedepense (id_charge, id_depense, mtant) VALUES (1, 1, 1234.5), (1, 1, 100);
"
expect "a_payer" "$(q "$year_db" "SELECT a_payer(1, 'S1')")" "50000"
expect "deja_payer" "$(q "$year_db" "SELECT deja_payer(1, 'S1')")" "45000"
expect "GET_DEPENSE_CATEGORIE" "$(q "$year_db" "SELECT GET_DEPENSE_CATEGORIE(1)")" "1334.5"
expect "receipt default state" "$(q "$year_db" "SELECT etat FROM recu WHERE numero = '00001/24'")" "V"

if [ "$failures" -gt 0 ]; then
  echo "schema check: $failures failure(s)"
  exit 1
fi
echo "schema check: OK"
