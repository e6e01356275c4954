-- Year database: everything one school year holds (bd_ + year code with / replaced by _).
-- Load into an empty database. Tables shared with the companion applications (grades,
-- discipline, timetables, text messages) are created too, with the columns this
-- application reads, clears or fills.
-- References between tables are plain indexed columns, not FOREIGN KEY constraints:
-- the application runs its own cascades and deletes in its own order.

-- Settings: typed parameters, their allowed values, the school's identity and report settings.
CREATE TABLE parametres (
  nom VARCHAR(100) NOT NULL,
  valeur_text TEXT NULL,
  valeur_blob MEDIUMBLOB NULL,
  description VARCHAR(255) NULL,
  type_param VARCHAR(5) NOT NULL DEFAULT 'CH',
  display CHAR(1) NOT NULL DEFAULT '1',
  PRIMARY KEY (nom)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;

CREATE TABLE parametres_values (
  id INT NOT NULL AUTO_INCREMENT,
  nom_parametre VARCHAR(100) NOT NULL,
  valeur VARCHAR(255) NOT NULL,
  PRIMARY KEY (id),
  UNIQUE KEY uk_parametres_values (nom_parametre, valeur)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;

-- One row, written by the first-run wizard with only a few columns: the others need defaults.
-- Ages 8 and 30 are what the settings screen proposes when none is stored; without them
-- every birth date would fail the age check until the school edits its settings.
CREATE TABLE configuration (
  id INT NOT NULL AUTO_INCREMENT,
  nom_fr VARCHAR(200) NULL,
  nom_en VARCHAR(200) NULL,
  devise_fr VARCHAR(200) NULL,
  devise_en VARCHAR(200) NULL,
  civilite_responsable VARCHAR(20) NULL DEFAULT 'Mr.',
  nom_responsable VARCHAR(100) NULL,
  prefixe_qualite_responsable VARCHAR(20) NULL DEFAULT 'Le',
  qualite_responsable VARCHAR(50) NULL DEFAULT 'Proviseur',
  signature_responsable MEDIUMBLOB NULL,
  boite_postale VARCHAR(50) NULL,
  telephone VARCHAR(50) NULL,
  fax VARCHAR(50) NULL,
  adresse VARCHAR(200) NULL,
  localisation VARCHAR(200) NULL,
  ville VARCHAR(100) NULL,
  prefixe_region VARCHAR(10) NULL,
  region VARCHAR(100) NULL,
  region_en VARCHAR(100) NULL,
  prefixe_departement VARCHAR(10) NULL,
  departement VARCHAR(100) NULL,
  departement_en VARCHAR(100) NULL,
  prefixe_arrondissement VARCHAR(10) NULL,
  arrondissement VARCHAR(100) NULL,
  code_etablissement VARCHAR(30) NULL,
  code_centre VARCHAR(30) NULL,
  logo MEDIUMBLOB NULL,
  age_min INT NULL DEFAULT 8,
  age_max INT NULL DEFAULT 30,
  PRIMARY KEY (id)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;

CREATE TABLE parametre_etat (
  id INT NOT NULL AUTO_INCREMENT,
  titre_recu VARCHAR(200) NOT NULL,
  format_bulletin VARCHAR(50) NULL,
  PRIMARY KEY (id)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;

-- Audit journal: one line per significant operation, browsed by date and time.
CREATE TABLE journal (
  numero INT NOT NULL AUTO_INCREMENT,
  utilisateur VARCHAR(50) NULL,
  libelle TEXT NULL,
  poste VARCHAR(150) NULL,
  operation VARCHAR(50) NULL,
  domaine VARCHAR(100) NULL,
  date DATE NULL,
  heure TIME NULL,
  PRIMARY KEY (numero),
  KEY idx_journal_date_heure (date, heure),
  KEY idx_journal_utilisateur (utilisateur)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;

-- Users and rights: accounts of the year, granted right codes, fees each user may collect.
-- Teacher accounts are created by the companion applications; accounts made here default to '0'.
CREATE TABLE utilisateur (
  login VARCHAR(50) NOT NULL,
  pass VARCHAR(64) NOT NULL,
  etat CHAR(1) NOT NULL DEFAULT '1',
  nom VARCHAR(100) NULL,
  is_enseignant CHAR(1) NOT NULL DEFAULT '0',
  PRIMARY KEY (login),
  KEY idx_utilisateur_nom (nom)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;

CREATE TABLE droits (
  id INT NOT NULL AUTO_INCREMENT,
  utilisateur VARCHAR(50) NOT NULL,
  droit VARCHAR(100) NOT NULL,
  PRIMARY KEY (id),
  UNIQUE KEY uk_droits_utilisateur_droit (utilisateur, droit)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;

CREATE TABLE auth_frais (
  id INT NOT NULL AUTO_INCREMENT,
  id_frais INT NOT NULL,
  login_utilisateur VARCHAR(50) NOT NULL,
  PRIMARY KEY (id),
  UNIQUE KEY uk_auth_frais_login_frais (login_utilisateur, id_frais),
  KEY idx_auth_frais_frais (id_frais)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;

-- School structure: languages, sections, ranked levels and classes.
CREATE TABLE langue (
  id INT NOT NULL AUTO_INCREMENT,
  code VARCHAR(10) NOT NULL,
  libelle VARCHAR(60) NOT NULL,
  PRIMARY KEY (id),
  UNIQUE KEY uk_langue_code (code),
  UNIQUE KEY uk_langue_libelle (libelle)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;

CREATE TABLE section (
  id INT NOT NULL AUTO_INCREMENT,
  code VARCHAR(10) NOT NULL,
  libelle VARCHAR(100) NOT NULL,
  id_langue INT NOT NULL,
  PRIMARY KEY (id),
  UNIQUE KEY uk_section_code (code),
  UNIQUE KEY uk_section_libelle (libelle),
  KEY idx_section_langue (id_langue)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;

-- The rank is unique per section only by the screens' rules: a level moved to another
-- section keeps its rank, so (id_section, ordre) is indexed but not unique.
-- ex_req_pro '0' (no exam needed for promotion) for levels created here, which set no exam.
CREATE TABLE niveau (
  code VARCHAR(20) NOT NULL,
  nom VARCHAR(60) NOT NULL,
  ordre INT NOT NULL DEFAULT 1,
  id_section INT NOT NULL,
  examen INT NULL,
  ex_req_pro CHAR(1) NOT NULL DEFAULT '0',
  PRIMARY KEY (code),
  UNIQUE KEY uk_niveau_nom (nom),
  -- Ranks run 1..n within a section; the next-level lookup needs them unique.
  UNIQUE KEY uk_niveau_section_ordre (id_section, ordre),
  KEY idx_niveau_ordre (ordre),
  KEY idx_niveau_examen (examen)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;

-- id_langue stays nullable: classes without a language exist and are simply left out of lists.
CREATE TABLE classe (
  code VARCHAR(20) NOT NULL,
  lib VARCHAR(60) NOT NULL,
  niv VARCHAR(20) NOT NULL,
  id_langue INT NULL,
  serie INT NULL,
  effectif INT NOT NULL DEFAULT 0,
  min_coefficient DOUBLE NOT NULL DEFAULT 0,
  prof_titulaire VARCHAR(40) NULL,
  id_salle INT NULL,
  PRIMARY KEY (code),
  UNIQUE KEY uk_classe_lib (lib),
  KEY idx_classe_niv (niv),
  KEY idx_classe_langue (id_langue),
  KEY idx_classe_serie (serie),
  KEY idx_classe_salle (id_salle),
  KEY idx_classe_prof_titulaire (prof_titulaire)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;

-- Rooms, exam series, exams and the series of each exam.
CREATE TABLE salle (
  id INT NOT NULL AUTO_INCREMENT,
  nom VARCHAR(60) NOT NULL,
  capacite INT NOT NULL DEFAULT 0,
  description VARCHAR(255) NULL,
  PRIMARY KEY (id),
  UNIQUE KEY uk_salle_nom (nom)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;

-- Names are unique: new series and exams are found again by name right after insertion.
CREATE TABLE series (
  num INT NOT NULL AUTO_INCREMENT,
  nom VARCHAR(60) NOT NULL,
  PRIMARY KEY (num),
  UNIQUE KEY uk_series_nom (nom)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;

CREATE TABLE examens (
  num INT NOT NULL AUTO_INCREMENT,
  nom VARCHAR(60) NOT NULL,
  PRIMARY KEY (num),
  UNIQUE KEY uk_examens_nom (nom)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;

CREATE TABLE examens_series (
  id INT NOT NULL AUTO_INCREMENT,
  num_examen INT NOT NULL,
  num_serie INT NOT NULL,
  PRIMARY KEY (id),
  UNIQUE KEY uk_examens_series (num_examen, num_serie),
  KEY idx_examens_series_serie (num_serie)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;

-- Staff references: departments, functions, grades and staff members (persons).
CREATE TABLE departement (
  num INT NOT NULL AUTO_INCREMENT,
  nom VARCHAR(100) NOT NULL,
  PRIMARY KEY (num),
  KEY idx_departement_nom (nom)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;

CREATE TABLE fonction (
  id INT NOT NULL AUTO_INCREMENT,
  code VARCHAR(20) NULL,
  nom VARCHAR(100) NULL,
  description VARCHAR(255) NULL,
  PRIMARY KEY (id),
  KEY idx_fonction_code (code),
  KEY idx_fonction_nom (nom)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;

CREATE TABLE grade (
  id INT NOT NULL AUTO_INCREMENT,
  code VARCHAR(20) NULL,
  intitule VARCHAR(100) NULL,
  volume_horaire_hebdomadaire INT NULL,
  PRIMARY KEY (id)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;

CREATE TABLE personnel (
  mat VARCHAR(40) NOT NULL,
  stat VARCHAR(50) NULL,
  niv VARCHAR(50) NULL,
  spec VARCHAR(100) NULL,
  cni VARCHAR(50) NULL,
  civilite VARCHAR(20) NULL,
  id_grade INT NULL,
  id_fonction INT NULL,
  dept INT NULL,
  PRIMARY KEY (mat),
  KEY idx_personnel_grade (id_grade),
  KEY idx_personnel_fonction (id_fonction),
  KEY idx_personnel_dept (dept)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;

-- Banks and cash desks (id 1 is the school's own till), reduction reasons.
-- numero_compte stays NULL for the till; unique when given (NULLs do not collide).
CREATE TABLE banque (
  id INT NOT NULL AUTO_INCREMENT,
  nom VARCHAR(60) NOT NULL,
  numero_compte VARCHAR(40) NULL,
  etat CHAR(1) NOT NULL DEFAULT 'V',
  PRIMARY KEY (id),
  UNIQUE KEY uk_banque_nom (nom),
  UNIQUE KEY uk_banque_numero_compte (numero_compte)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;

CREATE TABLE motif_reduction (
  id INT NOT NULL AUTO_INCREMENT,
  motif VARCHAR(100) NOT NULL,
  typeReduction VARCHAR(30) NOT NULL DEFAULT 'Montant variable',
  valeurReduction DOUBLE NOT NULL DEFAULT 0,
  date_limite DATE NULL,
  PRIMARY KEY (id),
  UNIQUE KEY uk_motif_reduction_motif (motif)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;

-- Students: persons (students and staff), student rows of the year, photos, groups,
-- matricule rules and exam candidacies.
CREATE TABLE personne (
  mat VARCHAR(40) NOT NULL,
  nom VARCHAR(100) NOT NULL,
  pnom VARCHAR(100) NULL,
  nat VARCHAR(50) NULL,
  tel VARCHAR(50) NULL,
  adr TEXT NULL,
  typ VARCHAR(20) NULL,
  PRIMARY KEY (mat),
  KEY idx_personne_nom_pnom (nom, pnom)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;

-- A new student is active ('0'), not yet in good standing ('0') and has paid nothing.
-- The national matricule is unique only when not empty: the unique key is on its
-- trimmed value with the empty text made NULL.
CREATE TABLE eleve (
  mat VARCHAR(40) NOT NULL,
  sexe CHAR(1) NULL,
  pere VARCHAR(150) NULL,
  mere VARCHAR(150) NULL,
  tuteur VARCHAR(150) NULL,
  dnais DATE NULL,
  lnais VARCHAR(100) NULL,
  idclasse VARCHAR(20) NULL,
  enregistre_par VARCHAR(50) NULL,
  redoublant CHAR(1) NOT NULL DEFAULT '0',
  en_regle CHAR(1) NOT NULL DEFAULT '0',
  montant_verse DOUBLE NOT NULL DEFAULT 0,
  mat_nationnal VARCHAR(50) NULL,
  exclu CHAR(1) NOT NULL DEFAULT '0',
  id_groupeeleve INT NULL,
  mat_nationnal_unique VARCHAR(50) AS (NULLIF(TRIM(mat_nationnal), '')) PERSISTENT,
  PRIMARY KEY (mat),
  UNIQUE KEY uk_eleve_mat_nationnal (mat_nationnal_unique),
  KEY idx_eleve_classe_exclu (idclasse, exclu),
  KEY idx_eleve_groupe (id_groupeeleve),
  KEY idx_eleve_mat_nationnal (mat_nationnal),
  KEY idx_eleve_en_regle (en_regle)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;

CREATE TABLE photos (
  matricule VARCHAR(40) NOT NULL,
  photo MEDIUMBLOB NULL,
  PRIMARY KEY (matricule)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;

CREATE TABLE groupeeleve (
  id_groupeeleve INT NOT NULL AUTO_INCREMENT,
  nom_groupeeleve VARCHAR(100) NOT NULL,
  PRIMARY KEY (id_groupeeleve),
  UNIQUE KEY uk_groupeeleve_nom (nom_groupeeleve)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;

-- suffixe_serie is not written by the rule screen: '0' makes a generated numeric suffix a counter.
-- Several rules per scope may exist (the first one read wins), so the scope is indexed, not unique.
CREATE TABLE generation_matricule (
  id INT NOT NULL AUTO_INCREMENT,
  prefixe VARCHAR(50) NOT NULL DEFAULT '#',
  prefixe_min INT NOT NULL DEFAULT 0,
  prefixe_max INT NOT NULL DEFAULT 0,
  prefixe_char CHAR(1) NOT NULL DEFAULT '0',
  infixe VARCHAR(50) NOT NULL DEFAULT '#',
  infixe_min INT NOT NULL DEFAULT 0,
  infixe_max INT NOT NULL DEFAULT 0,
  infixe_char CHAR(1) NOT NULL DEFAULT '0',
  suffixe VARCHAR(50) NOT NULL DEFAULT '#',
  suffixe_min INT NOT NULL DEFAULT 0,
  suffixe_max INT NOT NULL DEFAULT 0,
  suffixe_char CHAR(1) NOT NULL DEFAULT '0',
  suffixe_serie CHAR(1) NOT NULL DEFAULT '0',
  level CHAR(1) NOT NULL DEFAULT '0',
  code_entite VARCHAR(20) NOT NULL DEFAULT '####',
  PRIMARY KEY (id),
  KEY idx_generation_matricule_scope (level, code_entite)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;

-- A student holds at most one candidacy.
CREATE TABLE eleve_examen (
  id INT NOT NULL AUTO_INCREMENT,
  mat_eleve VARCHAR(40) NOT NULL,
  num_examen INT NOT NULL,
  num_serie INT NOT NULL,
  eps CHAR(1) NOT NULL DEFAULT 'A',
  epreuve_facultative1 VARCHAR(5) NOT NULL DEFAULT '',
  epreuve_facultative2 VARCHAR(5) NOT NULL DEFAULT '',
  PRIMARY KEY (id),
  UNIQUE KEY uk_eleve_examen_eleve (mat_eleve),
  KEY idx_eleve_examen_examen_serie (num_examen, num_serie)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;

-- Fees: fees and their instalments, attachment to levels, categories,
-- each student's own instalment rows and his reductions.
CREATE TABLE fees_category (
  id INT NOT NULL AUTO_INCREMENT,
  label VARCHAR(100) NOT NULL,
  PRIMARY KEY (id),
  UNIQUE KEY uk_fees_category_label (label)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;

CREATE TABLE frais (
  id INT NOT NULL AUTO_INCREMENT,
  libelle VARCHAR(100) NOT NULL,
  montant DOUBLE NOT NULL DEFAULT 0,
  priorite INT NOT NULL DEFAULT 0,
  category_id INT NULL,
  PRIMARY KEY (id),
  UNIQUE KEY uk_frais_libelle (libelle),
  KEY idx_frais_priorite_libelle (priorite, libelle),
  KEY idx_frais_category (category_id)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;

CREATE TABLE tranche (
  id INT NOT NULL AUTO_INCREMENT,
  id_frais INT NOT NULL,
  ordre INT NOT NULL,
  montant DOUBLE NOT NULL DEFAULT 0,
  date_limite_payement DATE NULL,
  PRIMARY KEY (id),
  UNIQUE KEY uk_tranche_frais_ordre (id_frais, ordre)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;

-- One attachment per fee and level; removing it softly sets etat 'A' and re-attaching reuses the row.
CREATE TABLE frais_niveau (
  id INT NOT NULL AUTO_INCREMENT,
  id_frais INT NOT NULL,
  code_niveau VARCHAR(20) NOT NULL,
  optionnel CHAR(1) NOT NULL DEFAULT '0',
  etat CHAR(1) NOT NULL DEFAULT 'V',
  PRIMARY KEY (id),
  UNIQUE KEY uk_frais_niveau_niveau_frais (code_niveau, id_frais),
  KEY idx_frais_niveau_frais (id_frais)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;

-- Not unique per (student, instalment): a fee given again to a student may add new
-- active rows beside his old inactive ('A') ones.
CREATE TABLE tranche_eleve (
  id INT NOT NULL AUTO_INCREMENT,
  id_tranche INT NOT NULL,
  mat_eleve VARCHAR(40) NOT NULL,
  montant DOUBLE NOT NULL DEFAULT 0,
  etat CHAR(1) NOT NULL DEFAULT 'V',
  PRIMARY KEY (id),
  KEY idx_tranche_eleve_eleve_etat (mat_eleve, etat),
  -- The student in second place keeps a lookup by instalment and student a
  -- point lookup whichever of the two keys the optimizer picks.
  KEY idx_tranche_eleve_tranche (id_tranche, mat_eleve, etat)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;

CREATE TABLE reduction_frais (
  id INT NOT NULL AUTO_INCREMENT,
  id_frais INT NOT NULL,
  mat_eleve VARCHAR(40) NOT NULL,
  montant DOUBLE NOT NULL DEFAULT 0,
  motif VARCHAR(100) NULL,
  id_motif INT NULL,
  PRIMARY KEY (id),
  UNIQUE KEY uk_reduction_frais_eleve_frais (mat_eleve, id_frais),
  KEY idx_reduction_frais_frais (id_frais),
  KEY idx_reduction_frais_motif (id_motif)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;

-- Payments: receipts (valid 'V' or cancelled 'A'), one line per fee and one per instalment reached.
-- The receipt number is the key; two workstations computing the same number make the second insert fail.
-- Bank fields stay empty when no bank of id 1 exists.
CREATE TABLE recu (
  numero VARCHAR(20) NOT NULL,
  net_a_payer DOUBLE NOT NULL DEFAULT 0,
  montant_du_versement DOUBLE NOT NULL DEFAULT 0,
  montant_deja_verse DOUBLE NOT NULL DEFAULT 0,
  reduction DOUBLE NOT NULL DEFAULT 0,
  solde DOUBLE NOT NULL DEFAULT 0,
  mat_eleve VARCHAR(40) NOT NULL,
  date DATE NULL,
  heure TIME NULL,
  -- The moment of the payment to the second (heure keeps hh:mm for the companion
  -- applications); the double-submission guard reads it. NULL on older receipts.
  horodatage DATETIME NULL,
  login_utilisateur VARCHAR(50) NULL,
  etat CHAR(1) NOT NULL DEFAULT 'V',
  numero_quitancier VARCHAR(50) NULL,
  id_banque INT NULL,
  -- Numeric part of the number, so the next number is one index lookup
  -- instead of a scan of every receipt under lock.
  compteur BIGINT UNSIGNED AS (IF(numero REGEXP '^[0-9]{1,18}(/|$)', CAST(SUBSTRING_INDEX(numero, '/', 1) AS UNSIGNED), 0)) PERSISTENT,
  PRIMARY KEY (numero),
  KEY idx_recu_compteur (compteur),
  KEY idx_recu_eleve_etat (mat_eleve, etat),
  KEY idx_recu_etat_date (etat, date),
  KEY idx_recu_date_heure (date, heure),
  -- A cashier's receipts by date; the double-submission guard reads his latest
  -- one (by date, time, moment, number) from it without a sort.
  KEY idx_recu_login_date (login_utilisateur, date, heure, horodatage, numero),
  KEY idx_recu_banque_etat (id_banque, etat),
  KEY idx_recu_quitancier (numero_quitancier)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;

-- The highest receipt counter ever issued this year (one row, id 1). Receipts
-- can be deleted with their student; their numbers are never issued again.
CREATE TABLE compteur_recu (
  id TINYINT NOT NULL,
  dernier BIGINT UNSIGNED NOT NULL DEFAULT 0,
  PRIMARY KEY (id),
  CONSTRAINT ck_compteur_recu_une_ligne CHECK (id = 1)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;
INSERT INTO compteur_recu (id, dernier) VALUES (1, 0);

CREATE TABLE recu_frais (
  id INT NOT NULL AUTO_INCREMENT,
  numero_recu VARCHAR(20) NOT NULL,
  id_frais_niveau INT NOT NULL,
  reduction DOUBLE NOT NULL DEFAULT 0,
  montant_deja_verse DOUBLE NOT NULL DEFAULT 0,
  montant_du_versement DOUBLE NOT NULL DEFAULT 0,
  solde DOUBLE NOT NULL DEFAULT 0,
  PRIMARY KEY (id),
  KEY idx_recu_frais_recu (numero_recu),
  KEY idx_recu_frais_frais_niveau (id_frais_niveau)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;

CREATE TABLE versement (
  id INT NOT NULL AUTO_INCREMENT,
  numero_recu VARCHAR(20) NOT NULL,
  montant DOUBLE NOT NULL DEFAULT 0,
  id_tranche_eleve INT NOT NULL,
  PRIMARY KEY (id),
  -- Covers the sums over a receipt's lines (consultation total, fee filters).
  KEY idx_versement_recu (numero_recu, id_tranche_eleve, montant),
  KEY idx_versement_tranche_eleve (id_tranche_eleve)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;

-- Expenses: categories with a spending ceiling (0 = none), charges, numbered expenses and their lines.
-- The quick category dialog inserts the label alone, so the ceiling defaults to 0.
CREATE TABLE catcharge (
  id INT NOT NULL AUTO_INCREMENT,
  lib VARCHAR(100) NOT NULL,
  plafond_depense DOUBLE NOT NULL DEFAULT 0,
  PRIMARY KEY (id),
  UNIQUE KEY uk_catcharge_lib (lib)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;

CREATE TABLE charge (
  id INT NOT NULL AUTO_INCREMENT,
  lib VARCHAR(100) NOT NULL,
  id_categorie INT NOT NULL,
  reguliere CHAR(1) NOT NULL DEFAULT 'O',
  PRIMARY KEY (id),
  UNIQUE KEY uk_charge_lib (lib),
  KEY idx_charge_categorie (id_categorie)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;

CREATE TABLE depense (
  id INT NOT NULL AUTO_INCREMENT,
  numero_depense VARCHAR(30) NOT NULL,
  date_depense DATE NULL,
  login_utilisateur VARCHAR(50) NULL,
  PRIMARY KEY (id),
  UNIQUE KEY uk_depense_numero (numero_depense),
  KEY idx_depense_date (date_depense),
  KEY idx_depense_login (login_utilisateur)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;

CREATE TABLE lignedepense (
  id INT NOT NULL AUTO_INCREMENT,
  id_charge INT NOT NULL,
  id_depense INT NOT NULL,
  mtant DOUBLE NOT NULL DEFAULT 0,
  PRIMARY KEY (id),
  KEY idx_lignedepense_depense (id_depense),
  KEY idx_lignedepense_charge (id_charge)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;

-- Other incomes: categories and incomes received outside students' payments.
CREATE TABLE other_incomes_category (
  id INT NOT NULL AUTO_INCREMENT,
  label VARCHAR(100) NOT NULL,
  description VARCHAR(255) NULL,
  PRIMARY KEY (id),
  UNIQUE KEY uk_other_incomes_category_label (label)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;

CREATE TABLE other_incomes (
  id INT NOT NULL AUTO_INCREMENT,
  category_id INT NOT NULL,
  income_date DATE NOT NULL,
  amount DOUBLE NOT NULL DEFAULT 0,
  comment VARCHAR(500) NULL,
  PRIMARY KEY (id),
  KEY idx_other_incomes_category (category_id),
  KEY idx_other_incomes_date (income_date)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;

-- Timetables (companion application): subjects and lessons of each class.
-- enseignant holds the teacher's identifier as the timetable application writes it.
CREATE TABLE classe_matiere (
  id INT NOT NULL AUTO_INCREMENT,
  classe VARCHAR(20) NULL,
  matiere VARCHAR(50) NULL,
  enseignant VARCHAR(50) NULL,
  PRIMARY KEY (id),
  KEY idx_classe_matiere_classe (classe, matiere),
  KEY idx_classe_matiere_enseignant (enseignant)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;

CREATE TABLE classe_lecon (
  id INT NOT NULL AUTO_INCREMENT,
  code_classe VARCHAR(20) NULL,
  id_salle INT NULL,
  PRIMARY KEY (id),
  KEY idx_classe_lecon_classe (code_classe),
  KEY idx_classe_lecon_salle (id_salle)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;

-- Grades (companion application): homework configuration, marks, averages, decisions.
-- This application deletes a student's rows, moves marks on class transfers and
-- gives new students placeholder rows.
CREATE TABLE config_nb_devoir_seq (
  id INT NOT NULL AUTO_INCREMENT,
  classe VARCHAR(20) NULL,
  matiere VARCHAR(50) NULL,
  sequence INT NULL,
  PRIMARY KEY (id),
  KEY idx_config_nb_devoir_seq_classe (classe, matiere, sequence)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;

CREATE TABLE proportion_devoirs (
  id INT NOT NULL AUTO_INCREMENT,
  idconfig INT NULL,
  intitule VARCHAR(100) NULL,
  PRIMARY KEY (id),
  KEY idx_proportion_devoirs_config (idconfig)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;

CREATE TABLE note (
  id INT NOT NULL AUTO_INCREMENT,
  eleve VARCHAR(40) NULL,
  note DOUBLE NULL,
  id_proportion INT NULL,
  proportion DOUBLE NULL,
  PRIMARY KEY (id),
  KEY idx_note_eleve (eleve),
  KEY idx_note_proportion (id_proportion)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;

CREATE TABLE modifications_notes (
  id INT NOT NULL AUTO_INCREMENT,
  id_note INT NULL,
  PRIMARY KEY (id),
  KEY idx_modifications_notes_note (id_note)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;

CREATE TABLE notes_sequentielles (
  id INT NOT NULL AUTO_INCREMENT,
  matiere VARCHAR(50) NULL,
  eleve VARCHAR(40) NULL,
  sequence INT NULL,
  note DOUBLE NULL,
  dispense CHAR(1) NULL,
  valide CHAR(1) NULL,
  PRIMARY KEY (id),
  KEY idx_notes_sequentielles_eleve (eleve),
  KEY idx_notes_sequentielles_matiere (matiere, sequence)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;

CREATE TABLE moyenne_seq (
  id INT NOT NULL AUTO_INCREMENT,
  eleve VARCHAR(40) NULL,
  moyenne DOUBLE NULL,
  classe VARCHAR(20) NULL,
  sequence INT NULL,
  PRIMARY KEY (id),
  KEY idx_moyenne_seq_eleve (eleve)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;

CREATE TABLE moyenne_trim (
  id INT NOT NULL AUTO_INCREMENT,
  eleve VARCHAR(40) NULL,
  moyenne DOUBLE NULL,
  classe VARCHAR(20) NULL,
  trimestre INT NULL,
  PRIMARY KEY (id),
  KEY idx_moyenne_trim_eleve (eleve)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;

CREATE TABLE moyenne_an (
  id INT NOT NULL AUTO_INCREMENT,
  eleve VARCHAR(40) NULL,
  moyenne DOUBLE NULL,
  classe VARCHAR(20) NULL,
  PRIMARY KEY (id),
  KEY idx_moyenne_an_eleve (eleve)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;

CREATE TABLE moyenne_evaluation (
  id INT NOT NULL AUTO_INCREMENT,
  matricule_eleve VARCHAR(40) NULL,
  PRIMARY KEY (id),
  KEY idx_moyenne_evaluation_eleve (matricule_eleve)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;

CREATE TABLE decision (
  id INT NOT NULL AUTO_INCREMENT,
  mat VARCHAR(40) NULL,
  moyenne DOUBLE NULL,
  decision VARCHAR(100) NULL,
  PRIMARY KEY (id),
  KEY idx_decision_mat (mat)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;

CREATE TABLE derogation (
  id INT NOT NULL AUTO_INCREMENT,
  eleve VARCHAR(40) NULL,
  PRIMARY KEY (id),
  KEY idx_derogation_eleve (eleve)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;

-- Discipline (companion application): sanctions and absences of students.
CREATE TABLE sanction (
  id INT NOT NULL AUTO_INCREMENT,
  eleve VARCHAR(40) NULL,
  PRIMARY KEY (id),
  KEY idx_sanction_eleve (eleve)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;

CREATE TABLE absenceelv (
  id INT NOT NULL AUTO_INCREMENT,
  eleve VARCHAR(40) NULL,
  PRIMARY KEY (id),
  KEY idx_absenceelv_eleve (eleve)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;

-- Text messages (companion application): messages sent about a student.
CREATE TABLE sms (
  id INT NOT NULL AUTO_INCREMENT,
  mat_eleve VARCHAR(40) NULL,
  PRIMARY KEY (id),
  KEY idx_sms_eleve (mat_eleve)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;

-- Payments: what a student has to pay on a fee (his active instalment rows) and what he
-- has paid on those rows through valid receipts; both give 0 rather than NULL.
DELIMITER $$
CREATE FUNCTION a_payer(p_id_frais INT, p_mat_eleve VARCHAR(40) CHARACTER SET utf8mb4 COLLATE utf8mb4_unicode_ci)
RETURNS DOUBLE
NOT DETERMINISTIC
READS SQL DATA
RETURN (SELECT COALESCE(SUM(TE.montant), 0) FROM tranche_eleve TE INNER JOIN tranche T ON T.id = TE.id_tranche WHERE TE.mat_eleve = p_mat_eleve AND TE.etat = 'V' AND T.id_frais = p_id_frais)$$
CREATE FUNCTION deja_payer(p_id_frais INT, p_mat_eleve VARCHAR(40) CHARACTER SET utf8mb4 COLLATE utf8mb4_unicode_ci)
RETURNS DOUBLE
NOT DETERMINISTIC
READS SQL DATA
RETURN (SELECT COALESCE(SUM(V.montant), 0) FROM versement V INNER JOIN recu R ON R.numero = V.numero_recu AND R.etat = 'V' INNER JOIN tranche_eleve TE ON TE.id = V.id_tranche_eleve AND TE.mat_eleve = R.mat_eleve AND TE.etat = 'V' INNER JOIN tranche T ON T.id = TE.id_tranche WHERE R.mat_eleve = p_mat_eleve AND T.id_frais = p_id_frais)$$
DELIMITER ;

-- Expenses: total spent on a category of charges; NULL when it has no expense line
-- (callers wrap it in COALESCE).
DELIMITER $$
CREATE FUNCTION GET_DEPENSE_CATEGORIE(p_id_categorie INT)
RETURNS DOUBLE
NOT DETERMINISTIC
READS SQL DATA
RETURN (SELECT SUM(LD.mtant) FROM lignedepense LD INNER JOIN charge C ON C.id = LD.id_charge WHERE C.id_categorie = p_id_categorie)$$
DELIMITER ;

-- Settings: the parameters a new year starts with, at their default values.
-- Rows carry the default text, since a stored empty text overrides the application's default.
INSERT INTO parametres (nom, valeur_text, valeur_blob, description, type_param, display) VALUES
('VELTOR_HEADER_TILTE_1_FR', 'REPUBLIQUE DU CAMEROUN', NULL, 'Première ligne d''en-tête des documents (français)', 'CH', '1'),
('VELTOR_HEADER_TILTE_2_FR', 'Paix-Travail-Patrie', NULL, 'Deuxième ligne d''en-tête des documents (français)', 'CH', '1'),
('VELTOR_HEADER_TILTE_3_FR', 'MINISTERE DES ENSEIGNEMENTS SECONDAIRES', NULL, 'Troisième ligne d''en-tête des documents (français)', 'CH', '1'),
('VELTOR_HEADER_TILTE_1_EN', 'REPUBLIC OF CAMEROON', NULL, 'Première ligne d''en-tête des documents (anglais)', 'CH', '1'),
('VELTOR_HEADER_TILTE_2_EN', 'Peace-Work-Fatherland', NULL, 'Deuxième ligne d''en-tête des documents (anglais)', 'CH', '1'),
('VELTOR_HEADER_TILTE_3_EN', 'MINISTRY OF SECONDARY EDUCATION', NULL, 'Troisième ligne d''en-tête des documents (anglais)', 'CH', '1'),
('VELTOR_SCHOOL_NAME_EN', '', NULL, 'Nom de l''établissement en anglais', 'CH', '1'),
('VELTOR_SCHOOL_DEVISE_FR', '', NULL, 'Devise de l''établissement en français', 'CH', '1'),
('VELTOR_SCHOOL_DEVISE_EN', '', NULL, 'Devise de l''établissement en anglais', 'CH', '1'),
('VELTOR_SCHOOL_POBOX', '', NULL, 'Boîte postale de l''établissement', 'CH', '1'),
('VELTOR_SCHOOL_PHONE_NUMBER', '', NULL, 'Numéro de téléphone de l''établissement', 'CH', '1'),
('VELTOR_SCHOOL_CITY', '', NULL, 'Ville de l''établissement', 'CH', '1'),
('VELTOR_SCHOOL_LOCATION', '', NULL, 'Localisation de l''établissement', 'CH', '1'),
('VELTOR_LOGO_ETABLISSEMENT', '', NULL, 'Logo de l''établissement', 'IM', '1'),
('VELTOR_SIGNATURE_RESPONSABLE', '', NULL, 'Signature du chef d''établissement (cartes scolaires)', 'IM', '1'),
('VELTOR_STAMP_SCHOOL', '', NULL, 'Cachet de l''établissement (cartes scolaires)', 'IM', '1'),
('VELTOR_CHIEF_CIVILITY', '', NULL, 'Civilité du chef d''établissement (Mr., Mme, Mlle, ...)', 'CH', '1'),
('VELTOR_CHIEF_NAME', '', NULL, 'Nom du chef d''établissement', 'CH', '1'),
('VELTOR_CHIEF_QUALITY', '', NULL, 'Fonction du chef d''établissement (Proviseur, Directeur, ...)', 'CH', '1'),
('VELTOR_CHIEF_QUALITY_PREFIX', '', NULL, 'Article devant la fonction du chef d''établissement (Le, La, L'', ...)', 'CH', '1'),
('VELTOR_DISPLAY_NATIONAL_MATRICULE_ON_DOCUMENTS', '0', NULL, 'Imprimer le matricule national sur les certificats de scolarité', 'B', '1'),
('VELTOR_SCHOOL_DEFAULT_LANGUAGE', 'FR', NULL, 'Langue des états imprimés (FR ou EN)', 'LOV', '1'),
('REPORT_DISPLAY_LOGO_ON_REPORT', '1', NULL, 'Afficher le logo de l''établissement sur les documents', 'B', '1'),
('TUITIONIX_AUTHORIZED_SCHOOL_FEES_DISCOUNT_ADD_REMOUVE_AFTER_PAYMENT', '0', NULL, 'Autoriser l''ajout ou le retrait de réductions après un premier versement', 'B', '1'),
('TUITIONIX_CANCEL_PAYEMENT_DOUBLE_AUTHENTICATION', '0', NULL, 'Exiger la double authentification pour annuler un versement', 'B', '1'),
('TUITIONIX_CANCEL_PAYEMENT_USER1', '', NULL, 'Login du premier utilisateur habilité à annuler un versement', 'CH', '1'),
('TUITIONIX_CANCEL_PAYEMENT_USER2', '', NULL, 'Login du second utilisateur habilité à annuler un versement', 'CH', '1'),
('TUITIONIX_DISPLAY_DETAILS_ON_RECEIPT', '1', NULL, 'Afficher le détail des frais sur les reçus', 'B', '1'),
('TUITIONIX_DISPLAY_DETAIL_BALANCE_PAYEMENT_ON_RECEIPT', '0', NULL, 'Afficher le reste à payer par frais sur les reçus', 'B', '1'),
('TUITIONIX_DISPLAY_MESSAGE_ON_RECEIPT', '0', NULL, 'Afficher le message aux parents sur les reçus', 'B', '1'),
('TUITIONIX_DISPLAY_REDUCTION_ON_RECEIPT', '1', NULL, 'Afficher les réductions sur les reçus', 'B', '1'),
('TUITIONIX_RECEIPT_PARENT_MESSAGE_FR', '', NULL, 'Message aux parents imprimé sur les reçus en français', 'CH', '1'),
('TUITIONIX_RECEIPT_PARENT_MESSAGE_EN', '', NULL, 'Message aux parents imprimé sur les reçus en anglais', 'CH', '1'),
('TUITIONIX_PHONE_NUMBER_REQUIRED', '0', NULL, 'Le numéro de téléphone d''un parent est obligatoire pour enregistrer un élève', 'B', '1'),
('TUITIONIX_SCHOOL_FEES_PAYED_IN_MULTIPLE_BANK', '0', NULL, 'Les frais sont versés dans plusieurs banques (choix de la banque et référence du reçu bancaire)', 'B', '1'),
('TUITIONIX_TWO_RECEIPTS_PER_A4_PAPER', '0', NULL, 'Imprimer deux reçus sur une feuille A4', 'B', '1');

-- The printed statements exist only in French and English.
INSERT INTO parametres_values (nom_parametre, valeur) VALUES
('VELTOR_SCHOOL_DEFAULT_LANGUAGE', 'FR'),
('VELTOR_SCHOOL_DEFAULT_LANGUAGE', 'EN');

-- Banks: the school's own till is bank 1; payments at the default desk point to it.
INSERT INTO banque (id, nom, numero_compte, etat) VALUES (1, 'CAISSE LOCALE', NULL, 'V');
