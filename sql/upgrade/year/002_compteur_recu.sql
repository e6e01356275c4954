-- The highest receipt counter ever issued, kept apart from the receipts: deleting a
-- student deletes his cancelled receipts, and the next number must still not give
-- one of their numbers back. Seeded from the receipts the database holds; a row
-- already there keeps the higher of its value and theirs.
CREATE TABLE IF NOT EXISTS compteur_recu (
  id TINYINT NOT NULL,
  dernier BIGINT UNSIGNED NOT NULL DEFAULT 0,
  PRIMARY KEY (id),
  CONSTRAINT ck_compteur_recu_une_ligne CHECK (id = 1)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;

INSERT INTO compteur_recu (id, dernier)
  SELECT 1, COALESCE(MAX(compteur), 0) FROM recu
  ON DUPLICATE KEY UPDATE dernier = GREATEST(compteur_recu.dernier, VALUES(dernier));
