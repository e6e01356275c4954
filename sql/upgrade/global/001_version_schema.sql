-- Gives a global database made before schemas carried a version its version table.
-- The global schema had not changed since its first release.

-- One row (id 1): the number of the last step applied. The upgrade writes it.
CREATE TABLE IF NOT EXISTS schema_version (
  id TINYINT NOT NULL,
  version INT NOT NULL,
  PRIMARY KEY (id),
  CONSTRAINT ck_schema_version_one_row CHECK (id = 1)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;
