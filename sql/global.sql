-- Global database: the list of school years and the login log.
-- Load into an empty database; every school year has its own year database (see year.sql).

-- School years: exactly one row is active; the code names the year database (2023/2024 -> bd_2023_2024).
CREATE TABLE annee_scolaire (
  code VARCHAR(20) NOT NULL,
  active CHAR(1) NOT NULL DEFAULT '0',
  date_debut DATE NULL,
  date_fin DATE NULL,
  nom_etablissement VARCHAR(200) NULL,
  PRIMARY KEY (code),
  KEY idx_annee_scolaire_active (active)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;

-- Login log: one row per password check; the server-clock guard reads the latest accepted row.
-- Both dates are kept without time of day, so the guard only trips on a whole day going backwards.
CREATE TABLE logger (
  id INT NOT NULL AUTO_INCREMENT,
  remote_date_time DATE NULL,
  server_date_time DATE NULL,
  remote_address VARCHAR(64) NULL,
  remote_name VARCHAR(64) NULL,
  remote_user VARCHAR(64) NULL,
  is_ok CHAR(1) NOT NULL DEFAULT '0',
  PRIMARY KEY (id),
  KEY idx_logger_is_ok_id (is_ok, id)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;
