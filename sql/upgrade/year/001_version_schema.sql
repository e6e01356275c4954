-- Brings a year database made before schemas carried a version up to the schema of
-- that time, then gives it its version table. Every statement may run again: a
-- database stopped half-way through, or already in shape, comes out the same.
-- Nothing is deleted; a duplicate that blocks a unique key stops the step and is
-- reported with its values for the school to correct.

-- Ranks run 1..n within a section: the next-level lookup needs them unique. The
-- plain index they replace is only dropped once the unique key exists.
ALTER TABLE niveau ADD UNIQUE KEY IF NOT EXISTS uk_niveau_section_ordre (id_section, ordre);
ALTER TABLE niveau DROP INDEX IF EXISTS idx_niveau_section_ordre;

-- Numeric part of the receipt number: the next number is one index lookup.
ALTER TABLE recu
  ADD COLUMN IF NOT EXISTS compteur BIGINT UNSIGNED AS (IF(numero REGEXP '^[0-9]{1,18}(/|$)', CAST(SUBSTRING_INDEX(numero, '/', 1) AS UNSIGNED), 0)) PERSISTENT AFTER id_banque,
  ADD INDEX IF NOT EXISTS idx_recu_compteur (compteur);

-- Keys that gained columns: rebuilt only when they do not have them yet.
SET @upgrade_keys = (SELECT GROUP_CONCAT(column_name ORDER BY seq_in_index) FROM information_schema.statistics
                     WHERE table_schema = DATABASE() AND table_name = 'tranche_eleve' AND index_name = 'idx_tranche_eleve_tranche');
SET @upgrade_sql = IF(@upgrade_keys <=> 'id_tranche,mat_eleve,etat', 'DO 0',
                      'ALTER TABLE tranche_eleve DROP INDEX IF EXISTS idx_tranche_eleve_tranche, ADD INDEX idx_tranche_eleve_tranche (id_tranche, mat_eleve, etat)');
PREPARE upgrade_statement FROM @upgrade_sql;
EXECUTE upgrade_statement;
DEALLOCATE PREPARE upgrade_statement;

SET @upgrade_keys = (SELECT GROUP_CONCAT(column_name ORDER BY seq_in_index) FROM information_schema.statistics
                     WHERE table_schema = DATABASE() AND table_name = 'versement' AND index_name = 'idx_versement_recu');
SET @upgrade_sql = IF(@upgrade_keys <=> 'numero_recu,id_tranche_eleve,montant', 'DO 0',
                      'ALTER TABLE versement DROP INDEX IF EXISTS idx_versement_recu, ADD INDEX idx_versement_recu (numero_recu, id_tranche_eleve, montant)');
PREPARE upgrade_statement FROM @upgrade_sql;
EXECUTE upgrade_statement;
DEALLOCATE PREPARE upgrade_statement;

-- One row (id 1): the number of the last step applied. The upgrade writes it.
CREATE TABLE IF NOT EXISTS schema_version (
  id TINYINT NOT NULL,
  version INT NOT NULL,
  PRIMARY KEY (id),
  CONSTRAINT ck_schema_version_one_row CHECK (id = 1)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;
