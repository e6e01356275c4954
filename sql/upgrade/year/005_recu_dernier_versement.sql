-- The double-submission guard reads a cashier's latest receipt by date, time,
-- moment and number: the login's index carries all four, so that read is one
-- step down the index instead of a sort of every receipt of the cashier (and
-- it still serves what read a cashier's receipts by date). Rebuilt only when it
-- does not have those columns yet.
SET @upgrade_keys = (SELECT GROUP_CONCAT(column_name ORDER BY seq_in_index) FROM information_schema.statistics
                     WHERE table_schema = DATABASE() AND table_name = 'recu' AND index_name = 'idx_recu_login_date');
SET @upgrade_sql = IF(@upgrade_keys <=> 'login_utilisateur,date,heure,horodatage,numero', 'DO 0',
                      'ALTER TABLE recu DROP INDEX IF EXISTS idx_recu_login_date, ADD INDEX idx_recu_login_date (login_utilisateur, date, heure, horodatage, numero)');
PREPARE upgrade_statement FROM @upgrade_sql;
EXECUTE upgrade_statement;
DEALLOCATE PREPARE upgrade_statement;
