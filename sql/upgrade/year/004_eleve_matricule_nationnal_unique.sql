-- A national matricule belongs to one student: a unique key on its trimmed value,
-- the empty text counting as none (NULL), so students without one stay allowed.
-- Students already sharing one keep their data: the key is then not created, the
-- duplicates are listed in the result of this step and in the audit journal, and
-- the application keeps refusing a new duplicate by its check under lock (which a
-- cluster does not share between nodes). The step runs again at every upgrade, so
-- the first one after the school's correction creates the key.
-- @repeat
ALTER TABLE eleve
  ADD COLUMN IF NOT EXISTS mat_nationnal_unique VARCHAR(50) AS (NULLIF(TRIM(mat_nationnal), '')) PERSISTENT;

SET @upgrade_doublons = (SELECT GROUP_CONCAT(CONCAT(D.valeur, ' (', D.eleves, ')') ORDER BY D.valeur SEPARATOR '; ')
                         FROM (SELECT mat_nationnal_unique AS valeur, GROUP_CONCAT(mat ORDER BY mat SEPARATOR ', ') AS eleves
                               FROM eleve WHERE mat_nationnal_unique IS NOT NULL
                               GROUP BY mat_nationnal_unique HAVING COUNT(*) > 1) D);
SET @upgrade_cle = (SELECT COUNT(*) FROM information_schema.statistics WHERE table_schema = DATABASE()
                    AND table_name = 'eleve' AND index_name = 'uk_eleve_mat_nationnal');
SET @upgrade_sql = IF(@upgrade_cle > 0 OR @upgrade_doublons IS NOT NULL, 'DO 0',
                      'ALTER TABLE eleve ADD UNIQUE KEY uk_eleve_mat_nationnal (mat_nationnal_unique)');
PREPARE upgrade_statement FROM @upgrade_sql;
EXECUTE upgrade_statement;
DEALLOCATE PREPARE upgrade_statement;

SET @upgrade_rapport = CONCAT('Mise à jour de la base : la clé d''unicité du matricule national n''a pas été créée, ',
                              'des élèves partagent un même matricule national. Corrigez-les puis relancez la mise ',
                              'à niveau : ', @upgrade_doublons);
INSERT INTO journal (utilisateur, libelle, poste, operation, domaine, date, heure)
  SELECT 'tuitionix-setup', @upgrade_rapport, NULL, 'Modification', 'Gestion des eleves', CURRENT_DATE, CURRENT_TIME
  FROM DUAL WHERE @upgrade_rapport IS NOT NULL
    AND NOT EXISTS (SELECT 1 FROM journal J WHERE J.libelle = @upgrade_rapport);

SELECT @upgrade_rapport AS a_corriger FROM DUAL WHERE @upgrade_rapport IS NOT NULL;

-- The key created at last, after an earlier run had to leave it (its report is in
-- the journal): the administrator is told.
SELECT 'La clé d''unicité du matricule national a été créée.' AS remarque FROM DUAL
 WHERE @upgrade_sql <> 'DO 0'
   AND EXISTS (SELECT 1 FROM journal WHERE utilisateur = 'tuitionix-setup'
               AND libelle LIKE 'Mise à jour de la base : la clé d''unicité du matricule national n''a pas été créée%');
